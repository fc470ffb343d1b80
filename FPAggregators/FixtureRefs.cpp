#include "FPAggregators/FixtureRefs.h"

#include "FPAggregators/FPAggregator.h"
#include "FixtureSpecs/DefaultPayloads.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <algorithm>

namespace tarnovel {

platform::UUID FixtureRef::fixtureID() const {
  std::optional<platform::UUID> id = spec ? spec->fixtureID() : std::nullopt;
  if (!id) platform::fatal("A fixture ref's spec has no fixture ID.");
  return *id;
}

FixtureRefsKeeper& FixtureRefsKeeper::shared() {
  static FixtureRefsKeeper keeper;
  return keeper;
}

void FixtureRefsKeeper::setSelectedFixtureRefs(std::vector<FixtureRef> refs) {
  // The aggregators find fixtures by ID in every store; a ref without one
  // (or without spec or container) would stop them, so it is left out.
  std::erase_if(refs, [](const FixtureRef& ref) {
    const bool usable = ref.spec && ref.overrides && ref.spec->fixtureID();
    if (!usable)
      platform::Logger::main().debug("*** WARNING: Left out a fixture ref without fixture ID: {}",
                                     ref.description());
    return !usable;
  });
  FixtureRefSet unique;
  unique.reserve(refs.size());
  for (const FixtureRef& ref : refs)
    if (std::ranges::find(unique, ref) == unique.end()) unique.push_back(ref);
  inPatchingOrder_ = std::move(refs);
  selectedFixtureRefs_ = std::move(unique);
}

bool FixtureRefsKeeper::republish() {
  auto publisher = publisher_.lock();
  if (!publisher) return false;
  publisher->publishSelectedFixtureRefs();
  return true;
}

platform::IndexSet selectedSegments(const FixtureRef& ref, const Feature& feature) {
  const std::shared_ptr<FixtureSelectionKeeperProtocol>& keeper = FPAggregator::fixtureSelectionKeeper();
  if (!keeper) return {};
  const FeatureSpec* featureSpec = ref.spec->featureSpecForFeature(feature);
  if (!featureSpec) return {};
  const std::size_t segmentCount = ref.spec->numberOfSegments();
  platform::IndexSet effective = keeper->effectiveSelectedSegments(ref.fixtureID());
  if (std::optional<std::uint64_t> last = effective.last(); last && (*last >= 65536 || *last >= segmentCount))
    platform::fatal("The selection keeper named segment " + std::to_string(*last) + " of a fixture with " +
                    std::to_string(segmentCount) + " segments.");
  return beamGroupSegmentIndexes(effective, *featureSpec);
}

}  // namespace tarnovel
