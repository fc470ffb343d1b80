#include "FixtureSpecs/DMXCustomSpec.h"

#include "FixtureSpecs/DMXFixtureSpecValidationHelper.h"
#include "FixtureSpecs/tests/support/FrameworkTestSupport.h"
#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"
#include "TarnovelBase/ZQValidationError.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace tarnovel {
namespace dmx_custom_spec_tests {

using test::FakeFixtureSpec;
using test::InMemoryFixtureState;
using CapabilityList = std::vector<std::shared_ptr<ZQCapability>>;

std::shared_ptr<ZQCapability> custom(std::uint64_t channel, std::optional<std::string> name = std::nullopt) {
  auto made = test::capability<ZQCustomCapability>(channel);
  made->setCustomName(std::move(name));
  return made;
}

void addSetting(const std::shared_ptr<ZQCapability>& capability, DMXRange range, std::string name,
                bool continuous, bool isDefault = false, double defaultValue = 0) {
  capability->addSettingWithRange(range, {{"name", ZQParameterValue(name)},
                                          {"continuous", ZQParameterValue(continuous)},
                                          {"default", ZQParameterValue(isDefault)},
                                          {"defaultValue", ZQParameterValue(defaultValue)}});
}

struct Mode {
  std::shared_ptr<ZQFixtureProfile> profile = ZQFixtureProfile::profile();
  std::shared_ptr<ZQMutablePersonality> personality = ZQMutablePersonality::personality();
  DMXFixtureSpecValidationHelper helper;
  DMXFeatureSpecsCreationContext context;
  CapabilitySet used;

  Mode() {
    context.segments = BeamSegmentsMap(PrecursorBeamGroupsByFeature{}, 1);
    context.personalityIndex = 2;
    context.validationHelper = &helper;
  }

  void add(const CapabilityList& capabilities) {
    for (const auto& capability : capabilities) personality->addCapability(capability);
    personality->setFootprintFromCapabilities();
  }

  std::expected<std::shared_ptr<const DMXFeatureSpec>, FixtureSpecError> attempt(const CapabilityList& coarse,
                                                                                 CapabilityList fine = {},
                                                                                 std::uint64_t ordinal = 0,
                                                                                 std::size_t cfIndex = 0) {
    if (fine.empty()) fine.resize(coarse.size());
    return DMXCustomSpec::make(*profile, *personality, nullptr, coarse, fine, ordinal, cfIndex, context,
                               used);
  }
  // The spec, none when it was refused.
  std::shared_ptr<const DMXCustomSpec> make(const CapabilityList& coarse, CapabilityList fine = {},
                                            std::uint64_t ordinal = 0, std::size_t cfIndex = 0) {
    auto spec = attempt(coarse, std::move(fine), ordinal, cfIndex);
    return spec ? std::dynamic_pointer_cast<const DMXCustomSpec>(*spec) : nullptr;
  }

