// Reading one payload out of a laid-out block: the offset lookup and the
// copy that every node read of the mixing and output paths makes.

#include "FPStorage/PayloadBytes.h"
#include "FPStorage/PconFixtureLayout.h"
#include "FPStorage/PconNodeLayout.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarnovel {
namespace {

// A fixture with every standard feature, eight custom features and eight
// segments, as a live fixture state lays one out.
PconFixtureLayout<SessionFeature> sessionLayout() {
  PconFixtureLayout<SessionFeature>::FeaturesByLevel byLevel;
  for (StandardFeature feature : allCases<StandardFeature>())
    byLevel[level(feature)].push_back(SessionFeature::standard(feature));
  for (std::size_t index = 0; index < 8; ++index)
    byLevel[FPLevel::fixture].push_back(SessionFeature::custom(index));
  return *PconFixtureLayout<SessionFeature>::init(byLevel, 8);
}

void BM_ReadColorFromSessionSegmentSlot(benchmark::State& state) {
  const PconFixtureLayout<SessionFeature> layout = sessionLayout();
  std::vector<std::uint64_t> words(static_cast<std::size_t>(layout.totalBytes() / 8));
  auto* block = reinterpret_cast<std::byte*>(words.data());
  layout.writeDefaultPayloads(block);
  const SessionFeature color = SessionFeature::standard(StandardFeature::color);
  const FPCNodeSelector segment = FPCNodeSelector::segment(5);
  for (auto _ : state) {
    PconResult<std::int64_t> offset = layout.payloadOffset(color, segment);
    ColorPayload payload = loadPayload<ColorPayload>(block + *offset);
    benchmark::DoNotOptimize(payload);
  }
}
BENCHMARK(BM_ReadColorFromSessionSegmentSlot);

void BM_ReadCustomFromFeatureSlot(benchmark::State& state) {
  std::vector<Feature> features = Feature::allStandardFeatures();
  for (int index = 0; index < 12; ++index)
    features.push_back(
        Feature::custom("custom--0F8E2B7C-1D4A-4E6B-9C3D-2A1B0C9D8E7F--0--" + std::to_string(index)));
  const PconNodeLayout<Feature> layout = *PconNodeLayout<Feature>::init(features);
  std::vector<std::uint64_t> words(static_cast<std::size_t>(layout.totalBytes() / 8));
  auto* node = reinterpret_cast<std::byte*>(words.data());
  layout.writeDefaultPayloads(node);
  const Feature sought = features[features.size() - 6];
  for (auto _ : state) {
    std::optional<std::int64_t> offset = layout.offsetOfFeature(sought);
    CustomPayload payload = loadPayload<CustomPayload>(node + *offset);
    benchmark::DoNotOptimize(payload);
  }
}
BENCHMARK(BM_ReadCustomFromFeatureSlot);

}  // namespace
}  // namespace tarnovel
