// Presets switched through their controllers in a running engine: fades
// reaching the DMX bytes, ranks among presets, edits of a playing preset,
// the preset list's reports, blind-mode copies and frozen effects.

#include "app/engine/PresetOutputController.h"
#include "app/engine/tests/support/PlaybackControllersTestSupport.h"

#include "FPStorage/Effect.h"
#include "app/document/Document.h"
#include "app/document/PresetList.h"
#include "app/engine/EffectRunnerFactory.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/Preset.h"
#include "app/playback/PresetVariants.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace preset_output_controller_tests {

using test::PlaybackRig;

struct PresetRig : PlaybackRig {
  std::shared_ptr<test::RecordingPresetList>& reports = list;
  static std::shared_ptr<PresetController> controller(const Preset& preset) {
    return controllerOf<PresetController>(preset);
  }
};

TEST(PresetController, FadesInAndOutThroughTheMixToTheBytes) {
  PresetRig r;
  auto red = r.addPreset("red", 1.0, ComponentColor::rgb(1, 0, 0));
  auto blue = r.addPreset("blue", 0.5, ComponentColor::rgb(0, 0, 1));
  auto controller = PresetRig::controller(*blue);
  ASSERT_TRUE(controller) << "the factory makes a preset controller for a preset";
  EXPECT_EQ(controller->description(), "<ZQPresetController: \"Preset: blue\" [output]>");
  PresetRig::controller(*red)->activate(std::nullopt, 0.0, nullptr);
  r.rig.advanceBy(0.1);
  ASSERT_EQ(r.bytes(), (test::PARBytes{255, 255, 0, 0}));

  // Over red, blue fades in along its linear curve; the bytes lag the clock
  // by up to a frame period and the fades advance once per tick.
  controller->activate(std::nullopt, 2.0, nullptr);
  r.rig.advanceBy(1.0);
  auto half = r.bytes();
  EXPECT_NEAR(half.dimmer, 191, 8);
  EXPECT_NEAR(half.red, 128, 8);
  EXPECT_NEAR(half.blue, 128, 8);
  r.rig.advanceBy(1.1);
  EXPECT_EQ(r.bytes(), (test::PARBytes{127, 0, 0, 255}));

  controller->deactivate(std::nullopt, 1.0, nullptr);
  r.rig.advanceBy(0.5);
  EXPECT_NEAR(r.bytes().red, 128, 8);
  r.rig.advanceBy(0.6);
  EXPECT_EQ(r.bytes(), (test::PARBytes{255, 255, 0, 0}));
  EXPECT_EQ(r.reports->seen, (std::vector<std::string>{"on red", "on blue", "off blue"}));
}

TEST(PresetController, ALaterPresetRanksHigherButTheSpecialClassesKeepTheirRank) {
  PresetRig r;
  auto red = r.addPreset("red", 1.0, ComponentColor::rgb(1, 0, 0));
  auto blue = r.addPreset("blue", 1.0, ComponentColor::rgb(0, 0, 1));
  auto overrides = r.addPreset<OverridesPreset>("green", 1.0, ComponentColor::rgb(0, 1, 0));

  PresetRig::controller(*overrides)->activate(r.rig.now(), 0.0, nullptr);
  PresetRig::controller(*red)->activate(r.rig.now() + 1, 0.0, nullptr);
  PresetRig::controller(*blue)->activate(r.rig.now() + 2, 0.0, nullptr);
  r.rig.scheduler.runUntilIdle();
  EXPECT_EQ(PresetRig::controller(*overrides)->mixerSource()->priority(), (MixerSourcePriority{60, 0}));
  EXPECT_EQ(PresetRig::controller(*blue)->mixerSource()->priority(),
            (MixerSourcePriority{50, r.rig.now() + 2}));
  r.rig.advanceBy(0.1);
  EXPECT_EQ(r.bytes(), (test::PARBytes{255, 0, 255, 0})) << "the overrides win over later presets";

  PresetRig::controller(*overrides)->deactivate(std::nullopt, std::nullopt, nullptr);
  r.rig.advanceBy(0.1);
  EXPECT_EQ(r.bytes(), (test::PARBytes{255, 0, 0, 255})) << "blue, activated last, is on top of red";
}

