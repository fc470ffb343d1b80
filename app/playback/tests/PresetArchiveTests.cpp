#include "app/playback/tests/support/PresetTestSupport.h"

#include "FPStorage/TemporaryFPStore.h"
#include "app/document/Fixture.h"
#include "app/document/ZQAbstractPersistentFPContainer.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/Preset.h"
#include "app/playback/PresetVariants.h"
#include "app/playback/Sequence.h"
#include "platform/archive/DecodingContext.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"
#include "platform/log/Log.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

using namespace tarnovel;
using namespace tarnovel::test;
namespace Files = BuiltInFixtureProfiles;

namespace {

using platform::ArchiveValue;

Curve curveThrough(double y) {
  return *Curve::initValidating({{0, 0}, {0.5, y}, {1, 1}},
                                {Curve::SegmentType::curved, Curve::SegmentType::straight});
}

std::shared_ptr<FadeConfiguration> colorCurves() {
  return FadeConfiguration::make({FadeConfiguration::Item::make(curveThrough(0.3)),
                                  FadeConfiguration::Item::make(curveThrough(0.8), {{Feature::color}, {}})});
}

platform::Data archived(const std::shared_ptr<const platform::Archivable>& object) {
  auto data = platform::KeyedArchiver::archivedData(object);
  EXPECT_TRUE(data) << (data ? "" : data.error().debugDescription());
  return data ? *data : platform::Data{};
}

template <class T = ZQTreeNode>
std::expected<std::shared_ptr<T>, platform::Error> unarchived(const platform::Data& data,
                                                              bool before5_3 = false) {
  platform::DecodingContextScope reader;
  if (before5_3) reader.set("ZQDocumentCreatedBefore5_3", std::any(true));
  return platform::KeyedUnarchiver::unarchivedObjectOfClass<T>(data);
}

// What a reader can see of a store: per fixture the defined features with
// their intensity and focus, and the effects' classes and fixtures.
std::string contents(const PersistentFPStore& store) {
  std::map<std::string, std::string> fixtures;
  for (const auto& [id, container] : store.allContainers()) {
    std::string text;
    for (const auto& feature : container->definedFeatures()) text += feature.stringValue() + " ";
    auto node = container->node(FPCNodeSelector::fixture);
    text += "i=" + std::to_string(node.intensityPayload().intensity) +
            " f=" + std::to_string(node.focusPayload().focus);
    if (!container->isEmpty()) fixtures[id.uuidString()] = text;
  }
  std::string text;
  for (const auto& [id, fixture] : fixtures) text += id + ": " + fixture + "\n";
  for (const auto& effect : store.effects())
    text += std::string(name(effect->effectClass())) + " " + effect->feature().stringValue() + " on " +
            std::to_string(effect->extent().fixtureCount()) + "\n";
  return text;
}

void expectSamePreset(const Preset& read, const Preset& written) {
  SCOPED_TRACE(written.name());
  EXPECT_EQ(typeid(read), typeid(written));
  EXPECT_EQ(read.uuid(), written.uuid());
  EXPECT_EQ(read.name(), written.name());
  EXPECT_EQ(read.holdDuration(), written.holdDuration());
  EXPECT_EQ(read.fadeDuration(), written.fadeDuration());
  EXPECT_EQ(read.length(), written.length());
  // Default curves are not written: the reader makes its own default item.
  if (written.fadeConfiguration()->isDefault())
    EXPECT_TRUE(read.fadeConfiguration()->isDefault());
  else
    EXPECT_EQ(read.fadeConfiguration()->items(), written.fadeConfiguration()->items());
  EXPECT_EQ(read.fpStore()->isMutable(), written.fpStore()->isMutable());
  EXPECT_EQ(contents(*read.fpStore()), contents(*written.fpStore()));
  EXPECT_EQ(read.archivedActiveState(), written.archivedActiveState());
}

class PresetArchiveTest : public ::testing::Test {
 protected:
  // Fills a store: intensity on A, focus on B, a pattern effect on A.
  void fill(Preset& preset, double intensity) {
    auto editing = Preset::makeOf<DetachedPreset>();
    editing->fpStore()->matchFixtures({a, b});
    auto store = editing->fpStore();
    store->container(a)->node(FPCNodeSelector::fixture).setIntensityPayload({intensity});
    store->container(a)->setDefined(true, Feature::intensity);
    store->container(b)->node(FPCNodeSelector::fixture).setFocusPayload({0.25});
    store->container(b)->setDefined(true, Feature::focus);
    store->addEffect(MutableEffect::make(EffectClass::pattern, Feature::intensity, {{"duration", 2.0}}),
                     EffectExtent::allBeamsOfFixtures({a}));
    preset.setContentStore(*editing, nullptr);
  }
  // The tree as the project writer archives it: a throwaway copy that keeps
  // UUIDs and active states.
  static std::shared_ptr<ZQTreeNode> writerCopy(const ZQTreeNode& node) {
    return node.copyWithOptions({{std::string(kCopyOptionKeepUUIDs), true},
                                 {std::string(kCopyOptionKeepActiveFlags), true},
                                 {std::string(kCopyOptionThrowawayObjects), true}});
  }

