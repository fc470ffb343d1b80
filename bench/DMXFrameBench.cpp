// Writing one 512-channel DMX frame for a universe full of fixtures: the
// output pulse's work per universe and frame. Twenty moving heads (15
// channels), eight pixel bars (25 channels) and six 16-bit dimmers fill the
// 512 channels. One run recomputes every feature of every fixture (the
// worst frame); the other only each fixture's intensity.

#include "FixtureSpecs/DMXFixtureSpec.h"
#include "FixtureSpecs/FPCNode.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"
#include "profiles/tools/BuiltInFixtureProfileDefinitions.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <span>
#include <vector>

namespace tarnovel {
namespace {

class BenchFixtureState;

// A node of the state: payloads by feature bit, kept in place.
class BenchNode final : public FPCNodeAccessors<BenchNode, FixtureStateNodeInterface> {
 public:
  BenchNode(BenchFixtureState* state, FPLevel level) : state_(state), level_(level) {
    for (const Feature& feature : Feature::allStandardFeatures())
      payloads_[feature.standardRawValue()] = zeroPayload(feature);
    for (std::size_t index = 0; index < maximumCustomFeatureCount; ++index) custom_[index] = CustomPayload{};
  }

  FPLevel level() const noexcept override { return level_; }

  template <StandardFeature feature>
  StandardFeaturePayload<feature> readStandardPayload() const noexcept {
    return std::get<StandardFeaturePayload<feature>>(payloads_[rawValue(feature)]);
  }
  template <StandardFeature feature>
  void writeStandardPayload(const StandardFeaturePayload<feature>& payload) noexcept {
    payloads_[rawValue(feature)] = payload;
  }

  CustomPayload customPayload(std::string_view identifier,
                              const FixtureSpec& fixtureSpec) const noexcept override {
    const CustomSpec* spec = fixtureSpec.customSpecForIdentifier(identifier);
    return spec ? custom_[spec->cfIndex()] : CustomPayload{};
  }
  void setCustomPayload(const CustomPayload& payload, std::string_view identifier,
                        const FixtureSpec& fixtureSpec) noexcept override {
    if (const CustomSpec* spec = fixtureSpec.customSpecForIdentifier(identifier))
      custom_[spec->cfIndex()] = payload;
  }
  CustomPayload payload(std::size_t cfIndex) const noexcept override { return custom_[cfIndex]; }
  void setPayload(std::size_t cfIndex, const CustomPayload& payload) noexcept override {
    custom_[cfIndex] = payload;
  }

 private:
  BenchFixtureState* state_;
  FPLevel level_;
  std::array<AnyFeaturePayload, standardFeatureTableSize> payloads_{};
  std::array<CustomPayload, maximumCustomFeatureCount> custom_{};
};

// A live fixture state whose every feature is defined, with a settable
// mask of features needing update.
class BenchFixtureState final : public FixtureStateInterface {
 public:
  explicit BenchFixtureState(const FixtureSpec& spec) : fixture_(this, FPLevel::fixture) {
    segments_.reserve(spec.numberOfSegments());
    for (std::size_t index = 0; index < spec.numberOfSegments(); ++index)
      segments_.emplace_back(this, FPLevel::segment);
    defined_ = spec.supportedFeaturesMask();
  }

  FixtureStateNodeInterface& node(FPCNodeSelector selector) override {
    std::optional<std::uint16_t> segment = selector.segmentIndex();
    return segment ? segments_[*segment] : fixture_;
  }
  bool featureIsDefined(const Feature&, const FixtureSpec&) const override { return true; }
  void setDefined(bool, const Feature&, const FixtureSpec&) override {}
  bool isEmpty() const override { return false; }
  void clear() override {}
  FeatureMask definedFeatures() const override { return defined_; }
  void setDefinedFeatures(FeatureMask features) override { defined_ = features; }
  FeatureMask featuresNeedingUpdate() const override { return needingUpdate_; }
  FeatureMask takeFeaturesNeedingUpdate() override { return std::exchange(needingUpdate_, 0); }
  double fixtureFadeDuration() const override { return 0; }
  bool lampIsActive() const override { return false; }
  bool commandIsActive() const override { return false; }

  void markNeedingUpdate(FeatureMask features) { needingUpdate_ = features; }

