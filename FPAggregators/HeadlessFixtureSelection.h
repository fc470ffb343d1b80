#pragma once

// The fixture and beam selection where no stage exists (tests, the headless
// shell): the selected fixtures by ID in patching order and the selected
// beams of each. It publishes the selection into the shared refs keeper
// exactly as the stage does (each fixture's current spec and overrides
// container; fixtures without either are left out) and reports selection
// changes to the overrides notifier.
//
//   auto selection = HeadlessFixtureSelection::install(specForFixtureID, overridesStore);
//   selection->selectFixtures({parID, spotID});        // publishes and reports
//   selection->setSelectedBeams(IndexSet(IndexRange{2, 2}), barID);
//
// Main thread only.

#include "FPAggregators/FixtureRefs.h"
#include "FPStorage/PersistentFPStore.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tarnovel {

class HeadlessFixtureSelection final : public FixtureSelectionKeeperProtocol,
                                       public FixtureRefsPublisher,
                                       public std::enable_shared_from_this<HeadlessFixtureSelection> {
 public:
  using OverridesStoreGetter = std::function<std::shared_ptr<PersistentFPStore>()>;

  HeadlessFixtureSelection(PersistentFPStore::Speculator specForFixtureID,
                           OverridesStoreGetter overridesStore);

  // Makes one and installs it as the aggregators' selection keeper and the
  // keeper's publisher.
  static std::shared_ptr<HeadlessFixtureSelection> install(PersistentFPStore::Speculator specForFixtureID,
                                                           OverridesStoreGetter overridesStore);

  // Replaces the selected fixtures (their beam selections are dropped when
  // they leave), publishes and reports the selection change.
  void selectFixtures(std::vector<platform::UUID> fixtureIDs);
  const std::vector<platform::UUID>& selectedFixtureIDs() const { return selectedFixtureIDs_; }

  // ---- FixtureRefsPublisher
  void publishSelectedFixtureRefs() override;

  // ---- FixtureSelectionKeeperProtocol
  std::optional<platform::IndexSet> selectedBeams(const platform::UUID& fixtureID) const override;
  // Reports a beam selection change when the beams changed.
  void setSelectedBeams(std::optional<platform::IndexSet> beams, const platform::UUID& fixtureID) override;
  platform::IndexSet effectiveSelectedBeams(const platform::UUID& fixtureID) const override;
  std::optional<platform::IndexSet> selectedSegmentsForFixtureID(
      const platform::UUID& fixtureID) const override;
  platform::IndexSet effectiveSelectedSegments(const platform::UUID& fixtureID) const override;
  bool hasSelectedBeams() const override { return !selectedBeams_.empty(); }

 private:
  PersistentFPStore::Speculator specForFixtureID_;
  OverridesStoreGetter overridesStore_;
  std::vector<platform::UUID> selectedFixtureIDs_;
  std::map<platform::UUID, platform::IndexSet> selectedBeams_;
};

}  // namespace tarnovel
