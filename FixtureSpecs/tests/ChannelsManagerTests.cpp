#include "FixtureSpecs/DMXFeatureSpecChannelsManager.h"
#include "FixtureSpecs/DMXFeatureSpecsCreationContext.h"
#include "FixtureSpecs/ScalarValueTransformer.h"
#include "FixtureSpecs/tests/support/FrameworkTestSupport.h"
#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"
#include "TarnovelBase/ZQValidationError.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarnovel {
namespace channels_manager_tests {

using test::dimmer;

TEST(ScalarValueTransformer, MapsValuesOntoCoarseAndFineBytes) {
  constexpr std::int8_t up = ScalarValueTransformer::kIncreasing;
  constexpr std::int8_t down = ScalarValueTransformer::kDecreasing;
  constexpr std::int8_t constant = ScalarValueTransformer::kConstant;
  struct Row {
    ScalarValueTransformer transformer;
    double value;
    TransformedValue bytes;
  };
  const Row rows[] = {
      // The full range spreads over 16 bits.
      {{0, 1, {0, 255}, up}, 0.5, {127, 255}},
      {{0, 1, {0, 255}, up}, 1.0, {255, 255}},
      {{0, 1, {0, 255}, up}, 0.0, {0, 0}},
      {{0, 1, {0, 255}, up}, 2.0, {255, 255}},
      {{0, 1, {0, 255}, up}, -1.0, {0, 0}},
      {{0, 1, {0, 255}, up}, std::nan(""), {0, 0}},
      {{0, 1, {0, 255}, down}, 0.0, {255, 255}},
      {{0, 1, {0, 255}, constant}, 0.9, {127, 255}},
      {{0, 1, {0, 255}, 7}, 1.0, {255, 255}},
      // Other ranges: whole steps, the fraction in the fine byte.
      {{0, 1, {10, 200}, up}, 0.5, {105, 0}},
      {{0, 1, {0, 100}, up}, 0.333, {33, 76}},
      {{0, 1, {10, 20}, up}, 0.25, {12, 127}},
      {{0, 1, {10, 20}, up}, 0.5, {15, 0}},
      {{0, 1, {10, 20}, up}, 1.0, {20, 0}},
      {{0, 1, {10, 20}, constant}, 0.1, {15, 0}},
      {{0, 1, {10, 20}, down}, 0.25, {17, 127}},
      // An empty input interval gives the middle of the range.
      {{5, 5, {0, 255}, up}, 9, {127, 0}},
      {{6, 5, {10, 20}, up}, 0, {15, 0}},
      // A reversed output range is used as its first value.
      {{0, 1, {200, 10}, up}, 0.7, {200, 0}},
      // Input bounds whose difference overflows stay in range.
      {{-std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), {0, 255}, up}, 0, {0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(std::make_tuple(row.transformer.inputMin, row.transformer.inputMax,
                                                          int(row.transformer.outputRange.min),
                                                          int(row.transformer.outputRange.max), row.value)));
    TransformedValue bytes = row.transformer.transform(row.value);
    EXPECT_EQ(int(bytes.coarse), int(row.bytes.coarse));
    EXPECT_EQ(int(bytes.fine), int(row.bytes.fine));
  }
}

DMXFeatureSpecsCreationContext modeContext(std::int64_t operatingModes,
                                           DMXFixtureSpecValidationHelper* helper) {
  DMXFeatureSpecsCreationContext context;
  context.validationHelper = helper;
  context.numberOfOperatingModes = operatingModes;
  if (operatingModes > 0) context.modeFeature = Feature::custom("custom--mode");
  context.footprint = 16;
  return context;
}

std::shared_ptr<ZQCapability> conditioned(std::uint64_t channel, platform::IndexSet settings) {
  auto capability = dimmer(channel);
  capability->setCondition(ZQMutableCapabilityCondition::condition(0, std::move(settings)));
  return capability;
}

TEST(ChannelsManager, OneOutputChannelPerChannelNumber) {
  DMXFeatureSpecsCreationContext context = modeContext(0, nullptr);
  ChannelBuilder builder;
  auto coarse = dimmer(4);
  auto alsoOnFour = dimmer(4);
  auto fine = test::capability<ZQIntensityFineCapability>(2);
  EXPECT_EQ(DMXFeatureSpecChannelsManager::addChannel({}, context, builder), std::nullopt);
  EXPECT_EQ(DMXFeatureSpecChannelsManager::addChannel({coarse}, context, builder), 1);
  EXPECT_EQ(DMXFeatureSpecChannelsManager::addChannel({fine}, context, builder), 2);
  EXPECT_EQ(DMXFeatureSpecChannelsManager::addChannel({alsoOnFour}, context, builder), 1);
  EXPECT_EQ(builder.outputChannels, (std::vector<OutputChannel>{{4, std::nullopt}, {2, std::nullopt}}));
  EXPECT_EQ(builder.usedCapabilities, (CapabilitySet{coarse, alsoOnFour, fine}));

  DMXFeatureSpecChannelsManager manager(builder.outputChannels);
  EXPECT_EQ(manager.channels(), (std::vector<std::uint64_t>{4, 2}));
  EXPECT_EQ(std::vector<std::uint8_t>(manager.outputValues().begin(), manager.outputValues().end()),
            (std::vector<std::uint8_t>{0, 0}));
}

TEST(ChannelsManager, ConditionsKeepOnlyExistingOperatingModes) {
  DMXFixtureSpecValidationHelper helper;
  DMXFeatureSpecsCreationContext context = modeContext(3, &helper);
  EXPECT_EQ(DMXFeatureSpecChannelsManager::outputCondition(conditioned(1, {1, 4}), context),
            (Condition{platform::IndexSet{1}}));
  EXPECT_TRUE(helper.result.errors.empty());
  EXPECT_EQ(DMXFeatureSpecChannelsManager::outputCondition(dimmer(1), context), std::nullopt);

  auto invalid = conditioned(1, {4, 5});
  EXPECT_EQ(DMXFeatureSpecChannelsManager::outputCondition(invalid, context), std::nullopt);
  ASSERT_EQ(helper.result.errors.size(), 1u);
  EXPECT_EQ(helper.result.errors[0]->description(),
            makeValidationError(invalid, "FED-ValidationError-InvalidCondition", {invalid->displayName()})
                ->description());

  // The mode channel itself is never conditional, with no error.
  auto mode = test::capability<ZQModeCapability>(0);
  mode->setCondition(ZQMutableCapabilityCondition::condition(0, {7}));
  EXPECT_EQ(DMXFeatureSpecChannelsManager::outputCondition(mode, context), std::nullopt);
  EXPECT_EQ(helper.result.errors.size(), 1u);

  DMXFixtureSpecValidationHelper noModeHelper;
  auto orphan = conditioned(2, {0});
  EXPECT_EQ(DMXFeatureSpecChannelsManager::outputCondition(orphan, modeContext(0, &noModeHelper)),
            std::nullopt);
  ASSERT_EQ(noModeHelper.result.errors.size(), 1u);
  EXPECT_EQ(noModeHelper.result.errors[0]->capability(), orphan);

  // Without a collector the same faults go unreported.
  EXPECT_EQ(DMXFeatureSpecChannelsManager::outputCondition(orphan, modeContext(0, nullptr)), std::nullopt);
}

TEST(ChannelsManager, RefusesChannelsBeyondTheFootprint) {
  DMXFixtureSpecValidationHelper helper;
  DMXFeatureSpecsCreationContext context = modeContext(0, &helper);
  context.footprint = 4;
  ChannelBuilder builder;
  auto inside = dimmer(3);
  auto beyond = dimmer(4);
  auto farBeyond = dimmer(4711);
  EXPECT_EQ(DMXFeatureSpecChannelsManager::addChannel({inside}, context, builder), 1);
  EXPECT_EQ(DMXFeatureSpecChannelsManager::addChannel({beyond}, context, builder), std::nullopt);
  EXPECT_EQ(DMXFeatureSpecChannelsManager::addChannel({farBeyond}, context, builder), std::nullopt);
  EXPECT_EQ(builder.outputChannels.size(), 1u);
  // Used, so that they are not reported a second time as unused.
  EXPECT_TRUE(builder.usedCapabilities.contains(beyond));
  ASSERT_EQ(helper.result.errors.size(), 2u);
  EXPECT_EQ(helper.result.errors[0]->capability(), beyond);
  EXPECT_NE(helper.result.errors[0]->description().find("5"), std::string::npos);

  struct Info {
    bool hasCondition = false;
  };
  std::vector<OutputChannel> channels{{3, Condition{{0}}}, {9, Condition{{0}}}, {1, std::nullopt}};
  std::vector<Info> infos(4);
  DMXFeatureSpecChannelsManager(channels).markConditionalChannels(std::span<Info>(infos));
  EXPECT_TRUE(infos[3].hasCondition);
  EXPECT_FALSE(infos[1].hasCondition);
  EXPECT_FALSE(infos[0].hasCondition);
}

TEST(ChannelsManager, WritesBytesAtTheirHandles) {
  DMXFeatureSpecChannelsManager manager({{0, std::nullopt}, {1, std::nullopt}, {2, std::nullopt}});
  ScalarValueTransformer transformer{0, 1, {0, 255}, ScalarValueTransformer::kIncreasing};
  manager.writeTransformedValue(ChannelHandlesPair{3, 1}, transformer, 0.5);
  EXPECT_EQ(manager.outputValue(3), 127);
  EXPECT_EQ(manager.outputValue(1), 255);
  EXPECT_EQ(manager.outputValue(2), 0);
  manager.writeTransformedValue(ChannelHandlesPair{std::nullopt, 2}, transformer, 0.25);
  EXPECT_EQ(manager.outputValue(2), 255);  // 16383 = 0x3FFF: only the low byte
  EXPECT_EQ(manager.outputValue(3), 127);
  manager.writeTransformedValue(ChannelHandlesPair{2, std::nullopt}, transformer, 0.5);
  EXPECT_EQ(manager.outputValue(2), 127);
  manager.writeValue(std::nullopt, 9);
  manager.writeValue(1, 42);
  EXPECT_EQ(std::vector<std::uint8_t>(manager.outputValues().begin(), manager.outputValues().end()),
            (std::vector<std::uint8_t>{42, 127, 127}));
}

TEST(ChannelsManagerDeathTest, AHandleOutsideTheChannelsStopsTheProgram) {
  DMXFeatureSpecChannelsManager manager({{0, std::nullopt}});
  ScalarValueTransformer transformer;
  EXPECT_DEATH(manager.writeValue(2, 1), "Channel handle 2");
  EXPECT_DEATH(manager.writeValue(0, 1), "Channel handle 0");
  EXPECT_DEATH(manager.writeTransformedValue(ChannelHandlesPair{1, 5}, transformer, 1), "Channel handle 5");
}

class EnsureConditions : public ::testing::Test {
 protected:
  EnsureConditions()
      : fixtureSpec({std::make_shared<test::FakeCustomSpec>(
            "custom--mode", 0, true, std::vector<std::string>{"Dim", "Strobe", "Macro"})}),
        state(fixtureSpec),
        manager({{1, std::nullopt}, {2, Condition{{0, 1}}}, {3, Condition{{2}}}}) {}

