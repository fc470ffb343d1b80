#include "app/excon/model/BindingsCategory.h"

#include "app/document/Document.h"
#include "app/document/tests/support/DocumentTestSupport.h"
#include "app/excon/model/Binding.h"
#include "app/excon/model/BindingsConfiguration.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using platform::ArchiveValue;
using platform::PropertyValue;
using platform::UUID;

namespace {

class BindingsCategoryTest : public ::testing::Test {
 protected:
  BindingsCategoryTest() {
    registerExconModelArchivedClasses();
    document->setBindings(BindingsStore::makeNew(document));
    midi = std::dynamic_pointer_cast<BindingsCategory>(document->bindings()->midiCategory());
  }
  platform::UndoManager& undo() { return *document->undoManager(); }

  // Archived with the project's keys and read back as the project does.
  std::shared_ptr<BindingsStore> roundTrip() {
    platform::KeyedArchiver archiver;
    document->bindings()->encode(archiver);
    auto data = archiver.finishEncoding();
    EXPECT_TRUE(data);
    auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(*data);
    auto read = unarchiver->read(
        [&](platform::KeyedUnarchiver& coder) { return BindingsStore::decode(coder, document); });
    EXPECT_TRUE(read);
    return read.value_or(nullptr);
  }

  test::DocumentTestEnvironment environment;
  ScopedService<BindingsCategoryFactory> categories{std::make_shared<BindingsCategoryMaker>()};
  std::shared_ptr<Document> document = Document::make();
  std::shared_ptr<BindingsCategory> midi;
};

// A category archive with raw fields, to read as damaged input.
class RawCategory : public platform::Archivable {
 public:
  std::vector<std::pair<std::string, ArchiveValue>> entries;
  void encodeWithCoder(platform::KeyedArchiver& coder) const override {
    for (const auto& [key, value] : entries) coder.encodeValue(value, key);
  }
  bool initWithCoder(platform::KeyedUnarchiver&) override { return false; }
};

// Raw bindings and configurations inside a raw category.
class RawBinding : public RawCategory {};
class RawConfiguration : public RawCategory {};

std::shared_ptr<BindingsCategory> readRawCategory(std::vector<std::pair<std::string, ArchiveValue>> entries) {
  platform::ClassRegistry::shared().registerClass<RawCategory>("RawCategory",
                                                               {.archivedAs = "ZQBindingsCategory"});
  auto raw = std::make_shared<RawCategory>();
  raw->entries = std::move(entries);
  auto data = platform::KeyedArchiver::archivedData(raw);
  EXPECT_TRUE(data);
  return platform::KeyedUnarchiver::unarchivedObjectOfClass<BindingsCategory>(*data).value_or(nullptr);
}

}  // namespace

TEST_F(BindingsCategoryTest, ProjectsRoundTripEveryCategoryFieldByField) {
  const auto preset = UUID::random();
  const auto frame = UUID::random();
  auto first = midi->allConfigurations().front();
  first->setName("Launchpad");
  auto tap = Binding::make(MIDITrigger::initWithType(),
                           {{"type", PropertyValue("TapBeat")}, {"presetUUID", PropertyValue(preset)}});
  first->addBinding(tap);
  first->addBinding(
      Binding::make(MIDITrigger::initWithType(),
                    {{"groupUUID", PropertyValue(frame)},
                     {"minBPM", PropertyValue(std::int64_t{60})},
                     {"level", PropertyValue(0.5)},
                     {"selectEntireGroups", PropertyValue(true)},
                     {"fixtureUUIDs", PropertyValue(PropertyValue::Array{PropertyValue(preset)})}}));
  auto second = BindingsConfiguration::initWithCategoryID(std::string(kMIDIBindingsCategoryID));
  second->setIsLocked(true);
  midi->addConfiguration(second);
  midi->setCurrentConfiguration(second);
  midi->setLiveBindingsConfiguration(
      BindingsConfiguration::initWithCategoryID(std::string(kMIDIBindingsCategoryID)));

  auto read = roundTrip();
  ASSERT_TRUE(read);
  auto readMIDI = std::dynamic_pointer_cast<BindingsCategory>(read->midiCategory());
  ASSERT_TRUE(readMIDI);
  EXPECT_EQ(readMIDI->identifier(), kMIDIBindingsCategoryID);
  EXPECT_EQ(readMIDI->document(), document);
  ASSERT_EQ(readMIDI->allConfigurations().size(), 2u);
  const auto& readFirst = readMIDI->allConfigurations()[0];
  EXPECT_EQ(readFirst->uuid(), first->uuid());
  EXPECT_EQ(readFirst->name(), "Launchpad");
  EXPECT_EQ(readFirst->categoryID(), kMIDIBindingsCategoryID);
  EXPECT_FALSE(readFirst->isLocked());
  EXPECT_EQ(readFirst->category(), readMIDI);
  ASSERT_EQ(readFirst->allBindings().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(readFirst->allBindings()[i]->uuid(), first->allBindings()[i]->uuid());
    EXPECT_EQ(readFirst->allBindings()[i]->actionParameters(), first->allBindings()[i]->actionParameters());
    EXPECT_EQ(readFirst->allBindings()[i]->configuration(), readFirst);
  }
  EXPECT_TRUE(readMIDI->allConfigurations()[1]->isLocked());
  EXPECT_EQ(readMIDI->current()->uuid(), second->uuid());
  ASSERT_TRUE(readMIDI->liveBindingsConfiguration());
  EXPECT_EQ(readMIDI->liveBindingsConfiguration()->uuid(), midi->liveBindingsConfiguration()->uuid());
  EXPECT_EQ(read->bindingWithUUID(tap->uuid())->actionParameters(), tap->actionParameters());
  EXPECT_EQ(read->bindingsForGroup(frame).size(), 1u);
  EXPECT_EQ(std::dynamic_pointer_cast<BindingsCategory>(read->keyCategory())->allConfigurations().size(), 1u);
}

