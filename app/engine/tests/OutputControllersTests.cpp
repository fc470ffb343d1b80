// The controllers at the top of the tree: the document's master
// intensities and their notifications, the live area and fallback sources
// below the document's, blind-mode copies and taking blind mode live.

#include "app/engine/OutputControllers.h"
#include "app/engine/tests/support/OutputTestSupport.h"

#include "app/document/Document.h"
#include "app/document/LiveArea.h"
#include "platform/defaults/Defaults.h"
#include "platform/notify/NotificationCenter.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace output_controllers_tests {

struct MasterNotifications {
  int system = 0, user = 0;
  platform::NotificationObserver systemObserver = platform::NotificationCenter::defaultCenter().addObserver(
      "systemMasterIntensityChangedNotification", nullptr, [this](const auto&) { ++system; });
  platform::NotificationObserver userObserver = platform::NotificationCenter::defaultCenter().addObserver(
      "userMasterIntensityChangedNotification", nullptr, [this](const auto&) { ++user; });
};

TEST(DocumentOutputController, MasterIntensitiesNotifyOnRealChangesOnlyAndTheUserMasterIsSaved) {
  test::OutputRig rig;
  rig.patch({{1, 40, 1}});
  auto root = rig.root();
  MasterNotifications seen;
  root->setSystemMasterIntensity(0, rig.now());
  root->setUserMasterIntensity(1);
  EXPECT_EQ(seen.system + seen.user, 0) << "setting the value in force does nothing";

  root->setSystemMasterIntensity(0.2, rig.now());
  root->setSystemMasterIntensity(0.5, rig.now());
  EXPECT_EQ(seen.system, 2) << "0.5 after 0.2 still notifies";
  EXPECT_EQ(root->systemMasterIntensity(), 0.5);
  root->setUserMasterIntensity(0.6);
  EXPECT_EQ(seen.user, 1);
  EXPECT_EQ(platform::Defaults::standard().doubleForKey("MasterIntensity"), 0.6);

  // In blind mode the output controller is no longer the preview controller:
  // its changes are saved but not announced.
  OutputSession::enterBlindMode();
  auto output = rig.root(OutputDesignation::output);
  ASSERT_NE(output, rig.root(OutputDesignation::preview));
  rig.scheduler.runUntilIdle();  // the copy takes the masters on the mixing queue
  EXPECT_EQ(rig.root(OutputDesignation::preview)->userMasterIntensity(), 0.6)
      << "the copy carries the masters";
  output->setUserMasterIntensity(0.7);
  EXPECT_EQ(seen.user, 1);
  EXPECT_EQ(platform::Defaults::standard().doubleForKey("MasterIntensity"), 0.7);
  platform::Defaults::standard().removeObjectForKey("MasterIntensity");
}

TEST(DocumentOutputController, TheLiveAreaAndFallbackHangBelowTheDocumentInBothTrees) {
  test::OutputRig rig;
  rig.patch({{1, 40, 1}});
  rig.scheduler.runUntilIdle();
  auto subsourcesOf = [&](OutputDesignation designation) {
    return rig.root(designation)->documentMixerSource()->subsources();
  };
  auto liveArea = std::dynamic_pointer_cast<FixedCompositeOutputController>(
      rig.document->liveArea()->controllerForOutput());
  ASSERT_TRUE(liveArea);
  EXPECT_TRUE(liveArea->isActive());
  EXPECT_EQ(liveArea->description(), "<Tarnovel.LiveAreaController: \"Live Area\" [output]>");
  auto outputTree = subsourcesOf(OutputDesignation::output);
  EXPECT_NE(std::find(outputTree.begin(), outputTree.end(), liveArea->mixerSource()), outputTree.end());
  EXPECT_EQ(outputTree.size(), 2u) << "live area and fallback values";

  OutputSession::enterBlindMode();
  rig.scheduler.runUntilIdle();
  auto previewTree = subsourcesOf(OutputDesignation::preview);
  EXPECT_EQ(previewTree.size(), 2u) << "the preview tree has copies of its own";
  for (const auto& source : previewTree) {
    EXPECT_EQ(std::find(outputTree.begin(), outputTree.end(), source), outputTree.end());
    EXPECT_TRUE(source->isActive()) << "copies mirror the output controllers' state";
  }

  OutputSession::leaveBlindMode();
  liveArea->detachFromOutputable();
  EXPECT_EQ(liveArea->description(), "<Tarnovel.LiveAreaController zombie>");
}

TEST(DocumentOutputController, CopyingTheMixBeforeTheFirstMixTouchesNothing) {
  test::OutputRig rig;
  rig.patch({{1, 40, 1}});
  auto session = rig.session();
  const auto& tree = session->pulsesManager().allOutputPulses().at(0)->mixingTree();
  bool copied = true;
  rig.engine->mixingQueue()->async([&] { copied = rig.root()->copyMixerOutput(*session, tree); });
  rig.scheduler.runUntilIdle();
  EXPECT_FALSE(copied);
  EXPECT_FALSE(session->pulsesManager().allOutputPulses()[0]->hasInitializedFixtureStates());
}

TEST(DocumentOutputController, TakingBlindModeLiveCarriesTheUserMasterOver) {
  test::OutputRig rig;
  rig.patch({{1, 40, 1}});
  OutputSession::enterBlindMode();
  auto preview = rig.root(OutputDesignation::preview);
  preview->setUserMasterIntensity(0.3);
  EXPECT_EQ(rig.root(OutputDesignation::output)->userMasterIntensity(), 1.0) << "blind edits stay blind";
  rig.root(OutputDesignation::output)->applyPreviewState(*preview);
  OutputSession::leaveBlindMode();
  EXPECT_EQ(rig.root()->userMasterIntensity(), 0.3);
  platform::Defaults::standard().removeObjectForKey("MasterIntensity");
}

}  // namespace output_controllers_tests
}  // namespace tarnovel
