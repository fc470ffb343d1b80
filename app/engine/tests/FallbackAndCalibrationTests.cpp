#include "app/engine/CompositeMixerSource.h"
#include "app/engine/FallbackMixerSource.h"
#include "app/engine/tests/support/EngineTestSupport.h"

#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"

#include <gtest/gtest.h>

#include <numbers>

namespace tarnovel {
namespace {

constexpr std::uint8_t kPanTilt = 7, kFog = 19, kLamp = 20, kCommand = 21;

struct Stage {
  test::PatchedFixtures patched =
      test::PatchedFixtures::make({test::builtInEngineProfile(BuiltInFixtureProfiles::kMovingHead),
                                   test::builtInEngineProfile(BuiltInFixtureProfiles::kFogMachine),
                                   test::builtInEngineProfile(BuiltInFixtureProfiles::kRGBPAR)});
  std::shared_ptr<test::TestMixingSession> session = std::make_shared<test::TestMixingSession>(patched.specs);
  ScopedService<MixingSession> current{session};
  MixingTree tree = session->tree();
  MixerContext context;

  Stage() {
    context.session = session.get();
    context.mixingTree = &tree;
  }
  const FixtureSpec& spec(std::size_t i) const { return *patched.specs[i]; }
};

TEST(FallbackMixerSource, DefinesEveryFeatureButPanTiltLampAndCommandAndNeverDirties) {
  Stage stage;
  FallbackMixerSource fallback;
  fallback.prepareForSession(*stage.session);
  for (std::size_t i = 0; i < 3; ++i) {
    auto input = fallback.mixerInput(stage.spec(i), stage.context);
    EXPECT_TRUE(input.isFallbackSource);
    EXPECT_EQ(input.dirtyFeatures, 0u);
    EXPECT_EQ(input.relativeFeatures, 0u);
    FeatureMask excluded =
        (FeatureMask{1} << kPanTilt) | (FeatureMask{1} << kLamp) | (FeatureMask{1} << kCommand);
    EXPECT_EQ(input.definedFeatures, stage.spec(i).supportedFeaturesMask() & ~excluded)
        << stage.spec(i).description();
  }
}

TEST(FallbackMixerSource, AColourFadingInOverTheFallbackKeepsItsOwnColour) {
  Stage stage;
  auto root = DocumentMixerSource::make();
  root->prepareForSession(*stage.session);
  auto fallback = std::make_shared<FallbackMixerSource>();
  root->addSubsource(fallback);
  test::switchOn(*fallback, 0);
  fallback->prepareForSession(*stage.session);
  auto look = test::PayloadMixerSource::make({50, 0}, *stage.session);
  look->setColor(2, ComponentColor::rgb(1, 0, 0));
  root->addSubsource(look);
  test::switchOn(*look, 0, 10);
  root->advance(*stage.session, 3);
  root->mixTree(*stage.session, stage.tree, 3);
  EXPECT_EQ(test::mixedColor(*root, 2), ComponentColor::rgb(1, 0, 0));
  EXPECT_NEAR(root->outputStore()->output(2).featureOpacities[3], 0.3, 1e-9);
}

TEST(CalibrationMixerSource, RotationCycleIsDarkThenSweepsThePanRange) {
  Stage stage;
  CalibrationMixerSource calibration;
  calibration.prepareForSession(*stage.session);
  calibration.setSelectedFixture(stage.patched.fixtures[0]);
  calibration.setMode(CalibrationMode::rotationDirection, 100);
  auto range = stage.spec(0).panTilt()->physicalPanRange();
  struct Row {
    double elapsed;
    bool dark;
    double panPhase;
  };
  for (const Row& row : {Row{1, true, 0}, Row{13, false, 0.5}, Row{24, true, 0}}) {
    stage.context.time = 100 + row.elapsed;
    calibration.prepareOutput(stage.tree, stage.context);
    auto input = calibration.mixerInput(stage.spec(0), stage.context);
    EXPECT_EQ(calibration.isBlackout(), row.dark) << row.elapsed;
    double intensity = input.container->node(FPCNodeSelector::segment(0)).intensityPayload().intensity;
    EXPECT_EQ(intensity > 0, !row.dark) << row.elapsed;
    auto panTilt = input.container->node(FPCNodeSelector::segment(0)).panTiltPayload();
    EXPECT_NEAR(panTilt.panAngle, range.lowerBound + (range.upperBound - range.lowerBound) * row.panPhase,
                1e-9);
    EXPECT_NEAR(panTilt.tiltAngle, std::numbers::pi / 2, 1e-9);
    EXPECT_EQ(input.dirtyFeatures, input.definedFeatures) << "every defined feature is re-mixed every frame";
  }
  calibration.setMode(CalibrationMode::limits, 125);
  calibration.setAngles(0.4, 0.7);
  calibration.prepareOutput(stage.tree, stage.context);
  EXPECT_FALSE(calibration.isBlackout()) << "leaving the rotation mode clears the blackout";
  auto input = calibration.mixerInput(stage.spec(0), stage.context);
  EXPECT_NEAR(input.container->node(FPCNodeSelector::segment(0)).panTiltPayload().panAngle, 0.4, 1e-9);
}

TEST(CalibrationMixerSource, WithoutSelectionEveryFixtureIsDarkAndFogIsOff) {
  Stage stage;
  CalibrationMixerSource calibration;
  calibration.prepareForSession(*stage.session);
  calibration.prepareOutput(stage.tree, stage.context);
  for (std::size_t i = 0; i < 3; ++i) {
    auto input = calibration.mixerInput(stage.spec(i), stage.context);
    if (stage.spec(i).intensity()) {
      EXPECT_EQ(input.container->node(FPCNodeSelector::segment(0)).intensityPayload().intensity, 0.0)
          << stage.spec(i).description();
    }
    EXPECT_FALSE(containsBit(input.definedFeatures, kPanTilt)) << "only the selected fixture is pointed";
    if (stage.spec(i).fog()) {
      EXPECT_TRUE(containsBit(input.definedFeatures, kFog));
      EXPECT_EQ(input.container->node(FPCNodeSelector::fixture).fogPayload().fogAmount, 0.0);
    }
  }
}

}  // namespace
}  // namespace tarnovel
