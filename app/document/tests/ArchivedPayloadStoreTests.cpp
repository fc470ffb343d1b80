#include "app/document/tests/support/DocumentTestSupport.h"

#include "FPStorage/DataTypes.h"
#include "FPStorage/Effect.h"
#include "FPStorage/PersistentFPStore.h"
#include "FPStorage/TemporaryFPStore.h"
#include "TarnovelBase/CustomValue.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQCompareVersionStrings.h"
#include "TarnovelBase/ZQGobo.h"
#include "app/document/ArchiveClassMigration.h"
#include "app/document/ArchivedClasses.h"
#include "app/document/DMXFixture.h"
#include "app/document/Document.h"
#include "app/document/FixturesStore.h"
#include "app/document/PayloadDataMigration.h"
#include "app/document/Universe.h"
#include "app/document/ZQAbstractPersistentFPContainer.h"
#include "platform/archive/DecodingContext.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Log.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"
#include "profiles/ZQColorCapabilities.h"
#include "profiles/ZQGoboCapabilities.h"
#include "profiles/ZQPersonality.h"
#include "profiles/ZQSettingColorsAndGobos.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <numbers>

using namespace tarnovel;
using namespace tarnovel::test;
namespace Files = BuiltInFixtureProfiles;

namespace archived_payload_store_tests {

using platform::ArchiveValue;

const Feature kHaze = Feature::custom("custom--haze--0");

// An archive object whose keys a test writes, archived under the name the
// archiver is told: old and damaged forms of the three roles.
class RawObject : public platform::Archivable {
 public:
  std::function<void(platform::KeyedArchiver&)> write;
  void encodeWithCoder(platform::KeyedArchiver& coder) const override {
    if (write) write(coder);
  }
  bool initWithCoder(platform::KeyedUnarchiver&) override { return false; }
};
class RawStore : public RawObject {};
class RawFixture : public RawObject {};
class RawBeam : public RawObject {};

template <class T>
std::shared_ptr<T> raw(std::function<void(platform::KeyedArchiver&)> write) {
  auto object = std::make_shared<T>();
  object->write = std::move(write);
  return object;
}

struct ClassNames {
  std::string store = "ZQPersistentFPStore";
  std::string fixture = "ZQPersistentFPContainer";
  std::string beam = "ZQPersistentFPBeamContainer";
};

platform::Data archive(const std::shared_ptr<const platform::Archivable>& root,
                       const ClassNames& names = {}) {
  platform::KeyedArchiver archiver;
  archiver.setClassName<RawStore>(names.store);
  archiver.setClassName<RawFixture>(names.fixture);
  archiver.setClassName<RawBeam>(names.beam);
  archiver.encodeObject(root, "root");
  auto data = archiver.finishEncoding();
  EXPECT_TRUE(data) << (data ? "" : data.error().debugDescription());
  return data ? *data : platform::Data{};
}

// A store of raw fixture containers.
std::shared_ptr<RawStore> rawStore(
    std::vector<std::pair<platform::UUID, std::shared_ptr<RawFixture>>> fixtures) {
  return raw<RawStore>([fixtures = std::move(fixtures)](platform::KeyedArchiver& coder) {
    ArchiveValue::Dictionary entries;
    for (const auto& [id, fixture] : fixtures) entries.emplace(id, ArchiveValue(fixture));
    coder.encodeValue(ArchiveValue(std::move(entries)), "fixtureValuesDict");
  });
}

// Reads a store as the project reader does: the old class names mapped and
// the decoding context of a project created by `creator`.
std::expected<std::shared_ptr<ZQPersistentFPStore>, platform::Error> readStore(
    const platform::Data& data, const std::string& creator = "5.0", bool expectsMutable = false) {
  platform::DecodingContextScope context;
  context.set("ZQDocumentCreatorVersion", creator);
  const auto below = [&](std::string_view version) { return ZQCompareVersionStrings(creator, version) < 0; };
  context.set("ZQDocumentCreatedBefore3_2", std::any(below("3.2")));
  context.set("ZQDocumentCreatedBetween2_5And3_1_1", std::any(!below("2.5") && below("3.1.1")));
  if (expectsMutable) context.set("ZQExpectsMutableFPStore", std::any(true));
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(data);
  if (!unarchiver) return std::unexpected(unarchiver.error());
  setUpClassTranslationMappingForDocuments(*unarchiver);
  auto read = unarchiver->decodeTopLevelObjectOfClass<ZQPersistentFPStore>("root");
  unarchiver->finishDecoding();
  if (read && !*read) return std::unexpected(platform::Error{});
  return read;
}

// The node of the only fixture of a raw store read from one fixture archive.
std::shared_ptr<TemporaryFPCNode> readFixture(const std::shared_ptr<RawFixture>& fixture,
                                              const std::string& creator = "5.0") {
  const platform::UUID id = platform::UUID::random();
  auto store = readStore(archive(rawStore({{id, fixture}})), creator);
  EXPECT_TRUE(store) << (store ? "" : store.error().debugDescription());
  return store ? (*store)->underlyingFPS().container(id) : nullptr;
}

// Writes a real node's properties of the features, as old versions did.
void writeProperties(platform::KeyedArchiver& coder, const TemporaryFPCNode& node,
                     std::initializer_list<Feature> features) {
  for (const Feature& feature : features) ASSERT_TRUE(node.encodeProperties(feature, coder));
}

class ArchivedPayloadStoreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registerDocumentArchivedClasses();
    static std::once_flag once;
    std::call_once(once, [] {
      auto& registry = platform::ClassRegistry::shared();
      registry.registerClass<RawObject>("TestRawObject");
      registry.registerClass<RawStore, RawObject>("TestRawStore");
      registry.registerClass<RawFixture, RawObject>("TestRawFixture");
      registry.registerClass<RawBeam, RawObject>("TestRawBeam");
    });
  }
  platform::LogCapture log;
};

