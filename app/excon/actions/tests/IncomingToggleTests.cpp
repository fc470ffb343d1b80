#include "app/document/PresetList.h"
#include "app/excon/actions/ShiftAction.h"
#include "app/excon/actions/ToggleActions.h"
#include "app/excon/bindings/ExconLogItem.h"
#include "app/excon/bindings/IncomingTriggerHandling.h"
#include "app/excon/bindings/TriggerTransceiver.h"
#include "app/excon/bindings/tests/support/BindingsTestSupport.h"
#include "app/excon/midi/MIDICenter.h"
#include "app/excon/midi/tests/support/MIDITestSupport.h"
#include "app/playback/Preset.h"
#include "app/playback/tests/support/PresetTestSupport.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;

namespace incoming_toggle_tests {

// Played notes and DMX input values reach a preset through its bindings.
class IncomingToggleTest : public MIDILayerTest {
 protected:
  void SetUp() override {
    MIDILayerTest::SetUp();
    layer->setCommandHandler(makeExconMIDICommandHandler());
    setShiftPressedSource([this] { return shift; });
    setMIDINoteOffTimerQueue(time.mainQueue());
    registerExconModelArchivedClasses();
    project.document->setBindings(BindingsStore::makeNew(project.document));
    registerExconActions();
    preset->setName("P");
    project.document->presetList()->rootPresetGroup()->insertChildNode(preset, 0);
  }
  void TearDown() override {
    for (auto id : {kMIDIBindingsCategoryID, kDMXBindingsCategoryID})
      for (const auto& binding : configuration(id)->allBindings()) stopTransceiver(binding->trigger());
    drainControlPoints();
    ActionImplFactory::unregisterImplementation("TogglePresetActionImpl");
    ActionImplFactory::unregisterImplementation("ToggleSequenceActionImpl");
    setMIDINoteOffTimerQueue(nullptr);
    setShiftPressedSource(nullptr);
    MIDILayerTest::TearDown();
  }
  std::shared_ptr<BindingsConfiguration> configuration(std::string_view id) const {
    return std::dynamic_pointer_cast<BindingsCategory>(project.document->bindings()->categoryWithID(id))
        ->current();
  }
  void bind(const std::shared_ptr<Trigger>& trigger, std::int64_t behavior) {
    auto binding = Binding::make(trigger, {{"type", platform::PropertyValue(std::string("TogglePreset"))},
                                           {"presetUUID", platform::PropertyValue(*preset->uuid())},
                                           {"activationBehavior", platform::PropertyValue(behavior)}});
    configuration(trigger->categoryID())->addBinding(binding);
    startTransceiver(trigger);
  }
  bool presetActive() const { return preset->controllerForPreview()->isActive(); }

