#include "app/document/Document.h"
#include "app/document/tests/support/DocumentTestSupport.h"
#include "app/excon/model/Action.h"
#include "app/excon/model/Binding.h"
#include "app/excon/model/BindingsCategory.h"
#include "app/excon/model/BindingsConfiguration.h"
#include "app/excon/model/ExconLog.h"
#include "app/excon/model/ExconTables.h"
#include "app/excon/model/MIDINoteNames.h"
#include "app/excon/model/Trigger.h"
#include "platform/archive/ArchiveError.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tarnovel;
using platform::ArchiveValue;
using platform::PropertyValue;
using platform::UUID;

namespace excon_model_tests {

using TemporaryDirectory = test::TemporaryDirectory;

// Archives with raw fields under the name of a real class, to read as
// damaged or foreign input.
class RawObject : public platform::Archivable {
 public:
  std::vector<std::pair<std::string, ArchiveValue>> entries;
  void encodeWithCoder(platform::KeyedArchiver& coder) const override {
    for (const auto& [key, value] : entries) coder.encodeValue(value, key);
  }
  bool initWithCoder(platform::KeyedUnarchiver&) override { return false; }
};
class RawMIDITrigger : public RawObject {};
class RawFileConfiguration : public RawObject {};

class ExconModelTest : public ::testing::Test {
 protected:
  ExconModelTest() {
    registerExconModelArchivedClasses();
    document->setBindings(BindingsStore::makeNew(document));
    midi = std::dynamic_pointer_cast<BindingsCategory>(document->bindings()->midiCategory());
    configuration = midi->current();
  }
  platform::UndoManager& undo() { return *document->undoManager(); }
  // A binding of the MIDI category's current configuration.
  std::shared_ptr<Binding> bound(std::shared_ptr<Trigger> trigger, ActionParameters parameters) {
    auto binding = Binding::make(std::move(trigger), std::move(parameters));
    configuration->addBinding(binding);
    test::endEvent(undo());
    return binding;
  }

  test::DocumentTestEnvironment environment;
  ScopedService<BindingsCategoryFactory> categories{std::make_shared<BindingsCategoryMaker>()};
  std::shared_ptr<Document> document = Document::make();
  std::shared_ptr<BindingsCategory> midi;
  std::shared_ptr<BindingsConfiguration> configuration;
};

std::shared_ptr<MIDITrigger> busyMIDITrigger() {
  auto trigger = MIDITrigger::initWithType(TriggerType::button);
  trigger->setEndpointName("Launchpad");
  trigger->setChannel(9);
  trigger->setCommandType(MIDICommandType::controlChange);
  trigger->setNote(60);
  trigger->setControllerNumber(7);
  trigger->setControllerValue(100);
  trigger->setProgramNumber(3);
  trigger->setWheelDirection(MIDIWheelDirection::negative);
  trigger->setWheelSensitivity(2.5);
  trigger->setIs14Bit(true);
  trigger->setIsOnOff(true);
  trigger->setShift(true);
  trigger->setFeedbackType(MIDIFeedbackType::controlChange);
  trigger->setInactiveFeedbackProgramNumber(5);
  trigger->setActiveFeedbackSysExData(platform::Data{0xF0, 0x01, 0xF7});
  return trigger;
}

TEST_F(ExconModelTest, EveryClassRoundTripsThroughTheBindingsFile) {
  TemporaryDirectory folder;
  auto file = BindingsConfiguration::initWithCategoryID(std::string(kMIDIBindingsCategoryID));
  file->setName("Launchpad");
  file->setIsLocked(true);
  const auto page = UUID::random();
  auto midiBinding =
      Binding::make(busyMIDITrigger(), {{"type", PropertyValue("SelectLivePage")},
                                        {"livePageUUID", PropertyValue(page)},
                                        {"configurationUUID", PropertyValue("ZQAllCuesPlaceholderObject")},
                                        {"minBPM", PropertyValue(std::int64_t{60})}});
  file->addBinding(midiBinding);
  auto fader = MIDITrigger::initWithType(TriggerType::fader);
  fader->setCommandType(MIDICommandType::pitchWheel);
  file->addBinding(Binding::make(fader, {{"type", PropertyValue("MasterIntensity")}}));
  const auto path = folder.path() / "Launchpad.tarnovelbindings";
  ASSERT_TRUE(file->writeToURL(path));
  // Another program reads the file as a keyed archive with our two keys.
  std::ofstream(folder.path() / "check.py") << R"(import plistlib, sys
d = plistlib.load(open(sys.argv[1], "rb"))
assert d["$archiver"] == "NSKeyedArchiver"
t = d["$top"]
assert sorted(t) == ["appVersion", "bindingsConfiguration"], sorted(t)
o = d["$objects"]
c = o[t["bindingsConfiguration"].data]
assert o[c["$class"].data]["$classname"] == "ZQBindingsConfiguration"
)";
  const std::string command =
      "python3 '" + (folder.path() / "check.py").string() + "' '" + path.string() + "' > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;