// ---- Round trip

TEST_F(ArchivedPayloadStoreTest, StoresRoundTripFieldByField) {
  const platform::UUID a = platform::UUID::random();
  const platform::UUID b = platform::UUID::random();
  const std::vector<Feature> storable{Feature::onOff,  Feature::goboWheel1, Feature::frost, Feature::focus,
                                      kHaze,           Feature::intensity,  Feature::color, Feature::shutter,
                                      Feature::panTilt};
  auto nodeA = TemporaryFPCNode::make(FPLevel::fixture, storable);
  for (const Feature& feature : {Feature::onOff, Feature::goboWheel1, Feature::frost, Feature::focus, kHaze,
                                 Feature::intensity, Feature::color})
    nodeA->setDefined(true, feature);
  setPayloadForFeature(*nodeA, OnOffPayload{1}, Feature::onOff);
  setPayloadForFeature(*nodeA,
                       GoboWheelPayload{.gobo = Gobo::random1, .goboRotationMode = 2, .goboAngle = 1.25},
                       Feature::goboWheel1);
  setPayloadForFeature(*nodeA, FrostPayload{.frostState = 1, .frostAmount = 0.5, .frostPulseSpeed = 2},
                       Feature::frost);
  setPayloadForFeature(*nodeA, FocusPayload{0.35}, Feature::focus);
  setPayloadForFeature(*nodeA, CustomPayload{CustomValue{2, 0.75}}, kHaze);
  for (std::int64_t index = 0; index < 2; ++index) {
    TemporaryFPCNode& segment = nodeA->subcontainerAt(index);
    segment.setDefined(true, Feature::intensity);
    segment.setDefined(true, index == 0 ? Feature::color : Feature::shutter);
    setPayloadForFeature(segment, IntensityPayload{0.25 + 0.5 * static_cast<double>(index)},
                         Feature::intensity);
  }
  // Archived colours keep 8 bits per component.
  setPayloadForFeature(*nodeA->subcontainer(0),
                       ColorPayload{.color = ComponentColor::rgb(1, 51 / 255.0, 0), .amber = 0.2},
                       Feature::color);
  setPayloadForFeature(*nodeA->subcontainer(1), ShutterPayload{.shutterState = 2, .strobeSpeed = 7},
                       Feature::shutter);
  auto nodeB = TemporaryFPCNode::make(FPLevel::fixture, storable);

  auto kept =
      MutableEffect::make(EffectClass::pattern, Feature::intensity, {{"duration", ArchiveValue(2.0)}});
  kept->setExtent(EffectExtent::allBeamsOfFixtures({a}));
  auto dropped = MutableEffect::make(EffectClass::pattern, Feature::color, {});
  auto scratch = std::make_shared<TemporaryFPStore>(TemporaryFPStore::ContainersDict{{a, nodeA}, {b, nodeB}},
                                                    std::vector<std::shared_ptr<Effect>>{kept, dropped});

  for (bool mutableKind : {false, true}) {
    SCOPED_TRACE(mutableKind ? "mutable" : "plain");
    std::shared_ptr<ZQPersistentFPStore> store =
        mutableKind ? ZQMutablePersistentFPStore::make(scratch) : ZQPersistentFPStore::make(scratch);
    auto read = readStore(archive(store));
    ASSERT_TRUE(read) << read.error().debugDescription();
    EXPECT_EQ((*read)->isMutableKind(), mutableKind);
    const TemporaryFPStore& back = (*read)->underlyingFPS();
    ASSERT_EQ(back.fpContainersDict().size(), 2u);
    // Only the effect that names a fixture is written.
    ASSERT_EQ(back.effects().size(), 1u);
    EXPECT_EQ(back.effects()[0]->extent(), kept->extent());
    EXPECT_EQ(back.effects()[0]->feature(), Feature::intensity);

    auto fixture = back.container(a);
    ASSERT_TRUE(fixture);
    EXPECT_EQ(fixture->definedFeatures(), nodeA->definedFeatures());
    EXPECT_EQ(payloadForFeature<OnOffPayload>(*fixture, Feature::onOff), (OnOffPayload{1}));
    EXPECT_EQ(payloadForFeature<GoboWheelPayload>(*fixture, Feature::goboWheel1),
              payloadForFeature<GoboWheelPayload>(*nodeA, Feature::goboWheel1));
    EXPECT_EQ(payloadForFeature<FrostPayload>(*fixture, Feature::frost),
              (FrostPayload{.frostState = 1, .frostAmount = 0.5, .frostPulseSpeed = 2}));
    EXPECT_EQ(payloadForFeature<FocusPayload>(*fixture, Feature::focus), (FocusPayload{0.35}));
    EXPECT_EQ(payloadForFeature<CustomPayload>(*fixture, kHaze), (CustomPayload{CustomValue{2, 0.75}}));
    ASSERT_EQ(fixture->subcontainerCount(), 2);
    for (std::int64_t index = 0; index < 2; ++index) {
      const TemporaryFPCNode& segment = *fixture->subcontainer(index);
      const TemporaryFPCNode& original = *nodeA->subcontainer(index);
      EXPECT_EQ(segment.level(), FPLevel::segment);
      EXPECT_EQ(segment.definedFeatures(), original.definedFeatures());
      for (const Feature& feature : {Feature::intensity, Feature::color, Feature::shutter})
        if (original.featureIsDefined(feature)) {
          withPayloadType(feature, [&]<class P>(std::type_identity<P>) {
            const P got = payloadForFeature<P>(segment, feature);
            const P want = payloadForFeature<P>(original, feature);
            EXPECT_EQ(got, want) << feature.stringValue();
          });
        }
    }
    auto empty = back.container(b);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(empty->subcontainerCount(), 1);
  }
}

