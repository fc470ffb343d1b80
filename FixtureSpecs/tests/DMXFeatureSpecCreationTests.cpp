#include "FixtureSpecs/DMXFeatureSpecCreation.h"

#include "FixtureSpecs/DMXColorSpec.h"

#include "FixtureSpecs/tests/support/DMXTestSupport.h"
#include "TarnovelBase/ZQValidationError.h"
#include "platform/log/Log.h"
#include "profiles/ZQCapabilityKinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace tarnovel {
namespace dmx_feature_spec_creation_tests {

using platform::IndexSet;
using test::customOption;
using test::ModeBuilder;

// ---- Mode feature

TEST(FeatureSpecCreation, ModeFeatureComesFromTheModeCapability) {
  ModeBuilder without;
  without.addSingle<ZQIntensityCapability>(0);
  auto plain = without.finish();
  ModeFeatureInfo none = findModeFeature(*plain, *plain->personalityAtIndex(0), 0);
  EXPECT_FALSE(none.modeFeature);
  EXPECT_EQ(none.numberOfOperatingModes, 0);

  ModeBuilder with;
  auto mode = with.add<ZQModeCapability>(5);
  for (std::uint8_t first : {0, 100, 200})
    mode->addSettingWithRange({first, std::uint8_t(first + 50)}, customOption("M"));
  auto profile = with.finish();
  ModeFeatureInfo info = findModeFeature(*profile, *profile->personalityAtIndex(0), 2);
  EXPECT_EQ(info.numberOfOperatingModes, 3);
  ASSERT_TRUE(info.modeFeature);
  EXPECT_EQ(info.modeFeature->customIdentifier(), "custom--" + profile->UUID().uuidString() + "--2--5");
}

// ---- Fine companions

struct FineCase {
  const char* name;
  DMXRange fineRange;
  bool secondCapabilityOnFineChannel;
  bool coarseContinuous;
  bool isCompanion;
};

TEST(FeatureSpecCreation, FineCompanionsOfCustomCapabilities) {
  const FineCase cases[] = {
      {"companion", DMXRange::full(), false, true, true},
      {"fine range not the whole channel", {0, 127}, false, true, false},
      {"fine channel shared", DMXRange::full(), true, true, false},
      {"coarse not continuous", DMXRange::full(), false, false, false},
  };
  for (const FineCase& c : cases) {
    SCOPED_TRACE(c.name);
    ModeBuilder builder;
    auto size = builder.addCustom(7, "Size",
                                  {{DMXRange::full(), customOption("Size, 0% > 100%", c.coarseContinuous)}});
    auto fine = builder.addCustom(8, "Size Fine", {{c.fineRange, customOption("Size Fine", true)}});
    if (c.secondCapabilityOnFineChannel) builder.addSingle<ZQFocusCapability>(8, {200, 255});
    auto profile = builder.finish();
    FineCustomCapabilities found = findFineCustomCapabilities(*profile->personalityAtIndex(0));
    auto frozenFine = profile->personalityAtIndex(0)->capabilitiesForChannel(8).front();
    EXPECT_EQ(found.companions.contains(frozenFine), c.isCompanion);
    EXPECT_EQ(found.byBaseName.contains("Size"), c.isCompanion);
    if (c.isCompanion) {
      EXPECT_EQ(found.byBaseName.at("Size"), frozenFine);
    }
  }
}

// ---- Custom capability groups

// A custom spec that records what creation handed it.
class RecordingCustomSpec final : public DMXFeatureSpec, public CustomSpec {
 public:
  RecordingCustomSpec(std::string identifier, std::size_t cfIndex,
                      const DMXFeatureSpecsCreationContext& context, const CustomCapabilityPairs& pairs,
                      CapabilitySet& used)
      : DMXFeatureSpec(Feature::custom(identifier)), identifier_(std::move(identifier)), cfIndex_(cfIndex) {
    ChannelBuilder builder;
    DMXFeatureSpecChannelsManager::addChannel(pairs.coarse, context, builder);
    for (const auto& fine : pairs.fine)
      if (fine) DMXFeatureSpecChannelsManager::addChannel({fine}, context, builder);
    finishBase(builder, std::nullopt, 1, context, used);
  }
  std::uint8_t featureMaskBit() const override { return customFeatureSlot(cfIndex_); }
  const std::string& cfIdentifier() const override { return identifier_; }
  std::size_t cfIndex() const override { return cfIndex_; }
  const std::string& name() const override { return identifier_; }
  const std::vector<std::shared_ptr<const ZQCustomOptionSpec>>& optionSpecs() const override {
    return options_;
  }
  std::int64_t defaultOptionIndex() const override { return 0; }
  bool showsDMXValues() const override { return false; }
  bool supportsMixing() const override { return false; }
  bool isModeFeature() const override { return false; }