  auto read = BindingsConfiguration::configurationWithContentsOfURL(path);
  ASSERT_TRUE(read) << read.error().debugDescription();
  auto configurationRead = *read;
  EXPECT_EQ(configurationRead->uuid(), file->uuid());
  EXPECT_EQ(configurationRead->name(), "Launchpad");
  EXPECT_TRUE(configurationRead->isLocked());
  EXPECT_EQ(configurationRead->category(), nullptr);
  ASSERT_EQ(configurationRead->allBindings().size(), 2u);
  const auto& first = configurationRead->allBindings()[0];
  EXPECT_EQ(first->uuid(), midiBinding->uuid());
  EXPECT_EQ(first->configuration(), configurationRead);
  EXPECT_EQ(first->actionParameters(), midiBinding->actionParameters());
  EXPECT_EQ(first->action()->binding(), first);
  EXPECT_EQ(first->trigger()->binding(), first);
  auto trigger = std::dynamic_pointer_cast<MIDITrigger>(first->trigger());
  ASSERT_TRUE(trigger);
  const auto& written = static_cast<const MIDITrigger&>(*midiBinding->trigger());
  EXPECT_TRUE(trigger->isEqualToTrigger(&written));
  EXPECT_EQ(trigger->wheelDirection(), MIDIWheelDirection::negative);
  EXPECT_EQ(trigger->wheelSensitivity(), 2.5);
  EXPECT_TRUE(trigger->is14Bit() && trigger->isOnOff() && trigger->shift());
  EXPECT_EQ(trigger->feedbackType(), MIDIFeedbackType::controlChange);
  EXPECT_EQ(trigger->activeFeedbackControllerValue(), 100);
  EXPECT_EQ(trigger->inactiveFeedbackProgramNumber(), 5);
  EXPECT_EQ(trigger->activeFeedbackSysExData(), written.activeFeedbackSysExData());
  EXPECT_EQ(trigger->inactiveFeedbackSysExData(), std::nullopt);
  EXPECT_EQ(configurationRead->allBindings()[1]->trigger()->type(), TriggerType::fader);
  EXPECT_EQ(*first->action()->configurationUUID(), PropertyValue("ZQAllCuesPlaceholderObject"));
}

TEST_F(ExconModelTest, DMXAndKeyTriggersRoundTripAndPinTheirKeys) {
  auto dmx = DMXTrigger::initWithType(TriggerType::fader);
  dmx->setUniverseIndex(-1);
  dmx->setChannel(511);
  dmx->setRange({10, 200});
  dmx->setIsInverted(true);
  auto key = KeyTrigger::initWithType();
  key->setShortcut({.keyCode = 12,
                    .modifierFlags = kKeyModifierCommand,
                    .characters = "Q",
                    .charactersIgnoringModifiers = "q"});
  struct Case {
    std::shared_ptr<Trigger> trigger;
    std::vector<std::string_view> keys;
  };
  const Case cases[] = {
      {dmx, {"ZQDMXTrigger", "type", "universeIndex", "channel", "rangeMin", "rangeMax", "isInverted"}},
      {key,
       {"ZQKeyTrigger", "type", "keyCode", "modifierFlags", "characters", "charactersIgnoringModifiers"}},
      {busyMIDITrigger(),
       {"ZQMIDITrigger", "endpointName", "commandType", "controllerNumber", "wheelSensitivity",
        "feedbackType", "activeFeedbackControllerValue", "activeFeedbackSysExData", "shift"}},
  };
  for (const auto& entry : cases) {
    auto data = platform::KeyedArchiver::archivedData(entry.trigger);
    ASSERT_TRUE(data);
    const std::string bytes(data->begin(), data->end());
    for (auto name : entry.keys) EXPECT_NE(bytes.find(name), std::string::npos) << name;
    auto read = platform::KeyedUnarchiver::unarchivedObjectOfClass<Trigger>(*data);
    ASSERT_TRUE(read && *read);
    EXPECT_TRUE((*read)->isEqualToTrigger(entry.trigger.get())) << entry.keys[0];
    EXPECT_EQ((*read)->description(), entry.trigger->description());
  }
  auto readDMX = platform::KeyedUnarchiver::unarchivedObjectOfClass<DMXTrigger>(
      *platform::KeyedArchiver::archivedData(dmx));
  EXPECT_EQ((*readDMX)->universeIndex(), -1);
  EXPECT_EQ((*readDMX)->range(), (DMXRange{10, 200}));
  EXPECT_TRUE((*readDMX)->isInverted());
  EXPECT_EQ(key->description(), "\u2318Q");
}