  bool shift = false;
  PresetTestEnvironment environment;
  ScopedService<BindingsCategoryFactory> categories{std::make_shared<BindingsCategoryMaker>()};
  TestProject project = makeProject();
  std::shared_ptr<Preset> preset = Preset::make();
};

TEST_F(IncomingToggleTest, BytesFromAControllerDriveTheBindingsOfTheirLayer) {
  auto pads = transport->addSource({.name = "Pads", .displayName = "Pads"});
  settle();
  auto plain = MIDITrigger::initWithType(TriggerType::button);
  plain->setNote(36);
  bind(plain, 0);  // toggle
  auto shifted = MIDITrigger::initWithType(TriggerType::button);
  shifted->setNote(36);
  shifted->setShift(true);
  shifted->setEndpointName(std::string("Pads"));
  bind(shifted, 1);  // flash

  transport->deliver(pads, {0x90, 36, 127, 0x80, 36, 0}, time.now());
  settle();
  EXPECT_TRUE(presetActive()) << "toggled on; the release does nothing";
  transport->deliver(pads, {0x90, 36, 0, 0x90, 36, 99}, time.now());  // the parser makes the first a release
  settle();
  EXPECT_FALSE(presetActive());

  shift = true;
  transport->deliver(pads, {0x90, 36, 127}, time.now());
  settle();
  EXPECT_TRUE(presetActive()) << "the shifted flash binding";
  transport->deliver(pads, {0x80, 36, 0}, time.now());
  settle();
  EXPECT_FALSE(presetActive());
}

TEST_F(IncomingToggleTest, SixteenthChannelReleasesWaitForAFollowingPress) {
  auto pads = transport->addSource({.name = "Pads", .displayName = "Pads"});
  settle();
  auto trigger = MIDITrigger::initWithType(TriggerType::button);
  trigger->setChannel(15);
  trigger->setNote(60);
  bind(trigger, 1);  // flash
  transport->deliver(pads, {0x9F, 60, 127}, time.now());
  settle();
  ASSERT_TRUE(presetActive());
  transport->deliver(pads, {0x8F, 60, 0}, time.now());
  settle();
  time.advanceBy(100'000);
  transport->deliver(pads, {0x9F, 60, 127}, time.now());
  settle();
  time.advanceBy(MIDINoteOffDebouncer::kDelayNanos);
  settle();
  EXPECT_TRUE(presetActive()) << "the release and the press were dropped as a pair";
  transport->deliver(pads, {0x8F, 60, 0}, time.now());
  settle();
  EXPECT_TRUE(presetActive());
  time.advanceBy(MIDINoteOffDebouncer::kDelayNanos);
  settle();
  EXPECT_FALSE(presetActive());
}

TEST_F(IncomingToggleTest, DMXInputValuesSwitchByRange) {
  auto trigger = DMXTrigger::initWithType(TriggerType::button);
  trigger->setUniverseIndex(1);
  trigger->setChannel(12);
  trigger->setRange({128, 255});
  bind(trigger, 1);  // flash: on while the channel is in range
  auto inverted = DMXTrigger::initWithType(TriggerType::button);
  inverted->setUniverseIndex(1);
  inverted->setChannel(13);
  inverted->setRange({200, 100});
  bind(inverted, 2);  // activate, but an inverted range never activates

  ExconLogs logs{std::make_shared<ExconLog>(time), std::make_shared<ExconLog>(time),
                 std::make_shared<ExconLog>(time)};
  setExconLogs(logs);
  setExconEventLoggingActive(true);
  auto item = ExconLogItem::makeForDMXInput(1, 12, 200, time.wallNow());
  ASSERT_TRUE(item);
  EXPECT_EQ(handleDMXTriggerEvent({1, 12, 200, 5}, &*item).performed, 1);
  EXPECT_TRUE(presetActive());
  EXPECT_EQ(item->comment, ExconLog::Entry::Comment(ExconLog::Entry::PerformedAction{1, 1}));
  EXPECT_EQ(item->associatedBindingUUID, trigger->binding()->uuid());
  item.reset();
  setExconEventLoggingActive(false);
  setExconLogs(ExconLogs{});
  EXPECT_EQ(handleDMXTriggerEvent({1, 12, 100, 6}, nullptr).matches, 1);
  EXPECT_FALSE(presetActive());
  for (int value : {0, 100, 150, 200, 255}) {
    auto tally = handleDMXTriggerEvent({1, 13, std::uint8_t(value), 7}, nullptr);
    EXPECT_EQ(tally.matches, 1);
    EXPECT_FALSE(presetActive()) << value;
  }
  EXPECT_EQ(handleDMXTriggerEvent({2, 12, 255, 8}, nullptr).matches, 0);
}

TEST_F(IncomingToggleTest, AShiftButtonSwitchesTheLayerOfTheOtherBindings) {
  MIDICenter& center = layer->center();
  // The layer's own centre instead of the application's.
  ActionImplFactory::registerImplementation(
      "ShiftActionImpl", [this](const Action& action, FeedbackChangeHandler) {
        return std::make_unique<ShiftActionImpl>(action, nullptr, layer->centerPointer());
      });
  setShiftPressedSource([&center] { return center.isShiftPressed(); });
  auto pads = transport->addSource({.name = "Pads", .displayName = "Pads"});
  settle();
  for (std::uint8_t note : {1, 2}) {
    auto shiftKey = MIDITrigger::initWithType(TriggerType::button);
    shiftKey->setNote(note);
    auto binding = Binding::make(shiftKey, {{"type", platform::PropertyValue(std::string("Shift"))}});
    configuration(kMIDIBindingsCategoryID)->addBinding(binding);
    startTransceiver(shiftKey);
  }
  auto shifted = MIDITrigger::initWithType(TriggerType::button);
  shifted->setNote(36);
  shifted->setShift(true);
  bind(shifted, 0);
  auto plain = MIDITrigger::initWithType(TriggerType::button);
  plain->setNote(36);
  bind(plain, 3);  // deactivate: the plain layer never switches the preset on
  auto sender = [&] {
    auto transceiver = shifted->transceiverSlot().value();
    return exconControlPointsQueue()->sync([&] {
      auto point = transceiver->controlPoint();
      auto designated = point ? point->designatedFeedbackSender() : nullptr;
      return designated ? designated->trigger() : nullptr;
    });
  };
  EXPECT_EQ(sender(), plain) << "the plain layer drives the light";

  transport->deliver(pads, {0x90, 36, 127}, time.now());
  settle();
  EXPECT_FALSE(presetActive()) << "not on the shifted layer yet";
  transport->deliver(pads, {0x90, 1, 127, 0x90, 2, 127, 0x90, 36, 127}, time.now());
  settle();
  EXPECT_TRUE(center.isShiftPressed());
  EXPECT_TRUE(presetActive());
  EXPECT_EQ(sender(), shifted) << "pressing shift hands the control over";
  // Releasing either Shift button ends the layer, the other one still held.
  transport->deliver(pads, {0x80, 1, 0, 0x90, 36, 127}, time.now());
  settle();
  EXPECT_FALSE(center.isShiftPressed());
  EXPECT_FALSE(presetActive()) << "the plain layer's binding took the press";
  EXPECT_EQ(sender(), plain);
  ActionImplFactory::unregisterImplementation("ShiftActionImpl");
}

TEST(ShiftActionTest, OnlyTheExactTypeAndOnlyButtons) {
  auto shift = Binding::make(MIDITrigger::initWithType(TriggerType::fader),
                             {{"type", platform::PropertyValue(std::string("Shift"))}});
  auto lower = Binding::make(MIDITrigger::initWithType(TriggerType::button),
                             {{"type", platform::PropertyValue(std::string("shift"))}});
  EXPECT_THROW(ShiftActionImpl(*lower->action(), nullptr), ActionImplException);
  ShiftActionImpl impl(*shift->action(), nullptr);
  EXPECT_FALSE(impl.setValue(0.7, 1)) << "a fader on Shift does nothing";
  EXPECT_TRUE(impl.isShiftAction());
  EXPECT_EQ(impl.feedbackState(), 0.0);
}

}  // namespace incoming_toggle_tests
