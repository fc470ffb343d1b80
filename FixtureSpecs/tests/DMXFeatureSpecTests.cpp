#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/FixtureSpecError.h"
#include "FixtureSpecs/tests/support/FrameworkTestSupport.h"
#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace dmx_feature_spec_tests {

using test::beamRange;

// A fixture-wide spec: one focus channel, 0 ... 1 over its range.
class DMXTestFocusSpec final : public DMXFeatureSpec, public FocusSpec {
 public:
  static constexpr std::string_view className = "DMXTestFocusSpec";

  explicit DMXTestFocusSpec(const DMXFeatureSpecInputs& inputs) : DMXFeatureSpec(inputs.feature) {
    const ZQPersonality& personality = inputs.personality;
    const DMXFeatureSpecsCreationContext& context = inputs.context;
    CapabilitySet& usedCapabilities = inputs.usedCapabilities;
    auto focus = personality.capabilitiesOfKind<ZQFocusCapability>();
    if (focus.empty()) throw FixtureSpecError::featureNotSupported();
    ChannelBuilder builder;
    handle_ = DMXFeatureSpecChannelsManager::addChannel(focus, context, builder);
    finishBase(builder, std::nullopt, context.segments.numberOfBeams(), context, usedCapabilities);
  }

  void writeChannelValues(FixtureStateInterface& state) const override {
    channelsManager().writeTransformedValue(handle_, std::nullopt, ScalarValueTransformer{},
                                            state.node(FPCNodeSelector::fixture).focusPayload().focus);
  }

 private:
  ChannelHandle handle_;
};

// A per-beam-group spec: one intensity channel per precursor group.
class DMXTestDimmerSpec final : public DMXFeatureSpec, public IntensitySpec {
 public:
  static constexpr std::string_view className = "DMXTestDimmerSpec";

  static std::optional<PrecursorBeamGroups> precursorBeamGroups(const ZQPersonality& personality,
                                                                std::int64_t numberOfBeams) {
    std::vector<WrappedCapability> wrapped;
    for (const auto& dimmer : personality.capabilitiesOfKind<ZQIntensityCapability>())
      wrapped.push_back(WrappedCapability::make(dimmer, numberOfBeams));
    return makePrecursorBeamGroups(wrapped, numberOfBeams, true);
  }

  explicit DMXTestDimmerSpec(const DMXFeatureSpecInputs& inputs) : DMXFeatureSpec(inputs.feature) {
    const std::optional<std::vector<PrecursorBeamGroup>>& groups = inputs.precursorBeamGroups;
    const DMXFeatureSpecsCreationContext& context = inputs.context;
    CapabilitySet& usedCapabilities = inputs.usedCapabilities;
    if (!groups || groups->empty()) throw FixtureSpecError::featureNotSupported();
    ChannelBuilder builder;
    std::vector<BeamGroup> beamGroups;
    for (const PrecursorBeamGroup& group : *groups) {
      DMXFeatureSpecChannelsManager::addChannel({group.capabilities.front().capability}, context, builder);
      beamGroups.emplace_back(static_cast<std::uint16_t>(beamGroups.size()), group.beamIndexes,
                              context.segments);
    }
    finishBase(builder, std::move(beamGroups), context.segments.numberOfBeams(), context, usedCapabilities);
  }

  bool simulatesIntensityViaColor() const override { return false; }
};

// No designated initialiser.
class DMXTestBareSpec final : public DMXFeatureSpec {
 public:
  static constexpr std::string_view className = "DMXTestBareSpec";
  explicit DMXTestBareSpec(Feature feature) : DMXFeatureSpec(std::move(feature)) {}
};

struct Mode {
  std::shared_ptr<ZQFixtureProfile> profile = ZQFixtureProfile::profile();
  std::shared_ptr<ZQMutablePersonality> personality = ZQMutablePersonality::personality();