  void selectMode(std::int64_t option) {
    state.setDefined(true, Feature::custom("custom--mode"), fixtureSpec);
    state.node(FPCNodeSelector::fixture).setPayload(0, CustomPayload{CustomValue{option, 0.5}});
  }
  std::int64_t mode() { return state.node(FPCNodeSelector::fixture).payload(0).value.optionIndex; }

  test::FakeFixtureSpec fixtureSpec;
  test::InMemoryFixtureState state;
  DMXFeatureSpecChannelsManager manager;
};

TEST_F(EnsureConditions, SelectsTheLowestOptionOfTheFirstUnmetCondition) {
  selectMode(2);
  platform::LogCapture capture;
  manager.ensureConditions(state, fixtureSpec);
  EXPECT_EQ(mode(), 0);
  EXPECT_EQ(state.node(FPCNodeSelector::fixture).payload(0).value.optionValue, 0);
  EXPECT_TRUE(capture.contains("Ensuring condition for a feature on ch. 2: Selecting op. mode \"Dim\"."));
}

TEST_F(EnsureConditions, LeavesAMetConditionOrAnUndefinedModeAlone) {
  selectMode(1);
  DMXFeatureSpecChannelsManager metOnly({{2, Condition{{0, 1}}}});
  metOnly.ensureConditions(state, fixtureSpec);
  EXPECT_EQ(mode(), 1);

  test::InMemoryFixtureState undefined(fixtureSpec);
  manager.ensureConditions(undefined, fixtureSpec);
  EXPECT_FALSE(undefined.featureIsDefined(Feature::custom("custom--mode"), fixtureSpec));
  EXPECT_EQ(undefined.node(FPCNodeSelector::fixture).payload(0).value.optionIndex, 0);
  EXPECT_EQ(undefined.featuresNeedingUpdate(), 0u);

  // An option the mode feature does not have is never selected.
  DMXFeatureSpecChannelsManager beyond({{1, Condition{{5}}}});
  beyond.ensureConditions(state, fixtureSpec);
  EXPECT_EQ(mode(), 1);
}

}  // namespace channels_manager_tests
}  // namespace tarnovel
