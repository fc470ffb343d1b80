#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/tests/support/DMXSpecTestSupport.h"

namespace tarnovel::test {
namespace dmx_movement_wheels_and_optics_classes_tests {

// Every one of these features reaches its class through the class table, and
// the class's type builds a spec from a mode that has the feature.
TEST(DMXMovementWheelsAndOpticsClasses, TableNamesTheClassAndItsTypeBuildsTheSpec) {
  SpecBench bench;
  bench.profile->setPanRange(540);
  bench.profile->setTiltRange(270);
  bench.add<ZQPanCapability>(0);
  bench.add<ZQTiltCapability>(1);
  bench.add<ZQPanTiltSpeedCapability>(2)->addSettingWithRange({0, 255}, {{"mode", 1}});
  bench.add<ZQGoboCapability>(3)->addSettingWithRange({0, 255},
                                                      {{"mode", 0}, {"goboIdentifier", "builtin.open"}});
  bench.add<ZQPrismCapability>(4)->addSettingWithRange({0, 255}, {{"type", 3}});
  bench.addSingle<ZQFocusCapability>(5, {0, 255});
  bench.addSingle<ZQZoomCapability>(6, {0, 255});
  bench.add<ZQIrisCapability>(7)->addSettingWithRange({0, 255}, {{"mode", 0}});
  bench.add<ZQFrostCapability>(8)->addSettingWithRange({0, 255}, {{"mode", 0}});
  bench.addSingle<ZQFogCapability>(9, {0, 255});
  bench.add<ZQCommandCapability>(10)->addSettingWithRange({100, 109}, {{"name", "Reset"}});

  struct Case {
    StandardFeature feature;
    std::string_view className;
    bool built;
  };
  const Case cases[] = {
      {StandardFeature::panTilt, "DMXPanTiltSpec", true},
      {StandardFeature::speed, "DMXSpeedSpec", true},
      {StandardFeature::goboWheel0, "DMXGoboWheelSpec", true},
      {StandardFeature::goboWheel1, "DMXGoboWheelSpec", false},
      {StandardFeature::goboWheel2, "DMXGoboWheelSpec", false},
      {StandardFeature::prismWheel0, "DMXPrismWheelSpec", true},
      {StandardFeature::prismWheel1, "DMXPrismWheelSpec", false},
      {StandardFeature::focus, "DMXFocusSpec", true},
      {StandardFeature::zoom, "DMXZoomSpec", true},
      {StandardFeature::iris, "DMXIrisSpec", true},
      {StandardFeature::frost, "DMXFrostSpec", true},
      {StandardFeature::fog, "DMXFogSpec", true},
      {StandardFeature::command, "DMXCommandSpec", true},
  };
  for (const Case& c : cases) {
    const Feature feature(c.feature);
    const DMXFeatureSpecType* type = DMXFeatureSpec::specClass(feature);
    ASSERT_NE(type, nullptr) << c.className;
    EXPECT_EQ(type->className(), c.className);
    std::optional<std::vector<PrecursorBeamGroup>> groups;
    if (auto made = type->precursorBeamGroups(*bench.personality, bench.profile->numberOfBeams()))
      groups = made->groups;
    EXPECT_EQ(groups.has_value(), c.feature == StandardFeature::panTilt) << c.className;
    CapabilitySet used;
    auto made = type->make(DMXFeatureSpecInputs{feature, *bench.profile, *bench.personality, nullptr, groups,
                                                bench.context(true), used});
    if (!c.built) {
      ASSERT_FALSE(made) << c.className;
      EXPECT_TRUE(made.error().isFeatureNotSupported()) << c.className;
      continue;
    }
    ASSERT_TRUE(made) << c.className << ": " << made.error().description();
    std::shared_ptr<DMXFeatureSpec> spec = *made;
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->feature(), feature);
    EXPECT_EQ(spec->featureMaskBit(), rawValue(c.feature));
    EXPECT_FALSE(spec->supportsSegmentGranularity());
    EXPECT_EQ(spec->beamGroups().size(), 1u);
    EXPECT_FALSE(used.empty()) << c.className;
  }
  EXPECT_TRUE(bench.errors().empty());
}

}  // namespace dmx_movement_wheels_and_optics_classes_tests
}  // namespace tarnovel::test
