// The controllers of cues, live pages, clusters, frames and cuelists on the
// real mixing engine, driven through the real live-page model on virtual
// time: what reaches the DMX sink, the mixer sources' state and the
// switching rules between cues.

#include "app/engine/ControlPanelOutputControllers.h"
#include "app/engine/CueOutputController.h"
#include "app/engine/CuelistOutputController.h"
#include "app/engine/FrameOutputController.h"
#include "app/engine/tests/support/OutputTestSupport.h"

#include "app/document/Document.h"
#include "app/document/LiveArea.h"
#include "app/document/PresetList.h"
#include "app/document/ServiceSlot.h"
#include "app/document/ZQCuelistNode.h"
#include "app/engine/MixerSourceLocalModifiers.h"
#include "app/live/ControlPanel.h"
#include "app/live/CpanButton.h"
#include "app/live/CpanCluster.h"
#include "app/live/CpanCuelist.h"
#include "app/live/CpanFrame.h"
#include "app/playback/Cue.h"
#include "app/playback/CuelistRunState.h"
#include "app/playback/CuelistRunner.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/Preset.h"
#include "app/playback/PresetChangeTracking.h"
#include "app/playback/PresetServices.h"
#include "app/playback/ProgressStoreInterface.h"
#include "platform/defaults/Defaults.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace cue_controllers_tests {

using test::parBytes;
using test::PARBytes;

class TestLock final : public AppLock {
 public:
  bool isLocked() const override { return locked; }
  void tryUnlock(std::function<void()> successHandler) override {
    ++unlockRequests;
    if (grant) {
      locked = false;
      successHandler();
    }
  }
  bool locked = true;
  bool grant = false;
  int unlockRequests = 0;
};

const ComponentColor kRed = ComponentColor::rgb(1, 0, 0);
const ComponentColor kBlue = ComponentColor::rgb(0, 0, 1);
// The fallback values light the PARs white at full.
const PARBytes kWhite{255, 255, 255, 255};
const PARBytes kRedBytes{255, 255, 0, 0};
const PARBytes kBlueBytes{255, 0, 0, 255};

// Two RGB PARs on a 40 Hz universe and a live page selected at once.
class CueControllersTest : public ::testing::Test {
 protected:
  CueControllersTest() {
    registerLiveArchivedClasses();
    rig.patch({{1, 40, 2}});
    page = addPage("Main");
    rig.document->liveArea()->selectControlPanel(page, rig.now(), 0);
    rig.raiseSystemMaster();
    rig.advanceBy(0.5);  // past the master's fade-in
  }
  ~CueControllersTest() override {
    platform::Defaults::standard().removeObjectForKey("DeactivateCuesBeforeSwitchingLivePages");
    // The controllers that leave with the project queue their detaching on
    // the mixing queue: let it run while the engine still drains it.
    OutputSession::tearDown();
    for (const auto& cue : madeCues) cue->setContents({});
    madeCues.clear();
    // Undo actions hold the cues they change, and the cues their controllers.
    rig.document->undoManager()->removeAllActions();
    page.reset();
    rig.document.reset();
    rig.scheduler.runUntilIdle();
  }

  std::shared_ptr<ControlPanel> addPage(std::string name) {
    auto made = ControlPanel::make();
    made->setName(std::move(name));
    auto pages = rig.document->liveArea()->controlPanels();
    pages.push_back(made);
    rig.document->liveArea()->setControlPanels(pages);
    return made;
  }
  std::shared_ptr<Preset> look(std::string name, double intensity, ComponentColor color) {
    auto preset = Preset::make();
    preset->setName(std::move(name));
    preset->setContentStore(*rig.makeLook(intensity, color), nullptr);
    auto root = rig.document->presetList()->rootPresetGroup();
    root->insertChildNode(preset, root->childNodes().size());
    return preset;
  }
  // A button of the page at column x (36 wide: neighbours touch and form a
  // cluster) playing the presets.
  std::shared_ptr<CpanButton> button(std::string name, double x, std::vector<std::shared_ptr<Preset>> presets,
                                     std::shared_ptr<ControlPanel> on = nullptr) {
    auto made = CpanButton::make();
    made->setRect({{x, 0}, {36, 24}});
    // A named colour: no automatic colour computed on the real scheduler's
    // threads, where it would hold the presets past the test.
    made->setColorName("red");
    auto cue = made->playbackCue();
    cue->setName(std::move(name));
    cue->setContents({presets.begin(), presets.end()});
    madeCues.push_back(cue);
    (on ? on : page)->canvas()->addItems({made});
    return made;
  }
  static std::shared_ptr<CueController> controllerOf(
      const Cue& cue, OutputDesignation designation = OutputDesignation::output) {
    return std::dynamic_pointer_cast<CueController>(cue.controllerForDesignation(designation));
  }
  static std::shared_ptr<CueController> controllerOf(
      const CpanButton& b, OutputDesignation designation = OutputDesignation::output) {
    return controllerOf(*b.playbackCue(), designation);
  }
  void settle() { rig.scheduler.runUntilIdle(); }
  PARBytes par(std::size_t index = 0) {
    auto frame = rig.sink->lastFrame(1);
    EXPECT_TRUE(frame);
    return frame ? parBytes(*frame, index * test::kPARFootprint) : PARBytes{};
  }