TEST_F(ExconModelTest, DamagedBindingsFilesGiveErrorsAndNeverAConfiguration) {
  TemporaryDirectory folder;
  platform::ClassRegistry::shared().registerClass<RawFileConfiguration>(
      "RawFileConfiguration", {.archivedAs = "ZQBindingsConfiguration"});
  auto good = BindingsConfiguration::initWithCategoryID(std::string(kKeyBindingsCategoryID));
  good->addBinding(Binding::make(KeyTrigger::initWithType(), {{"type", PropertyValue("TapBeat")}}));
  const auto goodBytes = *good->fileData();

  auto archive = [](auto fill) {
    platform::KeyedArchiver archiver;
    fill(archiver);
    return *archiver.finishEncoding();
  };
  auto unknownCategory = std::make_shared<RawFileConfiguration>();
  unknownCategory->entries = {{"uuid", ArchiveValue(UUID::random())},
                              {"categoryID", ArchiveValue("ZQJoystickBindingsCategory")}};
  const std::string domain(platform::kKeyedArchiveErrorDomain);
  const auto corrupt = static_cast<std::int64_t>(platform::KeyedArchiveError::corruptArchive);
  const auto notAllowed = static_cast<std::int64_t>(platform::KeyedArchiveError::classNotAllowed);
  const std::string invalid(kBindingsConfigurationDecodingErrorDomain);
  struct Case {
    const char* what;
    platform::Data bytes;
    std::string domain;
    std::int64_t code;
  };
  const Case cases[] = {
      {"empty file", {}, domain, corrupt},
      {"text", {'h', 'e', 'l', 'l', 'o'}, domain, corrupt},
      {"truncated", platform::Data(goodBytes.begin(), goodBytes.begin() + goodBytes.size() / 2), domain,
       corrupt},
      {"no configuration", archive([](auto& a) { a.encodeString("5.9", "appVersion"); }), invalid, 0},
      {"a text under the key", archive([](auto& a) { a.encodeString("rules", "bindingsConfiguration"); }),
       domain, notAllowed},
      {"a binding under the key",
       archive([&](auto& a) { a.encodeObject(good->allBindings()[0], "bindingsConfiguration"); }), domain,
       notAllowed},
      {"an unknown category",
       archive([&](auto& a) { a.encodeObject(unknownCategory, "bindingsConfiguration"); }), invalid, 0},
  };
  for (const auto& entry : cases) {
    const auto path = folder.path() / "damaged.tarnovelbindings";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(out);
    if (!entry.bytes.empty()) std::fwrite(entry.bytes.data(), 1, entry.bytes.size(), out);
    std::fclose(out);
    auto read = BindingsConfiguration::configurationWithContentsOfURL(path);
    ASSERT_FALSE(read) << entry.what;
    EXPECT_EQ(read.error().domain, entry.domain) << entry.what << ": " << read.error().debugDescription();
    EXPECT_EQ(read.error().code, entry.code) << entry.what;
  }
  auto missing =
      BindingsConfiguration::configurationWithContentsOfURL(folder.path() / "none.tarnovelbindings");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().domain, invalid);
  // The good bytes still read, bindings of another category are left out.
  auto mixed = BindingsConfiguration::initWithCategoryID(std::string(kKeyBindingsCategoryID));
  mixed->addBinding(Binding::make(KeyTrigger::initWithType()));
  mixed->addBinding(Binding::make(DMXTrigger::initWithType()));
  auto readMixed = BindingsConfiguration::configurationWithData(*mixed->fileData());
  ASSERT_TRUE(readMixed);
  EXPECT_EQ((*readMixed)->allBindings().size(), 1u);
}

TEST_F(ExconModelTest, PasteboardFormsOfBindingsAndConfigurations) {
  auto binding = bound(busyMIDITrigger(), {{"type", PropertyValue("TapBeat")}});
  auto item = binding->pasteboardItem();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->types(), std::vector<std::string>{"org.tarnovel.tarnovel.binding"});
  auto pasted = Binding::readFromPasteboardItem(*item);
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pasted->uuid(), binding->uuid());
  EXPECT_TRUE(pasted->trigger()->isEqualToTrigger(binding->trigger().get()));
  EXPECT_EQ(pasted->trigger()->binding(), pasted);
  EXPECT_EQ(pasted->configuration(), nullptr);

  auto configurationItem = configuration->pasteboardItem();
  ASSERT_TRUE(configurationItem);
  auto pastedConfiguration = BindingsConfiguration::readFromPasteboardItem(*configurationItem);
  ASSERT_TRUE(pastedConfiguration);
  EXPECT_EQ(pastedConfiguration->allBindings().size(), 1u);
  EXPECT_EQ(pastedConfiguration->category(), nullptr);

  // Damaged or foreign items read as none.
  platform::PasteboardItem damaged;
  damaged.setData(Binding::pasteboardType(), {'b', 'p', 'l', 'i', 's', 't'});
  damaged.setData(BindingsConfiguration::pasteboardType(), *item->data(Binding::pasteboardType()));
  EXPECT_EQ(Binding::readFromPasteboardItem(damaged), nullptr);
  EXPECT_EQ(BindingsConfiguration::readFromPasteboardItem(damaged), nullptr);
  EXPECT_EQ(Binding::readFromPasteboardItem(platform::PasteboardItem{}), nullptr);
}

TEST_F(ExconModelTest, TriggerFieldsOutOfRangeAreClamped) {
  platform::ClassRegistry::shared().registerClass<RawMIDITrigger>("RawMIDITrigger",
                                                                  {.archivedAs = "ZQMIDITrigger"});
  auto raw = std::make_shared<RawMIDITrigger>();
  raw->entries = {
      {"type", ArchiveValue(std::int64_t{7})},           {"channel", ArchiveValue(std::int64_t{99})},
      {"note", ArchiveValue(std::int64_t{300})},         {"controllerValue", ArchiveValue(std::int64_t{-4})},
      {"commandType", ArchiveValue(std::int64_t{0x42})}, {"feedbackType", ArchiveValue(std::int64_t{12})},
      {"endpointName", ArchiveValue(std::int64_t{3})}};
  auto read = platform::KeyedUnarchiver::unarchivedObjectOfClass<MIDITrigger>(
      *platform::KeyedArchiver::archivedData(raw));
  ASSERT_TRUE(read && *read);
  const auto& trigger = **read;
  EXPECT_EQ(trigger.type(), TriggerType::wheel);
  EXPECT_EQ(trigger.channel(), 15);
  EXPECT_EQ(trigger.note(), 127);
  EXPECT_EQ(trigger.controllerValue(), 0);
  EXPECT_EQ(trigger.commandType(), MIDICommandType::none);
  EXPECT_EQ(trigger.feedbackType(), MIDIFeedbackType::sysEx);
  EXPECT_EQ(trigger.endpointName(), std::nullopt);
}