  void add(const std::shared_ptr<ZQCapability>& capability) {
    personality->addCapability(capability);
    personality->setFootprintFromCapabilities();
  }

  std::expected<std::shared_ptr<DMXFeatureSpec>, FixtureSpecError> make(
      const DMXFeatureSpecType& type, const Feature& feature, const DMXFeatureSpecsCreationContext& context,
      CapabilitySet& used, std::optional<std::vector<PrecursorBeamGroup>> groups = std::nullopt) {
    return type.make(DMXFeatureSpecInputs{feature, *profile, *personality, nullptr, groups, context, used});
  }
};

DMXFeatureSpecsCreationContext contextForBeams(std::int64_t numberOfBeams,
                                               const PrecursorBeamGroupsByFeature& groups = {}) {
  DMXFeatureSpecsCreationContext context;
  context.segments = BeamSegmentsMap(groups, numberOfBeams);
  return context;
}

TEST(DMXFeatureSpec, AFixtureWideSpecHasOneGroupOverAllBeams) {
  Mode mode;
  auto focus = test::capability<ZQFocusCapability>(2);
  mode.add(focus);
  CapabilitySet used;
  DMXFeatureSpecsCreationContext context = contextForBeams(4);
  auto spec = mode.make(dmxFeatureSpecClass<DMXTestFocusSpec>(), Feature::focus, context, used).value();
  ASSERT_TRUE(spec);
  EXPECT_EQ(used, (CapabilitySet{focus}));
  EXPECT_EQ(spec->feature(), Feature::focus);
  EXPECT_EQ(spec->featureMaskBit(), 15);
  EXPECT_EQ(spec->channelsManager().channels(), (std::vector<std::uint64_t>{2}));
  ASSERT_EQ(spec->beamGroups().size(), 1u);
  EXPECT_EQ(spec->beamGroups()[0].index(), 0);
  EXPECT_EQ(spec->beamGroups()[0].beamIndexes(), beamRange(0, 3));
  EXPECT_FALSE(spec->supportsSegmentGranularity());
  EXPECT_EQ(spec->beamGroupIndexForSegment(0), 0);
  EXPECT_FALSE(spec->isTemporary());
  // The description names the class the table holds for the feature (the
  // test class is in no table).
  const DMXFeatureSpecType* registered = DMXFeatureSpec::specClass(Feature::focus);
  EXPECT_EQ(spec->description(),
            std::string(registered ? registered->className() : DMXFeatureSpec::className) + " Focus");

  test::FakeFixtureSpec fixtureSpec({StandardFeature::focus}, {}, context.segments);
  test::InMemoryFixtureState state(fixtureSpec);
  state.node(FPCNodeSelector::fixture).setFocusPayload(FocusPayload{0.5});
  spec->writeChannelValues(state);
  EXPECT_EQ(spec->channelsManager().outputValue(1), 127);
  EXPECT_FALSE(spec->isTemporaryValueActive(state));
}

TEST(DMXFeatureSpec, AModeWithoutTheFeatureGetsNoSpecAndNoError) {
  Mode mode;
  mode.add(test::dimmer(0));
  DMXFixtureSpecValidationHelper helper;
  DMXFeatureSpecsCreationContext context = contextForBeams(1);
  context.validationHelper = &helper;
  CapabilitySet used;
  const auto made = mode.make(dmxFeatureSpecClass<DMXTestFocusSpec>(), Feature::focus, context, used);
  ASSERT_FALSE(made) << "made a focus spec without focus";
  EXPECT_TRUE(made.error().isFeatureNotSupported());
  EXPECT_TRUE(used.empty());
  EXPECT_TRUE(helper.result.errors.empty());
}

