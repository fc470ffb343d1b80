#pragma once

// Test doubles around persistent containers and stores (their fixture specs
// are FakeFixtureSpecs, with payload checks where a test needs them):
// - RecordingOwner: a container owner with an undo manager, the undo switch,
//   a fixture spec and a record of every change report;
// - makeSegmentsMap: a segments map from lists of beams.

#include "FPStorage/PersistentFPContainer.h"
#include "FixtureSpecs/BeamSegmentsMap.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"
#include "platform/undo/UndoManager.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarnovel::test {

class RecordingOwner final : public PersistentFPContainerOwner {
 public:
  bool disablesUndo() const override { return disables; }
  platform::UndoManager* undoManager() const override { return undo; }
  std::shared_ptr<const FixtureSpec> fixtureSpecForContainer(const PersistentFPContainer&) const override {
    return spec;
  }
  void containerFeaturesDidChange(const PersistentFPContainer&,
                                  const std::vector<Feature>& features) override {
    reports.push_back(features);
  }

  bool disables = false;
  platform::UndoManager* undo = nullptr;
  std::shared_ptr<const FixtureSpec> spec;
  std::vector<std::vector<Feature>> reports;
};

// Beams 0 ... numberOfBeams - 1 in the given groups.
inline BeamSegmentsMap makeSegmentsMap(std::int64_t numberOfBeams,
                                       std::initializer_list<std::initializer_list<BeamIndex>> groups) {
  std::vector<BeamIndexSet> segments;
  for (const auto& group : groups) {
    BeamIndexSet set;
    for (BeamIndex beam : group) set.insert(beam);
    segments.push_back(set);
  }
  return BeamSegmentsMap(numberOfBeams, std::move(segments));
}

}  // namespace tarnovel::test
