#include "app/document/PresetList.h"
#include "app/excon/actions/ToggleActions.h"
#include "app/excon/bindings/TriggerTransceiver.h"
#include "app/excon/bindings/tests/support/BindingsTestSupport.h"
#include "app/playback/Preset.h"
#include "app/playback/PresetServices.h"
#include "app/playback/Sequence.h"
#include "app/playback/tests/support/PresetTestSupport.h"
#include "platform/defaults/Defaults.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;
using platform::MIDICommand;

namespace toggle_action_tests {

class ToggleLock : public AppLock {
 public:
  bool isLocked() const override { return locked; }
  void tryUnlock(std::function<void()> successHandler) override {
    ++requests;
    pending = std::move(successHandler);
  }
  bool locked = true;
  int requests = 0;
  std::function<void()> pending;
};

class ToggleActionTest : public ::testing::Test {
 protected:
  ToggleActionTest() {
    registerExconModelArchivedClasses();
    project.document->setBindings(BindingsStore::makeNew(project.document));
    registerExconActions();
    auto root = project.document->presetList()->rootPresetGroup();
    preset->setName("P");
    root->insertChildNode(preset, 0);
    root->insertChildNode(sequence, 1);
  }
  ~ToggleActionTest() override {
    for (const auto& binding : configuration()->allBindings()) stopTransceiver(binding->trigger());
    drainControlPoints();
    ActionImplFactory::unregisterImplementation("TogglePresetActionImpl");
    ActionImplFactory::unregisterImplementation("ToggleSequenceActionImpl");
  }
  std::shared_ptr<BindingsConfiguration> configuration() const {
    return std::dynamic_pointer_cast<BindingsCategory>(
               project.document->bindings()->categoryWithID(kMIDIBindingsCategoryID))
        ->current();
  }
  // A note binding on the project's MIDI configuration, with its action made.
  std::shared_ptr<Binding> bind(std::uint8_t note, platform::UserInfo parameters) {
    auto trigger = MIDITrigger::initWithType(TriggerType::button);
    trigger->setNote(note);
    auto binding = Binding::make(trigger, std::move(parameters));
    configuration()->addBinding(binding);
    startTransceiver(binding->trigger());
    return binding;
  }
  static ActionImpl* implOf(const std::shared_ptr<Binding>& binding) {
    return binding->trigger()->transceiverSlot().value()->actionImpl();
  }
  // The note played, as the incoming-trigger handling passes it on.
  static void play(const std::shared_ptr<Binding>& binding, const MIDICommand& command, double time) {
    auto transceiver =
        std::dynamic_pointer_cast<MIDITriggerTransceiver>(binding->trigger()->transceiverSlot().value());
    transceiver->evaluateMIDIEvent({std::nullopt, command, false}, nullptr,
                                   [&](std::optional<std::vector<TriggerStateChange>> changes, double) {
                                     if (changes) transceiver->performStateChanges(*changes, time);
                                   });
  }
  bool presetActive() const { return preset->controllerForPreview()->isActive(); }
  platform::UserInfo presetAction(std::optional<std::int64_t> behavior) const {
    platform::UserInfo parameters{{"type", platform::PropertyValue(std::string("TogglePreset"))},
                                  {"presetUUID", platform::PropertyValue(*preset->uuid())}};
    if (behavior) parameters["activationBehavior"] = platform::PropertyValue(*behavior);
    return parameters;
  }

  PresetTestEnvironment environment;
  ScopedService<BindingsCategoryFactory> categories{std::make_shared<BindingsCategoryMaker>()};
  TestProject project = makeProject();
  std::shared_ptr<Preset> preset = Preset::make();
  std::shared_ptr<Sequence> sequence = Sequence::make();
};

TEST_F(ToggleActionTest, NotesSwitchThePresetByTheBindingsBehaviour) {
  struct Case {
    std::optional<std::int64_t> behavior;
    bool startsActive;
    bool afterPress;
    bool afterRelease;
  };
  const Case cases[] = {
      {std::nullopt, false, true, true},  // toggle: the release does nothing
      {0, true, false, false},
      {7, false, true, true},   // unknown behaviours toggle
      {1, false, true, false},  // flash
      {2, true, true, true},
      {3, false, false, false},  // deactivate when off: still a press
  };
  std::uint8_t note = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.behavior ? std::to_string(*c.behavior) : "none");
    preset->controllerForPreview()->setActive(c.startsActive, 1, std::nullopt);
    auto binding = bind(++note, presetAction(c.behavior));
    ASSERT_NE(dynamic_cast<TogglePresetActionImpl*>(implOf(binding)), nullptr);
    EXPECT_TRUE(implOf(binding)->activate(5)) << "a press always reports done";
    preset->controllerForPreview()->setActive(c.startsActive, 1, std::nullopt);
    play(binding, MIDICommand::noteOn(0, note, 127), 5);
    EXPECT_EQ(presetActive(), c.afterPress);
    play(binding, MIDICommand::noteOff(0, note), 6);
    EXPECT_EQ(presetActive(), c.afterRelease);
    EXPECT_EQ(implOf(binding)->feedbackState(), c.afterRelease ? 1.0 : 0.0);
    EXPECT_EQ(implOf(binding)->deactivate(7), c.behavior == 1);
  }
  auto calls = environment.log().callsOf("P", "setActive");
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().fade, std::nullopt) << "no fade duration of our own";
}

