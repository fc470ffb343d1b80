// The controllers at the top of the tree: the document's master
// intensities and their notifications, the live area and fallback sources
// below the document's, blind-mode copies and taking blind mode live.

#include "app/engine/OutputControllers.h"
#include "app/engine/tests/support/OutputTestSupport.h"

#include "app/document/Document.h"
#include "app/document/LiveArea.h"
#include "app/document/LivePages.h"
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

// A cue controller that only records its write-backs.
class WritingBackController final : public AbstractOutputController, public LiveStateWritingBack {
 public:
  WritingBackController(std::shared_ptr<OutputEngine> engine, const std::shared_ptr<Outputable>& cue)
      : AbstractOutputController(std::move(engine), cue, OutputDesignation::output,
                                 std::make_shared<MixerSource>(MixerSourcePriority{50, 0})) {}
  void writeBackLiveState() override {
    EXPECT_TRUE(isOnMixingQueue());
    writeBacks.push_back(std::dynamic_pointer_cast<ZQCueBase>(outputable())->name());
  }
  std::vector<std::string> writeBacks;

 protected:
  std::string runtimeName() const override { return "WritingBackController"; }
  std::shared_ptr<AbstractOutputController> makeSameKind(OutputDesignation) const override { return nullptr; }
};

class CueControllers final : public OutputControllerFactory {
 public:
  explicit CueControllers(std::shared_ptr<OutputEngine> engine) : engine_(std::move(engine)) {}
  std::shared_ptr<OutputController> makeController(const std::shared_ptr<Outputable>& outputable,
                                                   OutputDesignation) override {
    auto controller = std::make_shared<WritingBackController>(engine_, outputable);
    made.push_back(controller);
    return controller;
  }
  std::vector<std::shared_ptr<WritingBackController>> made;

 private:
  std::shared_ptr<OutputEngine> engine_;
};

TEST(DocumentOutputController, CancellingBlindModeWritesTheSelectedPagesCuesBack) {
  test::OutputRig rig;
  rig.patch({{1, 40, 1}});
  auto cues = std::make_shared<CueControllers>(rig.engine);
  std::shared_ptr<test::TestCue> first, second, elsewhere;
  {
    ScopedService<OutputControllerFactory> factory(cues);
    first = test::TestCue::make("first");
    second = test::TestCue::make("second");
    elsewhere = test::TestCue::make("elsewhere");
  }
  auto page = test::TestLivePage::make("Page");
  page->addButton(first);
  page->addButton(second);
  auto other = test::TestLivePage::make("Other");
  other->addButton(elsewhere);
  auto pages = rig.document->liveArea()->controlPanels();
  pages.push_back(page);
  pages.push_back(other);
  rig.document->liveArea()->setControlPanels(pages);
  rig.document->liveArea()->setSelectedControlPanel(page);

  rig.root()->restoreCuesFromOutput();
  EXPECT_TRUE(cues->made[0]->writeBacks.empty()) << "queued on the mixing queue, not run inline";
  rig.scheduler.runUntilIdle();
  EXPECT_EQ(cues->made[0]->writeBacks, std::vector<std::string>{"first"});
  EXPECT_EQ(cues->made[1]->writeBacks, std::vector<std::string>{"second"});
  EXPECT_TRUE(cues->made[2]->writeBacks.empty()) << "only the selected page";
}

}  // namespace output_controllers_tests
}  // namespace tarnovel