TEST_F(ExconModelTest, TriggerEditsUndoRedoAndTellTheBindingAndConfiguration) {
  auto trigger = MIDITrigger::initWithType(TriggerType::button);
  auto binding = bound(trigger, {{"type", PropertyValue("TapBeat")}});
  undo().removeAllActions();
  int bindingTold = 0;
  int configurationTold = 0;
  std::vector<std::uint8_t> channelsWhenTold;
  binding->subscribeBindingWillChange([&](Binding& changing) {
    EXPECT_EQ(&changing, binding.get());
    channelsWhenTold.push_back(trigger->channel());
    ++bindingTold;
  });
  configuration->subscribeWillChange([&](BindingsConfiguration&) { ++configurationTold; });

  trigger->setChannel(0);  // unchanged: nothing happens
  EXPECT_FALSE(undo().canUndo());
  EXPECT_EQ(bindingTold, 0);
  trigger->setChannel(4);
  trigger->setEndpointName("Pads");
  test::endEvent(undo());
  EXPECT_EQ(bindingTold, 2);
  EXPECT_EQ(configurationTold, 2);
  EXPECT_EQ(channelsWhenTold, (std::vector<std::uint8_t>{0, 4}));  // told before each change
  EXPECT_EQ(undo().undoActionName(), platform::localizedString("ExconUI-UndoAction-ChangeTrigger"));
  undo().undo();
  EXPECT_EQ(trigger->channel(), 0);
  EXPECT_EQ(trigger->endpointName(), std::nullopt);
  undo().redo();
  EXPECT_EQ(trigger->channel(), 4);
  EXPECT_EQ(trigger->endpointName(), "Pads");

  auto action = binding->action();
  action->setPresetUUID(UUID::random());
  action->setActivationBehavior(ActivationBehavior::flash);
  test::endEvent(undo());
  EXPECT_EQ(undo().undoActionName(), platform::localizedString("ExconUI-UndoAction-ChangeAction"));
  undo().undo();
  EXPECT_EQ(action->presetUUID(), std::nullopt);
  EXPECT_EQ(action->activationBehavior(), ActivationBehavior::toggle);
  undo().redo();
  EXPECT_EQ(action->activationBehavior(), ActivationBehavior::flash);

  // A trigger of no binding changes without undo.
  auto loose = DMXTrigger::initWithType();
  loose->setChannel(12);
  EXPECT_EQ(loose->channel(), 12u);
}

TEST_F(ExconModelTest, TypeChangeDropsWhatTheNewTypeCannotDrive) {
  struct Case {
    const char* what;
    ActionParameters parameters;
    TriggerType to;
    std::optional<std::string> type;
    std::optional<std::string> property;
  };
  const Case cases[] = {
      {"button action on a fader",
       {{"type", PropertyValue("TapBeat")}},
       TriggerType::fader,
       std::nullopt,
       std::nullopt},
      {"fader action stays",
       {{"type", PropertyValue("MasterIntensity")}},
       TriggerType::wheel,
       "MasterIntensity",
       std::nullopt},
      {"option property on a fader",
       {{"type", PropertyValue("ChangeFixtureProperty")}, {"property", PropertyValue("on")}},
       TriggerType::fader,
       "ChangeFixtureProperty",
       std::nullopt},
      {"range property stays",
       {{"type", PropertyValue("ChangeFixtureProperty")}, {"property", PropertyValue("intensity")}},
       TriggerType::fader,
       "ChangeFixtureProperty",
       "intensity"},
  };
  for (const auto& entry : cases) {
    auto trigger = MIDITrigger::initWithType(TriggerType::button);
    auto binding = bound(trigger, entry.parameters);
    trigger->setType(entry.to);
    test::endEvent(undo());
    EXPECT_EQ(trigger->type(), entry.to) << entry.what;
    EXPECT_EQ(trigger->commandType(), MIDICommandType::noteOnOff) << entry.what;
    EXPECT_EQ(binding->action()->actionType(), entry.type) << entry.what;
    EXPECT_EQ(binding->action()->property(), entry.property) << entry.what;
    undo().undo();
    EXPECT_EQ(trigger->type(), TriggerType::button) << entry.what;
    EXPECT_EQ(binding->actionParameters(), entry.parameters) << entry.what;
  }
}