TEST(PresetController, SwitchingToTheStateInForceQueuesNothingButTheListHearsOfIt) {
  PresetRig r;
  auto preset = r.addPreset("red", 1.0, ComponentColor::rgb(1, 0, 0));
  auto controller = PresetRig::controller(*preset);
  double first = r.rig.now();
  controller->activate(first, 0.0, nullptr);
  r.rig.scheduler.runUntilIdle();
  controller->activate(first + 5, 3.0, nullptr);
  EXPECT_EQ(controller->activationTime(), first) << "the second activation keeps the first's time";
  r.rig.scheduler.runUntilIdle();
  EXPECT_EQ(controller->mixerSource()->priority(), (MixerSourcePriority{50, first}))
      << "nothing reached the mixer source";
  EXPECT_EQ(r.reports->seen, (std::vector<std::string>{"on red", "on red"}));
}

TEST(PresetController, AFadeTakesThePresetsCurvesUnlessAConfigurationIsGiven) {
  PresetRig r;
  auto preset = r.addPreset("red", 1.0, ComponentColor::rgb(1, 0, 0));
  auto own = FadeConfiguration::makeDefault(FadeConfiguration::fallingLine());
  preset->fadeConfiguration()->setItems(own->items());
  auto given = FadeConfiguration::makeDefault(FadeConfiguration::risingLine());
  struct Case {
    const char* name;
    std::shared_ptr<FadeConfiguration> configuration;
    const FadeConfiguration& expected;
  };
  for (const Case& c : {Case{"own", nullptr, *preset->fadeConfiguration()}, Case{"given", given, *given}}) {
    SCOPED_TRACE(c.name);
    auto controller = PresetRig::controller(*preset);
    controller->activate(std::nullopt, std::nullopt, c.configuration);
    r.rig.scheduler.runUntilIdle();
    EXPECT_EQ(controller->mixerSource()->fadeCurves(), FadeCurves::make(c.expected));
    EXPECT_EQ(controller->mixerSource()->fadeCalculator().state().duration, 0) << "no fade duration: none";
    controller->deactivate(std::nullopt, std::nullopt, nullptr);
    r.rig.scheduler.runUntilIdle();
  }
}

TEST(PresetController, EditsOfAPlayingPresetReachTheOutput) {
  PresetRig r;
  auto preset = r.addPreset("look", 1.0, ComponentColor::rgb(1, 0, 0));
  PresetRig::controller(*preset)->activate(std::nullopt, 0.0, nullptr);
  r.rig.advanceBy(0.1);
  ASSERT_EQ(r.bytes(), (test::PARBytes{255, 255, 0, 0}));

  r.setLook(*preset, 0.5, ComponentColor::rgb(0, 0, 1));
  r.rig.advanceBy(0.1);
  EXPECT_EQ(r.bytes(), (test::PARBytes{127, 0, 0, 255}));
}

TEST(PresetController, InPlaceEditsOfAMutablePresetReachTheOutputFeatureByFeature) {
  PresetRig r;
  auto preset = r.addPreset<MutablePreset>("live", 1.0, ComponentColor::rgb(1, 0, 0));
  ASSERT_TRUE(preset->fpStore()->isMutable());
  PresetRig::controller(*preset)->activate(std::nullopt, 0.0, nullptr);
  r.rig.advanceBy(0.1);
  ASSERT_EQ(r.bytes(), (test::PARBytes{255, 255, 0, 0}));

  auto fixture = r.rig.document->fixtures()->allFixtures().at(0)->uuid();
  preset->fpStore()->container(fixture)->node(FPCNodeSelector::segment(0)).setIntensityPayload({0.5});
  r.rig.advanceBy(0.1);
  EXPECT_EQ(r.bytes(), (test::PARBytes{127, 255, 0, 0}));
}

TEST(PresetController, AGonePresetIsNoLongerSwitchedAndReadsAsNull) {
  PresetRig r;
  std::shared_ptr<PresetController> controller;
  {
    auto preset = r.addPreset("brief", 1.0, ComponentColor::rgb(1, 0, 0));
    controller = PresetRig::controller(*preset);
    // What the preset does when it is released.
    controller->detachFromOutputable();
  }
  r.rig.scheduler.runUntilIdle();
  controller->activate(std::nullopt, 0.0, nullptr);
  EXPECT_FALSE(controller->isActive());
  EXPECT_EQ(controller->prettyDescription(), "Preset: (null)");
  EXPECT_TRUE(r.reports->seen.empty());
}