TEST_F(ToggleActionTest, AFlashPressWaitsForTheUnlockButItsReleaseDoesNot) {
  auto lock = std::make_shared<ToggleLock>();
  ScopedService<AppLock> lockScope(lock);
  auto& defaults = platform::Defaults::standard();
  defaults.setBool("LocksDesignViewAndPresetList", true);
  auto binding = bind(20, presetAction(1));
  play(binding, MIDICommand::noteOn(0, 20, 127), 5);
  EXPECT_EQ(lock->requests, 1);
  EXPECT_FALSE(presetActive());
  lock->locked = false;
  lock->pending();
  EXPECT_TRUE(presetActive());
  lock->locked = true;
  play(binding, MIDICommand::noteOff(0, 20), 6);
  EXPECT_EQ(lock->requests, 1);
  EXPECT_FALSE(presetActive());
  defaults.removeObjectForKey("LocksDesignViewAndPresetList");
}

TEST_F(ToggleActionTest, TheSequenceVariantAndItsFeedbackObserver) {
  auto binding = bind(30, {{"type", platform::PropertyValue(std::string("ToggleSequence"))},
                           {"sequenceUUID", platform::PropertyValue(*sequence->uuid())}});
  auto* impl = dynamic_cast<ToggleSequenceActionImpl*>(implOf(binding));
  ASSERT_NE(impl, nullptr);
  EXPECT_NE(impl->description().find(": "), std::string::npos);
  play(binding, MIDICommand::noteOn(0, 30, 127), 5);
  EXPECT_TRUE(sequence->controllerForPreview()->isActive());
  EXPECT_EQ(impl->feedbackState(), 1.0);

  int calls = 0;
  auto presetBinding = bind(31, presetAction(0));
  TogglePresetActionImpl direct(*presetBinding->action(), [&] { ++calls; });
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post("outputableObjectActiveStateDidChange", sequence.get());
  center.post("outputableObjectActiveStateDidChange", preset.get());
  EXPECT_EQ(calls, 1) << "the preset action watches its preset only";
  direct.invalidate();
  center.post("outputableObjectActiveStateDidChange", preset.get());
  EXPECT_EQ(calls, 1) << "no calls once invalidated";
}

TEST_F(ToggleActionTest, ActionsWithoutTheirObjectAreRefused) {
  struct Case {
    const char* what;
    platform::UserInfo parameters;
  };
  const Case cases[] = {
      {"no UUID", {{"type", platform::PropertyValue(std::string("TogglePreset"))}}},
      {"a text, not a UUID",
       {{"type", platform::PropertyValue(std::string("TogglePreset"))},
        {"presetUUID", platform::PropertyValue(preset->uuid()->uuidString())}}},
      {"no such preset",
       {{"type", platform::PropertyValue(std::string("TogglePreset"))},
        {"presetUUID", platform::PropertyValue(platform::UUID::random())}}},
      {"a sequence as preset",
       {{"type", platform::PropertyValue(std::string("TogglePreset"))},
        {"presetUUID", platform::PropertyValue(*sequence->uuid())}}},
  };
  std::uint8_t note = 40;
  for (const auto& c : cases) {
    auto binding = bind(++note, c.parameters);
    EXPECT_FALSE(implOf(binding)->hasAction()) << c.what;
    try {
      TogglePresetActionImpl impl(*binding->action(), nullptr);
      ADD_FAILURE() << c.what << ": made";
    } catch (const ActionImplException& e) {
      EXPECT_EQ(e.error, ActionImplError::invalidConfiguration) << c.what;
    }
  }
  // Another type, or a binding outside any project.
  auto other = bind(50, presetAction(0));
  try {
    ToggleSequenceActionImpl impl(*other->action(), nullptr);
    ADD_FAILURE() << "made for another type";
  } catch (const ActionImplException& e) {
    EXPECT_EQ(e.error, ActionImplError::unsupportedActionType);
  }
  auto loose = Binding::make(MIDITrigger::initWithType(TriggerType::button), presetAction(0));
  try {
    TogglePresetActionImpl impl(*loose->action(), nullptr);
    ADD_FAILURE() << "made without a project";
  } catch (const ActionImplException& e) {
    EXPECT_EQ(e.error, ActionImplError::invalidConfiguration);
  }
}

}  // namespace toggle_action_tests