TEST_F(BindingsCategoryTest, TheProjectFileKeepsConfigurationsBindingsAndTriggers) {
  auto show = Document::makeNewProject();
  show->setBindings(BindingsStore::makeNew(show));
  auto category = std::dynamic_pointer_cast<BindingsCategory>(show->bindings()->midiCategory());
  ASSERT_TRUE(category);
  auto configuration = category->allConfigurations().front();
  configuration->setName("Launchpad");
  auto trigger = MIDITrigger::initWithType();
  trigger->setEndpointName("Launchpad MK2");
  trigger->setChannel(9);
  trigger->setNote(36);
  configuration->addBinding(Binding::make(trigger, {{"type", PropertyValue("TapBeat")}}));
  auto spare = BindingsConfiguration::initWithCategoryID(std::string(kMIDIBindingsCategoryID));
  category->addConfiguration(spare);
  category->setCurrentConfiguration(spare);

  auto opened = test::reopenedThroughProjectFile(*show);
  ASSERT_TRUE(opened) << opened.error().debugDescription();
  const auto& reopened = *opened;
  ASSERT_TRUE(reopened->bindings());
  auto read = std::dynamic_pointer_cast<BindingsCategory>(reopened->bindings()->midiCategory());
  ASSERT_TRUE(read);
  ASSERT_EQ(read->allConfigurations().size(), 2u);
  EXPECT_EQ(read->allConfigurations()[0]->name(), "Launchpad");
  EXPECT_EQ(read->current()->uuid(), spare->uuid());
  const auto& bindings = read->allConfigurations()[0]->allBindings();
  ASSERT_EQ(bindings.size(), 1u);
  const auto& original = configuration->allBindings()[0];
  EXPECT_EQ(bindings[0]->uuid(), original->uuid());
  EXPECT_EQ(bindings[0]->actionParameters(), original->actionParameters());
  ASSERT_TRUE(bindings[0]->trigger());
  EXPECT_TRUE(bindings[0]->trigger()->isEqualToTrigger(trigger.get()));
  auto readTrigger = std::dynamic_pointer_cast<MIDITrigger>(bindings[0]->trigger());
  ASSERT_TRUE(readTrigger);
  EXPECT_EQ(readTrigger->endpointName(), "Launchpad MK2");
  EXPECT_EQ(readTrigger->channel(), 9);
  EXPECT_EQ(readTrigger->note(), 36);
  EXPECT_EQ(bindings[0]->document(), reopened);
}