TEST_F(ExconModelTest, FeedbackTypeCopiesTheTriggersMessage) {
  auto trigger = MIDITrigger::initWithType();
  trigger->setNote(60);
  trigger->setControllerNumber(7);
  trigger->setControllerValue(90);
  trigger->setProgramNumber(4);
  trigger->setActiveFeedbackVelocity(5);
  trigger->setFeedbackType(MIDIFeedbackType::noteOn);
  EXPECT_EQ(trigger->activeFeedbackNote(), 60);
  EXPECT_EQ(trigger->inactiveFeedbackNote(), 60);
  EXPECT_EQ(trigger->activeFeedbackVelocity(), 127);
  EXPECT_EQ(trigger->inactiveFeedbackVelocity(), 0);
  // Another command than the feedback's kind copies nothing.
  trigger->setFeedbackType(MIDIFeedbackType::controlChange);
  EXPECT_EQ(trigger->activeFeedbackControllerNumber(), 0);
  trigger->setCommandType(MIDICommandType::controlChange);
  trigger->setFeedbackType(MIDIFeedbackType::none);
  trigger->setFeedbackType(MIDIFeedbackType::controlChange);
  EXPECT_EQ(trigger->activeFeedbackControllerNumber(), 7);
  EXPECT_EQ(trigger->inactiveFeedbackControllerNumber(), 7);
  EXPECT_EQ(trigger->activeFeedbackControllerValue(), 90);
  EXPECT_EQ(trigger->inactiveFeedbackControllerValue(), 0);
  trigger->setCommandType(MIDICommandType::programChange);
  trigger->setFeedbackType(MIDIFeedbackType::programChange);
  EXPECT_EQ(trigger->activeFeedbackProgramNumber(), 4);
  EXPECT_EQ(trigger->inactiveFeedbackProgramNumber(), 4);
}

TEST_F(ExconModelTest, ActionAccessorsReadOddValuesAsNone) {
  const auto uuid = UUID::random();
  Action odd({{"presetUUID", PropertyValue("not a uuid")},
              {"groupUUID", PropertyValue(std::int64_t{3})},
              {"activationBehavior", PropertyValue(std::int64_t{7})},
              {"direction", PropertyValue("1")},
              {"resetMode", PropertyValue(1.0)},
              {"behavior", PropertyValue(std::int64_t{5})},
              {"metaModifier", PropertyValue("noSuchModifier")},
              {"minBPM", PropertyValue(120.0)},
              {"categoryID", PropertyValue(uuid)},
              {"selectEntireGroups", PropertyValue(std::int64_t{1})},
              {"fixtureUUIDs", PropertyValue("ZQSelectedFixturesPlaceholderObject")}});
  EXPECT_EQ(odd.presetUUID(), std::nullopt);
  EXPECT_EQ(odd.groupUUID(), std::nullopt);
  EXPECT_EQ(odd.activationBehavior(), ActivationBehavior::toggle);
  EXPECT_EQ(odd.direction(), ActivationDirection::previousCue);
  EXPECT_EQ(odd.resetMode(), ModifierResetMode::neutralValue);
  EXPECT_EQ(odd.cuelistStartBehavior(), CuelistStartBehavior::toggle);
  EXPECT_EQ(odd.cuelistPauseBehavior(), CuelistPauseBehavior::toggle);
  EXPECT_EQ(odd.metaModifier(), std::nullopt);
  EXPECT_EQ(odd.minBPM(), std::nullopt);
  EXPECT_EQ(odd.categoryID(), std::nullopt);
  EXPECT_FALSE(odd.selectEntireGroups());
  // An older project's bare text reads as the one fixture.
  EXPECT_EQ(odd.fixtureUUID(), PropertyValue("ZQSelectedFixturesPlaceholderObject"));

  Action set;
  set.setFixtureUUID(PropertyValue(uuid));
  EXPECT_EQ(*set.fixtureUUIDs(), PropertyValue(PropertyValue::Array{PropertyValue(uuid)}));
  set.setMetaModifier(allMetaModifiers().front());
  EXPECT_EQ(set.metaModifier(), allMetaModifiers().front());
  set.setDirection(ActivationDirection::nextCue);
  set.setCuelistPauseBehavior(CuelistPauseBehavior::resume);
  set.setResetMode(ModifierResetMode::defaultValue);
  EXPECT_EQ(set.direction(), ActivationDirection::nextCue);
  EXPECT_EQ(set.cuelistStartBehavior(), CuelistStartBehavior::stop);
  EXPECT_EQ(set.resetMode(), ModifierResetMode::defaultValue);
  set.setMetaModifier(std::nullopt);
  set.setFixtureUUID(std::nullopt);
  EXPECT_EQ(set.objectForParameter("metaModifier"), nullptr);
  EXPECT_EQ(set.fixtureUUIDs(), nullptr);
}