  test::OutputRig rig;
  // The presets' change tracking runs on virtual time too.
  ScopedPresetsScheduler presetsScheduler{rig.scheduler};
  std::shared_ptr<ControlPanel> page;
  std::vector<std::shared_ptr<Cue>> madeCues;
};

// ---- Cues on buttons

TEST_F(CueControllersTest, GoReachesTheNextFrameAndFadesAlongTheCuesCurveAndFadeTime) {
  // A blackout look: its intensity fades against the fallback's full white.
  auto b = button("Dark", 0, {look("dark", 0, kRed)});
  auto cue = b->playbackCue();
  cue->setFadeInDuration(2);
  cue->fadeInConfiguration()->setItems({FadeConfiguration::Item::make(FadeConfiguration::risingLine())});
  cue->setVisibleMetaModifiers({MetaModifier::fadeTime});
  cue->metaModifiers()->setValue(1.5, MetaModifier::fadeTime);
  cue->setIntensity(0);
  settle();
  EXPECT_EQ(par(), kWhite) << "only the fallback values play before Go";

  auto controller = controllerOf(*b);
  const double go = rig.now();
  controller->activate(std::nullopt, std::nullopt, nullptr);
  EXPECT_EQ(cue->intensity(), 1.0) << "a cue at intensity 0 comes on at full";
  ASSERT_EQ(controller->subcontrollers().size(), 1u);
  EXPECT_TRUE(controller->subcontrollers()[0]->isActive()) << "the contents go on with the cue";
  // The tick after Go mixes the frame of the tick after it.
  rig.advanceBy(0.05);
  EXPECT_LT(par().dimmer, 255) << "the first changed frame leaves within two ticks";
  EXPECT_EQ(controller->mixerSource()->priority(), (MixerSourcePriority{5, go}));

  // 2 s under a fade-time modifier of 1.5: half way at 1.5 s.
  rig.advanceBy(1.5 - 0.05);
  EXPECT_NEAR(par().dimmer, 128, 8);
  rig.advanceBy(1.6);
  EXPECT_EQ(par(), (PARBytes{0, 255, 0, 0}));

  // An explicit fade replaces the cue's own: off over 1 s.
  controller->deactivate(std::nullopt, 1.0, nullptr);
  rig.advanceBy(0.5);
  EXPECT_NEAR(par().dimmer, 128, 8);
  rig.advanceBy(0.6);
  EXPECT_EQ(par(), kWhite);
}

TEST_F(CueControllersTest, FreezingHoldsTheCuesFadeWhereItIs) {
  auto b = button("Dark", 0, {look("dark", 0, kRed)});
  b->playbackCue()->setFadeInDuration(2);
  auto controller = controllerOf(*b);
  controller->activate(std::nullopt, std::nullopt, nullptr);
  rig.advanceBy(1);
  controller->freeze(rig.now());
  rig.advanceBy(2);
  EXPECT_NEAR(par().dimmer, 128, 8) << "held half way";
  controller->unfreeze(rig.now());
  rig.advanceBy(0.5);
  EXPECT_NEAR(par().dimmer, 64, 8) << "on from where it was held";
  rig.advanceBy(0.6);
  EXPECT_EQ(par().dimmer, 0);
}

