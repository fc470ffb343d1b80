#include "app/document/CurrentProject.h"
#include "app/document/Document.h"
#include "app/document/PasteboardKind.h"
#include "app/document/PresetList.h"
#include "app/playback/Cue.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/Preset.h"
#include "app/playback/Sequence.h"
#include "app/playback/tests/support/CueTestSupport.h"
#include "platform/archive/DecodingContext.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Log.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;

namespace {

using platform::ArchiveValue;
using platform::CodingDictionary;
using platform::CodingValue;

// Reads an archived cue's keys as they stand (registered as a stand-in for "ZQCue").
class CueKeys : public platform::Archivable {
 public:
  void encodeWithCoder(platform::KeyedArchiver&) const override {}
  bool initWithCoder(platform::KeyedUnarchiver& coder) override {
    for (const char* key : {"fadeConfigurationData", "fadeInConfigurationData", "fadeOutConfigurationData",
                            "intensityFeatures", "activeSpeedModifiers"})
      if (coder.containsValueForKey(key)) present.insert(key);
    metaModifiers = coder.decodeValue(
        "metaModifiers",
        {platform::ValueClass::dictionary, platform::ValueClass::string, platform::ValueClass::number});
    active = coder.decodeBool("active");
    return true;
  }
  std::set<std::string> present;
  ArchiveValue metaModifiers;
  bool active = false;
};

class CueArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ClassRegistry::shared().registerClass<CueKeys>("TestCueKeys");
    setCurrentProject(project.document);
  }
  void TearDown() override { setCurrentProject(nullptr); }

  std::shared_ptr<Preset> presetInList(std::string name, std::shared_ptr<Document> document = nullptr) {
    auto preset = Preset::make();
    preset->setName(std::move(name));
    auto root = (document ? document : project.document)->presetList()->rootPresetGroup();
    root->insertChildNode(preset, root->childNodes().size());
    return preset;
  }
  // The preset list and the cue in one archive, as the project keeps them.
  platform::Data archive(const std::shared_ptr<Cue>& cue) {
    platform::KeyedArchiver archiver;
    archiver.encodeObject(project.document->presetList()->rootPresetGroup(), "list");
    archiver.encodeObject(cue, "cue");
    auto data = archiver.finishEncoding();
    EXPECT_TRUE(data) << (data ? "" : data.error().debugDescription());
    return data.value_or(platform::Data{});
  }
  struct Read {
    std::shared_ptr<ZQRootPresetGroup> list;
    std::shared_ptr<Cue> cue;
  };
  Read read(const platform::Data& data) {
    auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(data);
    EXPECT_TRUE(unarchiver);
    Read result;
    auto status = unarchiver->read([&](platform::KeyedUnarchiver& coder) {
      result.list = coder.decodeObjectOfClass<ZQRootPresetGroup>("list");
      result.cue = coder.decodeObjectOfClass<Cue>("cue");
      return true;
    });
    EXPECT_TRUE(status) << (status ? "" : status.error().debugDescription());
    return result;
  }
  CueKeys keysOf(const platform::Data& data) {
    auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(data);
    unarchiver->setClass<CueKeys>("ZQCue");
    auto keys = unarchiver->decodeTopLevelObjectOfClass<CueKeys>("cue");
    EXPECT_TRUE(keys && *keys);
    return keys && *keys ? **keys : CueKeys{};
  }

  CueTestEnvironment environment;
  TestProject project = makeProject({{BuiltInFixtureProfiles::kDimmer, "A"}});
};