  PresetTestEnvironment environment;
  TestProject project = makeProject({{Files::kDimmer, "A"}, {Files::kDimmer, "B"}});
  platform::UUID a = project.fixture("A")->uuid();
  platform::UUID b = project.fixture("B")->uuid();
};

TEST_F(PresetArchiveTest, PresetsAndSequencesComeBackFieldByField) {
  auto root = ZQTreeNode::make<ZQPresetGroup>();
  auto loose = Preset::make();
  loose->setName("Loose");
  fill(*loose, 0.5);
  loose->controllerForOutput()->setActive(true, 1, std::nullopt);
  root->insertChildNode(loose, 0);

  auto clock = Sequence::make();
  clock->setName("Clock");
  clock->setAllowsIndividualFadeTimes(true);
  clock->setRepeatCount(3);
  clock->setIsAutoreversing(true);
  clock->setBeatQuantum(4);
  clock->setBeatOffset(2);
  clock->setHoldDuration(2.5);
  clock->setFadeDuration(0.75);
  clock->setSmoothesFixtureMovements(true);
  clock->metaModifiers()->setValue(1.5, MetaModifier::speed);
  clock->fadeConfiguration()->setItems(colorCurves()->items());
  root->insertChildNode(clock, 1);
  auto timed = Preset::make();
  timed->setName("Timed");
  fill(*timed, 0.75);
  timed->setHoldDuration(4);
  timed->setFadeDuration(1);
  timed->fadeConfiguration()->setItems(colorCurves()->items());
  timed->setLength(8);  // not written in a clock-timed sequence
  clock->insertChildNode(timed, 0);

  auto beat = Sequence::make();
  beat->setName("Beat");
  beat->setIsBeatControlled(true);
  beat->setBeatMultiplier(48);
  root->insertChildNode(beat, 2);
  auto counted = Preset::make();
  counted->setName("Counted");
  counted->setLength(3);
  counted->setHoldDuration(9);  // not written in a beat-controlled sequence
  beat->insertChildNode(counted, 0);

  auto read = unarchived<ZQPresetGroup>(archived(writerCopy(*root)));
  ASSERT_TRUE(read) << read.error().debugDescription();
  const auto& children = (*read)->childNodes();
  ASSERT_EQ(children.size(), 3u);

  auto readLoose = std::dynamic_pointer_cast<Preset>(children[0]);
  ASSERT_NE(readLoose, nullptr);
  expectSamePreset(*readLoose, *loose);
  EXPECT_TRUE(readLoose->controllerForOutput()->isActive());

  auto readClock = std::dynamic_pointer_cast<Sequence>(children[1]);
  ASSERT_NE(readClock, nullptr);
  EXPECT_EQ(readClock->uuid(), clock->uuid());
  EXPECT_EQ(readClock->repeatCount(), 3);
  EXPECT_TRUE(readClock->isAutoreversing());
  EXPECT_TRUE(readClock->allowsIndividualFadeTimes());
  EXPECT_EQ(readClock->beatQuantum(), 4u);
  EXPECT_EQ(readClock->beatOffset(), 2);
  EXPECT_EQ(readClock->holdDuration(), 2.5);
  EXPECT_EQ(readClock->fadeDuration(), 0.75);
  EXPECT_TRUE(readClock->smoothesFixtureMovements());
  EXPECT_EQ(readClock->metaModifiers()->value(MetaModifier::speed), 1.5);
  EXPECT_EQ(*readClock->fadeConfiguration(), *clock->fadeConfiguration());
  auto readTimed = std::dynamic_pointer_cast<Preset>(readClock->childNodes().at(0));
  ASSERT_NE(readTimed, nullptr);
  EXPECT_EQ(readTimed->length(), -1);
  timed->setLength(-1);
  expectSamePreset(*readTimed, *timed);

  auto readBeat = std::dynamic_pointer_cast<Sequence>(children[2]);
  ASSERT_NE(readBeat, nullptr);
  EXPECT_TRUE(readBeat->isBeatControlled());
  EXPECT_EQ(readBeat->beatMultiplier(), 48u);
  auto readCounted = std::dynamic_pointer_cast<Preset>(readBeat->childNodes().at(0));
  ASSERT_NE(readCounted, nullptr);
  EXPECT_EQ(readCounted->length(), 3);
  EXPECT_EQ(readCounted->holdDuration(), -1);
  EXPECT_EQ(readCounted->fadeDuration(), -1);
}

TEST_F(PresetArchiveTest, EveryPresetClassComesBackAsItself) {
  std::vector<std::shared_ptr<Preset>> presets{Preset::make(),
                                               Preset::makeOf<MutablePreset>(),
                                               Preset::makeOf<DetachedPreset>(),
                                               Preset::makeOf<DefaultsPreset>(),
                                               Preset::makeOf<OverridesPreset>(),
                                               Preset::makeOf<PreviewPreset>()};
  for (const auto& preset : presets) {
    preset->setName(std::string(preset->archivedClassName()));
    fill(*preset, 0.125);
    auto read = unarchived<Preset>(archived(preset));
    ASSERT_TRUE(read) << preset->name() << ": " << read.error().debugDescription();
    expectSamePreset(**read, *preset);
    EXPECT_FALSE(platform::DecodingContext::contains("ZQExpectsMutableFPStore"));
  }
}

TEST_F(PresetArchiveTest, DefaultCurvesAreNotWritten) {
  for (const Curve& curve : {FadeConfiguration::risingLine(), FadeConfiguration::fallingLine()}) {
    auto sequence = Sequence::make();
    sequence->setAllowsIndividualFadeTimes(true);
    sequence->fadeConfiguration()->setItems({FadeConfiguration::Item::make(curve)});
    auto step = Preset::make();
    step->setFadeDuration(2);
    step->fadeConfiguration()->setItems({FadeConfiguration::Item::make(curve)});
    sequence->insertChildNode(step, 0);
    auto data = archived(sequence);
    auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(data);
    ASSERT_TRUE(unarchiver);
    auto read = unarchived<Sequence>(data);
    ASSERT_TRUE(read);
    // Both come back with the rising line: the falling one was not written.
    EXPECT_EQ((*read)->fadeConfiguration()->items().front().curve, FadeConfiguration::risingLine());
    auto readStep = std::dynamic_pointer_cast<Preset>((*read)->childNodes().front());
    EXPECT_EQ(readStep->fadeDuration(), 2);
    EXPECT_EQ(readStep->fadeConfiguration()->items().front().curve, FadeConfiguration::risingLine());
  }
}

// ---- Damaged and old archives

TEST_F(PresetArchiveTest, DamagedPresetArchivesAreRefusedOrLoseOnlyTheirCurves) {
  auto storeData = platform::encodeToPropertyList(PersistentFPStore::make(false));
  ASSERT_TRUE(storeData);
  auto brokenCurves = platform::encodeToValue(*colorCurves());
  ASSERT_TRUE(brokenCurves);
  // Item 0 with criteria breaks the invariants.
  auto& items = *brokenCurves->dictionaryValue()->find("items")->arrayValue();
  std::swap(items[0], items[1]);
  auto brokenCurvesData = platform::writeBinaryPropertyList(*brokenCurves);
  ASSERT_TRUE(brokenCurvesData);
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, RawRecord::Entry>> keys;
    bool before5_3;
    bool read;
    const char* logged;  // a failure's description, or what the log says
  };
  const Row rows[] = {
      {"no fpStore", {{"name", ArchiveValue("x")}}, false, false, "Missing FPStore data."},
      {"fpStore not a property list",
       {{"fpStore", ArchiveValue(platform::Data{1, 2, 3})}},
       false,
       false,
       "*** Caught error while decoding PersistentFPStore"},
      {"fpStore of another type", {{"fpStore", ArchiveValue("store")}}, false, false, ""},
      {"curves not a property list",
       {{"fpStore", ArchiveValue(*storeData)}, {"fadeConfigurationData", ArchiveValue(platform::Data{9})}},
       false,
       true,
       "*** Caught error while decoding FadeConfiguration"},
      {"curves breaking the invariants",
       {{"fpStore", ArchiveValue(*storeData)}, {"fadeConfigurationData", ArchiveValue(*brokenCurvesData)}},
       false,
       true,
       "*** Caught error while decoding FadeConfiguration"},
      {"before 5.3 without a store", {{"name", ArchiveValue("x")}}, true, true, ""},
      {"before 5.3 with unreadable curves",
       {{"fadeConfigurationData", ArchiveValue(platform::Data{9})}},
       true,
       true,
       ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    platform::LogCapture log;
    auto record = std::make_shared<RawRecord>(row.keys);
    record->entries.emplace_back("UUID", ArchiveValue(platform::UUID::random()));
    auto read = unarchived<Preset>(archiveRecord(record, "ZQPreset"), row.before5_3);
    EXPECT_EQ(read.has_value(), row.read);
    if (read && *read) {
      EXPECT_TRUE((*read)->fadeConfiguration()->isDefault());
      EXPECT_TRUE((*read)->fpStore()->allContainers().empty());
    }
    if (!read && *row.logged) {
      auto text = read.error().userInfo.find("text");
      EXPECT_TRUE((text != read.error().userInfo.end() && text->second == row.logged) ||
                  log.contains(row.logged))
          << read.error().debugDescription();
    }
    if (read && *row.logged) {
      EXPECT_TRUE(log.contains(row.logged));
    }
    EXPECT_FALSE(platform::DecodingContext::contains("ZQExpectsMutableFPStore"));
  }
}

TEST_F(PresetArchiveTest, OldPresetsConvertTheirStoreAsTheirClassExpects) {
  auto curves = colorCurves();
  auto legacyCurves = curves->legacyArchiveData();
  ASSERT_TRUE(legacyCurves);
  // The old archived store: fixture A with its focus.
  const auto legacyStore = [&](bool mutableKind) -> std::shared_ptr<platform::Archivable> {
    auto node = TemporaryFPCNode::make(FPLevel::fixture, {Feature::focus});
    node->setDefined(true, Feature::focus);
    setPayloadForFeature(*node, FocusPayload{0.625}, Feature::focus);
    auto store = std::make_shared<TemporaryFPStore>(TemporaryFPStore::ContainersDict{{a, node}},
                                                    std::vector<std::shared_ptr<Effect>>{});
    if (mutableKind) return ZQMutablePersistentFPStore::make(store);
    return ZQPersistentFPStore::make(store);
  };
  struct Row {
    std::string className;
    bool mutableStore;  // archived as the mutable store class
    std::string creator;
    bool keepsContent;
  };
  // Only the overrides preset asks for a mutable store, and only projects
  // before 2.4 turn the plain store into one; a mutable preset refuses a
  // plain store.
  const Row rows[] = {{"ZQPreset", false, "5.0", true},           {"ZQPreset", true, "5.0", true},
                      {"ZQOverridesPreset", true, "5.0", true},   {"ZQOverridesPreset", false, "2.3.1", true},
                      {"ZQOverridesPreset", false, "2.4", false}, {"ZQDefaultsPreset", false, "2.3.1", false},
                      {"ZQDefaultsPreset", true, "5.0", true},    {"ZQDetachedPreset", false, "5.0", false},
                      {"ZQMutablePreset", false, "5.0", false},   {"ZQPreviewPreset", false, "5.0", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.className + (row.mutableStore ? " mutable store " : " plain store ") + row.creator);
    auto record = std::make_shared<RawRecord>(std::vector<std::pair<std::string, RawRecord::Entry>>{
        {"UUID", ArchiveValue(platform::UUID::random())},
        {"name", ArchiveValue("Old")},
        {"valuesStore", legacyStore(row.mutableStore)},
        {"fadeConfigurationData", ArchiveValue(*legacyCurves)},
        {"duration", ArchiveValue(3.0)},
        {"fadeDuration", ArchiveValue(-1.0)},
        {"active", ArchiveValue(true)}});
    platform::DecodingContextScope creator;
    creator.set("ZQDocumentCreatorVersion", row.creator);
    ::testing::internal::CaptureStdout();
    auto read = unarchived<Preset>(archiveRecord(record, row.className), /*before5_3=*/true);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(read) << read.error().debugDescription();
    const auto& preset = **read;
    // A store of the kind the class cannot take is dropped, and said so.
    EXPECT_EQ(printed.find("of unexpected class") != std::string::npos, !row.keepsContent) << printed;
    EXPECT_FALSE(platform::DecodingContext::contains("ZQExpectsMutableFPStore"));
    EXPECT_EQ(preset.fpStore()->isMutable(), preset.usesMutableContentStore());
    auto container = preset.fpStore()->container(a);
    EXPECT_EQ(container != nullptr && container->featureIsDefined(Feature::focus), row.keepsContent);
    if (row.keepsContent) {
      EXPECT_EQ(container->node(FPCNodeSelector::fixture).focusPayload().focus, 0.625);
    }
    EXPECT_EQ(preset.fadeConfiguration()->items(), curves->items());
    EXPECT_EQ(preset.holdDuration(), 3.0);
    // Stored directly: a negative fade time does not reset the curves.
    EXPECT_EQ(preset.fadeDuration(), -1.0);
    EXPECT_TRUE(preset.controllerForPreview()->isActive());
  }
}

TEST_F(PresetArchiveTest, OldAndPartialSequenceArchivesReadAsTheirDefaults) {
  auto curves = colorCurves();
  auto legacyCurves = curves->legacyArchiveData();
  ASSERT_TRUE(legacyCurves);
  using Keys = std::vector<std::pair<std::string, RawRecord::Entry>>;
  auto read = [&](Keys keys, bool before5_3 = false) {
    keys.emplace_back("UUID", ArchiveValue(platform::UUID::random()));
    auto sequence =
        unarchived<Sequence>(archiveRecord(std::make_shared<RawRecord>(keys), "ZQSequence"), before5_3);
    EXPECT_TRUE(sequence) << sequence.error().debugDescription();
    return sequence ? *sequence : Sequence::make();
  };
  EXPECT_EQ(
      read({{"repeats", ArchiveValue(true)}, {"repeatCount", ArchiveValue(std::int64_t{5})}})->repeatCount(),
      0);
  EXPECT_EQ(
      read({{"repeats", ArchiveValue(false)}, {"repeatCount", ArchiveValue(std::int64_t{5})}})->repeatCount(),
      1);
  EXPECT_EQ(read({{"speed", ArchiveValue(0.0)}})->metaModifiers()->storedValue(MetaModifier::speed),
            std::nullopt);
  EXPECT_EQ(read({})->metaModifiers()->value(MetaModifier::speed), 1.0);
  EXPECT_EQ(read({{"speed", ArchiveValue(2.5)}})->metaModifiers()->value(MetaModifier::speed), 2.5);
  EXPECT_EQ(read({{"speed", ArchiveValue(NAN)}})->metaModifiers()->storedValue(MetaModifier::speed),
            std::nullopt);
  EXPECT_EQ(read({{"beatMultiplier", ArchiveValue(std::int64_t{0})}})->beatMultiplier(), 24u);
  auto noQuantum = read({{"beatOffset", ArchiveValue(std::int64_t{3})}});
  EXPECT_EQ(noQuantum->beatQuantum(), 1u);
  EXPECT_EQ(noQuantum->beatOffset(), 0);
  auto partial = read({});
  EXPECT_EQ(partial->holdDuration(), 1.0);
  EXPECT_EQ(partial->fadeDuration(), 0.0);
  // Values the runners cannot use are held in range.
  platform::LogCapture log;
  auto outOfRange = read({{"beatMultiplier", ArchiveValue(std::int64_t{-48})},
                          {"beatQuantum", ArchiveValue(std::int64_t{3})},
                          {"beatOffset", ArchiveValue(std::int64_t{-2})}});
  EXPECT_EQ(outOfRange->beatMultiplier(), Sequence::kMinimumBeatMultiplier);
  EXPECT_EQ(outOfRange->beatOffset(), 0);
  EXPECT_TRUE(log.contains("*** WARNING:"));
  // Before 5.3 the curves are a keyed archive.
  auto old =
      read({{"fadeConfigurationData", ArchiveValue(*legacyCurves)}, {"active", ArchiveValue(true)}}, true);
  EXPECT_EQ(old->fadeConfiguration()->items(), curves->items());
  EXPECT_TRUE(old->controllerForOutput()->isActive());
  // The decoded curves are hooked to the sequence.
  int curveChanges = 0;
  auto observation = old->observe("fadeCurves", platform::ObservingOptions::none,
                                  [&](const platform::KeyValueChange&) { ++curveChanges; });
  old->fadeConfiguration()->mirrorCurves();
  EXPECT_EQ(curveChanges, 1);
}

// An object of a class the archive does not know.
class Unregistered : public platform::Archivable {
 public:
  void encodeWithCoder(platform::KeyedArchiver&) const override {}
  bool initWithCoder(platform::KeyedUnarchiver&) override { return false; }
};

TEST_F(PresetArchiveTest, AStoreThatCannotBeWrittenFailsTheArchive) {
  // A parameter object of a class the archive does not know cannot be written.
  auto preset = Preset::makeOf<DetachedPreset>();
  preset->fpStore()->matchFixtures({a});
  preset->fpStore()->addEffect(
      MutableEffect::make(EffectClass::pattern, Feature::intensity,
                          {{"values", ArchiveValue(std::make_shared<Unregistered>())}}),
      EffectExtent::allBeamsOfFixtures({a}));
  platform::LogCapture log;
  auto data = platform::KeyedArchiver::archivedData(preset);
  EXPECT_FALSE(data);
  EXPECT_TRUE(log.contains("*** Caught error while encoding FPStore"));
}

}  // namespace