TEST_F(CueControllersTest, AButtonWithoutContentsCannotGoOnAndALockedAppRefusesLockedCues) {
  auto empty = button("Empty", 0, {});
  controllerOf(*empty)->activate(std::nullopt, std::nullopt, nullptr);
  EXPECT_FALSE(controllerOf(*empty)->isActive());

  auto guarded = button("Guarded", 100, {look("red", 1, kRed)});
  guarded->playbackCue()->setRequiresUnlockedApp(true);
  guarded->playbackCue()->setIntensity(0);
  auto lock = std::make_shared<TestLock>();
  ScopedService<AppLock> installed(lock);
  controllerOf(*guarded)->activate(std::nullopt, std::nullopt, nullptr);
  controllerOf(*guarded)->applyIntensity(0.5, std::nullopt);
  EXPECT_FALSE(controllerOf(*guarded)->isActive());
  EXPECT_EQ(guarded->playbackCue()->intensity(), 0) << "not even the intensity changes";

  lock->locked = false;
  controllerOf(*guarded)->applyIntensity(0.5, std::nullopt);
  EXPECT_TRUE(controllerOf(*guarded)->isActive());
  EXPECT_EQ(guarded->playbackCue()->intensity(), 0.5);
  controllerOf(*guarded)->applyIntensity(0, std::nullopt);
  EXPECT_FALSE(controllerOf(*guarded)->isActive());
  EXPECT_EQ(guarded->playbackCue()->intensity(), 0);
}

TEST_F(CueControllersTest, IntensityPriorityAndMetaModifiersReachTheCuesSource) {
  auto b = button("Dark", 0, {look("dark", 0, kRed)});
  auto cue = b->playbackCue();
  auto controller = controllerOf(*b);
  cue->setPriority(3);
  settle();
  EXPECT_EQ(controller->mixerSource()->priority(), (MixerSourcePriority{0, 0}))
      << "an inactive cue queues nothing";
  controller->activate(std::nullopt, 0.0, nullptr);
  settle();
  EXPECT_EQ(controller->mixerSource()->priority().primary, 3) << "the activation brings it";
  auto source = controller->mixerSource();
  auto* local = source->localModifiers();
  ASSERT_TRUE(local);

  cue->setIntensity(0.5);
  rig.advanceBy(0.1);
  EXPECT_EQ(source->userOpacity(), 0.5);
  EXPECT_NEAR(par().dimmer, 128, 1) << "half the blackout over the fallback's full";

  const double activated = controller->activationTime();
  cue->setPriority(7);
  settle();
  EXPECT_EQ(source->priority(), (MixerSourcePriority{7, activated}));

  // Hidden meta modifiers do not reach the source; showing one applies its
  // value; the neutral value and hiding remove it.
  cue->metaModifiers()->setValue(120, MetaModifier::hue);
  settle();
  EXPECT_FALSE(local->value(Modifier::hue));
  cue->setVisibleMetaModifiers({MetaModifier::hue, MetaModifier::speed});
  cue->setActiveSpeedModifiers({Modifier::effectSpeed, Modifier::strobeSpeed});
  cue->metaModifiers()->setValue(2.0, MetaModifier::speed);
  settle();
  EXPECT_EQ(local->value(Modifier::hue), 120);
  EXPECT_EQ(local->value(Modifier::effectSpeed), 2.0);
  EXPECT_EQ(local->value(Modifier::strobeSpeed), 2.0);
  EXPECT_FALSE(local->value(Modifier::sequenceSpeed)) << "speed drives only the active speed modifiers";
  cue->metaModifiers()->setValue(0, MetaModifier::hue);
  settle();
  EXPECT_FALSE(local->value(Modifier::hue));
  cue->metaModifiers()->setValue(90, MetaModifier::hue);
  cue->setVisibleMetaModifiers({MetaModifier::speed});
  settle();
  EXPECT_FALSE(local->value(Modifier::hue));
  EXPECT_EQ(local->value(Modifier::effectSpeed), 2.0);

  // A feature name that names no feature is left out with a warning.
  platform::LogCapture log;
  cue->setIntensityFeatures(std::set<std::string>{"Intensity", "noSuchFeature"});
  settle();
  ASSERT_TRUE(source->userOpacityFeatures());
  EXPECT_EQ(*source->userOpacityFeatures(), (std::unordered_set<Feature>{Feature::intensity}));
  EXPECT_TRUE(log.contains("noSuchFeature"));
}