TEST_F(CueArchiveTest, ACueReadsBackWithItsSettingsAndSharesTheListsPresets) {
  auto shared = presetInList("Shared");
  auto cue = Cue::make();
  cue->setName("Warm");
  auto adHoc = cue->adHocPreset(true);
  cue->setContents({adHoc, shared});
  cue->setPriority(8);
  cue->setHoldDuration(-1);
  cue->setFadeDuration(2);
  cue->setFadeInDuration(3);
  cue->setFadeOutDuration(4);
  cue->setIntensity(0.5);
  cue->setIntensityFeatures(std::set<std::string>{"Intensity", "Color"});
  cue->setRequiresUnlockedApp(true);
  cue->setExcludeFromLiveTriggers(true);
  cue->fadeInConfiguration()->setItems({FadeConfiguration::Item::make(Curve::sine())});
  cue->setVisibleMetaModifiers({MetaModifier::speed, MetaModifier::intensity});
  cue->metaModifiers()->setValue(0.5, MetaModifier::speed);
  cue->metaModifiers()->setValue(3.0, MetaModifier::hue);  // not visible: lost in the archive
  cue->setActiveSpeedModifiers({Modifier::sequenceSpeed});
  cue->metaModifierDefaults()->setValue(2.0, MetaModifier::speed);
  outputController(*cue).setActive(true, 1, std::nullopt);

  const auto data = archive(cue);
  const CueKeys keys = keysOf(data);
  EXPECT_EQ(keys.present,
            (std::set<std::string>{"fadeInConfigurationData", "intensityFeatures", "activeSpeedModifiers"}));
  EXPECT_EQ(keys.metaModifiers, ArchiveValue(ArchiveValue::Dictionary{{"speed", 0.5}, {"intensity", 1.0}}));
  EXPECT_TRUE(keys.active);

  const Read read = this->read(data);
  ASSERT_TRUE(read.cue && read.list);
  const Cue& back = *read.cue;
  EXPECT_EQ(back.uuid(), cue->uuid());
  EXPECT_EQ(back.name(), "Warm");
  ASSERT_EQ(back.contents().size(), 2u);
  EXPECT_EQ(back.contents()[0]->parentNode(), back.orphanPresetsGroup());
  EXPECT_EQ(back.contents()[1], read.list->childNodes().back());
  EXPECT_EQ(back.orphanPresetsGroup()->cue().get(), &back);
  EXPECT_EQ(back.priority(), 8);
  EXPECT_EQ(back.holdDuration(), -1);
  EXPECT_EQ(back.fadeDuration(), 2);
  EXPECT_EQ(back.fadeInDuration(), 3);
  EXPECT_EQ(back.fadeOutDuration(), 4);
  EXPECT_EQ(back.intensity(), 0.5);
  EXPECT_EQ(back.intensityFeatures(), (std::set<std::string>{"Intensity", "Color"}));
  EXPECT_TRUE(back.requiresUnlockedApp());
  EXPECT_TRUE(back.excludeFromLiveTriggers());
  EXPECT_FALSE(back.activateAtStartup());
  EXPECT_EQ(back.fadeInConfiguration()->items(), cue->fadeInConfiguration()->items());
  EXPECT_TRUE(back.fadeOutConfiguration()->isDefault());
  EXPECT_EQ(back.fadeOutConfiguration()->items()[0].curve, FadeConfiguration::fallingLine());
  EXPECT_EQ(back.visibleMetaModifiers(), (std::set{MetaModifier::speed, MetaModifier::intensity}));
  EXPECT_EQ(back.metaModifiers()->namedValues(), (OutputableMetaModifiers::NamedValues{{"speed", 0.5}}));
  EXPECT_EQ(back.activeSpeedModifiers(), std::set{Modifier::sequenceSpeed});
  EXPECT_EQ(back.metaModifierDefaults()->value(MetaModifier::speed), 2.0);
  // Active at once, and the intensity handed on since the setter was bypassed.
  EXPECT_TRUE(back.controllerForPreview()->isActive());
  const auto& calls = environment.cueLog().calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Warm updateIntensity"), calls.end());
}

TEST_F(CueArchiveTest, AFadeOutWithTheRisingLineCountsAsDefault) {
  auto cue = Cue::make();
  cue->fadeOutConfiguration()->setItems({FadeConfiguration::Item::make(FadeConfiguration::risingLine())});
  const auto data = archive(cue);
  EXPECT_TRUE(keysOf(data).present.count("fadeOutConfigurationData") == 0);
  EXPECT_EQ(read(data).cue->fadeOutConfiguration()->items()[0].curve, FadeConfiguration::fallingLine());
}

std::shared_ptr<RawRecord> record(std::vector<std::pair<std::string, RawRecord::Entry>> entries) {
  return std::make_shared<RawRecord>(std::move(entries));
}

std::shared_ptr<Cue> readRecord(const std::shared_ptr<RawRecord>& raw) {
  auto cue = platform::KeyedUnarchiver::unarchivedObjectOfClass<Cue>(archiveRecord(raw, "ZQCue"));
  EXPECT_TRUE(cue && *cue) << (cue ? "" : cue.error().debugDescription());
  return cue ? *cue : nullptr;
}

TEST_F(CueArchiveTest, PartialAndDamagedArchivesReadWithDefaults) {
  platform::LogCapture log;
  auto bare = readRecord(record({}));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->priority(), 5);
  EXPECT_EQ(bare->intensity(), 1.0);
  EXPECT_EQ(bare->name(), "");
  EXPECT_TRUE(bare->contents().empty());
  EXPECT_TRUE(log.contains("A cue archive without \"UUID\" was read; the cue gets a new one."));

  auto withoutSpeedModifiers = readRecord(record(
      {{"metaModifiers", ArchiveValue(ArchiveValue::Dictionary{{"speed", 2.0}, {"noSuchModifier", 3.0}})}}));
  EXPECT_EQ(withoutSpeedModifiers->visibleMetaModifiers(), std::set{MetaModifier::speed});
  EXPECT_TRUE(withoutSpeedModifiers->activeSpeedModifiers().empty());
  EXPECT_TRUE(log.contains("has meta modifiers but no \"activeSpeedModifiers\""));

  // A configuration that cannot be decoded is logged; the default stays.
  auto damagedCurves = readRecord(record({{"fadeConfigurationData", ArchiveValue(platform::Data{1, 2, 3})}}));
  EXPECT_TRUE(damagedCurves->fadeConfiguration()->isDefault());
  EXPECT_TRUE(log.contains("*** Caught error while decoding FadeConfiguration:"));
}