// ---- What an archive defines

TEST_F(ArchivedPayloadStoreTest, TheFirstPropertyKeyOfAFeatureDefinesIt) {
  auto values =
      TemporaryFPCNode::make(FPLevel::fixture, {Feature::onOff, Feature::goboWheel1, Feature::intensity});
  setPayloadForFeature(*values, OnOffPayload{1}, Feature::onOff);
  setPayloadForFeature(*values, GoboWheelPayload{.gobo = Gobo::random2, .goboAngle = 0.5},
                       Feature::goboWheel1);

  // "on" and "gobo1" only: those two, and one empty segment.
  auto onAndGobo = readFixture(raw<RawFixture>([&](platform::KeyedArchiver& coder) {
    writeProperties(coder, *values, {Feature::onOff, Feature::goboWheel1});
  }));
  ASSERT_TRUE(onAndGobo);
  EXPECT_EQ(onAndGobo->definedFeatures(), (std::set<Feature>{Feature::onOff, Feature::goboWheel1}));
  EXPECT_EQ(payloadForFeature<GoboWheelPayload>(*onAndGobo, Feature::goboWheel1),
            (GoboWheelPayload{.gobo = Gobo::random2, .goboAngle = 0.5}));
  ASSERT_EQ(onAndGobo->subcontainerCount(), 1);
  EXPECT_TRUE(onAndGobo->subcontainer(0)->isEmpty());
  // The same archive of a project before 3.2 also defines the colour wheels.
  auto old = readFixture(raw<RawFixture>([&](platform::KeyedArchiver& coder) {
                           writeProperties(coder, *values, {Feature::onOff, Feature::goboWheel1});
                         }),
                         "3.1");
  ASSERT_TRUE(old);
  EXPECT_EQ(old->definedFeatures(),
            (std::set<Feature>{Feature::onOff, Feature::goboWheel1, Feature::colorWheel0,
                               Feature::colorWheel1, Feature::colorWheel2}));

  // frostState is not frost's first property.
  auto frostState = readFixture(
      raw<RawFixture>([](platform::KeyedArchiver& coder) { coder.encodeInt64(11, "frostState"); }));
  ASSERT_TRUE(frostState);
  EXPECT_TRUE(frostState->isEmpty());

  // Custom values are defined with their option; keys that are no custom
  // feature are left out. The first segment's features join the fixture's.
  auto beam = raw<RawBeam>([&](platform::KeyedArchiver& coder) {
    auto segment = TemporaryFPCNode::make(FPLevel::segment, {Feature::intensity});
    setPayloadForFeature(*segment, IntensityPayload{0.5}, Feature::intensity);
    writeProperties(coder, *segment, {Feature::intensity});
  });
  auto custom = readFixture(raw<RawFixture>([&](platform::KeyedArchiver& coder) {
    coder.encodeValue(
        ArchiveValue(ArchiveValue::Dictionary{
            {kHaze.customIdentifier(), ArchiveValue(ZQCustomValue::valueWithOptionIndex(3, 0.25))},
            {"Focus", ArchiveValue(ZQCustomValue::valueWithOptionIndex(1, 1))}}),
        "customValuesDict");
    coder.encodeArrayOfObjects(std::vector<std::shared_ptr<RawBeam>>{beam}, "beamValues");
  }));
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->definedFeatures(), (std::set<Feature>{kHaze, Feature::intensity}));
  EXPECT_EQ(payloadForFeature<CustomPayload>(*custom, kHaze), (CustomPayload{CustomValue{3, 0.25}}));
  EXPECT_EQ(payloadForFeature<IntensityPayload>(*custom->subcontainer(0), Feature::intensity).intensity, 0.5);
}