TEST_F(CueControllersTest, ContentsChangesRebuildOnlyAnActiveCue) {
  auto red = look("red", 1, kRed), blue = look("blue", 1, kBlue);
  auto b = button("Look", 0, {red});
  auto controller = controllerOf(*b);
  b->playbackCue()->setContents({red, blue});
  EXPECT_TRUE(controller->subcontrollers().empty()) << "an inactive cue builds nothing";
  controller->activate(std::nullopt, 0.0, nullptr);
  ASSERT_EQ(controller->subcontrollers().size(), 2u);
  auto first = controller->subcontrollers()[0];
  b->playbackCue()->setContents({blue});
  settle();
  ASSERT_EQ(controller->subcontrollers().size(), 1u);
  EXPECT_FALSE(first->isActive()) << "the old subcontrollers are switched off";
  EXPECT_EQ(controller->subcontrollers()[0]->outputable(), blue);
  EXPECT_EQ(static_cast<CompositeMixerSource&>(*controller->mixerSource()).subsources(),
            std::vector<std::shared_ptr<MixerSource>>{mixerSourceOf(controller->subcontrollers()[0].get())});
  rig.advanceBy(0.1);
  EXPECT_EQ(par(), kBlueBytes);
}

// ---- Clusters

TEST_F(CueControllersTest, ClusterMembersActAsARadioGroup) {
  auto shared = look("shared", 1, kRed);
  auto a = button("A", 0, {shared});
  auto b = button("B", 36, {shared, look("blue", 1, kBlue)});
  page->updateNeighborsAndExpansionEdges();
  ASSERT_EQ(page->cpanClusters().size(), 1u);
  auto cluster = page->cpanClusters().front();
  auto clusterController = std::dynamic_pointer_cast<CpanClusterController>(cluster->controllerForOutput());
  ASSERT_TRUE(clusterController);
  EXPECT_EQ(clusterController->description(), "<ZQCpanClusterController: \"Cluster (2 buttons)\" [output]>");
  EXPECT_FALSE(clusterController->isActive());

  a->playbackCue()->setFadeOutDuration(5);
  controllerOf(*a)->activate(std::nullopt, 0.0, nullptr);
  settle();
  EXPECT_TRUE(clusterController->isActive());
  b->playbackCue()->setPriority(8);
  controllerOf(*b)->activate(std::nullopt, 1.0, nullptr);
  EXPECT_FALSE(controllerOf(*a)->isActive());
  EXPECT_TRUE(controllerOf(*b)->isActive());
  settle();
  EXPECT_EQ(clusterController->mixerSource()->priority(), controllerOf(*b)->mixerSource()->priority());
  EXPECT_EQ(clusterController->mixerSource()->priority().primary, 8);

  // A fades out with B's duration (1 s), not its own 5 s.
  rig.advanceBy(1.1);
  EXPECT_FALSE(controllerOf(*a)->mixerSource()->isEffectivelyContributing());

  // With a required selection the active member stays until another goes on.
  cluster->setRequiresSelection(true);
  controllerOf(*b)->deactivate(std::nullopt, std::nullopt, nullptr);
  EXPECT_TRUE(controllerOf(*b)->isActive());
  controllerOf(*a)->activate(std::nullopt, std::nullopt, nullptr);
  EXPECT_TRUE(controllerOf(*a)->isActive());
  EXPECT_FALSE(controllerOf(*b)->isActive());
}

// ---- Pages