 private:
  BenchNode fixture_;
  std::vector<BenchNode> segments_;
  FeatureMask defined_ = 0;
  FeatureMask needingUpdate_ = 0;
};

class PatchedFixture final : public DMXFixtureInterface {
 public:
  PatchedFixture(std::shared_ptr<const ZQFixtureProfile> profile, std::int64_t personalityIndex,
                 std::int64_t address)
      : profile_(std::move(profile)), personalityIndex_(personalityIndex), address_(address) {}

  platform::UUID uuid() const override { return uuid_; }
  std::string shortName() const override { return "Bench"; }
  std::int64_t numberOfBeams() const override { return profile_->numberOfBeams(); }
  std::int64_t beamType() const override { return 0; }
  double beamSpread() const override { return 15; }
  ClosedRange<double> panRangeInRadians() const override { return {-4.7, 4.7}; }
  ClosedRange<double> tiltRangeInRadians() const override { return {-2.3, 2.3}; }
  bool isDisabled() const override { return false; }
  bool ignoresMasterIntensity() const override { return false; }
  std::shared_ptr<const ZQFixtureProfile> profile() const override { return profile_; }
  std::shared_ptr<const ZQPersonality> personality() const override {
    return profile_->personalityAtIndex(static_cast<std::size_t>(personalityIndex_));
  }
  std::int64_t personalityIndex() const override { return personalityIndex_; }
  std::int64_t flexWidth() const override { return 1; }
  std::int64_t flexHeight() const override { return 1; }
  std::int64_t address() const override { return address_; }
  std::int64_t footprint() const override { return static_cast<std::int64_t>(personality()->footprint()); }
  bool isOnInputUniverse() const override { return false; }

 private:
  std::shared_ptr<const ZQFixtureProfile> profile_;
  std::int64_t personalityIndex_;
  std::int64_t address_;
  platform::UUID uuid_ = platform::UUID::random();
};

std::shared_ptr<const ZQFixtureProfile> builtIn(std::string_view fileName) {
  for (const auto& definition : builtInFixtureProfileDefinitions())
    if (definition.fileName == fileName) return definition.make();
  return nullptr;
}

struct Universe {
  std::vector<std::shared_ptr<const DMXFixtureSpec>> specs;
  std::vector<std::unique_ptr<BenchFixtureState>> states;
  std::array<std::uint8_t, 512> frame{};

  Universe() {
    std::int64_t address = 0;
    auto patch = [&](const std::shared_ptr<const ZQFixtureProfile>& profile, std::int64_t mode, int count) {
      for (int i = 0; i < count; ++i) {
        auto fixture = std::make_shared<PatchedFixture>(profile, mode, address);
        address += fixture->footprint();
        specs.push_back(DMXFixtureSpec::make(fixture, static_cast<std::int64_t>(specs.size()), 1));
        states.push_back(std::make_unique<BenchFixtureState>(*specs.back()));
        // Something other than the zero payloads, at every level.
        states.back()->node(FPCNodeSelector::fixture).setIntensityPayload({0.75});
        for (std::size_t segment = 0; segment < specs.back()->numberOfSegments(); ++segment)
          states.back()
              ->node(FPCNodeSelector::segment(static_cast<std::uint16_t>(segment)))
              .setIntensityPayload({0.75});
      }
    };
    patch(builtIn(BuiltInFixtureProfiles::kMovingHead), 0, 20);
    patch(builtIn(BuiltInFixtureProfiles::kPixelBar), 1, 8);
    patch(builtIn(BuiltInFixtureProfiles::kDimmer), 1, 6);
  }

  void writeFrame(bool everyFeature) {
    for (std::size_t i = 0; i < specs.size(); ++i) {
      FeatureMask mask = everyFeature ? specs[i]->supportedFeaturesMask()
                                      : FeatureMask{1} << standard_feature_raw::intensity;
      states[i]->markNeedingUpdate(mask);
      specs[i]->writeFrame(frame, *states[i]);
    }
  }
};

void BM_WriteUniverseFrameEveryFeature(benchmark::State& state) {
  Universe universe;
  for (auto _ : state) {
    universe.writeFrame(true);
    benchmark::DoNotOptimize(universe.frame.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_WriteUniverseFrameEveryFeature);

void BM_WriteUniverseFrameIntensityOnly(benchmark::State& state) {
  Universe universe;
  for (auto _ : state) {
    universe.writeFrame(false);
    benchmark::DoNotOptimize(universe.frame.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_WriteUniverseFrameIntensityOnly);

}  // namespace
}  // namespace tarnovel