TEST(DMXFeatureSpec, ClassesWithoutTheDesignatedInitialiserRefuseToMake) {
  Mode mode;
  DMXFeatureSpecsCreationContext context = contextForBeams(1);
  CapabilitySet used;
  for (const DMXFeatureSpecType* type :
       {&DMXFeatureSpec::baseType(), &dmxFeatureSpecClass<DMXTestBareSpec>()}) {
    const auto made = mode.make(*type, Feature::fog, context, used);
    ASSERT_FALSE(made) << type->className();
    EXPECT_EQ(made.error().text(), "Subclasses must override this!");
    EXPECT_EQ(type->precursorBeamGroups(*mode.personality, 1), std::nullopt);
  }
}

TEST(DMXFeatureSpec, SegmentGranularityFollowsThePrecursorGroups) {
  Mode mode;
  mode.add(test::dimmer(0, beamRange(0, 1)));
  mode.add(test::dimmer(1, beamRange(2, 3)));
  const DMXFeatureSpecType& type = dmxFeatureSpecClass<DMXTestDimmerSpec>();
  std::optional<PrecursorBeamGroups> groups = type.precursorBeamGroups(*mode.personality, 4);
  ASSERT_TRUE(groups);
  DMXFeatureSpecsCreationContext context = contextForBeams(4, {{Feature::intensity, groups->groups}});
  CapabilitySet used;
  auto split = mode.make(type, Feature::intensity, context, used, groups->groups).value();
  EXPECT_TRUE(split->supportsSegmentGranularity());
  EXPECT_EQ(split->beamGroupIndexForSegment(1), 1);
  EXPECT_EQ(used.size(), 2u);

  // One group over every beam is no split.
  Mode whole;
  whole.add(test::dimmer(0));
  groups = type.precursorBeamGroups(*whole.personality, 4);
  context = contextForBeams(4, {{Feature::intensity, groups->groups}});
  auto single = whole.make(type, Feature::intensity, context, used, groups->groups).value();
  EXPECT_FALSE(single->supportsSegmentGranularity());
}

TEST(DMXFeatureSpec, FeatureMaskBitsAreTheStandardRawValues) {
  for (auto [feature, bit] :
       {std::pair{StandardFeature::onOff, 1}, std::pair{StandardFeature::color, 3},
        std::pair{StandardFeature::shutter, 12}, std::pair{StandardFeature::command, 21}}) {
    EXPECT_EQ(DMXTestBareSpec(Feature(feature)).featureMaskBit(), bit);
  }
}

TEST(DMXFeatureSpecDeathTest, TheBaseMaskBitRefusesCustomFeatures) {
  DMXTestBareSpec custom(Feature::custom("custom--x"));
  EXPECT_DEATH(custom.featureMaskBit(), "This property must only be used with standard features!");
}

TEST(DMXFeatureSpecClassTable, MapsFeaturesToTheirClasses) {
  DMXFeatureSpecClassTable table;
  const DMXFeatureSpecType& wheels = dmxFeatureSpecClass<DMXTestBareSpec>();
  const DMXFeatureSpecType& focus = dmxFeatureSpecClass<DMXTestFocusSpec>();
  table.add({StandardFeature::colorWheel0, StandardFeature::colorWheel1, StandardFeature::colorWheel2},
            wheels);
  table.add(StandardFeature::focus, focus);
  table.setCustom(focus);
  EXPECT_EQ(table.standard(StandardFeature::colorWheel1), &wheels);
  EXPECT_EQ(table.standard(StandardFeature::colorWheel2), &wheels);
  EXPECT_EQ(table.standard(StandardFeature::focus), &focus);
  EXPECT_EQ(table.standard(StandardFeature::zoom), nullptr);
  EXPECT_EQ(table.custom(), &focus);
  EXPECT_EQ(&dmxFeatureSpecClass<DMXTestFocusSpec>(), &focus);
  EXPECT_EQ(focus.className(), "DMXTestFocusSpec");
  // The base type answers from the shared table.
  EXPECT_EQ(DMXFeatureSpec::baseType().specType(Feature::custom("custom--y")),
            DMXFeatureSpec::classTable().custom());
}

}  // namespace dmx_feature_spec_tests
}  // namespace tarnovel