TEST_F(CueArchiveTest, OldCuesMigrateTheirSpeedControlAndBeatMultiplier) {
  auto clocked = Sequence::make();
  auto beat = Sequence::make();
  beat->setIsBeatControlled(true);
  const auto contents = [](std::shared_ptr<Sequence> sequence) {
    return ArchiveValue(ArchiveValue::Array{ArchiveValue(std::move(sequence))});
  };

  auto beatOnly = readRecord(record({{"presets", contents(beat)}, {"speed", ArchiveValue(0.5)}}));
  EXPECT_FALSE(beatOnly->didMigrateSpeedControl());
  EXPECT_TRUE(beatOnly->visibleMetaModifiers().empty());

  auto old = readRecord(record({{"presets", contents(clocked)}, {"speed", ArchiveValue(0.5)}}));
  EXPECT_TRUE(old->didMigrateSpeedControl());
  EXPECT_EQ(old->metaModifiers()->value(MetaModifier::speed), 0.5);
  EXPECT_EQ(old->visibleMetaModifiers(), std::set{MetaModifier::speed});
  EXPECT_EQ(old->activeSpeedModifiers(), (std::set{Modifier::sequenceSpeed, Modifier::effectSpeed}));

  const struct {
    std::optional<std::string> creator;
    bool showsMultiplier;
  } rows[]{{"3.2.1", true}, {"3.3", false}, {"5.9", false}, {std::nullopt, false}};
  for (const auto& row : rows) {
    platform::DecodingContextScope scope;
    if (row.creator) scope.set("ZQDocumentCreatorVersion", *row.creator);
    auto cue =
        readRecord(record({{"presets", contents(beat)},
                           {"metaModifiers", ArchiveValue(ArchiveValue::Dictionary{{"speed", 2.0}})},
                           {"activeSpeedModifiers", ArchiveValue::setOf(std::vector<std::string>{})}}));
    EXPECT_EQ(cue->visibleMetaModifiers().contains(MetaModifier::beatMultiplier), row.showsMultiplier)
        << row.creator.value_or("none");
  }
}

TEST_F(CueArchiveTest, ProjectsBefore5_3KeepCurvesAsKeyedArchives) {
  auto configuration = FadeConfiguration::makeDefault(Curve::sine());
  auto legacy = configuration->legacyArchiveData();
  ASSERT_TRUE(legacy);
  platform::DecodingContextScope scope;
  scope.set("ZQDocumentCreatedBefore5_3", true);
  auto cue = readRecord(record({{"fadeInConfigurationData", ArchiveValue(*legacy)},
                                {"fadeOutConfigurationData", ArchiveValue(platform::Data{9, 9})}}));
  EXPECT_EQ(cue->fadeInConfiguration()->items()[0].curve, Curve::sine());
  EXPECT_TRUE(cue->fadeOutConfiguration()->isDefault());
}

TEST_F(CueArchiveTest, AThrowawayCopyArchivesTheActiveStateItRemembers) {
  auto cue = Cue::make();
  outputController(*cue).setActive(true, 1, std::nullopt);
  auto copy = Cue::makeCopy(*cue, {{std::string(kCopyOptionThrowawayObjects), true},
                                   {std::string(kCopyOptionKeepActiveFlags), true},
                                   {std::string(kCopyOptionKeepUUIDs), true}});
  EXPECT_TRUE(keysOf(archive(copy)).active);
}

// ---- The pasteboard

