#include "FixtureSpecs/DMXCommandSpec.h"
#include "FixtureSpecs/tests/support/DMXSpecTestSupport.h"

#include <limits>

namespace tarnovel::test {
namespace dmx_command_spec_tests {

std::shared_ptr<ZQCommandCapability> addCommands(SpecBench& bench, std::uint64_t channel,
                                                 std::initializer_list<std::pair<DMXRange, Params>> settings,
                                                 double holdTime = 0) {
  auto command = bench.add<ZQCommandCapability>(channel);
  command->setHoldTime(holdTime);
  for (const auto& [range, parameters] : settings) command->addSettingWithRange(range, parameters);
  return command;
}

TEST(DMXCommandSpec, CommandsNeutralValueAndHoldTime) {
  struct Case {
    std::vector<DMXRange> ranges;
    double capabilityHoldTime;
    std::vector<std::uint8_t> values;
    std::optional<std::uint8_t> neutral;
    double holdTime;
  };
  const Case cases[] = {
      {{{0, 9}, {10, 19}}, 3, {4, 14}, 20, 3},
      {{{1, 9}, {20, 255}}, 0, {5, 137}, 0, 5},
      {{{0, 255}}, -1, {127}, std::nullopt, 5},
      // A reversed range still names a value but covers none.
      {{{0, 99}, {150, 120}, {100, 255}}, 2, {49, 135, 177}, std::nullopt, 2},
      {{{0, 99}, {150, 120}, {101, 255}}, 2, {49, 135, 178}, 100, 2},
  };
  for (const Case& c : cases) {
    SpecBench bench;
    auto command = bench.add<ZQCommandCapability>(3);
    command->setHoldTime(c.capabilityHoldTime);
    for (DMXRange range : c.ranges) command->addSettingWithRange(range, {});
    auto spec = bench.make<DMXCommandSpec>(StandardFeature::command);
    EXPECT_EQ(spec->commandValues(), c.values);
    EXPECT_EQ(spec->neutralValue(), c.neutral);
    EXPECT_EQ(spec->holdTime(), c.holdTime);
    EXPECT_FALSE(spec->isTemporary());
    const std::vector<std::string> expected =
        c.neutral ? std::vector<std::string>{}
                  : std::vector<std::string>{validationText("FED-ValidationError-NoNeutralValueForCommand")};
    EXPECT_EQ(bench.errors(), expected);
  }
}

TEST(DMXCommandSpec, SendsTheHeldCommandElseTheNeutralValue) {
  SpecBench bench;
  addCommands(bench, 2, {{{0, 9}, {{"name", "Reset"}}}, {{10, 19}, {{"name", 7}}}, {{20, 29}, {}}});
  auto spec = bench.make<DMXCommandSpec>(StandardFeature::command);
  EXPECT_EQ(spec->commandNames(), (std::vector<std::string>{"Reset", "", ""}));
  EXPECT_EQ(SpecBench::channels(*spec), (std::vector<std::uint64_t>{2}));

  bench.fixtureNode().setCommandPayload({1});
  EXPECT_FALSE(spec->isTemporaryValueActive(*bench.state));
  EXPECT_EQ(bench.output(*spec), (Bytes{30}));
  bench.state->commandActive = true;
  EXPECT_TRUE(spec->isTemporaryValueActive(*bench.state));
  EXPECT_EQ(bench.output(*spec), (Bytes{14}));
  // An index the spec does not offer sends nothing: the channel keeps its byte.
  for (std::int64_t index : {std::int64_t{3}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::min()}) {
    bench.fixtureNode().setCommandPayload({index});
    EXPECT_EQ(bench.output(*spec), (Bytes{14})) << index;
  }
  bench.fixtureNode().setCommandPayload({0});
  EXPECT_EQ(bench.output(*spec), (Bytes{4}));
  bench.state->commandActive = false;
  EXPECT_EQ(bench.output(*spec), (Bytes{30}));
}

TEST(DMXCommandSpec, WithoutNeutralValueNothingIsSentBetweenCommands) {
  SpecBench bench;
  addCommands(bench, 0, {{{0, 127}, {}}, {{128, 255}, {}}});
  auto spec = bench.make<DMXCommandSpec>(StandardFeature::command);
  bench.state->commandActive = true;
  bench.fixtureNode().setCommandPayload({1});
  EXPECT_EQ(bench.output(*spec), (Bytes{191}));
  bench.state->commandActive = false;
  EXPECT_EQ(bench.output(*spec), (Bytes{191}));
}

TEST(DMXCommandSpec, SharedChannelMakesATemporarySpec) {
  SpecBench bench;
  addCommands(bench, 4, {{{200, 209}, {}}}, 2);
  bench.addSingle<ZQLampCapability>(4, {0, 99});
  auto spec = bench.make<DMXCommandSpec>(StandardFeature::command);
  EXPECT_TRUE(spec->isTemporary());
  EXPECT_EQ(spec->holdTime(), 5.0);
  EXPECT_EQ(spec->neutralValue(), std::nullopt);
  EXPECT_TRUE(bench.errors().empty());
}

TEST(DMXCommandSpec, CommandsOnSeveralChannels) {
  SpecBench bench;
  auto first = addCommands(bench, 3, {{{0, 9}, {}}});
  auto second = addCommands(bench, 7, {{{0, 9}, {}}, {{10, 19}, {}}});
  auto spec = bench.make<DMXCommandSpec>(StandardFeature::command);
  EXPECT_EQ(spec->commandValues(), (std::vector<std::uint8_t>{4}));
  EXPECT_EQ(SpecBench::channels(*spec), (std::vector<std::uint64_t>{3}));
  const std::string text = validationText("FED-ValidationError-MultipleCapabilities", {first->displayName()});
  EXPECT_EQ(bench.errors(), (std::vector<std::string>{text, text}));
  EXPECT_EQ(bench.errorCapabilities(), (std::vector<std::shared_ptr<ZQCapability>>{first, second}));

  SpecBench quiet;
  addCommands(quiet, 3, {{{0, 9}, {}}});
  addCommands(quiet, 7, {{{0, 9}, {}}});
  auto quietSpec = quiet.make<DMXCommandSpec>(StandardFeature::command, nullptr, false);
  EXPECT_EQ(quietSpec->commandValues(), spec->commandValues());
  EXPECT_TRUE(quiet.helper.result.errors.empty());
}

TEST(DMXCommandSpec, NoCommandsNoSpec) {
  SpecBench none;
  EXPECT_TRUE(isNotSupported([&] { none.make<DMXCommandSpec>(StandardFeature::command); }));
  SpecBench empty;
  addCommands(empty, 0, {});
  EXPECT_TRUE(isNotSupported([&] { empty.make<DMXCommandSpec>(StandardFeature::command); }));
}

}  // namespace dmx_command_spec_tests
}  // namespace tarnovel::test
