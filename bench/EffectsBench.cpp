// One frame of a pattern effect, the generator's preparation and the
// applier's write of every pixel into the mixing containers, for chase,
// rain, meteor and fire: over 512 LED PAR RGB (one pixel per fixture) and
// over 64 Pixel Bar 8 in their per-pixel mode (eight segment pixels per
// fixture). Reported as ns per fixture-frame ("ns_per_fixture") and per
// pixel ("ns_per_pixel"); "frame_heap_bytes" is the most heap the steady
// frames took (0: the frame path allocates nothing).
#include "app/effects/patterns/PatternApplier.h"
#include "app/effects/runtime/EffectParameterDefaults.h"
#include "app/engine/tests/support/EngineTestSupport.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"
#include "tests/support/AllocationMeter.h"

#include "FixtureSpecs/DMXFixtureSpec.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "app/document/DMXFixture.h"

#include <benchmark/benchmark.h>

namespace tarnovel {
namespace {

struct Rig {
  std::vector<std::shared_ptr<DMXFixture>> fixtures;
  std::vector<std::shared_ptr<const FixtureSpec>> specs;
  std::vector<std::shared_ptr<IntermediateFPContainer>> containers;
  // Per pixel: the fixture and the node.
  std::vector<std::pair<std::size_t, FPCNodeSelector>> pixels;

  Rig(std::string_view profileFile, std::int64_t personality, std::size_t count, bool segments) {
    auto profile = test::builtInEngineProfile(profileFile);
    for (std::size_t i = 0; i < count; ++i) {
      DMXFixturePatchingDescriptor descriptor;
      descriptor.fixtureProfile = profile;
      descriptor.shortName = "F " + std::to_string(i + 1);
      descriptor.address = i * 32;
      descriptor.personalityIndex = personality;
      descriptor.isNewFixture = true;
      auto fixture = DMXFixture::initWithPatchingDescriptor(descriptor);
      fixture->setProfile(profile);
      fixture->setPersonality(profile->personalityAtIndex(personality));
      auto spec = DMXFixtureSpec::make(fixture, static_cast<std::int64_t>(specs.size()), 1);
      fixture->setSpec(spec);
      containers.push_back(IntermediateFPContainer::makeForFixtureSpec(*spec));
      const std::size_t nodes = segments ? spec->numberOfSegments() : 1;
      for (std::size_t s = 0; s < nodes; ++s)
        pixels.emplace_back(
            i, segments ? FPCNodeSelector::segment(static_cast<std::uint16_t>(s)) : FPCNodeSelector::fixture);
      fixtures.push_back(std::move(fixture));
      specs.push_back(std::move(spec));
    }
  }
};

void patternFrame(benchmark::State& state, std::int64_t pattern, std::string_view profile,
                  std::int64_t personality, std::size_t count, bool segments) {
  installEffectParameterServices();
  Rig rig(profile, personality, count, segments);
  platform::ArchiveValue::Array values;
  for (auto color : {ComponentColor::rgb(0, 0, 0), ComponentColor::rgb(1, 0, 0), ComponentColor::rgb(1, 1, 0),
                     ComponentColor::rgb(1, 1, 1)})
    values.emplace_back(ExtendedComponentColor(color).makeZQExtendedColor());
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::color,
                                    {{"pattern", pattern}, {"values", platform::ArchiveValue(values)}});
  auto applier = makePatternApplier(PatternApplierType::color, static_cast<std::int64_t>(rig.pixels.size()),
                                    *effect, {}, 42);
  if (!applier) {
    state.SkipWithError(describePatternSetupError(applier.error()).c_str());
    return;
  }
  double t = 0;
  auto frame = [&] {
    t += 1.0 / 40;
    const PatternTiming timing = EffectRunnerBase::ClockTiming{t, 1, 4, 4};
    (void)applier->prepare(timing);
    for (std::size_t p = 0; p < rig.pixels.size(); ++p) {
      const auto& [fixture, selector] = rig.pixels[p];
      IntermediateFPCNode node(*rig.containers[fixture], selector);
      (void)applier->apply(static_cast<std::int64_t>(p), node, timing, *rig.specs[fixture]);
    }
  };
  frame();  // the first frame may size what later frames reuse
  std::size_t heap = 0;
  {
    test::PeakAllocation peak;
    for (auto _ : state) frame();
    heap = peak.bytes();
  }
  state.counters["ns_per_pixel"] =
      benchmark::Counter(static_cast<double>(rig.pixels.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["ns_per_fixture"] =
      benchmark::Counter(static_cast<double>(count),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["frame_heap_bytes"] = static_cast<double>(heap);
}

constexpr std::int64_t kChase = 1000, kRain = 3000, kMeteor = 3005, kFire = 4000;
constexpr std::int64_t kPixelMode = 1;

void registerAll() {
  for (auto [name, pattern] :
       {std::pair{"Chase", kChase}, {"Rain", kRain}, {"Meteor", kMeteor}, {"Fire", kFire}}) {
    benchmark::RegisterBenchmark((std::string(name) + "/512_RGB_PARs").c_str(),
                                 [pattern](benchmark::State& s) {
                                   patternFrame(s, pattern, BuiltInFixtureProfiles::kRGBPAR, 0, 512, false);
                                 });
    benchmark::RegisterBenchmark(
        (std::string(name) + "/64_PixelBar8_segments").c_str(), [pattern](benchmark::State& s) {
          patternFrame(s, pattern, BuiltInFixtureProfiles::kPixelBar, kPixelMode, 64, true);
        });
  }
}

const bool registered = (registerAll(), true);

}  // namespace
}  // namespace tarnovel

BENCHMARK_MAIN();