TEST_F(CueControllersTest, PageSwitchesFadeAndMayDeactivateTheOldPagesCues) {
  auto other = addPage("Other");
  auto otherPagesCue = button("Blue", 0, {look("blue", 1, kBlue)}, other);
  auto b = button("Dark", 0, {look("dark", 0, kRed)});
  auto stays = button("Stays", 100, {look("red", 1, kRed)});
  stays->playbackCue()->setRequiresUnlockedApp(true);
  controllerOf(*b)->activate(std::nullopt, 0.0, nullptr);
  controllerOf(*stays)->activate(std::nullopt, 0.0, nullptr);
  rig.advanceBy(0.1);
  EXPECT_EQ(par(0), (PARBytes{0, 255, 0, 0})) << "the blackout is above the red look";

  auto lock = std::make_shared<TestLock>();
  ScopedService<AppLock> installed(lock);
  platform::Defaults::standard().setBool("DeactivateCuesBeforeSwitchingLivePages", true);
  rig.document->liveArea()->selectControlPanel(other, rig.now(), 1.0);
  rig.advanceBy(0.5);
  EXPECT_NEAR(par().dimmer, 128, 16) << "half way through the page's fade-out";
  EXPECT_TRUE(controllerOf(*b)->isActive());
  rig.advanceBy(0.6);
  EXPECT_EQ(par(), kWhite) << "the other page's cue is off: the fallback values";
  EXPECT_FALSE(controllerOf(*b)->isActive()) << "off once the page's mix has faded out";
  EXPECT_TRUE(controllerOf(*stays)->isActive()) << "the locked app keeps its cue on";

  // Without the setting the cues stay on under their faded-out page.
  platform::Defaults::standard().setBool("DeactivateCuesBeforeSwitchingLivePages", false);
  controllerOf(*otherPagesCue)->activate(std::nullopt, 0.0, nullptr);
  rig.document->liveArea()->selectControlPanel(page, rig.now(), 0.5);
  rig.advanceBy(1);
  EXPECT_TRUE(controllerOf(*otherPagesCue)->isActive());
  EXPECT_EQ(par(), kRedBytes) << "only the selected page plays: its locked cue";
}

// ---- Frames

TEST_F(CueControllersTest, FramesStepThroughTheirMembersInActivationOrder) {
  // Columns far apart: no clusters.
  auto a = button("A", 0, {look("a", 1, kRed)});
  auto b = button("B", 100, {look("b", 1, kRed)});
  auto c = button("C", 200, {look("c", 1, kRed)});
  auto frame = CpanFrame::make();
  frame->setName("Row");
  page->canvas()->addItem(frame);
  frame->setMembers({a, b, c});
  auto controller = std::dynamic_pointer_cast<CpanFrameController>(frame->controllerForOutput());
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->prettyDescription(), "Frame: Row");
  EXPECT_EQ(a->playbackCue()->parentOutputable(), frame);

  const auto on = [&] {
    std::string text;
    for (const auto& member : {a, b, c})
      text += controllerOf(*member)->isActive() ? member->playbackCue()->name() : "-";
    return text;
  };
  struct Step {
    bool forward;
    std::string after;
  };
  // From nothing, then around both ends.
  for (const auto& [forward, after] : std::vector<Step>{
           {true, "A--"}, {true, "-B-"}, {true, "--C"}, {true, "A--"}, {false, "--C"}, {false, "-B-"}}) {
    if (forward)
      controller->activateNextMember(0.0, rig.now());
    else
      controller->activatePreviousMember(0.0, rig.now());
    EXPECT_EQ(on(), after) << (forward ? "forward" : "back");
  }
  EXPECT_TRUE(controller->isActive()) << "the frame went on with its first member";
  settle();
  EXPECT_EQ(controller->mixerSource()->priority().primary, frame->priority());

  // With A and C on, forward goes to the member after the first active one.
  controllerOf(*a)->activate(std::nullopt, 0.0, nullptr);
  controllerOf(*b)->deactivate(std::nullopt, 0.0, nullptr);
  controllerOf(*c)->activate(std::nullopt, 0.0, nullptr);
  controller->activateNextMember(0.0, rig.now());
  EXPECT_EQ(on(), "-B-");

  // The frame's priority and visible meta modifiers reach its source.
  frame->setPriority(9);
  frame->metaModifiers()->setValue(0.5, MetaModifier::intensity);
  settle();
  EXPECT_EQ(controller->mixerSource()->priority().primary, 9);
  EXPECT_FALSE(controller->mixerSource()->localModifiers()->value(Modifier::intensity));
  frame->setVisibleMetaModifiers({MetaModifier::intensity});
  settle();
  EXPECT_EQ(controller->mixerSource()->localModifiers()->value(Modifier::intensity), 0.5);
  rig.advanceBy(0.1);
  EXPECT_NEAR(par().dimmer, 128, 1) << "the frame's intensity acts on its cues";
}

// ---- Cuelists

// Progress stores as the widget reads them; a store made from another
// shares its values by being the same object.
class SharingProgressStores final : public ProgressStoreFactory {
 public:
  std::shared_ptr<ProgressStoreInterface> makeProgressStore() override {
    return std::make_shared<test::FakeProgressStore>();
  }
  std::shared_ptr<ProgressStoreInterface> makeProgressStoreSharingContainers(
      const ProgressStoreInterface& other) override {
    shared.push_back(&other);
    return std::make_shared<test::FakeProgressStore>(static_cast<const test::FakeProgressStore&>(other));
  }
  std::vector<const ProgressStoreInterface*> shared;
};