TEST_F(BindingsCategoryTest, DamagedCategoriesAndConfigurations) {
  const auto kept = UUID::random();
  auto good = BindingsConfiguration::initWithCategoryID("ZQKeyBindingsCategory");
  good->addBinding(Binding::make(KeyTrigger::initWithType(), {{"type", PropertyValue("FreezeOutput")}}));
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, ArchiveValue>> entries;
    bool reads;
    std::size_t configurations;
    bool currentIsGood;
  };
  const Case cases[] = {
      {"no identifier", {{"configurations", ArchiveValue::arrayOf(std::vector{good})}}, false, 0, false},
      {"unknown identifier", {{"id", ArchiveValue("ZQJoystickBindingsCategory")}}, false, 0, false},
      {"no configurations", {{"id", ArchiveValue("ZQKeyBindingsCategory")}}, true, 1, false},
      {"configurations not a list",
       {{"id", ArchiveValue("ZQKeyBindingsCategory")}, {"configurations", ArchiveValue("many")}},
       true,
       1,
       false},
      {"current names none of them",
       {{"id", ArchiveValue("ZQKeyBindingsCategory")},
        {"configurations", ArchiveValue::arrayOf(std::vector{good})},
        {"currentConfigurationUUID", ArchiveValue(kept)}},
       true,
       1,
       true},
      {"current as written",
       {{"id", ArchiveValue("ZQKeyBindingsCategory")},
        {"configurations", ArchiveValue::arrayOf(std::vector{good})},
        {"currentConfigurationUUID", ArchiveValue(good->uuid())}},
       true,
       1,
       true},
  };
  for (const auto& entry : cases) {
    auto read = readRawCategory(entry.entries);
    ASSERT_EQ(read != nullptr, entry.reads) << entry.what;
    if (!read) continue;
    EXPECT_EQ(read->allConfigurations().size(), entry.configurations) << entry.what;
    EXPECT_EQ(read->current(), read->allConfigurations().front()) << entry.what;
    EXPECT_EQ(read->current()->uuid() == good->uuid(), entry.currentIsGood) << entry.what;
    if (entry.currentIsGood) {
      EXPECT_EQ(read->current()->allBindings().size(), 1u) << entry.what;
    }
  }

  // Inside a configuration: a binding without a UUID is dropped, the others stay;
  // a configuration without a UUID gets a new one.
  platform::ClassRegistry::shared().registerClass<RawBinding>("RawBinding", {.archivedAs = "ZQBinding"});
  platform::ClassRegistry::shared().registerClass<RawConfiguration>(
      "RawConfiguration", {.archivedAs = "ZQBindingsConfiguration"});
  auto noUUID = std::make_shared<RawBinding>();
  noUUID->entries = {{"actionParameters", ArchiveValue(ArchiveValue::Dictionary{
                                              {std::string("type"), ArchiveValue("TapBeat")}})}};
  auto oddParameters = std::make_shared<RawBinding>();
  oddParameters->entries = {{"uuid", ArchiveValue(kept)},
                            {"trigger", ArchiveValue(KeyTrigger::initWithType())},
                            {"actionParameters", ArchiveValue("not a dictionary")}};
  auto rawConfiguration = std::make_shared<RawConfiguration>();
  rawConfiguration->entries = {
      {"categoryID", ArchiveValue("ZQKeyBindingsCategory")},
      {"bindings", ArchiveValue(ArchiveValue::Array{ArchiveValue(noUUID), ArchiveValue(oddParameters)})}};
  auto withRaw = readRawCategory(
      {{"id", ArchiveValue("ZQKeyBindingsCategory")},
       {"configurations", ArchiveValue(ArchiveValue::Array{ArchiveValue(rawConfiguration)})}});
  ASSERT_TRUE(withRaw);
  ASSERT_EQ(withRaw->allConfigurations().size(), 1u);
  const auto& bindings = withRaw->current()->allBindings();
  ASSERT_EQ(bindings.size(), 1u);
  EXPECT_EQ(bindings[0]->uuid(), kept);
  EXPECT_TRUE(bindings[0]->actionParameters().empty());
  EXPECT_EQ(bindings[0]->configuration(), withRaw->current());

  // A project whose category cannot be read gets a new one and loses the others' data.
  midi->allConfigurations().front()->addBinding(
      Binding::make(MIDITrigger::initWithType(), {{"type", PropertyValue("TapBeat")}}));
  platform::KeyedArchiver archiver;
  archiver.encodeValue(ArchiveValue("garbage"), "DMXBindingsCategory");
  archiver.encodeObject(midi, "MIDIBindingsCategory");
  auto data = archiver.finishEncoding();
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(*data);
  auto read = unarchiver->read(
      [&](platform::KeyedUnarchiver& coder) { return BindingsStore::decode(coder, document); });
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)->dmxCategory()->identifier(), kDMXBindingsCategoryID);
  EXPECT_EQ((*read)->keyCategory()->identifier(), kKeyBindingsCategoryID);
  EXPECT_EQ((*read)->midiCategory()->currentConfiguration()->bindings().size(), 1u);
}