 private:
  std::string identifier_;
  std::size_t cfIndex_;
  std::vector<std::shared_ptr<const ZQCustomOptionSpec>> options_;
};

struct CustomRun {
  std::vector<std::shared_ptr<const DMXFeatureSpec>> specs;
  // (channel, index within the channel, custom index, coarse count, has a fine companion) per call.
  std::vector<std::tuple<std::uint64_t, std::uint64_t, std::size_t, std::size_t, bool>> calls;
  CapabilitySet used;
  DMXFixtureSpecValidationHelper helper;
  DMXFeatureSpecsCreationContext context;
};

// Runs the custom walk over the mode; `refuse` gives the initialiser's
// error for the channels it refuses.
void runCustomWalk(const ZQFixtureProfile& profile, CustomRun& run,
                   std::function<std::optional<FixtureSpecError>(std::uint64_t channel)> refuse = {}) {
  const ZQPersonality& personality = *profile.personalityAtIndex(0);
  ModeFeatureInfo mode = findModeFeature(profile, personality, 0);
  run.context.modeFeature = mode.modeFeature;
  run.context.numberOfOperatingModes = mode.numberOfOperatingModes;
  run.context.validationHelper = &run.helper;
  run.context.segments = BeamSegmentsMap(1, {BeamIndexSet{0}});
  run.context.footprint = personality.footprint();
  auto initialiser =
      [&](const CustomCapabilityPairs& pairs, std::uint64_t indexWithinChannel, std::size_t cfIndex,
          const DMXFeatureSpecsCreationContext& context,
          CapabilitySet& used) -> std::expected<std::shared_ptr<const DMXFeatureSpec>, FixtureSpecError> {
    std::uint64_t channel = pairs.coarse.front()->channel();
    run.calls.emplace_back(channel, indexWithinChannel, cfIndex, pairs.coarse.size(),
                           std::ranges::any_of(pairs.fine, [](const auto& fine) { return fine != nullptr; }));
    if (refuse)
      if (auto error = refuse(channel)) return std::unexpected(*error);
    return std::make_shared<RecordingCustomSpec>(
        "custom--test--" + std::to_string(channel) + "--" + std::to_string(indexWithinChannel), cfIndex,
        context, pairs, used);
  };
  run.specs = makeCustomFeatureSpecs(personality, findFineCustomCapabilities(personality), run.context,
                                     run.used, initialiser);
}

TEST(FeatureSpecCreation, CustomGroupsAreNumberedWithinTheirChannel) {
  ModeBuilder builder;
  auto mode = builder.add<ZQModeCapability>(0);
  mode->addSettingWithRange({0, 127}, customOption("A"));
  mode->addSettingWithRange({128, 255}, customOption("B"));
  auto inA = builder.addCustom(3, "Speed", {{DMXRange::full(), customOption("Speed, 0% > 100%", true)}});
  inA->setCondition(ZQMutableCapabilityCondition::condition(0, IndexSet{0}));
  auto inB = builder.addCustom(3, "Pattern", {{DMXRange::full(), customOption("Pattern")}});
  inB->setCondition(ZQMutableCapabilityCondition::condition(0, IndexSet{1}));
  builder.addCustom(4, "Size", {{DMXRange::full(), customOption("Size, 0% > 100%", true)}});
  builder.addCustom(5, "Size Fine", {{DMXRange::full(), customOption("Size Fine", true)}});
  auto profile = builder.finish();

  CustomRun run;
  runCustomWalk(*profile, run);
  using Call = std::tuple<std::uint64_t, std::uint64_t, std::size_t, std::size_t, bool>;
  // The mode channel is a custom feature too; the fine channel makes none of its own.
  EXPECT_EQ(
      run.calls,
      (std::vector<Call>{{0, 0, 0, 1, false}, {3, 0, 1, 1, false}, {3, 1, 2, 1, false}, {4, 0, 3, 1, true}}));
  ASSERT_EQ(run.specs.size(), 4u);
  EXPECT_EQ(run.specs[2]->feature().customIdentifier(), "custom--test--3--1");
  EXPECT_TRUE(run.context.previouslyCreatedSpecs.contains(run.specs[3]->feature()));
  EXPECT_EQ(run.used.size(), 5u);
  EXPECT_TRUE(run.helper.result.errors.empty());
}

TEST(FeatureSpecCreation, SharedCustomChannelsPairNothingAndCompetingKindsMakeNoFeature) {
  ModeBuilder builder;
  // Two coarse customs with the same (no) condition: one feature, no companions.
  builder.addCustom(0, "Size", {{{0, 127}, customOption("Size, 0% > 100%", true)}});
  builder.addCustom(0, "Spin", {{{128, 255}, customOption("Spin, 0% > 100%", true)}});
  builder.addCustom(1, "Size Fine", {{DMXRange::full(), customOption("Size Fine", true)}});
  // A custom sharing its channel with a dimmer: refused and reported.
  builder.addCustom(2, "Macro", {{{0, 127}, customOption("Macro")}});
  auto dimmer = builder.addSingle<ZQIntensityCapability>(2, {128, 255});
  // Lamp and command capabilities may share a custom channel.
  builder.addCustom(3, "Fan", {{{0, 99}, customOption("Fan")}});
  builder.addSingle<ZQLampCapability>(3, {100, 255});
  auto profile = builder.finish();

  CustomRun run;
  runCustomWalk(*profile, run);
  using Call = std::tuple<std::uint64_t, std::uint64_t, std::size_t, std::size_t, bool>;
  // "Size Fine" is no companion of a shared channel, so it is a feature of its own.
  EXPECT_EQ(run.calls, (std::vector<Call>{{0, 0, 0, 2, false}, {1, 0, 1, 1, false}, {3, 0, 2, 1, false}}));
  ASSERT_EQ(run.helper.result.errors.size(), 1u);
  EXPECT_EQ(run.helper.result.errors[0]->capability()->customName(), "Macro");
  EXPECT_NE(run.helper.result.errors[0]->description().find(dimmer->displayName()), std::string::npos);
}

TEST(FeatureSpecCreation, AtMostFortyCustomSpecsAndRefusalsAreLoggedOrSilent) {
  ModeBuilder builder;
  for (std::uint64_t channel = 0; channel < 45; ++channel)
    builder.addCustom(channel, "F" + std::to_string(channel), {{DMXRange::full(), customOption("On")}});
  auto profile = builder.finish();

  CustomRun run;
  platform::LogCapture log;
  runCustomWalk(*profile, run, [](std::uint64_t channel) -> std::optional<FixtureSpecError> {
    if (channel == 1) return FixtureSpecError::featureNotSupported();
    if (channel == 2) return FixtureSpecError::internalInconsistency("broken");
    if (channel == 3) return FixtureSpecError::internalInconsistency();
    return std::nullopt;
  });
  ASSERT_EQ(run.specs.size(), 40u);
  // Refused channels do not use up a custom index.
  EXPECT_EQ(run.calls[4],
            (std::tuple<std::uint64_t, std::uint64_t, std::size_t, std::size_t, bool>{4, 0, 1, 1, false}));
  EXPECT_EQ(dynamic_cast<const CustomSpec&>(*run.specs.back()).cfIndex(), 39u);
  EXPECT_EQ(std::get<0>(run.calls.back()), 42u);  // channels 43 and 44 are never handed over
  EXPECT_TRUE(log.contains("*** Caught error while creating feature spec of type DMXCustomSpec: broken"));
  EXPECT_TRUE(log.contains(
      "*** Caught error while creating feature spec of type DMXCustomSpec: No description provided."));
  EXPECT_EQ(log.records().size(), 2u);
  // The surplus channels' capabilities stay unused.
  auto personality = profile->personalityAtIndex(0);
  EXPECT_FALSE(run.used.contains(personality->capabilitiesForChannel(44).front()));
  EXPECT_FALSE(run.used.contains(personality->capabilitiesForChannel(1).front()));
}

// ---- Standard feature specs through a class

enum class FakeBehaviour { make, notSupported, inconsistent };
FakeBehaviour fakeBehaviour = FakeBehaviour::make;

class FakeFocusSpec final : public DMXFeatureSpec, public FocusSpec {
 public:
  static constexpr std::string_view className = "FakeFocusSpec";
  explicit FakeFocusSpec(const DMXFeatureSpecInputs& inputs) : DMXFeatureSpec(inputs.feature) {
    const ZQPersonality& personality = inputs.personality;
    const DMXFeatureSpecsCreationContext& context = inputs.context;
    CapabilitySet& used = inputs.usedCapabilities;
    if (fakeBehaviour == FakeBehaviour::notSupported) throw FixtureSpecError::featureNotSupported();
    ChannelBuilder builder;
    DMXFeatureSpecChannelsManager::addChannel(personality.capabilitiesOfKind<ZQFocusCapability>(), context,
                                              builder);
    if (fakeBehaviour == FakeBehaviour::inconsistent)
      throw FixtureSpecError::internalInconsistency("caps array is empty!");
    finishBase(builder, std::nullopt, 1, context, used);
  }
};

TEST(FeatureSpecCreation, AStandardSpecIsRecordedOrItsRefusalLeavesNoTrace) {
  ModeBuilder builder;
  builder.addSingle<ZQFocusCapability>(0);
  auto profile = builder.finish();
  auto personality = profile->personalityAtIndex(0);
  const DMXFeatureSpecType& type = dmxFeatureSpecClass<FakeFocusSpec>();

  struct Case {
    FakeBehaviour behaviour;
    bool made;
    const char* logged;
  } cases[] = {{FakeBehaviour::make, true, nullptr},
               {FakeBehaviour::notSupported, false, nullptr},
               {FakeBehaviour::inconsistent, false,
                "*** Caught error while creating feature spec of type FakeFocusSpec: caps array is empty!"}};
  for (const Case& c : cases) {
    fakeBehaviour = c.behaviour;
    DMXFeatureSpecsCreationContext context;
    context.segments = BeamSegmentsMap(1, {BeamIndexSet{0}});
    CapabilitySet used;
    platform::LogCapture log;
    auto spec = makeFeatureSpec(type, Feature::focus, {}, *profile, *personality, nullptr, context, used);
    EXPECT_EQ(spec != nullptr, c.made);
    EXPECT_EQ(context.previouslyCreatedSpecs.contains(Feature::focus), c.made);
    EXPECT_EQ(used.size(), c.made ? 1u : 0u);
    if (c.logged)
      EXPECT_TRUE(log.contains(c.logged));
    else
      EXPECT_TRUE(log.records().empty());
  }
  fakeBehaviour = FakeBehaviour::make;
}

// ---- Colour beam groups

std::vector<WrappedCapability> wrappedColors(const ZQPersonality& personality, std::int64_t beams) {
  std::vector<WrappedCapability> wrapped;
  for (const auto* kind : {&ZQColorComponentCapability::staticCapabilityClass(),
                           &ZQColorFilterCapability::staticCapabilityClass()})
    for (const auto& capability : personality.capabilitiesOfClass(*kind))
      wrapped.push_back(WrappedCapability::make(capability, beams));
  return wrapped;
}

// "beams:components" per group, "M" marking a master.
std::vector<std::string> describe(const PrecursorBeamGroups& groups) {
  std::vector<std::string> lines;
  for (const PrecursorBeamGroup& group : groups.groups) {
    std::string line = group.isMaster ? "M" : "";
    for (auto beam : group.beamIndexes.indexes()) line += std::to_string(beam);
    line += ":";
    for (const auto& [name, wrapped] : *group.colorCapabilities) line += name + ",";
    lines.push_back(line);
  }
  return lines;
}

TEST(FeatureSpecCreation, ColourGroupsNeedTheirLeadingComponentsOnTheSameBeams) {
  struct Case {
    const char* name;
    bool dropBlueOfBeam3;
    bool addFilter;
    std::vector<std::string> groups;
  } cases[] = {
      {"RGB per beam",
       false,
       false,
       {"0:Blue,Green,Red,", "1:Blue,Green,Red,", "2:Blue,Green,Red,", "3:Blue,Green,Red,"}},
      {"beam 3 lacks blue", true, false, {"0:Blue,Green,Red,", "1:Blue,Green,Red,", "2:Blue,Green,Red,"}},
      {"whole-fixture filter",
       false,
       true,
       {"0:Blue,Green,Red,", "1:Blue,Green,Red,", "2:Blue,Green,Red,", "3:Blue,Green,Red,",
        "M0123:ColorFilter,"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModeBuilder builder;
    builder.setNumberOfBeams(4);
    std::uint64_t channel = 0;
    for (std::uint64_t beam = 0; beam < 4; ++beam)
      for (const char* component : {"Red", "Green", "Blue"})
        if (!(c.dropBlueOfBeam3 && beam == 3 && std::string(component) == "Blue"))
          builder.addComponent(channel++, component, IndexSet{beam});
    if (c.addFilter) builder.add<ZQColorFilterCapability>(channel)->addSettingWithRange(DMXRange::full());
    auto profile = builder.finish();
    PrecursorBeamGroups groups = DMXColorSpec::makeColorPrecursorBeamGroups(
        wrappedColors(*profile->personalityAtIndex(0), 4), 4, true);
    EXPECT_EQ(describe(groups), c.groups);
    EXPECT_TRUE(groups.errors.empty());
  }

  ModeBuilder amber;
  amber.addComponent(0, "Amber");
  auto profile = amber.finish();
  EXPECT_EQ(describe(DMXColorSpec::makeColorPrecursorBeamGroups(
                wrappedColors(*profile->personalityAtIndex(0), 1), 1, true)),
            (std::vector<std::string>{"0:Amber,"}));
  EXPECT_TRUE(DMXColorSpec::makeColorPrecursorBeamGroups({}, 1, true).groups.empty());
}

}  // namespace dmx_feature_spec_creation_tests
}  // namespace tarnovel
