#include "FixtureSpecs/DMXSpeedSpec.h"
#include "FixtureSpecs/tests/support/DMXSpecTestSupport.h"
#include "TarnovelBase/SharedEnumerations.h"

#include <algorithm>

namespace tarnovel::test {
namespace dmx_speed_spec_tests {

constexpr std::int8_t mode(SpeedMode m) {
  return rawValue(m);
}

std::shared_ptr<ZQPanTiltSpeedCapability> addSpeed(
    SpecBench& bench, std::initializer_list<std::pair<DMXRange, Params>> settings) {
  auto speed = bench.add<ZQPanTiltSpeedCapability>(5);
  for (const auto& [range, parameters] : settings) speed->addSettingWithRange(range, parameters);
  return speed;
}

TEST(DMXSpeedSpec, SupportedModesAndHighlight) {
  struct Case {
    std::vector<std::int64_t> modes;
    SpeedPayload highlight;
  };
  for (const Case& c :
       {Case{{0, 1}, {mode(SpeedMode::tracking), 0}}, Case{{1}, {mode(SpeedMode::vector), 1.0}},
        Case{{2, 4}, {mode(SpeedMode::trackingFast), 0}},
        Case{{15, 11}, {mode(SpeedMode::blackoutWheel), 0}}}) {
    SpecBench bench;
    auto speed = bench.add<ZQPanTiltSpeedCapability>(5);
    std::uint8_t start = 0;
    for (std::int64_t m : c.modes) {
      speed->addSettingWithRange({start, std::uint8_t(start + 9)}, {{"mode", m}});
      start += 10;
    }
    auto spec = bench.make<DMXSpeedSpec>(StandardFeature::speed);
    for (SpeedMode m :
         {SpeedMode::tracking, SpeedMode::trackingSlow, SpeedMode::trackingMedium, SpeedMode::trackingFast,
          SpeedMode::vector, SpeedMode::blackoutPanTilt, SpeedMode::blackoutWheel, SpeedMode::blackoutAny})
      EXPECT_EQ(spec->supports(mode(m)), std::ranges::count(c.modes, mode(m)) == 1) << int(mode(m));
    EXPECT_EQ(spec->supportsTracking(), spec->supports(0));
    EXPECT_EQ(spec->supportsVector(), spec->supports(1));
    EXPECT_FALSE(spec->supports(7));
    EXPECT_FALSE(spec->supports(-1));
    spec->writeHighlightPayload(bench.fixtureNode(), *bench.fixtureSpec);
    EXPECT_EQ(bench.fixtureNode().speedPayload(), c.highlight);
  }
}

TEST(DMXSpeedSpec, OutputOfEachMode) {
  SpecBench bench;
  addSpeed(bench, {{{20, 29}, {{"mode", 0}}},
                   {{29, 20}, {{"mode", 2}}},
                   {{0, 255}, {{"mode", 1}, {"transformation", 1}}}});
  auto spec = bench.make<DMXSpeedSpec>(StandardFeature::speed);
  EXPECT_EQ(SpecBench::channels(*spec), (std::vector<std::uint64_t>{5}));
  struct Case {
    SpeedPayload payload;
    std::uint8_t byte;
  };
  for (const Case& c :
       {Case{{mode(SpeedMode::tracking), 0.7}, 24}, Case{{mode(SpeedMode::trackingSlow), 0}, 29},
        Case{{mode(SpeedMode::vector), 0.5}, 127}, Case{{mode(SpeedMode::vector), 0}, 255},
        Case{{mode(SpeedMode::vector), 3}, 0},
        // A mode the fixture lacks leaves the last byte.
        Case{{mode(SpeedMode::blackoutAny), 0}, 0}, Case{{42, 0}, 0}}) {
    bench.fixtureNode().setSpeedPayload(c.payload);
    EXPECT_EQ(bench.output(*spec), (Bytes{c.byte}))
        << int(c.payload.speedMode) << " " << c.payload.vectorSpeed;
  }
}

TEST(DMXSpeedSpec, ValidationOfSettings) {
  SpecBench bench;
  auto speed =
      addSpeed(bench, {{{10, 19}, {{"mode", 2}}}, {{30, 39}, {{"mode", 2}}}, {{100, 100}, {{"mode", 1}}}});
  auto spec = bench.make<DMXSpeedSpec>(StandardFeature::speed);
  EXPECT_EQ(bench.errors(),
            (std::vector<std::string>{validationText("FED-ValidationError-MultipleSettings",
                                                     {platform::localizedString("SpeedMode-TrackingSlow")}),
                                      validationText("FED-ValidationError-InvalidRange",
                                                     {platform::localizedString("SpeedMode-Vector")})}));
  EXPECT_EQ(bench.errorCapabilities(), (std::vector<std::shared_ptr<ZQCapability>>{speed, speed}));
  // The first slow-tracking setting is used; the single-value vector range sends its value.
  bench.fixtureNode().setSpeedPayload({mode(SpeedMode::trackingSlow), 0});
  EXPECT_EQ(bench.output(*spec), (Bytes{14}));
  for (double value : {0.0, 0.4, 1.0}) {
    bench.fixtureNode().setSpeedPayload({mode(SpeedMode::vector), value});
    EXPECT_EQ(bench.output(*spec), (Bytes{100}));
  }

  // The same spec without a collector, and no errors.
  SpecBench quiet;
  addSpeed(quiet, {{{10, 19}, {{"mode", 2}}}, {{30, 39}, {{"mode", 2}}}});
  quiet.make<DMXSpeedSpec>(StandardFeature::speed, nullptr, false);
  EXPECT_TRUE(quiet.helper.result.errors.empty());
}

TEST(DMXSpeedSpec, NoSpeedModesNoSpec) {
  SpecBench none;
  EXPECT_TRUE(isNotSupported([&] { none.make<DMXSpeedSpec>(StandardFeature::speed); }));
  SpecBench unknownModes;
  addSpeed(unknownModes, {{{0, 255}, {{"mode", 7}}}});
  EXPECT_TRUE(isNotSupported([&] { unknownModes.make<DMXSpeedSpec>(StandardFeature::speed); }));
}

TEST(DMXSpeedSpec, ConstrainClampsTheVectorSpeedAndRefusesMissingModes) {
  SpecBench bench;
  addSpeed(bench, {{{0, 200}, {{"mode", 1}}}, {{201, 255}, {{"mode", 0}}}});
  auto spec = bench.make<DMXSpeedSpec>(StandardFeature::speed);
  for (auto [in, out] : {std::pair{1.5, 1.0}, std::pair{-0.2, 0.0}, std::pair{0.3, 0.3}}) {
    AnyFeaturePayload payload = SpeedPayload{mode(SpeedMode::vector), in};
    ASSERT_TRUE(spec->constrainPayload(payload));
    EXPECT_EQ(std::get<SpeedPayload>(payload).vectorSpeed, out);
  }
  AnyFeaturePayload missing = SpeedPayload{mode(SpeedMode::blackoutWheel), 2};
  EXPECT_EQ(spec->constrainPayload(missing), std::unexpected(TarnovelError::badParameter()));
  EXPECT_EQ(std::get<SpeedPayload>(missing), (SpeedPayload{mode(SpeedMode::blackoutWheel), 2}));
}

}  // namespace dmx_speed_spec_tests
}  // namespace tarnovel::test