// A store made mutable in place of the archived plain one keeps the plain
// containers it holds.
TEST_F(ArchivedPayloadStoreTest, OldStoreNamesAndTheMutableStoreOfOldOverrides) {
  const platform::UUID id = platform::UUID::random();
  auto node = TemporaryFPCNode::make(FPLevel::fixture, {Feature::focus});
  node->setDefined(true, Feature::focus);
  setPayloadForFeature(*node, FocusPayload{0.5}, Feature::focus);
  auto scratch = std::make_shared<TemporaryFPStore>(TemporaryFPStore::ContainersDict{{id, node}},
                                                    std::vector<std::shared_ptr<Effect>>{});
  struct Row {
    std::string archivedAs;
    std::string creator;
    bool expectsMutable;
    bool readsMutable;
  };
  const Row rows[] = {
      {"ZQPersistentFPStore", "2.3.1", true, true},
      {"ZQPersistentFPStore", "2.3.1", false, false},
      {"ZQPersistentFPStore", "2.4", true, false},
      {"ZQPersistentFPStore", "5.0", true, false},
      {"ZQPersistentFixtureValuesStore", "2.3", false, false},
      {"ZQPersistentFixtureValuesStore", "2.3", true, true},
      {"ZQOverridesFPStore", "3.0", false, true},
      {"ZQAdHocFPStore", "2.0", false, true},
      {"ZQMutablePersistentFPStore", "5.0", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.archivedAs + " " + row.creator + (row.expectsMutable ? " expecting mutable" : ""));
    platform::KeyedArchiver archiver;
    const bool archivesMutable = row.archivedAs == "ZQOverridesFPStore" ||
                                 row.archivedAs == "ZQAdHocFPStore" ||
                                 row.archivedAs == "ZQMutablePersistentFPStore";
    std::shared_ptr<ZQPersistentFPStore> store =
        archivesMutable ? ZQMutablePersistentFPStore::make(scratch) : ZQPersistentFPStore::make(scratch);
    if (archivesMutable)
      archiver.setClassName<ZQMutablePersistentFPStore>(row.archivedAs);
    else
      archiver.setClassName<ZQPersistentFPStore>(row.archivedAs);
    archiver.encodeObject(store, "root");
    auto data = archiver.finishEncoding();
    ASSERT_TRUE(data);
    auto read = readStore(*data, row.creator, row.expectsMutable);
    ASSERT_TRUE(read) << read.error().debugDescription();
    EXPECT_EQ((*read)->isMutableKind(), row.readsMutable);
    auto container = (*read)->underlyingFPS().container(id);
    ASSERT_TRUE(container);
    EXPECT_EQ(payloadForFeature<FocusPayload>(*container, Feature::focus).focus, 0.5);
  }
}

// ---- Older keys

TEST_F(ArchivedPayloadStoreTest, GoboAndPrismKeysWithoutAWheelNumberGoToTheWheels) {
  const Gobo gobo{GoboType::numeric(3), 0};
  auto fixture = raw<RawFixture>([&](platform::KeyedArchiver& coder) {
    coder.encodeObject(gobo.makeZQGobo(), "gobo");
    coder.encodeBool(true, "goboIsShaking");
    coder.encodeInt64(2, "goboRotationMode");
    coder.encodeInt64(300, "goboShakeMode");  // no 8-bit mode: ignored
    coder.encodeDouble(0.4, "goboRotationSpeed");
    coder.encodeDouble(0.5, "goboAngle");
    coder.encodeDouble(0.6, "goboShakeSpeed");
    coder.encodeDouble(0.7, "goboCycleSpeed");
    coder.encodeInt64(3, "prismType");
    coder.encodeInt64(1, "prismRotationMode");
    coder.encodeDouble(0.2, "prismRotationSpeed");
    coder.encodeDouble(0.1, "prismAngle");
  });
  auto node = readFixture(fixture, "3.1");
  ASSERT_TRUE(node);
  EXPECT_EQ(node->definedFeatures(),
            (std::set<Feature>{Feature::colorWheel0, Feature::colorWheel1, Feature::colorWheel2,
                               Feature::goboWheel0, Feature::goboWheel1, Feature::goboWheel2,
                               Feature::prismWheel0}));
  for (int wheel = 0; wheel < 3; ++wheel) {
    SCOPED_TRACE(wheel);
    EXPECT_EQ(payloadForFeature<GoboWheelPayload>(*node, Feature::goboWheel(wheel)),
              (GoboWheelPayload{.gobo = gobo,
                                .goboRotationMode = 2,
                                .goboShakeMode = std::int8_t(wheel == 0 ? 1 : 0),
                                .goboRotationSpeed = 0.4,
                                .goboAngle = 0.5,
                                .goboShakeSpeed = 0.6,
                                .goboCycleSpeed = 0.7}));
  }
  EXPECT_EQ(payloadForFeature<PrismWheelPayload>(*node, Feature::prismWheel0),
            (PrismWheelPayload{
                .prismType = 3, .prismRotationMode = 1, .prismRotationSpeed = 0.2, .prismAngle = 0.1}));
  EXPECT_TRUE(log.contains("goboShakeMode"));

  // From 3.2 on the keys define nothing, and nothing is written.
  auto current = readFixture(fixture, "3.2");
  ASSERT_TRUE(current);
  EXPECT_TRUE(current->isEmpty());
  EXPECT_EQ(payloadForFeature<GoboWheelPayload>(*current, Feature::goboWheel0), GoboWheelPayload::zero);
}