TEST_F(BindingsCategoryTest, EditsAreUndoneAndTheCurrentConfigurationIsPosted) {
  std::vector<const void*> posted;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      std::string(kBindingsCategoryCurrentConfigurationDidChangeNotification), nullptr,
      [&](const platform::Notification& note) { posted.push_back(note.sender); });
  auto first = midi->current();
  auto second = BindingsConfiguration::initWithCategoryID(std::string(kMIDIBindingsCategoryID));
  midi->addConfiguration(second);
  test::endEvent(undo());
  EXPECT_TRUE(midi->setCurrentConfiguration(second));
  test::endEvent(undo());
  EXPECT_EQ(undo().undoActionName(),
            platform::localizedString("BindingsConfigurationsUndoAction-SelectConfiguration"));
  EXPECT_EQ(posted, std::vector<const void*>{platform::senderIdentity(midi.get())});
  EXPECT_FALSE(
      midi->setCurrentConfiguration(BindingsConfiguration::initWithCategoryID("ZQMIDIBindingsCategory")));

  auto binding = Binding::make(MIDITrigger::initWithType(), {{"type", PropertyValue("TapBeat")}});
  second->addBinding(binding);
  test::endEvent(undo());
  second->setName("Show");
  test::endEvent(undo());
  binding->setActionParameters({{"type", PropertyValue("HalveBeat")}});
  test::endEvent(undo());

  undo().undo();
  EXPECT_EQ(binding->actionParameters().at("type"), PropertyValue("TapBeat"));
  undo().undo();
  EXPECT_EQ(second->name(), std::nullopt);
  undo().undo();
  EXPECT_TRUE(second->allBindings().empty());
  EXPECT_EQ(second->bindingWithUUID(binding->uuid()), nullptr);
  undo().undo();
  EXPECT_EQ(midi->current(), first);
  EXPECT_EQ(posted.size(), 2u);
  undo().undo();
  EXPECT_EQ(midi->allConfigurations().size(), 1u);
  undo().redo();
  undo().redo();
  EXPECT_EQ(midi->current(), second);

  // Removing the current configuration selects the first; the last one stays.
  EXPECT_TRUE(midi->removeConfiguration(second));
  EXPECT_EQ(midi->current(), first);
  test::endEvent(undo());
  EXPECT_FALSE(midi->removeConfiguration(first));
  undo().undo();
  EXPECT_EQ(midi->current(), second);
  EXPECT_EQ(midi->allConfigurations().size(), 2u);
}

TEST_F(BindingsCategoryTest, LivePageBindingsFollowDeletedAndCopiedPages) {
  const auto page = UUID::random();
  const auto cue = UUID::random();
  const auto copiedCue = UUID::random();
  auto configuration = midi->current();
  auto onCue = Binding::make(MIDITrigger::initWithType(),
                             {{"cueUUID", PropertyValue(cue)}, {"type", PropertyValue("ActivateCue")}});
  auto onPage = Binding::make(MIDITrigger::initWithType(), {{"livePageUUID", PropertyValue(page)}});
  auto other = Binding::make(MIDITrigger::initWithType(), {{"type", PropertyValue("TapBeat")}});
  configuration->setBindings({onCue, onPage, other});
  test::endEvent(undo());

  configuration->duplicateLivePageBindingsWithUUIDsMap({{cue, copiedCue}});
  test::endEvent(undo());
  ASSERT_EQ(configuration->allBindings().size(), 4u);
  const auto& copy = configuration->allBindings().back();
  EXPECT_NE(copy->uuid(), onCue->uuid());
  EXPECT_EQ(copy->actionParameters().at("cueUUID"), PropertyValue(copiedCue));
  EXPECT_EQ(copy->actionParameters().at("type"), PropertyValue("ActivateCue"));
  EXPECT_EQ(copy->configuration(), configuration);

  configuration->deleteLivePageBindingsReferencingUUIDs({page, cue});
  EXPECT_EQ(configuration->allBindings(), (std::vector<std::shared_ptr<Binding>>{other, copy}));
  EXPECT_EQ(configuration->bindingWithUUID(onPage->uuid()), nullptr);
  test::endEvent(undo());
  undo().undo();
  EXPECT_EQ(configuration->allBindings().size(), 4u);
}
