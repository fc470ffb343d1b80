// One frame's hand-over of a 64-fixture universe: every fixture's mixing
// container copied into its live fixture state (the mixing queue's
// "1_update_fx_states"), and mixing containers copied into each other (the
// mixer moving a source's payloads), with one and with four segments per
// fixture. Payloads move as raw slot copies; the buffers are owned alone, so
// nothing is allocated but the small grouping of the changed features.

#include "FPStorage/LiveFixtureState.h"
#include "FPStorage/MixingSessionStore.h"
#include "FPStorage/tests/support/SessionTestFixtureSpec.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace tarnovel {
namespace {

constexpr std::size_t kFixtures = 64;

// A moving head: intensity, colour, pan/tilt and shutter per segment; colour
// and gobo wheels, focus, zoom and speed once.
std::vector<std::shared_ptr<const FixtureSpec>> universe(std::int64_t segments) {
  std::vector<std::shared_ptr<const FixtureSpec>> specs;
  for (std::size_t index = 0; index < kFixtures; ++index) {
    test::SessionTestSpecOptions options;
    options.features = {StandardFeature::intensity,   StandardFeature::panTilt,    StandardFeature::shutter,
                        StandardFeature::colorWheel0, StandardFeature::goboWheel0, StandardFeature::focus,
                        StandardFeature::zoom,        StandardFeature::speed};
    options.color = test::FakeColorOptions{};
    options.numberOfSegments = segments;
    specs.push_back(test::makeSessionTestSpec(std::move(options)));
  }
  return specs;
}

// Containers with every feature defined and a payload in each slot.
IntermediateFPStore filledStore(const std::vector<std::shared_ptr<const FixtureSpec>>& specs, double value) {
  IntermediateFPStore store(specs, 1);
  for (std::size_t index = 0; index < store.count(); ++index) {
    IntermediateFPContainer& container = store.containerAtIndex(index);
    IntermediateFPCNode node = container.node(FPCNodeSelector::fixture);
    node.setIntensityPayload(IntensityPayload{value});
    node.setPanTiltPayload(PanTiltPayload{value, value, 0, 0, 0, 0});
    node.setFocusPayload(FocusPayload{value});
    container.setDefinedFeatures(specs[index]->supportedFeaturesMask());
  }
  return store;
}

void BM_UpdateUniverseStatesFromMixingContainers(benchmark::State& run) {
  const auto specs = universe(run.range(0));
  const IntermediateFPStore store = filledStore(specs, 0.5);
  FixtureStatesStore states(specs, OutputDesignation::output, 1);
  for (auto _ : run) {
    for (std::size_t index = 0; index < kFixtures; ++index) {
      const IntermediateFPContainer& container = store.containerAtIndex(index);
      auto updated = states.stateAtIndex(index).updateFromContainer(container.definedFeatures(), container);
      benchmark::DoNotOptimize(updated);
    }
  }
  run.SetItemsProcessed(run.iterations() * static_cast<std::int64_t>(kFixtures));
}
BENCHMARK(BM_UpdateUniverseStatesFromMixingContainers)->Arg(1)->Arg(4);

void BM_TransferUniverseBetweenMixingContainers(benchmark::State& run) {
  const auto specs = universe(run.range(0));
  const IntermediateFPStore source = filledStore(specs, 0.5);
  const IntermediateFPStore target(specs, 1);
  for (auto _ : run) {
    for (std::size_t index = 0; index < kFixtures; ++index) {
      const IntermediateFPContainer& from = source.containerAtIndex(index);
      auto moved = target.containerAtIndex(index).transferFeatures(from.definedFeatures(), from);
      benchmark::DoNotOptimize(moved);
    }
  }
  run.SetItemsProcessed(run.iterations() * static_cast<std::int64_t>(kFixtures));
}
BENCHMARK(BM_TransferUniverseBetweenMixingContainers)->Arg(1)->Arg(4);

}  // namespace
}  // namespace tarnovel
