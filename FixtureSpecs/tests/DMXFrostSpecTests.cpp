#include "FixtureSpecs/DMXFrostSpec.h"
#include "FixtureSpecs/tests/support/DMXSpecTestSupport.h"
#include "TarnovelBase/SharedEnumerations.h"

#include <algorithm>

namespace tarnovel::test {
namespace dmx_frost_spec_tests {

constexpr std::int8_t state(FrostState s) {
  return rawValue(s);
}

std::shared_ptr<ZQFrostCapability> addFrost(SpecBench& bench,
                                            std::initializer_list<std::pair<DMXRange, Params>> settings) {
  auto frost = bench.add<ZQFrostCapability>(6);
  for (const auto& [range, parameters] : settings) frost->addSettingWithRange(range, parameters);
  return frost;
}

TEST(DMXFrostSpec, StatesAndRanges) {
  struct Case {
    std::vector<std::pair<DMXRange, Params>> settings;
    ClosedRange<double> amounts;
    ClosedRange<double> pulseSpeeds;
    std::vector<FrostState> supported;
  };
  const Case cases[] = {
      {{{{0, 255}, {{"mode", 0}}}}, {0, 1}, {1, 10}, {FrostState::linear}},
      {{{{0, 255}, {{"mode", 0}, {"minAmount", 1.0}, {"maxAmount", 0.0}}}},
       {0, 1},
       {1, 10},
       {FrostState::linear}},
      {{{{0, 99}, {{"mode", 1}, {"minSpeed", 2.0}, {"maxSpeed", 5.0}}},
        {{100, 199}, {{"mode", 2}, {"minSpeed", 3.0}, {"maxSpeed", 1.0}}}},
       {0, 1},
       {1, 5},
       {FrostState::pulseIncreasing, FrostState::pulseDecreasing}},
      {{{{0, 9}, {{"mode", 10}}}, {{10, 255}, {{"mode", 11}}}},
       {0, 1},
       {1, 10},
       {FrostState::off, FrostState::on}},
  };
  for (const Case& c : cases) {
    SpecBench bench;
    auto frost = bench.add<ZQFrostCapability>(6);
    for (const auto& [range, parameters] : c.settings) frost->addSettingWithRange(range, parameters);
    auto spec = bench.make<DMXFrostSpec>(StandardFeature::frost);
    EXPECT_EQ(spec->amountRange(), c.amounts);
    EXPECT_EQ(spec->pulseSpeedRange(), c.pulseSpeeds);
    for (FrostState s : {FrostState::linear, FrostState::pulseIncreasing, FrostState::pulseDecreasing,
                         FrostState::off, FrostState::on})
      EXPECT_EQ(spec->supportsState(s), std::ranges::count(c.supported, s) == 1) << int(state(s));
    EXPECT_FALSE(spec->supportsState(std::int8_t{5}));
    EXPECT_TRUE(bench.errors().empty());
  }
}

TEST(DMXFrostSpec, OutputOfEachState) {
  SpecBench bench;
  addFrost(bench, {{{0, 9}, {{"mode", 10}}},
                   {{10, 99}, {{"mode", 0}, {"minAmount", 0.0}, {"maxAmount", 1.0}}},
                   {{100, 199}, {{"mode", 1}, {"minSpeed", 1.0}, {"maxSpeed", 3.0}}},
                   {{200, 255}, {{"mode", 11}}}});
  bench.add<ZQFrostFineCapability>(7);
  auto spec = bench.make<DMXFrostSpec>(StandardFeature::frost);
  struct Case {
    FrostPayload payload;
    Bytes bytes;
  };
  for (const Case& c :
       {Case{{state(FrostState::linear), 1.0, 0}, {99, 0}},
        Case{{state(FrostState::linear), 0.5, 0}, {54, 127}},
        Case{{state(FrostState::pulseIncreasing), 0, 2.0}, {149, 0}},
        Case{{state(FrostState::on), 0.3, 2}, {227, 0}}, Case{{state(FrostState::off), 0, 0}, {4, 0}},
        // A state the fixture lacks leaves the bytes.
        Case{{state(FrostState::pulseDecreasing), 0, 2}, {4, 0}}}) {
    bench.fixtureNode().setFrostPayload(c.payload);
    EXPECT_EQ(bench.output(*spec), c.bytes) << int(c.payload.frostState);
  }
}

TEST(DMXFrostSpec, ValidationOfSettings) {
  SpecBench bench;
  auto frost =
      addFrost(bench, {{{0, 4}, {{"mode", 10}}}, {{5, 9}, {{"mode", 10}}}, {{50, 50}, {{"mode", 0}}}});
  auto spec = bench.make<DMXFrostSpec>(StandardFeature::frost);
  EXPECT_EQ(bench.errors(),
            (std::vector<std::string>{validationText("FED-ValidationError-InvalidRange",
                                                     {platform::localizedString("FrostState-Linear")}),
                                      validationText("FED-ValidationError-MultipleSettings",
                                                     {platform::localizedString("FrostState-Off")})}));
  EXPECT_EQ(bench.errorCapabilities(), (std::vector<std::shared_ptr<ZQCapability>>{frost, frost}));
  bench.fixtureNode().setFrostPayload({state(FrostState::off), 0, 0});
  EXPECT_EQ(bench.output(*spec), (Bytes{2}));
}

TEST(DMXFrostSpec, NoStatesNoSpec) {
  SpecBench none;
  EXPECT_TRUE(isNotSupported([&] { none.make<DMXFrostSpec>(StandardFeature::frost); }));
  SpecBench unknown;
  addFrost(unknown, {{{0, 255}, {{"mode", 4}}}});
  EXPECT_TRUE(isNotSupported([&] { unknown.make<DMXFrostSpec>(StandardFeature::frost); }));
}

TEST(DMXFrostSpec, HighlightZeroAndConstrain) {
  SpecBench linear;
  addFrost(linear,
           {{{0, 99}, {{"mode", 0}, {"minAmount", 0.2}, {"maxAmount", 1.0}}}, {{100, 255}, {{"mode", 1}}}});
  auto spec = linear.make<DMXFrostSpec>(StandardFeature::frost);
  linear.fixtureNode().setFrostPayload({state(FrostState::pulseIncreasing), 0.7, 4});
  spec->writeHighlightPayload(linear.fixtureNode(), *linear.fixtureSpec);
  EXPECT_EQ(linear.fixtureNode().frostPayload(), (FrostPayload{state(FrostState::linear), 0.2, 4}));
  spec->writeZeroPayload(linear.fixtureNode());
  EXPECT_EQ(linear.fixtureNode().frostPayload(), (FrostPayload{state(FrostState::linear), 0, 0}));

  AnyFeaturePayload payload = FrostPayload{state(FrostState::pulseIncreasing), 5, 20};
  ASSERT_TRUE(spec->constrainPayload(payload));
  EXPECT_EQ(std::get<FrostPayload>(payload), (FrostPayload{state(FrostState::pulseIncreasing), 1, 10}));
  AnyFeaturePayload on = FrostPayload{state(FrostState::on), 5, 20};
  EXPECT_FALSE(spec->constrainPayload(on));
  EXPECT_EQ(std::get<FrostPayload>(on), (FrostPayload{state(FrostState::on), 5, 20}));

  SpecBench withOff;
  addFrost(withOff, {{{0, 9}, {{"mode", 10}}}, {{10, 255}, {{"mode", 0}, {"minAmount", 0.2}}}});
  auto offSpec = withOff.make<DMXFrostSpec>(StandardFeature::frost);
  withOff.fixtureNode().setFrostPayload({state(FrostState::linear), 0.7, 4});
  offSpec->writeDarkPayload(withOff.fixtureNode(), *withOff.fixtureSpec);
  EXPECT_EQ(withOff.fixtureNode().frostPayload(), (FrostPayload{state(FrostState::off), 0, 4}));
}

}  // namespace dmx_frost_spec_tests
}  // namespace tarnovel::test