TEST_F(ArchivedPayloadStoreTest, SpeedsKeptPerStateGoToThePayloadOfTheState) {
  struct FrostRow {
    std::int8_t state;
    double speed;
  };
  for (const FrostRow& row : {FrostRow{1, 0.3}, FrostRow{2, 0.6}, FrostRow{11, 0.9}}) {
    SCOPED_TRACE(int(row.state));
    auto values = TemporaryFPCNode::make(FPLevel::fixture, {Feature::frost});
    setPayloadForFeature(*values,
                         FrostPayload{.frostState = row.state, .frostAmount = 1, .frostPulseSpeed = 0.9},
                         Feature::frost);
    auto node = readFixture(raw<RawFixture>([&](platform::KeyedArchiver& coder) {
      writeProperties(coder, *values, {Feature::frost});
      coder.encodeDouble(0.3, "frostPulseIncreasingSpeed");
      coder.encodeDouble(0.6, "frostPulseDecreasingSpeed");
    }));
    ASSERT_TRUE(node);
    EXPECT_EQ(payloadForFeature<FrostPayload>(*node, Feature::frost).frostPulseSpeed, row.speed);
  }

  struct ShutterRow {
    std::int8_t state;
    double strobeSpeed;
    double pulseSpeed;
  };
  const ShutterRow shutterRows[] = {{10, 0.7, 0.05}, {4, 0.01, 0.3},  {3, 0.01, 0.2}, {5, 0.01, 0.4},
                                    {6, 0.01, 0.5},  {25, 0.01, 0.6}, {2, 0.01, 0.05}};
  for (const ShutterRow& row : shutterRows) {
    SCOPED_TRACE(int(row.state));
    auto beam = raw<RawBeam>([&](platform::KeyedArchiver& coder) {
      auto segment = TemporaryFPCNode::make(FPLevel::segment, {Feature::shutter});
      setPayloadForFeature(*segment, ShutterPayload{row.state, 0.01, 0.05}, Feature::shutter);
      writeProperties(coder, *segment, {Feature::shutter});
      coder.encodeDouble(0.7, "randomStrobeSpeed");
      coder.encodeDouble(0.2, "shutterPulseOpenSpeed");
      coder.encodeDouble(0.3, "shutterPulseCloseSpeed");
      coder.encodeDouble(0.4, "shutterPulseOpenCloseSpeed");
      coder.encodeDouble(0.5, "shutterBurstPulseSpeed");
      coder.encodeDouble(0.6, "shutterRandomPulseSpeed");
    });
    auto node = readFixture(raw<RawFixture>([&](platform::KeyedArchiver& coder) {
      coder.encodeArrayOfObjects(std::vector<std::shared_ptr<RawBeam>>{beam}, "beamValues");
    }));
    ASSERT_TRUE(node);
    EXPECT_EQ(payloadForFeature<ShutterPayload>(*node->subcontainer(0), Feature::shutter),
              (ShutterPayload{row.state, row.strobeSpeed, row.pulseSpeed}));
  }
}

TEST_F(ArchivedPayloadStoreTest, PanAndTiltOfTheFixtureGoToEverySegment) {
  const auto beams = [](std::size_t count) {
    std::vector<std::shared_ptr<RawBeam>> result;
    for (std::size_t index = 0; index < count; ++index)
      result.push_back(
          raw<RawBeam>([](platform::KeyedArchiver& coder) { coder.encodeDouble(1, "intensity"); }));
    return result;
  };
  auto node = readFixture(raw<RawFixture>([&](platform::KeyedArchiver& coder) {
    coder.encodeDouble(std::numbers::pi / 2, "panAngleFromHome");
    coder.encodeDouble(-std::numbers::pi / 4, "tiltAngle");
    coder.encodeArrayOfObjects(beams(3), "beamValues");
  }));
  ASSERT_TRUE(node);
  EXPECT_EQ(node->definedFeatures(), (std::set<Feature>{Feature::panTilt, Feature::intensity}));
  ASSERT_EQ(node->subcontainerCount(), 3);
  for (std::int64_t index = 0; index < 3; ++index) {
    EXPECT_EQ(payloadForFeature<PanTiltPayload>(*node->subcontainer(index), Feature::panTilt),
              (PanTiltPayload{.panAngle = std::numbers::pi / 2, .tiltAngle = -std::numbers::pi / 4}));
    EXPECT_TRUE(node->subcontainer(index)->featureIsDefined(Feature::panTilt));
  }
  EXPECT_TRUE(log.contains("Migrating P/T angles (90.000000°/-45.000000°) to beam containers."));
}