class CuelistControllerTest : public CueControllersTest {
 protected:
  CuelistControllerTest() {
    widget = CpanCuelist::make();
    widget->setRect({{0, 200}, {200, 200}});
    page->canvas()->addItem(widget);
    for (auto [name, color] : {std::pair{"Red", kRed}, {"Blue", kBlue}}) {
      auto cue = Cue::make();
      cue->setName(name);
      cue->setFadeDuration(1);
      cue->setHoldDuration(-1);  // waits for Go
      cue->setContents({look(name, 1, color)});
      madeCues.push_back(cue);
      auto node = ZQTreeNode::make<ZQCueNode>();
      node->setCue(cue);
      auto root = widget->rootCueGroup();
      root->insertChildNode(node, root->childNodes().size());
      cues.push_back(cue);
    }
    controller = std::dynamic_pointer_cast<CpanCuelistController>(widget->controllerForOutput());
  }

  std::shared_ptr<SharingProgressStores> stores = std::make_shared<SharingProgressStores>();
  ScopedService<ProgressStoreFactory> storesInstalled{stores};
  std::shared_ptr<CpanCuelist> widget;
  std::vector<std::shared_ptr<Cue>> cues;
  std::shared_ptr<CpanCuelistController> controller;
};

TEST_F(CuelistControllerTest, GoHandsTheCuesToTheRunnerAndTheLastCueOffStopsIt) {
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->prettyDescription(), "Cuelist: Main");
  widget->setPriority(6);
  controller->updatePriority();
  settle();
  EXPECT_EQ(controller->mixerSource()->priority(), (MixerSourcePriority{0, 0}))
      << "an inactive cuelist queues nothing";

  const double go = rig.now();
  controller->runState()->go(go);
  EXPECT_TRUE(controller->runner()->isStarted());
  ASSERT_TRUE(controller->runner()->activeStep());
  EXPECT_EQ(controller->runner()->activeStep()->cue, cues[0]);
  EXPECT_TRUE(controller->isActive());
  EXPECT_EQ(controller->firstActiveCue(), cues[0]);
  rig.advanceBy(0.05);
  EXPECT_EQ(par(), kRedBytes) << "the first cue is on at once";
  settle();
  EXPECT_EQ(controller->mixerSource()->priority(), (MixerSourcePriority{6, go}));

  // A cue of the cuelist switched on directly still goes through the runner:
  // a cross-fade over the first cue's fade (1 s).
  controller->runner()->goForward(std::nullopt, rig.now());
  EXPECT_EQ(controller->runner()->activeStep()->cue, cues[1]);
  rig.advanceBy(0.5);
  EXPECT_NEAR(par().blue, 128, 16);
  EXPECT_NEAR(par().red, 128, 16);
  rig.advanceBy(0.6);
  EXPECT_EQ(par(), kBlueBytes);

  controllerOf(*cues[1])->deactivate(std::nullopt, 0.0, nullptr);
  EXPECT_FALSE(controller->runner()->isStarted()) << "the last cue off stops the runner";
  EXPECT_FALSE(controller->runner()->activeStep());
}

TEST_F(CuelistControllerTest, TheCrossfadeSliderDrivesBothCuesFades) {
  controller->runState()->go(rig.now());
  rig.advanceBy(0.1);
  controller->runner()->setXfadeSliderValue(0.25, false);
  EXPECT_EQ(controller->runner()->phase(), ZQCuelistPhase::manualFading);
  EXPECT_TRUE(controllerOf(*cues[1])->isActive());
  rig.advanceBy(1);
  EXPECT_NEAR(par().blue, 64, 8) << "the slider, not the clock, sets the fade";
  controller->runner()->setXfadeSliderValue(0.75, false);
  rig.advanceBy(0.1);
  EXPECT_NEAR(par().blue, 191, 8);
  controller->runner()->setXfadeSliderValue(1, false);
  rig.advanceBy(0.1);
  EXPECT_EQ(par(), kBlueBytes);
  EXPECT_EQ(controller->runner()->phase(), ZQCuelistPhase::holding);
}