TEST(PresetController, TheBlindCopyPlaysWhatTheOutputPlaysAndEditsStayBlind) {
  PresetRig r;
  auto preset = r.addPreset("red", 1.0, ComponentColor::rgb(1, 0, 0));
  PresetRig::controller(*preset)->activate(std::nullopt, 0.0, nullptr);
  r.rig.advanceBy(0.1);

  OutputSession::enterBlindMode();
  r.rig.raiseSystemMaster();
  r.rig.advanceBy(0.5);
  auto preview = std::dynamic_pointer_cast<PresetController>(preset->controllerForPreview());
  ASSERT_TRUE(preview);
  ASSERT_NE(preview, PresetRig::controller(*preset));
  EXPECT_TRUE(preview->isActive());
  EXPECT_EQ(preview->activationTime(), PresetRig::controller(*preset)->activationTime());
  EXPECT_TRUE(preview->mixerSource()->isActive());

  preview->deactivate(std::nullopt, 0.0, nullptr);
  r.rig.advanceBy(0.1);
  EXPECT_TRUE(PresetRig::controller(*preset)->isActive());
  EXPECT_EQ(r.bytes(), (test::PARBytes{255, 255, 0, 0})) << "the output keeps its bytes";
  OutputSession::leaveBlindMode();
}

// Runners that only record what is asked of their clocks and copies.
struct ClockLog {
  std::vector<std::pair<bool, double>> pauses;
  int copies = 0;
};

class RecordingRunner final : public EffectRunner {
 public:
  RecordingRunner(std::shared_ptr<Effect> effect, std::shared_ptr<ClockLog> log)
      : effect_(std::move(effect)), log_(std::move(log)) {}
  const std::shared_ptr<Effect>& effect() const override { return effect_; }
  bool isPaused() const override { return false; }
  bool needsUpdate() const override { return false; }
  void clearNeedsUpdate() override {}
  bool clockIsPaused() const override { return !log_->pauses.empty() && log_->pauses.back().first; }
  bool appliesRelatively() const override { return false; }
  void setGetModifierValue(std::function<double(std::int32_t)>) override {}
  void enqueueModifierChange(std::int32_t, double) override {}
  void restart(double) override {}
  void setClockPaused(bool paused, double time) override { log_->pauses.emplace_back(paused, time); }
  void prepare(std::int64_t, std::uint64_t, double) override {}
  void applyToFixture(const FixtureSpec&, IntermediateFPContainer&) override {}
  std::shared_ptr<EffectRunner> copyForSession(std::optional<std::uint64_t>) const override {
    ++log_->copies;
    return std::make_shared<RecordingRunner>(effect_, log_);
  }

 private:
  std::shared_ptr<Effect> effect_;
  std::shared_ptr<ClockLog> log_;
};

struct RecordingRunners final : EffectRunnerFactory {
  std::expected<std::shared_ptr<EffectRunner>, std::string> makeRunner(
      const std::shared_ptr<Effect>& effect, std::optional<std::uint64_t>) override {
    return std::make_shared<RecordingRunner>(effect, log);
  }
  std::shared_ptr<ClockLog> log = std::make_shared<ClockLog>();
};

TEST(PresetController, FreezingPausesTheEffectClocksAndEffectsContinueInAnotherController) {
  PresetRig r;
  auto runners = std::make_shared<RecordingRunners>();
  ScopedService<EffectRunnerFactory> factory(runners);
  auto preset = r.addPreset("pulse", 1.0, ComponentColor::rgb(1, 0, 0));
  {
    auto editing = test::FakeStepPreset::make("editing", 0, 0);
    auto fixture = r.rig.document->fixtures()->allFixtures().at(0)->uuid();
    editing->store->matchFixtures({fixture});
    editing->store->addEffect(MutableEffect::make(EffectClass::pattern, Feature::intensity, {}),
                              EffectExtent::allBeamsOfFixtures({fixture}));
    preset->setContentStore(*editing, nullptr);
  }
  auto controller = PresetRig::controller(*preset);
  controller->activate(std::nullopt, 0.0, nullptr);
  r.rig.advanceBy(0.1);
  ASSERT_EQ(controller->presetMixerSource()->runnerCount(), 1u) << "the effect runs";

  double frozenAt = r.rig.now();
  controller->freeze(frozenAt);
  controller->unfreeze(frozenAt + 10);
  r.rig.scheduler.runUntilIdle();
  EXPECT_EQ(runners->log->pauses,
            (std::vector<std::pair<bool, double>>{{true, frozenAt}, {false, frozenAt + 10}}));
  EXPECT_TRUE(controller->isActive()) << "freezing leaves the switch alone";

  auto other = PresetController::make(r.rig.engine, preset, OutputDesignation::output);
  other->continueEffects(*controller, r.rig.session()->sessionID());
  r.rig.scheduler.runUntilIdle();
  EXPECT_EQ(other->presetMixerSource()->runnerCount(), 1u);
  EXPECT_EQ(runners->log->copies, 1) << "a copy of the running runner, not a new one";
}

}  // namespace preset_output_controller_tests
}  // namespace tarnovel
