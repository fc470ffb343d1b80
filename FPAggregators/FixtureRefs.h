#pragma once

// The fixture selection as the aggregators see it: for every selected
// fixture its run-time spec and its container in the overrides store. The
// stage (or, without one, the headless selection) publishes the refs into
// the shared keeper and then reports the selection change to the overrides
// notifier; the beam selection reaches the aggregators through the
// installed FixtureSelectionKeeperProtocol.
//
//   FixtureRefsKeeper::shared().setSelectedFixtureRefs({{spec, container}});
//   OverridesNotifier::shared()->fixtureSelectionChanged();
//   IndexSet segments = selectedSegments(ref, Feature::intensity);
//
// Main thread only; nothing here locks.

#include "FPStorage/PersistentFPContainer.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "TarnovelBase/Feature.h"
#include "platform/core/IndexSet.h"
#include "platform/core/UUID.h"

#include <memory>
#include <optional>
#include <vector>

namespace tarnovel {

// A selected fixture: its spec and its overrides container. Two refs of one
// fixture are equal whatever their containers; a ref whose spec has no
// fixture ID is never published and cannot be compared.
struct FixtureRef {
  std::shared_ptr<const FixtureSpec> spec;
  std::shared_ptr<PersistentFPContainer> overrides;

  platform::UUID fixtureID() const;
  std::string description() const { return spec ? spec->description() : "<no spec>"; }
  friend bool operator==(const FixtureRef& a, const FixtureRef& b) { return a.fixtureID() == b.fixtureID(); }
};

// Refs of distinct fixtures in the order they were published (the
// fixtures' patching order), so that every walk over a selection is
// reproducible.
using FixtureRefSet = std::vector<FixtureRef>;

// The stage's fixture and beam selection.
class FixtureSelectionKeeperProtocol {
 public:
  virtual ~FixtureSelectionKeeperProtocol() = default;
  // The fixture's selected beams; none when it has none (also for an empty
  // selection).
  virtual std::optional<platform::IndexSet> selectedBeams(const platform::UUID& fixtureID) const = 0;
  // Replaces the fixture's selected beams (none clears them); nothing
  // happens when they are unchanged.
  virtual void setSelectedBeams(std::optional<platform::IndexSet> beams, const platform::UUID& fixtureID) = 0;
  // The beams an edit of the fixture addresses: its selected beams; all its
  // beams when no beam is selected anywhere; none when only other fixtures
  // have selected beams.
  virtual platform::IndexSet effectiveSelectedBeams(const platform::UUID& fixtureID) const = 0;
  // The fixture's selected beams as its segment indexes; none when it has none.
  virtual std::optional<platform::IndexSet> selectedSegmentsForFixtureID(
      const platform::UUID& fixtureID) const = 0;
  // The segments an edit of the fixture addresses, as effectiveSelectedBeams.
  virtual platform::IndexSet effectiveSelectedSegments(const platform::UUID& fixtureID) const = 0;
  virtual bool hasSelectedBeams() const = 0;
};

// Republishes the selected fixtures into the keeper (the stage; the headless
// selection without one). Called after an output session reset and when the
// overrides preset in use changed.
class FixtureRefsPublisher {
 public:
  virtual ~FixtureRefsPublisher() = default;
  virtual void publishSelectedFixtureRefs() = 0;
};

class FixtureRefsKeeper {
 public:
  static FixtureRefsKeeper& shared();

  // Stores the refs as they come and, without repeats (the first ref of a
  // fixture wins), as the selection set; a ref without spec, container or
  // fixture ID is left out (logged). Notifies nobody: the caller reports the
  // change to the overrides notifier.
  void setSelectedFixtureRefs(std::vector<FixtureRef> refs);
  const FixtureRefSet& selectedFixtureRefs() const { return selectedFixtureRefs_; }
  const std::vector<FixtureRef>& selectedFixtureRefsInPatchingOrder() const { return inPatchingOrder_; }

  // The object that republishes the selection; none until the stage or the
  // headless selection installs one.
  void setPublisher(std::weak_ptr<FixtureRefsPublisher> publisher) { publisher_ = std::move(publisher); }
  // Asks the publisher to publish again; false without one.
  bool republish();

 private:
  FixtureRefSet selectedFixtureRefs_;
  std::vector<FixtureRef> inPatchingOrder_;
  std::weak_ptr<FixtureRefsPublisher> publisher_;
};

// The segments of the ref's fixture that an edit of the feature addresses:
// every segment of each of the feature's beam groups that holds one of the
// keeper's effective selected segments. Empty without an installed
// selection keeper or when the fixture lacks the feature.
platform::IndexSet selectedSegments(const FixtureRef& ref, const Feature& feature);

}  // namespace tarnovel