TEST_F(ArchivedPayloadStoreTest, BeamDefinitionsFollowTheFirstBeamInProjectsFrom2_5To3_1_1) {
  const auto beam = [](std::initializer_list<Feature> features) {
    return raw<RawBeam>([features](platform::KeyedArchiver& coder) {
      auto segment = TemporaryFPCNode::make(FPLevel::segment, features);
      writeProperties(coder, *segment, features);
    });
  };
  auto fixture = raw<RawFixture>([&](platform::KeyedArchiver& coder) {
    coder.encodeArrayOfObjects(
        std::vector<std::shared_ptr<RawBeam>>{beam({Feature::intensity, Feature::color}),
                                              beam({Feature::intensity}),
                                              beam({Feature::intensity, Feature::shutter})},
        "beamValues");
  });
  const std::set<Feature> first{Feature::intensity, Feature::color};
  auto repaired = readFixture(fixture, "3.0");
  ASSERT_TRUE(repaired);
  for (std::int64_t index = 0; index < 3; ++index)
    EXPECT_EQ(repaired->subcontainer(index)->definedFeatures(), first) << index;
  auto kept = readFixture(fixture, "3.1.1");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->subcontainer(1)->definedFeatures(), std::set<Feature>{Feature::intensity});
  EXPECT_EQ(kept->subcontainer(2)->definedFeatures(),
            (std::set<Feature>{Feature::intensity, Feature::shutter}));
}

// The beam containers' rainbow speed reaches the colour wheels of their own
// fixture only, never a fixture read after it.
TEST_F(ArchivedPayloadStoreTest, TheRainbowSpeedOfTheBeamsReachesOnlyTheirOwnFixture) {
  const platform::UUID first = *platform::UUID::fromString("00000000-0000-0000-0000-000000000001");
  const platform::UUID second = *platform::UUID::fromString("00000000-0000-0000-0000-000000000002");
  auto rainbow = raw<RawFixture>([](platform::KeyedArchiver& coder) {
    coder.encodeArrayOfObjects(
        std::vector<std::shared_ptr<RawBeam>>{
            raw<RawBeam>([](platform::KeyedArchiver& beam) { beam.encodeDouble(0.4, "rainbowSpeed"); })},
        "beamValues");
  });
  auto plain = raw<RawFixture>([](platform::KeyedArchiver&) {});
  auto store = readStore(archive(rawStore({{first, rainbow}, {second, plain}})), "3.1");
  ASSERT_TRUE(store) << store.error().debugDescription();
  for (int wheel = 0; wheel < 3; ++wheel) {
    EXPECT_EQ(payloadForFeature<ColorWheelPayload>(*(*store)->underlyingFPS().container(first),
                                                   Feature::colorWheel(wheel))
                  .rainbowSpeed,
              0.4);
    EXPECT_EQ(payloadForFeature<ColorWheelPayload>(*(*store)->underlyingFPS().container(second),
                                                   Feature::colorWheel(wheel))
                  .rainbowSpeed,
              0.0);
  }
  EXPECT_FALSE(platform::DecodingContext::contains(payload_migration::kRainbowSpeedKey));
}

// ---- Damaged archives

TEST_F(ArchivedPayloadStoreTest, DamagedStoreArchivesAreErrorsAndNeverCrash) {
  const platform::UUID id = platform::UUID::random();
  auto fixture = raw<RawFixture>([](platform::KeyedArchiver& coder) { coder.encodeBool(true, "on"); });
  auto beam = raw<RawBeam>([](platform::KeyedArchiver& coder) { coder.encodeDouble(1, "intensity"); });
  const auto storeWith = [](std::function<void(platform::KeyedArchiver&)> write) {
    return raw<RawStore>(std::move(write));
  };
  struct Row {
    std::string name;
    std::shared_ptr<RawStore> store;
    ClassNames names = {};
  };
  const Row rows[] = {
      {"no fixture values", storeWith([](platform::KeyedArchiver&) {})},
      {"fixture values not a dictionary", storeWith([&](platform::KeyedArchiver& coder) {
         coder.encodeValue(ArchiveValue(ArchiveValue::Array{ArchiveValue(fixture)}), "fixtureValuesDict");
       })},
      {"a text in place of a fixture ID", storeWith([&](platform::KeyedArchiver& coder) {
         coder.encodeValue(ArchiveValue(ArchiveValue::Dictionary{{"fixture", ArchiveValue(fixture)}}),
                           "fixtureValuesDict");
       })},
      {"a beam container in place of a fixture container", storeWith([&](platform::KeyedArchiver& coder) {
         coder.encodeValue(ArchiveValue(ArchiveValue::Dictionary{{id, ArchiveValue(beam)}}),
                           "fixtureValuesDict");
       })},
      {"plain containers in a mutable store", rawStore({{id, fixture}}),
       ClassNames{.store = "ZQMutablePersistentFPStore"}},
      {"a fixture container among the beams",
       rawStore({{id, raw<RawFixture>([&](platform::KeyedArchiver& coder) {
                    coder.encodeArrayOfObjects(std::vector<std::shared_ptr<RawFixture>>{fixture},
                                               "beamValues");
                  })}})},
      {"effects that are no effects", storeWith([&](platform::KeyedArchiver& coder) {
         coder.encodeValue(ArchiveValue(ArchiveValue::Dictionary{{id, ArchiveValue(fixture)}}),
                           "fixtureValuesDict");
         coder.encodeValue(ArchiveValue::arrayOf(std::vector<std::string>{"chase"}), "effects");
       })},
      {"an older mode that is a text", rawStore({{id, raw<RawFixture>([](platform::KeyedArchiver& coder) {
                                                    coder.encodeString("fast", "goboRotationMode");
                                                  })}})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto read = readStore(archive(row.store, row.names), "3.1");
    EXPECT_FALSE(read);
    EXPECT_FALSE(platform::DecodingContext::contains("ZQDocumentCreatorVersion"));
  }

  // Every truncation is an error; every flipped byte an error or a store.
  auto good = archive(rawStore(
      {{id, raw<RawFixture>([&](platform::KeyedArchiver& coder) {
          coder.encodeBool(true, "on");
          coder.encodeDouble(0.5, "panAngleFromHome");
          coder.encodeArrayOfObjects(std::vector<std::shared_ptr<RawBeam>>{beam, beam}, "beamValues");
        })}}));
  ASSERT_TRUE(readStore(good, "3.0"));
  for (std::size_t length = 0; length < good.size(); ++length)
    EXPECT_FALSE(
        readStore(platform::Data(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)), "3.0"))
        << length;
  for (std::size_t index = 0; index < good.size(); ++index) {
    platform::Data damaged = good;
    damaged[index] ^= 0xFF;
    if (auto store = readStore(damaged, "3.0"); store && *store) {
      for (const auto& [fixtureID, node] : (*store)->underlyingFPS().fpContainersDict()) {
        ASSERT_TRUE(node);
        EXPECT_GE(node->subcontainerCount(), 1);
      }
    }
  }
}

