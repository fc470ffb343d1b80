#include "FixtureSpecs/DMXIntensitySpec.h"

#include "FixtureSpecs/DMXColorSpec.h"
#include "FixtureSpecs/tests/support/FeatureSpecTestKit.h"
#include "profiles/ZQBasicCapabilities.h"
#include "profiles/ZQColorCapabilities.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnovel {
namespace dmx_intensity_spec_tests {

using namespace test;

const Feature kIntensity{StandardFeature::intensity};
const Feature kColor{StandardFeature::color};

using Bytes = std::map<std::uint64_t, int>;

// A dimmer on channel 0 with the setting, and its fine channel on channel 1.
std::shared_ptr<DMXIntensitySpec> dimmer(SettingValues setting, std::unique_ptr<TestMode>& mode) {
  mode =
      std::make_unique<TestMode>(std::vector{makeCapability<ZQIntensityCapability>(0, {std::move(setting)}),
                                             makeCapability<ZQIntensityFineCapability>(1, {{{0, 255}, {}}})});
  return buildSpec<DMXIntensitySpec>(kIntensity, *mode);
}

Bytes write(const DMXIntensitySpec& spec, TestState& state, std::vector<double> intensities) {
  for (std::size_t segment = 0; segment < intensities.size(); ++segment)
    state.state.node(FPCNodeSelector::segment(static_cast<std::uint16_t>(segment)))
        .setIntensityPayload({intensities[segment]});
  spec.writeChannelValues(state.state);
  return bytesByChannel(spec);
}

TEST(DMXIntensitySpec, IsTheClassOfItsFeature) {
  for (const Feature& feature : std::initializer_list<Feature>{kIntensity})
    EXPECT_EQ(DMXFeatureSpec::specClass(feature), &dmxFeatureSpecClass<DMXIntensitySpec>())
        << feature.stringValue();
}

TEST(DMXIntensitySpec, ScalesTheIntensityIntoCoarseAndFineBytes) {
  struct Case {
    ZQSettingParameters parameters;
    DMXRange range;
    double intensity;
    int coarse;
    int fine;
  };
  const std::vector<Case> cases{
      {{}, {0, 255}, 1.0, 255, 255},
      {{}, {0, 255}, 0.5, 127, 255},
      {{}, {0, 255}, 0.25, 63, 255},
      {{}, {0, 255}, 0.0, 0, 0},
      {{}, {0, 255}, 1.7, 255, 255},
      {{}, {10, 200}, 0.5, 105, 0},
      {{}, {0, 100}, 0.333, 33, 76},
      {{{"minIntensity", 0.2}, {"maxIntensity", 0.8}}, {0, 255}, 0.1, 0, 0},
      {{{"minIntensity", 0.2}, {"maxIntensity", 0.8}}, {0, 255}, 0.5, 127, 255},
      {{{"minIntensity", 0.2}, {"maxIntensity", 0.8}}, {0, 255}, 0.9, 255, 255},
      {{{"minIntensity", 0.8}, {"maxIntensity", 0.2}}, {0, 255}, 0.5, 127, 255},
      {{{"minIntensity", 0.5}, {"maxIntensity", 0.5}}, {0, 255}, 0.25, 63, 255},
      {{{"minIntensity", -0.2}, {"maxIntensity", 1.5}}, {0, 255}, 0.5, 127, 255},
      {{{"transformation", 1}}, {0, 255}, 1.0, 0, 0},
      {{{"transformation", -1}}, {0, 255}, 0.9, 127, 255},
      {{{"transformation", -1}}, {20, 30}, 0.1, 25, 0},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TestMode> mode;
    auto spec = dimmer({c.range, c.parameters}, mode);
    TestState state(BeamSegmentsMap(1, {BeamIndexSet{0}}));
    EXPECT_EQ(write(*spec, state, {c.intensity}), (Bytes{{0, c.coarse}, {1, c.fine}}))
        << c.range.min << "-" << c.range.max << " at " << c.intensity;
    EXPECT_FALSE(spec->simulatesIntensityViaColor());
  }
}

TEST(DMXIntensitySpec, AReversedOrSingleValueRangeIsReportedAndUsed) {
  std::unique_ptr<TestMode> mode;
  auto spec = dimmer({{200, 100}, {}}, mode);
  EXPECT_EQ(spec->beamGroupSpecs().at(0).intensity.outputRange, (DMXRange{200, 200}));
  std::string name = mode->personality->capabilitiesOfClass(ZQIntensityCapability::staticCapabilityClass())
                         .front()
                         ->displayName();
  EXPECT_EQ(errorTexts(mode->validationHelper),
            std::vector<std::string>{validationText("FED-ValidationError-InvalidRange", {name})});
}

// One master dimmer over beams 0 and 1, and one dimmer per beam.
TestMode masterMode() {
  return TestMode({makeCapability<ZQIntensityCapability>(0, {{{0, 255}, {}}}),
                   makeCapability<ZQIntensityCapability>(1, {{{0, 255}, {}}}, platform::IndexSet{0}),
                   makeCapability<ZQIntensityCapability>(2, {{{0, 255}, {}}}, platform::IndexSet{1})},
                  2);
}

TEST(DMXIntensitySpec, DrivesTheMasterByTheMergeModeWhateverThePayloads) {
  for (ZQMergeMode mergeMode : {ZQMergeMode::standard, ZQMergeMode::htp}) {
    TestMode mode = masterMode();
    mode.profile->setIntensityMergeMode(mergeMode);
    auto spec = buildSpec<DMXIntensitySpec>(kIntensity, mode);
    ASSERT_EQ(spec->beamGroups().size(), 2u);
    EXPECT_TRUE(spec->beamGroupSpecs().front().designation.isMaster());
    EXPECT_EQ(mode.validationHelper.result.masterIntensityCapabilities.size(), 1u);

    TestState state(BeamSegmentsMap(2, {BeamIndexSet{0}, BeamIndexSet{1}}));
    int master = mergeMode == ZQMergeMode::htp ? 0 : 255;
    EXPECT_EQ(write(*spec, state, {0.5, 1.0}), (Bytes{{0, master}, {1, 127}, {2, 255}}));
  }
}

TEST(DMXIntensitySpec, AGroupOverSeveralSegmentsFollowsItsLowestBeamsSegment) {
  // Colour splits the two beams; the dimmer drives both.
  TestMode mode({makeCapability<ZQIntensityCapability>(0, {{{0, 255}, {}}}),
                 makeCapability<ZQColorComponentCapability>(1, {{{0, 255}, {{"componentName", "Amber"}}}},
                                                            platform::IndexSet{0}),
                 makeCapability<ZQColorComponentCapability>(2, {{{0, 255}, {{"componentName", "Amber"}}}},
                                                            platform::IndexSet{1})},
                2);
  auto groups = precursorBeamGroupsOf(mode,
                                      {{kIntensity, &dmxFeatureSpecClass<DMXIntensitySpec>()},
                                       {kColor, &dmxFeatureSpecClass<DMXColorSpec>()}},
                                      false);
  DMXFeatureSpecsCreationContext context = makeContext(mode, groups, false);
  ASSERT_EQ(context.segments.numberOfSegments(), 2u);
  CapabilitySet used;
  DMXIntensitySpec spec(DMXFeatureSpecInputs{kIntensity, *mode.profile, *mode.personality, nullptr,
                                             groups.at(kIntensity), context, used});
  EXPECT_FALSE(spec.supportsSegmentGranularity());
  TestState state(context.segments);
  EXPECT_EQ(write(spec, state, {0.25, 1.0}), (Bytes{{0, 63}}));
}

TEST(DMXIntensitySpec, WithoutADimmerItDimsThroughTheColourOrIsMissing) {
  TestMode mode({makeCapability<ZQColorComponentCapability>(0, {{{0, 255}, {{"componentName", "Red"}}}}),
                 makeCapability<ZQColorComponentCapability>(1, {{{0, 255}, {{"componentName", "Green"}}}}),
                 makeCapability<ZQColorComponentCapability>(2, {{{0, 255}, {{"componentName", "Blue"}}}})});
  auto groups = precursorBeamGroupsOf(mode,
                                      {{kColor, &dmxFeatureSpecClass<DMXColorSpec>()},
                                       {kIntensity, &dmxFeatureSpecClass<DMXIntensitySpec>()}},
                                      false);
  DMXFeatureSpecsCreationContext context = makeContext(mode, groups, false);
  EXPECT_TRUE(groups.at(kIntensity).empty());

  CapabilitySet used;
  EXPECT_THROW(DMXIntensitySpec(DMXFeatureSpecInputs{kIntensity, *mode.profile, *mode.personality, nullptr,
                                                     groups.at(kIntensity), context, used}),
               FixtureSpecError);
  // Simulation allowed but no colour spec was made: nothing to dim through.
  context.simulatesIntensityViaColor = true;
  EXPECT_THROW(DMXIntensitySpec(DMXFeatureSpecInputs{kIntensity, *mode.profile, *mode.personality, nullptr,
                                                     std::nullopt, context, used}),
               FixtureSpecError);

  auto color = std::make_shared<DMXColorSpec>(DMXFeatureSpecInputs{
      kColor, *mode.profile, *mode.personality, nullptr, groups.at(kColor), context, used});
  context.previouslyCreatedSpecs[kColor] = color;
  DMXIntensitySpec spec(DMXFeatureSpecInputs{kIntensity, *mode.profile, *mode.personality, nullptr,
                                             groups.at(kIntensity), context, used});
  EXPECT_TRUE(spec.simulatesIntensityViaColor());
  EXPECT_EQ(spec.beamGroups(), color->beamGroups());
  EXPECT_TRUE(spec.channelsManager().outputChannels().empty());
  TestState state(context.segments);
  EXPECT_TRUE(write(spec, state, {0.5}).empty());
}

TEST(DMXIntensitySpec, WritesAndConstrainsPayloads) {
  std::unique_ptr<TestMode> mode;
  auto spec = dimmer({{0, 255}, {}}, mode);
  TestState state(BeamSegmentsMap(1, {BeamIndexSet{0}}));
  FPCNode& node = state.state.node(FPCNodeSelector::segment(0));

  DMXIntensitySpec::writeDefaultPayload(node);
  EXPECT_EQ(node.intensityPayload().intensity, 1.0);
  spec->writeDarkPayload(node, state.fixtureSpec);
  EXPECT_EQ(node.intensityPayload().intensity, 0.0);
  spec->writeHighlightPayload(node, state.fixtureSpec);
  EXPECT_EQ(node.intensityPayload().intensity, 1.0);
  spec->writeZeroPayload(node);
  EXPECT_EQ(node.intensityPayload().intensity, 0.0);

  for (auto [in, out] :
       std::vector<std::pair<double, double>>{{1.7, 1.0}, {-0.3, 0.0}, {0.42, 0.42}, {NAN, 0.0}}) {
    AnyFeaturePayload payload = IntensityPayload{in};
    EXPECT_TRUE(spec->constrainPayload(payload));
    EXPECT_EQ(std::get<IntensityPayload>(payload).intensity, out) << in;
  }
}

TEST(DMXIntensitySpec, RefusesMalformedGroups) {
  TestMode mode = masterMode();
  auto groups = precursorBeamGroupsOf(mode, {{kIntensity, &dmxFeatureSpecClass<DMXIntensitySpec>()}}, false);
  DMXFeatureSpecsCreationContext context = makeContext(mode, groups, false);
  auto attempt = [&](PrecursorBeamGroup group) -> std::string {
    CapabilitySet used;
    try {
      const std::optional<std::vector<PrecursorBeamGroup>> groups =
          std::vector<PrecursorBeamGroup>{std::move(group)};
      DMXIntensitySpec(
          DMXFeatureSpecInputs{kIntensity, *mode.profile, *mode.personality, nullptr, groups, context, used});
    } catch (const FixtureSpecError& error) {
      return error.description();
    }
    return "built";
  };
  PrecursorBeamGroup empty = groups.at(kIntensity).at(1);
  empty.capabilities.clear();
  EXPECT_EQ(attempt(empty), "caps array is empty!");
  PrecursorBeamGroup noBeams = groups.at(kIntensity).at(1);
  noBeams.beamIndexes = {};
  EXPECT_EQ(attempt(noBeams), "beamIndexes contains no index!");
}

}  // namespace dmx_intensity_spec_tests
}  // namespace tarnovel