TEST_F(ExconModelTest, ResetParametersKeepsTheTypeAndTakesTheDefaultBehaviour) {
  TemporaryDirectory folder;
  platform::Defaults defaults(folder.path() / "defaults.plist");
  struct Case {
    const char* type;
    std::optional<std::int64_t> stored;
    std::optional<ActivationBehavior> behavior;
  };
  const Case cases[] = {
      {"TogglePreset", 1, ActivationBehavior::flash},
      {"ToggleCue", 3, ActivationBehavior::deactivate},
      {"ToggleSequence", 9, ActivationBehavior::toggle},
      {"ToggleCue", std::nullopt, ActivationBehavior::toggle},
      {"TapBeat", 2, std::nullopt},
  };
  for (const auto& entry : cases) {
    if (entry.stored)
      defaults.setInteger(kDefaultActivationBehaviorForActionsKey, *entry.stored);
    else
      defaults.removeObjectForKey(kDefaultActivationBehaviorForActionsKey);
    auto binding =
        bound(MIDITrigger::initWithType(), {{"type", PropertyValue(entry.type)},
                                            {"presetUUID", PropertyValue(UUID::random())},
                                            {"activationBehavior", PropertyValue(std::int64_t{2})}});
    binding->action()->resetParameters(defaults);
    test::endEvent(undo());
    ActionParameters expected{{"type", PropertyValue(entry.type)}};
    if (entry.behavior)
      expected.emplace("activationBehavior", PropertyValue(static_cast<std::int64_t>(*entry.behavior)));
    EXPECT_EQ(binding->actionParameters(), expected) << entry.type;
    undo().undo();
    EXPECT_EQ(binding->actionParameters().size(), 3u) << entry.type;
  }
}

TEST_F(ExconModelTest, ReplacingTheConfigurationsListIsOneUndoStep) {
  auto first = midi->current();
  auto second = BindingsConfiguration::initWithCategoryID(std::string(kMIDIBindingsCategoryID));
  auto third = BindingsConfiguration::initWithCategoryID(std::string(kMIDIBindingsCategoryID));
  midi->addConfiguration(second);
  test::endEvent(undo());

  EXPECT_FALSE(midi->setConfigurations({}));
  EXPECT_TRUE(midi->setConfigurations({third, second}));
  test::endEvent(undo());
  EXPECT_EQ(undo().undoActionName(),
            platform::localizedString("BindingsConfigurationsUndoAction-EditConfigurations"));
  EXPECT_EQ(midi->allConfigurations(), (std::vector{third, second}));
  EXPECT_EQ(midi->current(), third);
  EXPECT_EQ(first->category(), nullptr);
  EXPECT_EQ(third->category(), midi);
  undo().undo();
  EXPECT_EQ(midi->allConfigurations(), (std::vector{first, second}));
  EXPECT_EQ(midi->current(), first);
  EXPECT_EQ(first->category(), midi);
  EXPECT_EQ(third->category(), nullptr);
}

TEST(ExconTables, ActionTypesCategoriesAndSupport) {
  EXPECT_EQ(allExconActionTypes().size(), 33u);
  const auto& menu = actionTypesInMenuOrder();
  EXPECT_EQ(std::count(menu.begin(), menu.end(), ""), 5);
  std::vector<std::string> withoutBreaks;
  for (const auto& type : menu)
    if (!type.empty()) withoutBreaks.push_back(type);
  EXPECT_EQ(withoutBreaks, allExconActionTypes());
  EXPECT_EQ(allExconActionTypes().front(), "TogglePreset");
  EXPECT_EQ(allExconActionTypes().back(), "Shift");
  EXPECT_EQ(
      bindingsCategoryIDs(),
      (std::vector<std::string>{"ZQDMXBindingsCategory", "ZQMIDIBindingsCategory", "ZQKeyBindingsCategory"}));

  // Rows: DMX, MIDI, keys; columns: button, fader, wheel.
  const bool supported[3][3] = {{true, true, false}, {true, true, true}, {true, false, false}};
  for (std::size_t category = 0; category < 3; ++category)
    for (std::size_t type = 0; type < 3; ++type)
      EXPECT_EQ(triggerTypeIsSupportedInCategory(kAllTriggerTypes[type], bindingsCategoryIDs()[category]),
                supported[category][type])
          << category << "/" << type;

  // Rows: none, note, control change, program change, pitch wheel.
  const bool commands[5][3] = {{true, false, false},
                               {true, false, true},
                               {true, true, true},
                               {true, false, false},
                               {false, true, false}};
  for (std::size_t command = 0; command < 5; ++command)
    for (std::size_t type = 0; type < 3; ++type)
      EXPECT_EQ(commandTypeIsSupportedForTriggerType(kAllMIDICommandTypes[command], kAllTriggerTypes[type]),
                commands[command][type])
          << command << "/" << type;
  for (auto feedback : kAllMIDIFeedbackTypes) {
    EXPECT_TRUE(feedbackTypeIsSupportedForTriggerType(feedback, TriggerType::button));
    const bool plain = feedback == MIDIFeedbackType::automatic || feedback == MIDIFeedbackType::none;
    EXPECT_EQ(feedbackTypeIsSupportedForTriggerType(feedback, TriggerType::fader), plain);
    EXPECT_EQ(feedbackTypeIsSupportedForTriggerType(feedback, TriggerType::wheel), plain);
  }
  EXPECT_EQ(kAllMIDIFeedbackTypes[0], MIDIFeedbackType::none);
}

