#include "FPAggregators/HeadlessFixtureSelection.h"

#include "FPAggregators/FPAggregator.h"
#include "FPAggregators/OverridesNotifier.h"
#include "FixtureSpecs/BeamSegmentsMap.h"

#include <algorithm>

namespace tarnovel {

HeadlessFixtureSelection::HeadlessFixtureSelection(PersistentFPStore::Speculator specForFixtureID,
                                                   OverridesStoreGetter overridesStore)
    : specForFixtureID_(std::move(specForFixtureID)), overridesStore_(std::move(overridesStore)) {}

std::shared_ptr<HeadlessFixtureSelection> HeadlessFixtureSelection::install(
    PersistentFPStore::Speculator specForFixtureID, OverridesStoreGetter overridesStore) {
  auto selection =
      std::make_shared<HeadlessFixtureSelection>(std::move(specForFixtureID), std::move(overridesStore));
  FPAggregator::setFixtureSelectionKeeper(selection);
  FixtureRefsKeeper::shared().setPublisher(selection);
  return selection;
}

void HeadlessFixtureSelection::selectFixtures(std::vector<platform::UUID> fixtureIDs) {
  std::erase_if(selectedBeams_, [&](const auto& entry) {
    return std::ranges::find(fixtureIDs, entry.first) == fixtureIDs.end();
  });
  selectedFixtureIDs_ = std::move(fixtureIDs);
  publishSelectedFixtureRefs();
  OverridesNotifier::shared()->fixtureSelectionChanged();
}

void HeadlessFixtureSelection::publishSelectedFixtureRefs() {
  std::vector<FixtureRef> refs;
  std::shared_ptr<PersistentFPStore> store = overridesStore_ ? overridesStore_() : nullptr;
  if (store)
    for (const platform::UUID& fixtureID : selectedFixtureIDs_) {
      std::shared_ptr<const FixtureSpec> spec = specForFixtureID_ ? specForFixtureID_(fixtureID) : nullptr;
      if (!spec || spec->fixtureID() != fixtureID) continue;
      std::shared_ptr<PersistentFPContainer> container = store->container(fixtureID);
      if (!container) continue;
      refs.push_back(FixtureRef{std::move(spec), std::move(container)});
    }
  FixtureRefsKeeper::shared().setSelectedFixtureRefs(std::move(refs));
}

std::optional<platform::IndexSet> HeadlessFixtureSelection::selectedBeams(
    const platform::UUID& fixtureID) const {
  auto found = selectedBeams_.find(fixtureID);
  if (found == selectedBeams_.end()) return std::nullopt;
  return found->second;
}

void HeadlessFixtureSelection::setSelectedBeams(std::optional<platform::IndexSet> beams,
                                                const platform::UUID& fixtureID) {
  if (beams && beams->empty()) beams.reset();
  if (beams == selectedBeams(fixtureID)) return;
  if (beams)
    selectedBeams_[fixtureID] = std::move(*beams);
  else
    selectedBeams_.erase(fixtureID);
  OverridesNotifier::shared()->beamSelectionChanged();
}

platform::IndexSet HeadlessFixtureSelection::effectiveSelectedBeams(const platform::UUID& fixtureID) const {
  if (std::optional<platform::IndexSet> beams = selectedBeams(fixtureID)) return *beams;
  if (hasSelectedBeams()) return {};
  std::shared_ptr<const FixtureSpec> spec = specForFixtureID_ ? specForFixtureID_(fixtureID) : nullptr;
  if (!spec || spec->numberOfBeams() <= 0) return {};
  return platform::IndexSet(platform::IndexRange{0, static_cast<std::uint64_t>(spec->numberOfBeams())});
}

std::optional<platform::IndexSet> HeadlessFixtureSelection::selectedSegmentsForFixtureID(
    const platform::UUID& fixtureID) const {
  std::optional<platform::IndexSet> beams = selectedBeams(fixtureID);
  if (!beams) return std::nullopt;
  std::shared_ptr<const FixtureSpec> spec = specForFixtureID_ ? specForFixtureID_(fixtureID) : nullptr;
  if (!spec) return std::nullopt;
  return spec->segments().segmentIndexesForBeamIndexes(*beams);
}

platform::IndexSet HeadlessFixtureSelection::effectiveSelectedSegments(
    const platform::UUID& fixtureID) const {
  std::shared_ptr<const FixtureSpec> spec = specForFixtureID_ ? specForFixtureID_(fixtureID) : nullptr;
  if (!spec) return {};
  if (hasSelectedBeams()) {
    std::optional<platform::IndexSet> segments = selectedSegmentsForFixtureID(fixtureID);
    return segments.value_or(platform::IndexSet{});
  }
  if (spec->numberOfSegments() == 0) return {};
  return platform::IndexSet(platform::IndexRange{0, static_cast<std::uint64_t>(spec->numberOfSegments())});
}

}  // namespace tarnovel
