// The calibration output as the calibration display drives it: shown, the
// calibrated fixture alone answers above the show; in the rotation mode it
// goes dark, then sweeps; hidden, the show comes back and no calibration
// source is left in the tree.

#include "app/engine/CalibrationController.h"

#include "app/document/Document.h"
#include "app/document/FixedOutputable.h"
#include "app/document/FixturesStore.h"
#include "app/engine/tests/support/OutputTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarnovel;
using namespace tarnovel::test;

namespace calibration_controller_tests {

bool hasCalibrationSource(const DocumentMixerSource& root) {
  auto subsources = root.subsources();
  return std::any_of(subsources.begin(), subsources.end(), [](const auto& source) {
    return std::dynamic_pointer_cast<CalibrationMixerSource>(source) != nullptr;
  });
}

}  // namespace calibration_controller_tests

using namespace calibration_controller_tests;

TEST(CalibrationController, OnlyTheCalibratedFixtureAnswersUntilTheDisplayIsHidden) {
  OutputRig rig;
  rig.patch({{1, 40, 2}});
  rig.playLook(0.5, ComponentColor::rgb(0, 1, 0));
  rig.raiseSystemMaster();
  rig.advanceBy(0.5);
  const PARBytes show{127, 0, 255, 0};
  ASSERT_EQ(parBytes(*rig.sink->lastFrame(1), 0), show);

  // The display is shown for the first PAR.
  auto calibration = FixedOutputable::make(FixedOutputable::Kind::calibration);
  calibration->setDocument(rig.document);
  auto controller = calibrationController(*calibration);
  ASSERT_TRUE(controller);
  EXPECT_TRUE(controller->isActive());
  EXPECT_EQ(controller->prettyDescription(), "Calibration");
  calibration->controllerForPreview()->setActive(true, std::nullopt, std::nullopt);
  auto fixtures = rig.document->fixtures()->allFixtures();
  controller->calibrationSource()->setSelectedFixture(
      std::dynamic_pointer_cast<const FixtureInterface>(fixtures[0]));
  rig.advanceBy(0.1);
  auto frame = *rig.sink->lastFrame(1);
  EXPECT_EQ(parBytes(frame, 0).dimmer, 255) << "the calibrated PAR at full";
  EXPECT_EQ(parBytes(frame, kPARFootprint).dimmer, 0) << "every other fixture dark";

  // The rotation mode: 3 s dark, then the sweep.
  controller->calibrationSource()->setMode(CalibrationMode::rotationDirection, rig.now());
  rig.advanceBy(1.0);
  EXPECT_EQ(parBytes(*rig.sink->lastFrame(1), 0).dimmer, 0);
  rig.advanceBy(3.0);
  EXPECT_EQ(parBytes(*rig.sink->lastFrame(1), 0).dimmer, 255);
  double phase = controller->calibrationSource()->relativePanPhase();
  EXPECT_GT(phase, 0.0);
  rig.advanceBy(5.0);
  EXPECT_GT(controller->calibrationSource()->relativePanPhase(), phase);

  // Hidden: switched off, unlinked and dropped.
  controller->calibrationSource()->setSelectedFixture(nullptr);
  calibration->controllerForPreview()->setActive(false, std::nullopt, std::nullopt);
  calibration->setDocument(nullptr);
  calibration.reset();
  controller.reset();
  rig.advanceBy(0.1);
  EXPECT_FALSE(hasCalibrationSource(*rig.root()->documentMixerSource()));
  EXPECT_EQ(parBytes(*rig.sink->lastFrame(1), 0), show);
  EXPECT_EQ(parBytes(*rig.sink->lastFrame(1), kPARFootprint), show);
}