TEST(ExconTables, ApplicabilityAndNames) {
  struct Case {
    const char* action;
    bool button, fader, wheel;
  };
  const Case actions[] = {
      {"TogglePreset", true, false, false},        {"TapBeat", true, false, false},
      {"MasterIntensity", false, true, true},      {"XfadeCuelist", false, true, true},
      {"ChangeFixtureProperty", true, true, true}, {"SetBeat", false, true, true},
      {"ResetCueModifier", true, false, false},    {"NoSuchAction", false, false, false},
  };
  for (const auto& entry : actions) {
    EXPECT_EQ(actionTypeIsApplicableForTriggerType(entry.action, TriggerType::button), entry.button)
        << entry.action;
    EXPECT_EQ(actionTypeIsApplicableForTriggerType(entry.action, TriggerType::fader), entry.fader)
        << entry.action;
    EXPECT_EQ(actionTypeIsApplicableForTriggerType(entry.action, TriggerType::wheel), entry.wheel)
        << entry.action;
  }
  const Case properties[] = {
      {"on", true, false, false},         {"intensity", false, true, true},
      {"gobo2", true, false, false},      {"goboAngle2", false, true, true},
      {"prismType1", true, false, false}, {"prismType2", false, false, false},
      {"customStrobe", true, true, true}, {"Intensity", false, false, false},
      {"hue", false, true, true},         {"fogAmount", false, true, true},
      {"color", false, false, false},     {"lampState", false, false, false},
      {"", false, false, false},
  };
  for (const auto& entry : properties) {
    EXPECT_EQ(fixturePropertyIsApplicableForTriggerType(entry.action, TriggerType::button), entry.button)
        << entry.action;
    EXPECT_EQ(fixturePropertyIsApplicableForTriggerType(entry.action, TriggerType::fader), entry.fader)
        << entry.action;
  }
  EXPECT_EQ(displayNameForActionType("ClearOverrides"),
            platform::localizedString("MenuItem-ClearProperties"));
  EXPECT_EQ(displayNameForActionType("FreezeOutput"), platform::localizedString("Action-FreezeOutput"));
  EXPECT_EQ(displayNameForActionType("NoSuchAction"), platform::localizedString("ExconActionName-Unknown"));
  for (const auto& type : allExconActionTypes())
    EXPECT_NE(displayNameForActionType(type), platform::localizedString("ExconActionName-Unknown")) << type;
  EXPECT_EQ(triggerTypeIconName(TriggerType::wheel), "Excon/WheelTrigger");
  EXPECT_EQ(triggerTypeSelectedIconName(TriggerType::fader), "Excon/FaderTrigger-Selected");
  EXPECT_EQ(commandTypeDisplayName(MIDICommandType::pitchWheel), "Pitch Wheel");
  EXPECT_EQ(bindingsCategoryDisplayName("ZQKeyBindingsCategory"),
            platform::localizedString("ExternalControlCategoryName-Keyboard"));
}

TEST(ExconTriggers, OrderingsEqualityAndAdoption) {
  auto dmx = [](std::int64_t universe, std::uint64_t channel, DMXRange range) {
    auto trigger = DMXTrigger::initWithType();
    trigger->setUniverseIndex(universe);
    trigger->setChannel(channel);
    trigger->setRange(range);
    return trigger;
  };
  EXPECT_TRUE(dmx(-1, 9, {})->isOrderedBefore(*dmx(0, 0, {})));
  EXPECT_TRUE(dmx(0, 1, {200, 255})->isOrderedBefore(*dmx(0, 2, {0, 10})));
  EXPECT_TRUE(dmx(0, 1, {0, 255})->isOrderedBefore(*dmx(0, 1, {5, 10})));
  EXPECT_FALSE(dmx(0, 1, {0, 10})->isOrderedBefore(*dmx(0, 1, {0, 20})));
  EXPECT_FALSE(dmx(0, 1, {0, 20})->isOrderedBefore(*dmx(0, 1, {0, 10})));

  auto cc = [](TriggerType type, std::uint8_t number, std::uint8_t value, bool shift) {
    auto trigger = MIDITrigger::initWithType(type);
    trigger->setCommandType(MIDICommandType::controlChange);
    trigger->setControllerNumber(number);
    trigger->setControllerValue(value);
    trigger->setShift(shift);
    return trigger;
  };
  EXPECT_TRUE(cc(TriggerType::button, 1, 9, false)->isOrderedBefore(*cc(TriggerType::button, 2, 0, false)));
  EXPECT_TRUE(cc(TriggerType::button, 1, 1, false)->isOrderedBefore(*cc(TriggerType::button, 1, 2, false)));
  EXPECT_FALSE(cc(TriggerType::fader, 1, 1, false)->isOrderedBefore(*cc(TriggerType::fader, 1, 2, false)));
  EXPECT_TRUE(cc(TriggerType::fader, 1, 1, false)->isOrderedBefore(*cc(TriggerType::fader, 1, 2, true)));
  auto note = MIDITrigger::initWithType();
  EXPECT_TRUE(note->isOrderedBefore(*cc(TriggerType::button, 0, 0, false)));  // 0x9F before 0xBF

  const KeyShortcut a{
      .modifierFlags = kKeyModifierCommand, .characters = "a", .charactersIgnoringModifiers = "a"};
  const KeyShortcut capitalB{.characters = "B", .charactersIgnoringModifiers = "B"};
  const KeyShortcut controlA{.modifierFlags = kKeyModifierControl, .charactersIgnoringModifiers = "A"};
  EXPECT_TRUE(a < capitalB);
  EXPECT_TRUE(a < controlA);  // without control first
  EXPECT_FALSE(controlA < a);
  EXPECT_FALSE(a < a);

  EXPECT_FALSE(note->isEqualToTrigger(nullptr));
  EXPECT_FALSE(note->isEqualToTrigger(DMXTrigger::initWithType().get()));
  EXPECT_TRUE(
      cc(TriggerType::fader, 1, 1, false)->isEqualToTrigger(cc(TriggerType::fader, 1, 99, false).get()));
  EXPECT_FALSE(
      cc(TriggerType::button, 1, 1, false)->isEqualToTrigger(cc(TriggerType::button, 1, 99, false).get()));

  auto target = MIDITrigger::initWithType();
  auto binding = Binding::make(target, {{"type", PropertyValue("MasterIntensity")}});
  auto source = cc(TriggerType::fader, 4, 0, true);
  EXPECT_TRUE(target->adoptTrigger(*source));
  EXPECT_FALSE(target->adoptTrigger(*DMXTrigger::initWithType()));
  EXPECT_TRUE(target->isEqualToTrigger(source.get()));
  EXPECT_EQ(target->binding(), binding);
  EXPECT_EQ(binding->trigger(), target);

  auto copied = binding->copy();
  EXPECT_NE(copied->uuid(), binding->uuid());
  EXPECT_NE(copied->trigger(), target);
  EXPECT_TRUE(copied->trigger()->isEqualToTrigger(target.get()));
  EXPECT_EQ(copied->trigger()->binding(), copied);
  EXPECT_EQ(copied->actionParameters(), binding->actionParameters());
  EXPECT_EQ(copied->configuration(), nullptr);
  EXPECT_EQ(binding->description(), "[Ch 1 Control Change 4 (Shift) -> MasterIntensity]");
}