// ---- After the fixtures exist

// A DMX fixture whose mode has these wheels: colour wheels with their
// colours, gobo wheels with their gobos.
std::shared_ptr<DMXFixture> fixtureWithWheels(const std::vector<std::vector<std::string>>& colorWheels,
                                              const std::vector<std::vector<std::string>>& goboWheels) {
  auto personality = ZQMutablePersonality::personality();
  std::uint64_t channel = 0;
  for (const auto& colors : colorWheels) {
    auto wheel = ZQColorWheelCapability::capabilityWithChannel(channel++, true);
    std::uint8_t start = 0;
    for (const auto& name : colors) {
      ZQApplyColorToSetting(ZQColor::colorNamed(name),
                            *wheel->addSettingWithRange({start, std::uint8_t(start + 9)}));
      start += 10;
    }
    personality->addCapability(wheel);
  }
  for (const auto& gobos : goboWheels) {
    auto wheel = ZQGoboCapability::capabilityWithChannel(channel++, true);
    std::uint8_t start = 0;
    for (const auto& identifier : gobos) {
      ZQApplyGoboToSetting(ZQGobo::initWithIdentifier(identifier, nullptr),
                           *wheel->addSettingWithRange({start, std::uint8_t(start + 9)}));
      start += 10;
    }
    personality->addCapability(wheel);
  }
  auto fixture = std::make_shared<DMXFixture>();
  fixture->setPersonality(personality);
  return fixture;
}

struct MigratedStore {
  std::shared_ptr<PersistentFPStore> store;
  std::shared_ptr<PersistentFPContainer> container;
};

// A mutable store of one fixture defining the features, with colour red and
// gobo "builtin.dots".
MigratedStore storeDefining(const platform::UUID& id, std::initializer_list<Feature> features,
                            bool withColorEffect = false) {
  auto node = TemporaryFPCNode::make(FPLevel::fixture, features);
  for (const Feature& feature : features) node->setDefined(true, feature);
  setPayloadForFeature(*node, ColorPayload{.color = ComponentColor::rgb(1, 0, 0)}, Feature::color);
  setPayloadForFeature(
      *node,
      GoboWheelPayload{.gobo = *Gobo::initFromZQGobo(*ZQGobo::initWithIdentifier("builtin.dots", nullptr))},
      Feature::goboWheel0);
  std::vector<std::shared_ptr<Effect>> effects;
  if (withColorEffect) {
    auto effect = MutableEffect::make(EffectClass::pattern, Feature::color, {});
    effect->setExtent(EffectExtent::allBeamsOfFixtures({id}));
    effects.push_back(effect);
  }
  auto made = PersistentFPStore::make(TemporaryFPStore({{id, node}}, effects), true);
  EXPECT_TRUE(made);
  MigratedStore result{made ? *made : PersistentFPStore::make(true), nullptr};
  result.container = result.store->container(id);
  return result;
}