TEST_F(CueArchiveTest, PastedCuesKeepTheirOwnPresetsAndFindSharedOnesByUUID) {
  auto first = presetInList("One");
  auto second = presetInList("Two");
  auto cue = Cue::make();
  cue->setName("Source");
  auto adHoc = cue->adHocPreset(true);
  adHoc->setName("Own");
  cue->setContents({adHoc, first, second});
  cue->metaModifiers()->setValue(0.5, MetaModifier::speed);
  cue->setVisibleMetaModifiers({MetaModifier::speed});
  EXPECT_EQ(cue->writableTypesForPasteboard(),
            (std::vector<std::string>{ZQCueBase::pasteboardType(), std::string(kPlainStringPasteboardType)}));
  EXPECT_EQ(cue->pasteboardPropertyListForType(kPlainStringPasteboardType), CodingValue("Source"));
  const auto list = cue->cuePropertyList();
  ASSERT_TRUE(list);
  EXPECT_FALSE(list->dictionaryValue()->contains("intensityFeatures"));

  auto pasted = Cue::initFromPropertyList(*list, ZQCueBase::pasteboardType());
  ASSERT_TRUE(pasted);
  EXPECT_NE(pasted->uuid(), cue->uuid());
  EXPECT_EQ(pasted->name(), "Source");
  ASSERT_EQ(pasted->contents().size(), 3u);
  EXPECT_EQ(pasted->contents()[0]->name(), "Own");
  EXPECT_NE(pasted->contents()[0], adHoc);
  EXPECT_EQ(pasted->contents()[0]->parentNode(), pasted->orphanPresetsGroup());
  EXPECT_EQ(pasted->contents()[1], first);
  EXPECT_EQ(pasted->contents()[2], second);
  EXPECT_EQ(pasted->metaModifiers()->value(MetaModifier::speed), 0.5);
  EXPECT_EQ(pasted->orphanPresetsGroup()->document(), project.document);

  // In another project only the cue's own presets come along.
  auto other = makeProject();
  setCurrentProject(other.document);
  auto elsewhere = Cue::initFromPropertyList(*list, ZQCueBase::pasteboardType());
  ASSERT_TRUE(elsewhere);
  ASSERT_EQ(elsewhere->contents().size(), 1u);
  EXPECT_EQ(elsewhere->contents()[0]->name(), "Own");
}

TEST_F(CueArchiveTest, PastedDictionariesAreCheckedKeyByKey) {
  auto cue = Cue::make();
  cue->setName("Source");
  auto valid = *cue->cuePropertyList()->dictionaryValue();
  const auto changed = [&valid](std::string key, std::optional<CodingValue> value) {
    CodingDictionary list;
    for (const auto& [name, entry] : valid)
      if (name != key) list.set(name, entry);
    if (value) list.set(key, *value);
    return CodingValue(std::move(list));
  };
  const std::string type = ZQCueBase::pasteboardType();
  // Tolerated: unknown names and UUIDs, neutral values, a missing name.
  {
    auto cueFrom = [&](const CodingValue& list) { return Cue::initFromPropertyList(list, type); };
    auto pasted = cueFrom(changed(
        "contents", CodingValue(CodingValue::Array{"no uuid", platform::UUID::random().uuidString()})));
    ASSERT_TRUE(pasted);
    EXPECT_TRUE(pasted->contents().empty());
    pasted = cueFrom(changed("visibleMetaModifiers", CodingValue(CodingValue::Array{"speed", "warp"})));
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->visibleMetaModifiers(), std::set{MetaModifier::speed});
    pasted = cueFrom(changed("metaModifiers", CodingValue(CodingDictionary{{"speed", 1.0}})));
    ASSERT_TRUE(pasted);
    EXPECT_FALSE(pasted->metaModifiers()->storedValue(MetaModifier::speed));
    pasted = cueFrom(changed("name", std::nullopt));
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->name(), "");
  }
  // Refused: a missing or mistyped entry that every writer writes.
  const struct {
    const char* key;
    std::optional<CodingValue> value;
  } refused[]{
      {"holdDuration", std::nullopt},
      {"fadeDuration", CodingValue("long")},
      {"activateAtStartup", std::nullopt},
      {"excludeFromLiveTriggers", CodingValue("yes")},
      {"contents", std::nullopt},
      {"contents", CodingValue("all")},
      {"visibleMetaModifiers", CodingValue(CodingValue::Array{1})},
      {"activeSpeedModifiers", std::nullopt},
      {"metaModifiers", CodingValue(CodingDictionary{{"speed", "fast"}})},
      {"metaModifierDefaults", std::nullopt},
      {"intensityFeatures", CodingValue(2)},
      {"orphanPresetsGroup", CodingValue(platform::Data{1, 2, 3})},
      {"orphanPresetsGroup", std::nullopt},
      {"name", CodingValue(3)},
      {"priority", CodingValue("high")},
  };
  platform::LogCapture log;
  for (const auto& row : refused)
    EXPECT_EQ(Cue::initFromPropertyList(changed(row.key, row.value), type), nullptr) << row.key;
  EXPECT_EQ(Cue::initFromPropertyList(CodingValue(valid), "public.utf8-plain-text"), nullptr);
  EXPECT_EQ(Cue::initFromPropertyList(CodingValue("text"), type), nullptr);
  EXPECT_TRUE(log.contains("ERROR: Failed to decode presets in cue:"));
}

}  // namespace