TEST(ExconBindings, ActionsOfOlderVersionsAreUpgradedWhenRead) {
  registerExconModelArchivedClasses();
  auto stored = Binding::make(MIDITrigger::initWithType(), {{"type", PropertyValue("ChangeFixtureProperty")},
                                                            {"property", PropertyValue("goboShakes")},
                                                            {"value", PropertyValue(0.5)}});
  auto data = platform::KeyedArchiver::archivedData(std::static_pointer_cast<const Binding>(stored));
  ASSERT_TRUE(data);
  auto read = platform::KeyedUnarchiver::unarchivedObjectOfClass<Binding>(*data);
  ASSERT_TRUE(read && *read);
  EXPECT_EQ((*read)->actionParameters(), (ActionParameters{{"type", PropertyValue("ChangeFixtureProperty")},
                                                           {"property", PropertyValue("goboShakeMode0")},
                                                           {"value", PropertyValue(0.5)}}));
}

TEST(TriggerDescriptions, NotesAreNamedInTheUsersNoteStyle) {
  auto trigger = MIDITrigger::initWithType();
  trigger->setCommandType(MIDICommandType::noteOnOff);
  trigger->setChannel(9);
  trigger->setNote(36);
  auto& defaults = platform::Defaults::standard();
  const auto endsWith = [](const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  // The registered style only: nothing reaches the settings file.
  defaults.registerDefaults(
      {{std::string(kMIDINoteStyleDefaultsKey), platform::DefaultsValue(std::int64_t{0})}});
  EXPECT_TRUE(endsWith(trigger->localizedDescription(), " C1")) << trigger->localizedDescription();
  EXPECT_EQ(trigger->localizedDescription().rfind("Ch 10 ", 0), 0u) << trigger->localizedDescription();
  defaults.registerDefaults(
      {{std::string(kMIDINoteStyleDefaultsKey), platform::DefaultsValue(std::int64_t{1})}});
  EXPECT_TRUE(endsWith(trigger->localizedDescription(), " 36")) << trigger->localizedDescription();
  defaults.registerDefaults(
      {{std::string(kMIDINoteStyleDefaultsKey), platform::DefaultsValue(std::int64_t{0})}});
  EXPECT_EQ(midiNoteName(0), "C-2");
  EXPECT_EQ(midiNoteName(127), "G8");
}

TEST(ExconLogTests, KeepsOrderIndexAndItsBound) {
  auto log = std::make_shared<ExconLog>(platform::Scheduler::real());
  for (std::int64_t index : {1, 3, 2, 2, 0})
    log->append({.orderIndex = index, .message = std::to_string(index)});
  std::vector<std::int64_t> order;
  for (const auto& entry : log->entries()) order.push_back(entry.orderIndex);
  EXPECT_EQ(order, (std::vector<std::int64_t>{0, 1, 2, 2, 3}));
  // Equal indexes keep their arrival: the later 2 goes after the earlier.
  EXPECT_LT(log->entries()[2].id, log->entries()[3].id);
  const auto firstID = log->entries()[0].id;
  EXPECT_EQ(log->entryWithID(firstID)->message, "0");

  for (std::int64_t index = 10; index < 10 + 1000; ++index) log->append({.orderIndex = index});
  ASSERT_EQ(log->entries().size(), ExconLog::kMaximumEntries);
  EXPECT_EQ(log->entries().front().orderIndex, 10);
  EXPECT_EQ(log->entries().back().orderIndex, 1009);
  EXPECT_EQ(log->entryWithID(firstID), nullptr);

  EXPECT_EQ(commentText(ExconLog::Entry::Marker{"Verse"}), "Verse");
  EXPECT_EQ(commentText(ExconLog::Entry::PerformedAction{2, 3}), "Performed 2 of 3 matching actions");
}

}  // namespace excon_model_tests