TEST_F(CuelistControllerTest, TheBlindCopyRunsOnThePreviewSideFromWhereTheOutputIs) {
  controller->runState()->go(rig.now());
  rig.advanceBy(0.1);
  ASSERT_TRUE(controller->progressStore());

  OutputSession::enterBlindMode();
  settle();
  auto preview = std::dynamic_pointer_cast<CpanCuelistController>(widget->controllerForPreview());
  ASSERT_TRUE(preview);
  ASSERT_NE(preview, controller);
  EXPECT_TRUE(preview->isActive()) << "the copy mirrors the running cuelist";
  EXPECT_EQ(preview->activationTime(), controller->activationTime());
  EXPECT_EQ(preview->description(), "<ZQCpanCuelistController: \"Cuelist: Main\" [preview]>");

  // The reset into blind mode had the copy take over the output's run.
  EXPECT_EQ(stores->shared, std::vector<const ProgressStoreInterface*>{controller->progressStore().get()});
  EXPECT_NE(preview->progressStore(), controller->progressStore());
  ASSERT_TRUE(preview->runner()->activeStep());
  EXPECT_EQ(preview->runner()->activeStep()->cue, cues[0]);
  EXPECT_EQ(preview->runner()->activeStep()->cueController.get(), cues[0]->controllerForPreview().get())
      << "the preview runner switches preview cues";

  // Going on blind leaves the output playing the first cue.
  preview->runner()->goForward(0.0, rig.now());
  rig.advanceBy(0.1);
  EXPECT_TRUE(cues[1]->controllerForPreview()->isActive());
  EXPECT_FALSE(cues[1]->controllerForOutput()->isActive());
  EXPECT_EQ(controller->runner()->activeStep()->cue, cues[0]);
  EXPECT_EQ(par(), kRedBytes);
  OutputSession::leaveBlindMode();
}

// ---- Blind mode

TEST_F(CueControllersTest, BlindEditsStayOffTheOutputUntilTakenLiveOrCancelled) {
  auto b = button("Dark", 0, {look("dark", 0, kRed)});
  auto cue = b->playbackCue();
  cue->setVisibleMetaModifiers({MetaModifier::speed});
  cue->setActiveSpeedModifiers({Modifier::sequenceSpeed});
  auto output = controllerOf(*b);
  output->activate(std::nullopt, 0.0, nullptr);
  rig.advanceBy(0.1);

  OutputSession::enterBlindMode();
  settle();
  auto preview = controllerOf(*cue, OutputDesignation::preview);
  ASSERT_TRUE(preview);
  ASSERT_NE(preview, controllerOf(*cue));
  output = controllerOf(*cue);
  EXPECT_TRUE(preview->isActive());
  EXPECT_EQ(preview->activationTime(), output->activationTime());
  ASSERT_EQ(preview->subcontrollers().size(), 1u);
  EXPECT_NE(preview->subcontrollers()[0], output->subcontrollers()[0]) << "copies of the output's";

  cue->setIntensity(0.5);
  cue->metaModifiers()->setValue(3, MetaModifier::speed);
  rig.advanceBy(0.1);
  EXPECT_EQ(preview->mixerSource()->userOpacity(), 0.5);
  EXPECT_EQ(preview->mixerSource()->localModifiers()->value(Modifier::sequenceSpeed), 3);
  EXPECT_EQ(output->mixerSource()->userOpacity(), 1.0);
  EXPECT_FALSE(output->mixerSource()->localModifiers()->value(Modifier::sequenceSpeed));
  EXPECT_EQ(par(), (PARBytes{0, 255, 0, 0})) << "the output bytes stay";

  // Cancelling writes what the output plays back into the cue.
  rig.root()->restoreCuesFromOutput();
  settle();
  EXPECT_EQ(cue->intensity(), 1.0);
  EXPECT_EQ(cue->metaModifiers()->value(MetaModifier::speed), 1.0);

  // Taking the page live hands the preview's state to the output.
  cue->setIntensity(0.5);
  settle();
  auto pageOutput = std::dynamic_pointer_cast<ControlPanelController>(page->controllerForOutput());
  ASSERT_TRUE(pageOutput);
  pageOutput->applyPreviewState(*page->controllerForPreview());
  rig.advanceBy(0.1);
  EXPECT_EQ(output->mixerSource()->userOpacity(), 0.5);
  EXPECT_NEAR(par().dimmer, 128, 1);
  OutputSession::leaveBlindMode();
}

}  // namespace cue_controllers_tests
}  // namespace tarnovel
