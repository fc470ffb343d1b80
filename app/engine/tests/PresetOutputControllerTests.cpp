// Presets switched through their controllers in a running engine: fades
// reaching the DMX bytes, ranks among presets, edits of a playing preset,
// the preset list's reports, blind-mode copies and frozen effects.

#include "app/engine/PresetOutputController.h"
#include "app/engine/tests/support/OutputTestSupport.h"

#include "app/document/Document.h"
#include "app/document/PresetList.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/Preset.h"
#include "app/playback/PresetVariants.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace preset_output_controller_tests {

struct Reports final : PresetListSelectionReporter {
  void presetWasActivated(const std::vector<std::shared_ptr<Outputable>>& p) override { add("on", p); }
  void presetWasDeactivated(const std::vector<std::shared_ptr<Outputable>>& p) override { add("off", p); }
  void sequenceWasActivated(const std::vector<std::shared_ptr<Outputable>>&) override {}
  void sequenceWasDeactivated(const std::vector<std::shared_ptr<Outputable>>&) override {}
  void add(const char* what, const std::vector<std::shared_ptr<Outputable>>& presets) {
    for (const auto& preset : presets) seen.push_back(what + std::string(" ") + presetName(preset));
  }
  static std::string presetName(const std::shared_ptr<Outputable>& preset) {
    return std::dynamic_pointer_cast<Preset>(preset)->name();
  }
  std::vector<std::string> seen;
};

struct PresetRig {
  test::OutputRig rig;
  ScopedPresetsScheduler presets{rig.scheduler};
  std::shared_ptr<Reports> reports = std::make_shared<Reports>();
  ScopedService<PresetListSelectionReporter> reporter{reports};

  PresetRig() {
    rig.patch({{1, 40, 1}});
    rig.raiseSystemMaster();
    rig.advanceBy(0.5);
  }

  // A preset of the project showing the colour at the intensity on every PAR.
  template <class T = Preset>
  std::shared_ptr<T> addPreset(const std::string& name, double intensity, ComponentColor color) {
    auto preset = Preset::makeOf<T>();
    preset->setName(name);
    rig.document->presetList()->rootPresetGroup()->insertChildNode(preset, 0);
    setLook(*preset, intensity, color);
    return preset;
  }
  void setLook(Preset& preset, double intensity, ComponentColor color) {
    preset.setContentStore(*rig.makeLook(intensity, color), nullptr);
    rig.scheduler.runUntilIdle();
  }
  static std::shared_ptr<PresetController> controller(const Preset& preset) {
    return std::dynamic_pointer_cast<PresetController>(preset.controllerForOutput());
  }
  test::PARBytes bytes() const { return test::parBytes(*rig.sink->lastFrame(1), 0); }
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

}  // namespace preset_output_controller_tests
}  // namespace tarnovel
