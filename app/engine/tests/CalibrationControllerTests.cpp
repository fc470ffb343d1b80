// The calibration output as the calibration display drives it: shown, the
// calibrated fixture alone answers above the show; in the rotation mode it
// goes dark, then sweeps; hidden, the show comes back and no calibration
// source is left in the tree.

#include "app/engine/CalibrationController.h"

#include "app/document/Document.h"
#include "app/document/FixedOutputable.h"
#include "app/document/FixturesStore.h"
#include "app/engine/tests/support/OutputTestSupport.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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
  // Two PARs, and a moving head at 16: pan at +0, dimmer and shutter at +11.
  constexpr std::uint64_t kSpot = 16, kPan = kSpot, kDimmer = kSpot + 11;
  auto patch = rig.patchFor({{1, 40, 2}}, 0);
  std::get<DMXUniversePatchingDescriptor>(patch[0]).dmxFixturePatchingDescriptors.push_back(
      newDMXFixture(BuiltInFixtureProfiles::kMovingHead, "Spot", kSpot, 0));
  FixtureAncestryTable ancestry;
  ASSERT_TRUE(applyPatch(*rig.document, patch, ancestry));
  rig.playLook(0.5, ComponentColor::rgb(0, 1, 0));
  rig.raiseSystemMaster();
  rig.advanceBy(0.5);
  const PARBytes show{127, 0, 255, 0};
  ASSERT_EQ(parBytes(*rig.sink->lastFrame(1), 0), show);

  // The display is shown for the moving head.
  auto calibration = FixedOutputable::make(FixedOutputable::Kind::calibration);
  calibration->setDocument(rig.document);
  auto controller = calibrationController(*calibration);
  ASSERT_TRUE(controller);
  EXPECT_TRUE(controller->isActive());
  EXPECT_EQ(controller->prettyDescription(), "Calibration");
  calibration->controllerForPreview()->setActive(true, std::nullopt, std::nullopt);
  auto fixtures = rig.document->fixtures()->allFixtures();
  ASSERT_EQ(fixtures.size(), 3u);
  controller->calibrationSource()->setSelectedFixture(
      std::dynamic_pointer_cast<const FixtureInterface>(fixtures[2]));
  rig.advanceBy(0.1);
  auto frame = *rig.sink->lastFrame(1);
  EXPECT_EQ(parBytes(frame, 0).dimmer, 0) << "every other fixture dark";
  EXPECT_EQ(parBytes(frame, kPARFootprint).dimmer, 0);
  const std::uint8_t lit = frame[kDimmer];

  // The rotation mode: 3 s dark, then the pan sweeps its range over 20 s.
  controller->calibrationSource()->setMode(CalibrationMode::rotationDirection, rig.now());
  rig.advanceBy(1.0);
  frame = *rig.sink->lastFrame(1);
  EXPECT_NE(frame[kDimmer], lit) << "the blackout";
  EXPECT_EQ(frame[kPan], 0) << "waiting at the start of the range";
  std::vector<int> pans;
  for (int second = 0; second < 4; ++second) {
    rig.advanceBy(second == 0 ? 3.0 : 5.0);
    frame = *rig.sink->lastFrame(1);
    EXPECT_EQ(frame[kDimmer], lit);
    pans.push_back(frame[kPan]);
  }
  EXPECT_TRUE(std::is_sorted(pans.begin(), pans.end()) && pans.front() < pans.back())
      << ::testing::PrintToString(pans);
  EXPECT_GT(pans.back(), 200) << "most of the range after 18 s of the sweep";
  EXPECT_EQ(parBytes(frame, 0).dimmer, 0);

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
