// One payload read or written at the fixture level and at a segment, through
// the storages, through a locked container and through its nodes: the paths
// of the mixing queue, the outputs and the editors.

#include "FPStorage/BaseFPCNode.h"
#include "FPStorage/LockedMultiLevelStorage.h"
#include "FPStorage/PconMultiLevelStorage.h"
#include "FPStorage/PconSingleLevelStorage.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace tarnovel {
namespace {

const SessionFeature kIntensity = SessionFeature::standard(StandardFeature::intensity);
const SessionFeature kColor = SessionFeature::standard(StandardFeature::color);
const SessionFeature kFocus = SessionFeature::standard(StandardFeature::focus);

// Every standard feature at its level, eight custom features, eight segments:
// a live fixture state's layout.
PconFixtureLayout<SessionFeature> sessionLayout() {
  PconFixtureLayout<SessionFeature>::FeaturesByLevel byLevel;
  for (StandardFeature feature : allCases<StandardFeature>())
    byLevel[level(feature)].push_back(SessionFeature::standard(feature));
  for (std::size_t index = 0; index < 8; ++index)
    byLevel[FPLevel::fixture].push_back(SessionFeature::custom(index));
  return *PconFixtureLayout<SessionFeature>::init(byLevel, 8);
}

PconMultiLevelStorage<SessionFeature> sessionStorage() {
  return PconMultiLevelStorage<SessionFeature>(
      PconMultiLevelStorageBuffer<SessionFeature>::make(sessionLayout(), true));
}

// A container like the live fixture state: one unfair lock, a change handler
// that marks the feature.
class BenchContainer;

class BenchNode final : public CentralizedFPCNodeAccessors<BenchNode, SessionFPCNode> {
 public:
  BenchNode(BenchContainer& container, FPCNodeSelector selector)
      : container_(&container), selector_(selector) {}
  FPCNodeSelector selector() const { return selector_; }
  BenchContainer& container() const { return *container_; }

 private:
  BenchContainer* container_;
  FPCNodeSelector selector_;
};

class BenchContainer final : public SessionFPContainer {
 public:
  using FeatureKey = SessionFeature;
  using Node = BenchNode;

  BenchContainer() : storage_(sessionStorage()) {
    storage_.withStorage([this](PconMultiLevelStorage<SessionFeature>& storage) {
      storage.setOnChange(
          [this](SessionFeature feature, const PconMultiLevelStorageChangeDescriptor<SessionFeature>&) {
            insertBit(changed, feature.featureMaskBit());
          });
    });
  }

  Node node(FPCNodeSelector selector) { return Node(*this, selector); }
  std::int64_t numberOfSegments() const { return 8; }
  template <FeaturePayload P>
  PconResult<P> readPayload(const SessionFeature& feature, FPCNodeSelector selector) const {
    return storage_.readPayload<P>(feature, selector);
  }
  template <FeaturePayload P>
  PconResult<void> writePayload(const P& payload, const SessionFeature& feature, FPCNodeSelector selector) {
    return storage_.writePayload(payload, feature, selector);
  }

  bool featureIsDefined(const Feature&, const FixtureSpec&) const override { return true; }
  void setDefined(bool, const Feature&, const FixtureSpec&) override {}
  bool isEmpty() const override { return false; }
  void clear() override {}
  FeatureMask definedFeatures() const override { return 0; }
  void setDefinedFeatures(FeatureMask) override {}

  FeatureMask changed = 0;