TEST_F(ArchivedPayloadStoreTest, ColoursGoOntoTheWheelThatHasThem) {
  const platform::UUID id = platform::UUID::random();
  const std::vector<std::string> noRed{"white", "blue"};
  const std::vector<std::string> withRed{"green", "red"};
  struct Row {
    std::string name;
    std::vector<std::vector<std::string>> wheels;
    bool colorDefined;
    bool colorEffect;
    std::optional<int> wheel;  // the wheel holding the colour
    bool colorKept;
  };
  const Row rows[] = {
      {"found on the second wheel", {noRed, withRed}, true, false, 1, false},
      {"found, with a colour effect", {noRed, withRed}, true, true, 1, true},
      {"on no wheel: the first", {noRed, noRed}, true, false, 0, false},
      {"no colour wheel", {}, true, false, std::nullopt, true},
      {"no colour", {noRed, withRed}, false, false, std::nullopt, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto fixture = fixtureWithWheels(row.wheels, {});
    std::initializer_list<Feature> withColor{Feature::color, Feature::colorWheel0, Feature::colorWheel1,
                                             Feature::colorWheel2};
    std::initializer_list<Feature> withoutColor{Feature::colorWheel0, Feature::colorWheel1,
                                                Feature::colorWheel2};
    auto migrated = storeDefining(id, row.colorDefined ? withColor : withoutColor, row.colorEffect);
    ASSERT_TRUE(migrated.container);
    migrateColorToColorWheel(*migrated.container, *fixture, *migrated.store);
    for (int wheel = 0; wheel < 3; ++wheel)
      EXPECT_EQ(migrated.container->featureIsDefined(Feature::colorWheel(wheel)), row.wheel == wheel)
          << wheel;
    if (row.wheel) {
      EXPECT_EQ(migrated.container->readPayload<ColorWheelPayload>(Feature::colorWheel(*row.wheel),
                                                                   FPCNodeSelector::fixture),
                (ColorWheelPayload{.color = Color(ComponentColor::rgb(1, 0, 0)), .rainbowSpeed = 0}));
    }
    EXPECT_EQ(migrated.container->featureIsDefined(Feature::color), row.colorKept);
  }
}

TEST_F(ArchivedPayloadStoreTest, GobosStayOnlyOnTheWheelThatHasThem) {
  const platform::UUID id = platform::UUID::random();
  struct Row {
    std::string name;
    std::vector<std::vector<std::string>> wheels;
    std::set<int> definedAfter;
  };
  const Row rows[] = {
      {"a single wheel keeps all three", {{"builtin.dots"}}, {0, 1, 2}},
      {"found on the third wheel", {{"builtin.open"}, {"builtin.open"}, {"builtin.dots"}}, {2}},
      {"found on no wheel", {{"builtin.open"}, {"builtin.open"}, {"builtin.open"}}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto fixture = fixtureWithWheels({}, row.wheels);
    auto migrated = storeDefining(id, {Feature::goboWheel0, Feature::goboWheel1, Feature::goboWheel2});
    ASSERT_TRUE(migrated.container);
    migrateGoboToGoboWheel(*migrated.container, *fixture);
    for (int wheel = 0; wheel < 3; ++wheel)
      EXPECT_EQ(migrated.container->featureIsDefined(Feature::goboWheel(wheel)),
                row.definedAfter.contains(wheel))
          << wheel;
  }
}

}  // namespace archived_payload_store_tests

namespace archived_payload_store_tests {

// The store migration over a project: only the project's DMX fixtures are
// migrated; Hue lights and fixtures the project does not have keep their
// containers.
TEST_F(ArchivedPayloadStoreTest, TheStoreMigrationTakesTheProjectsDMXFixturesOnly) {
  DocumentTestEnvironment environment;
  auto document = Document::makeNewProject();
  auto universe =
      DMXUniversePatchingDescriptor::initWithUniverse(*document->universes()->allDMXUniverses()[0], true);
  universe.dmxFixturePatchingDescriptors.push_back(newDMXFixture(Files::kMovingHead, "Spot", 0));
  std::vector<UniversePatchingDescriptor> patch{universe, newHueBridgeWithTwoLights()};
  FixtureAncestryTable ancestry;
  ASSERT_TRUE(applyPatch(*document, patch, ancestry));
  const auto spot = document->fixtures()->allDMXFixtures().at(0);
  std::shared_ptr<Fixture> hue;
  for (const auto& [id, fixture] : document->fixtures()->fixturesByID())
    if (!std::dynamic_pointer_cast<DMXFixture>(fixture)) hue = fixture;
  ASSERT_TRUE(hue);
  const platform::UUID stranger = platform::UUID::random();

  const auto redColor = [](const platform::UUID& id) {
    auto node = TemporaryFPCNode::make(
        FPLevel::fixture, {Feature::color, Feature::colorWheel0, Feature::colorWheel1, Feature::colorWheel2});
    for (const Feature& feature :
         {Feature::color, Feature::colorWheel0, Feature::colorWheel1, Feature::colorWheel2})
      node->setDefined(true, feature);
    setPayloadForFeature(*node, ColorPayload{.color = ComponentColor::rgb(1, 0, 0)}, Feature::color);
    return std::pair{id, node};
  };
  auto made = PersistentFPStore::make(
      TemporaryFPStore({redColor(spot->uuid()), redColor(hue->uuid()), redColor(stranger)}, {}), true);
  ASSERT_TRUE(made);
  auto store = *made;
  document->setCreatorVersionIsBefore3_2(true);
  migrateLegacyBeamContainers(*document, *store);

  const std::set<Feature> untouched{Feature::color, Feature::colorWheel0, Feature::colorWheel1,
                                    Feature::colorWheel2};
  EXPECT_EQ(store->container(spot->uuid())->definedFeatures(), std::set<Feature>{Feature::colorWheel0});
  EXPECT_EQ(store->container(spot->uuid())
                ->readPayload<ColorWheelPayload>(Feature::colorWheel0, FPCNodeSelector::fixture)
                ->color,
            Color(ComponentColor::rgb(1, 0, 0)));
  EXPECT_EQ(store->container(hue->uuid())->definedFeatures(), untouched);
  EXPECT_EQ(store->container(stranger)->definedFeatures(), untouched);
}

}  // namespace archived_payload_store_tests