  std::vector<std::string> errors() const {
    std::vector<std::string> texts;
    for (const auto& error : helper.result.errors) texts.push_back(error->description());
    return texts;
  }
};

std::string expectedError(const std::shared_ptr<ZQCapability>& capability, std::string_view key,
                          std::string argument) {
  return makeValidationError(capability, key, {argument})->description();
}

std::string prefix(const Mode& mode) {
  return "custom--" + mode.profile->UUID().uuidString() + "--2--";
}

TEST(DMXCustomSpec, IdentifiersNamesAndBits) {
  Mode mode;
  auto fan = custom(5, "Fan");
  addSetting(fan, {0, 127}, "Slow", false);
  addSetting(fan, {128, 255}, "Fast", false);
  auto fan2 = custom(5, "Fan");
  addSetting(fan2, {0, 255}, "Speed, 0% > 100%", true);
  auto modeChannel = test::capability<ZQModeCapability>(5);
  addSetting(modeChannel, {0, 255}, "Standard", false);
  mode.add({fan, fan2, modeChannel});

  auto first = mode.make({fan});
  EXPECT_EQ(first->cfIdentifier(), prefix(mode) + "5");
  EXPECT_EQ(first->feature(), Feature::custom(prefix(mode) + "5"));
  auto second = mode.make({fan}, {}, 1, 39);
  EXPECT_EQ(second->cfIdentifier(), prefix(mode) + "5--1");
  EXPECT_EQ(second->featureMaskBit(), 63);
  EXPECT_EQ(first->featureMaskBit(), 24);
  EXPECT_EQ(*first, *mode.make({fan}, {}, 0, 3));

  auto all = mode.make({fan, fan2, modeChannel});
  EXPECT_EQ(all->name(), "Fan/" + ZQModeCapability::staticCapabilityClass().localizedName());
  EXPECT_TRUE(all->isModeFeature());
  EXPECT_FALSE(first->isModeFeature());
  EXPECT_EQ(all->optionSpecs().size(), 4u);
  EXPECT_FALSE(all->supportsMixing());
  auto nameless = custom(6);
  addSetting(nameless, {0, 255}, "Level", true);
  mode.add({nameless});
  EXPECT_EQ(mode.make({nameless})->name(), "");
  EXPECT_TRUE(mode.make({nameless})->supportsMixing());
  EXPECT_TRUE(mode.used.contains(fan));
}

TEST(DMXCustomSpec, RefusesWhatItCannotUse) {
  Mode mode;
  auto a = custom(3, "A");
  addSetting(a, {0, 255}, "On", false);
  auto b = custom(3, "B");
  addSetting(b, {0, 255}, "Off", false);
  auto elsewhere = custom(4, "C");
  addSetting(elsewhere, {0, 255}, "X", false);
  auto fine = custom(9, "A Fine");
  addSetting(fine, {0, 255}, "A Fine", true);
  auto bare = custom(7, "Bare");
  auto dimmer = test::dimmer(8);
  mode.add({a, b, elsewhere, fine, bare, dimmer});

  using Made = std::expected<std::shared_ptr<const DMXFeatureSpec>, FixtureSpecError>;
  struct Case {
    const char* what;
    std::function<Made()> make;
    FixtureSpecError error;
  };
  const Case cases[] = {
      {"no capabilities", [&] { return mode.attempt({}); }, FixtureSpecError::internalInconsistency()},
      {"lists of different lengths",
       [&] {
         return mode.attempt({a}, {nullptr, nullptr});
       },
       FixtureSpecError::internalInconsistency()},
      {"custom index 40", [&] { return mode.attempt({a}, {}, 0, 40); },
       FixtureSpecError::internalInconsistency()},
      {"two channels",
       [&] {
         return mode.attempt({a, elsewhere});
       },
       FixtureSpecError::internalInconsistency("Capabilities must be on the same channel!")},
      {"fine with two coarse",
       [&] {
         return mode.attempt({a, b}, {fine, nullptr});
       },
       FixtureSpecError::internalInconsistency(
           "Attempt to initialize DMXCustomSpec with 2 coarse capabilities and fine capabilities!")},
      {"no settings", [&] { return mode.attempt({bare}); }, FixtureSpecError::featureNotSupported()},
      {"not a custom capability", [&] { return mode.attempt({dimmer}); },
       FixtureSpecError::internalInconsistency("Capabilities must be custom capabilities!")},
      {"the general initialiser",
       [&]() -> Made {
         const Feature feature = Feature::custom("custom--x");
         return dmxFeatureSpecClass<DMXCustomSpec>().make(DMXFeatureSpecInputs{
             feature, *mode.profile, *mode.personality, nullptr, std::nullopt, mode.context, mode.used});
       },
       FixtureSpecError::internalInconsistency("Please use special initializer for custom spec classes.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Made made = c.make();
    ASSERT_FALSE(made) << "made a spec";
    EXPECT_EQ(made.error(), c.error);
  }
  EXPECT_EQ(DMXFeatureSpec::specClass(Feature::custom("custom--y")), &dmxFeatureSpecClass<DMXCustomSpec>());
}

TEST(DMXCustomSpec, OptionsDefaultsAndValidation) {
  Mode mode;
  auto macro = custom(1, "Macro");
  addSetting(macro, {0, 9}, "Off", false);
  addSetting(macro, {10, 19}, "Chase", false, true);
  addSetting(macro, {20, 29}, "Fade", false, true);
  auto single = custom(2, "Reset");
  addSetting(single, {0, 255}, "Reset", false);
  auto shared = custom(3, "Shared");
  addSetting(shared, {0, 127}, "Only", false);
  auto lamp = test::capability<ZQLampCapability>(3);
  auto stuck = custom(4, "Stuck");
  addSetting(stuck, {7, 7}, "Level", true, true, 0.25);
  mode.add({macro, single, shared, lamp, stuck});

  auto macroSpec = mode.make({macro});
  EXPECT_EQ(macroSpec->defaultOptionIndex(), 1);
  EXPECT_EQ(macroSpec->optionSpecs()[2]->name(), "Fade");
  EXPECT_EQ(macroSpec->dmxOptionSpecs()[0]->range(), (DMXRange{0, 9}));
  EXPECT_TRUE(mode.errors().empty());

  mode.make({single});
  EXPECT_EQ(mode.errors(),
            std::vector<std::string>{expectedError(
                single, "FED-ValidationError-CustomFeatureWithOneStaticSetting", single->displayName())});
  mode.helper.result.errors.clear();
  mode.make({shared});
  EXPECT_TRUE(mode.errors().empty());

  auto stuckSpec = mode.make({stuck});
  EXPECT_EQ(stuckSpec->defaultOptionIndex(), 0);
  EXPECT_EQ(stuckSpec->optionSpecs()[0]->defaultValue(), 0.25);
  EXPECT_EQ(mode.errors(),
            std::vector<std::string>{expectedError(
                stuck, "FED-ValidationError-AdjustableCustomOptionWithSingleDMXValue", "Level")});

  // Without a collector nothing is reported, and the spec is the same.
  mode.helper.result.errors.clear();
  mode.context.validationHelper = nullptr;
  EXPECT_EQ(mode.make({stuck})->optionSpecs().size(), 1u);
  mode.make({single});
  EXPECT_TRUE(mode.errors().empty());
}

// The output bytes of a spec (coarse, then fine when present) after each
// payload (option index, value).
TEST(DMXCustomSpec, ChannelValuesPerOption) {
  Mode mode;
  auto speed = custom(0, "Speed");
  addSetting(speed, {0, 9}, "Stop", false);
  addSetting(speed, {10, 200}, "Speed, 0% > 100%", true, true, 0.5);
  addSetting(speed, {201, 255}, "Auto", false);
  auto fan = custom(2, "Fan");
  addSetting(fan, {0, 255}, "Fan", true);
  auto fanFine = custom(3, "Fan Fine");
  addSetting(fanFine, {0, 255}, "Fan Fine", true);
  mode.add({speed, fan, fanFine});
  auto speedSpec = mode.make({speed}, {}, 0, 0);
  auto fanSpec = mode.make({fan}, {fanFine}, 0, 1);
  ASSERT_TRUE(fanSpec->channelHandles().fine);

  FakeFixtureSpec fixture({}, {{speedSpec->cfIdentifier(), 0}, {fanSpec->cfIdentifier(), 1}},
                          BeamSegmentsMap(PrecursorBeamGroupsByFeature{}, 1));
  InMemoryFixtureState state(fixture);
  SessionFPCNode& node = state.node(FPCNodeSelector::fixture);

  struct Row {
    std::int64_t speedOption;
    double speedValue;
    std::int64_t fanOption;
    double fanValue;
    std::vector<int> speedBytes;  // what the channels hold afterwards
    std::vector<int> fanBytes;    // coarse, fine
  };
  const double nan = std::nan("");
  const Row rows[] = {
      {0, 0.7, 0, 0.5, {4}, {127, 255}},    // static: the middle of 0 ... 9; 0.5 of the full range
      {1, 0.5, 0, 2.0, {105}, {255, 255}},  // 10 ... 200 at 0.5; values clamped to 1
      {1, 2.0, 0, -1, {200}, {0, 0}},      {1, -1, 0, 0.333, {10}, {85, 63}},
      {2, 0, 1, 0.9, {228}, {85, 63}},     // the fan has one option: index 1 writes nothing
      {3, 0.5, -1, 0.9, {228}, {85, 63}},  // past the options, and negative: nothing written
      {-1, 0.5, 0, nan, {228}, {0, 0}},    // a value that is no number counts as 0
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.speedOption) + " / " + std::to_string(row.fanOption));
    node.setPayload(0, CustomPayload{CustomValue{row.speedOption, row.speedValue}});
    node.setPayload(1, CustomPayload{CustomValue{row.fanOption, row.fanValue}});
    speedSpec->writeChannelValues(state);
    fanSpec->writeChannelValues(state);
    std::vector<int> speedBytes(speedSpec->channelsManager().outputValues().begin(),
                                speedSpec->channelsManager().outputValues().end());
    std::vector<int> fanBytes(fanSpec->channelsManager().outputValues().begin(),
                              fanSpec->channelsManager().outputValues().end());
    EXPECT_EQ(speedBytes, row.speedBytes);
    EXPECT_EQ(fanBytes, row.fanBytes);
  }

  // Highlight and dark: the default option at its default value.
  speedSpec->writeHighlightPayload(node, fixture);
  EXPECT_EQ(node.payload(0).value, (CustomValue{1, 0.5}));
  node.setPayload(0, CustomPayload{CustomValue{2, 0}});
  speedSpec->writeDarkPayload(node, fixture);
  EXPECT_EQ(node.payload(0).value, (CustomValue{1, 0.5}));
  speedSpec->writeZeroPayload(node);
  EXPECT_EQ(node.payload(0).value, CustomValue::zero);
}

}  // namespace dmx_custom_spec_tests
}  // namespace tarnovel