 private:
  LockedMultiLevelStorage<SessionFeature, OSAllocatedUnfairLock> storage_;
};

// ---- The storage alone (the mixing session's containers: no lock, no handler)

void BM_StorageReadFixtureFocus(benchmark::State& state) {
  const PconMultiLevelStorage<SessionFeature> storage = sessionStorage();
  for (auto _ : state)
    benchmark::DoNotOptimize(storage.payload<FocusPayload>(kFocus, FPCNodeSelector::fixture));
}
BENCHMARK(BM_StorageReadFixtureFocus);

void BM_StorageReadSegmentColor(benchmark::State& state) {
  const PconMultiLevelStorage<SessionFeature> storage = sessionStorage();
  for (auto _ : state)
    benchmark::DoNotOptimize(storage.payload<ColorPayload>(kColor, FPCNodeSelector::segment(5)));
}
BENCHMARK(BM_StorageReadSegmentColor);

void BM_StorageWriteSegmentColor(benchmark::State& state) {
  PconMultiLevelStorage<SessionFeature> storage = sessionStorage();
  ColorPayload payload;
  for (auto _ : state) {
    payload.amber = payload.amber == 0 ? 1 : 0;
    benchmark::DoNotOptimize(storage.setPayload(payload, kColor, FPCNodeSelector::segment(5)));
  }
}
BENCHMARK(BM_StorageWriteSegmentColor);

void BM_StorageWriteUnchangedFixtureFocus(benchmark::State& state) {
  PconMultiLevelStorage<SessionFeature> storage = sessionStorage();
  for (auto _ : state)
    benchmark::DoNotOptimize(storage.setPayload(FocusPayload::zero, kFocus, FPCNodeSelector::fixture));
}
BENCHMARK(BM_StorageWriteUnchangedFixtureFocus);

// A write through a storage value that shares its buffer: the copy-on-write copy.
void BM_StorageWriteSharedBuffer(benchmark::State& state) {
  const PconMultiLevelStorage<SessionFeature> original = sessionStorage();
  for (auto _ : state) {
    PconMultiLevelStorage<SessionFeature> copy = original;
    benchmark::DoNotOptimize(copy.setPayload(IntensityPayload{0.5}, kIntensity, FPCNodeSelector::segment(0)));
  }
}
BENCHMARK(BM_StorageWriteSharedBuffer);

// ---- Through a locked container's nodes (the live fixture state's path)

void BM_NodeReadSegmentColor(benchmark::State& state) {
  BenchContainer container;
  BenchNode node = container.node(FPCNodeSelector::segment(3));
  for (auto _ : state) benchmark::DoNotOptimize(node.colorPayload());
}
BENCHMARK(BM_NodeReadSegmentColor);

// Redirected to segment 0.
void BM_NodeReadFixtureIntensity(benchmark::State& state) {
  BenchContainer container;
  BenchNode node = container.node(FPCNodeSelector::fixture);
  for (auto _ : state) benchmark::DoNotOptimize(node.intensityPayload());
}
BENCHMARK(BM_NodeReadFixtureIntensity);

void BM_NodeWriteFixtureFocus(benchmark::State& state) {
  BenchContainer container;
  BenchNode node = container.node(FPCNodeSelector::fixture);
  double focus = 0;
  for (auto _ : state) {
    focus = focus == 0 ? 1 : 0;
    node.setFocusPayload(FocusPayload{focus});
  }
  benchmark::DoNotOptimize(container.changed);
}
BENCHMARK(BM_NodeWriteFixtureFocus);

void BM_NodeWriteSegmentIntensity(benchmark::State& state) {
  BenchContainer container;
  BenchNode node = container.node(FPCNodeSelector::segment(6));
  double intensity = 0;
  for (auto _ : state) {
    intensity = intensity == 0 ? 1 : 0;
    node.setIntensityPayload(IntensityPayload{intensity});
  }
  benchmark::DoNotOptimize(container.changed);
}
BENCHMARK(BM_NodeWriteSegmentIntensity);

// Spread over the eight segments.
void BM_NodeWriteFixtureIntensity(benchmark::State& state) {
  BenchContainer container;
  BenchNode node = container.node(FPCNodeSelector::fixture);
  double intensity = 0;
  for (auto _ : state) {
    intensity = intensity == 0 ? 1 : 0;
    node.setIntensityPayload(IntensityPayload{intensity});
  }
  benchmark::DoNotOptimize(container.changed);
}
BENCHMARK(BM_NodeWriteFixtureIntensity);

// ---- A single-level storage keyed by Feature, with an unfair lock

PconSingleLevelStorage<Feature> featureStorage() {
  std::vector<Feature> features = Feature::allStandardFeatures();
  for (int index = 0; index < 8; ++index)
    features.push_back(Feature::custom("custom--bench--" + std::to_string(index)));
  return PconSingleLevelStorage<Feature>(
      true, PconSingleLevelStorageBuffer<Feature>::make(*PconNodeLayout<Feature>::init(features), true),
      OSAllocatedUnfairLock());
}

void BM_SingleLevelReadFocus(benchmark::State& state) {
  const PconSingleLevelStorage<Feature> storage = featureStorage();
  for (auto _ : state) benchmark::DoNotOptimize(storage.payload<FocusPayload>(Feature::focus));
}
BENCHMARK(BM_SingleLevelReadFocus);

void BM_SingleLevelWriteFocus(benchmark::State& state) {
  PconSingleLevelStorage<Feature> storage = featureStorage();
  double focus = 0;
  for (auto _ : state) {
    focus = focus == 0 ? 1 : 0;
    benchmark::DoNotOptimize(storage.setPayload(FocusPayload{focus}, Feature::focus));
  }
}
BENCHMARK(BM_SingleLevelWriteFocus);

}  // namespace
}  // namespace tarnovel
