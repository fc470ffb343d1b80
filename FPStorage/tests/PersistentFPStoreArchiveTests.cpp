// The archived record of persistent stores: the golden structure of a store
// with fixture- and segment-level payloads and an effect, round trips of
// both mutabilities, records of documents before 5.7, the scratch stores of
// old archives, and damaged records.

#include "FPStorage/ArchivedClasses.h"
#include "FPStorage/PersistentFPStore.h"
#include "FPStorage/TemporaryFPStore.h"
#include "FPStorage/tests/support/PersistentTestSupport.h"
#include "platform/archive/DecodingContext.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"
#include "platform/coding/tests/support/CodingTestSupport.h"
#include "platform/log/Log.h"
#include "platform/undo/UndoManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace tarnovel {
namespace persistent_fp_store_archive_tests {

using platform::CodingValue;
using platform::UUID;
using Beams = EffectExtent::BeamsExtent;

const UUID kA = *UUID::fromString("0F8FAD5B-D9CB-469F-A165-70867728950E");
const UUID kB = *UUID::fromString("7C9E6679-7425-40DE-944B-E07FC1F90AE7");

using tarnovel::test::json;

using StoreResult = std::expected<std::shared_ptr<PersistentFPStore>, platform::CodingError>;

StoreResult decodeValue(const CodingValue& record) {
  return platform::decodeFromValue<std::shared_ptr<PersistentFPStore>>(record);
}

class PersistentFPStoreArchiveTests : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerFPStorageArchivedClasses(); }
};

// A mutable store: fixture A defines focus (fixture level) and intensity
// over two segments, fixture B a pan/tilt limit that is NaN; one effect
// covers A, another covers nothing.
std::shared_ptr<PersistentFPStore> sampleStore() {
  auto store = PersistentFPStore::make(true);
  store->matchFixtures({kA, kB});
  auto a = store->container(kA);
  a->setDefined(true, Feature::focus);
  a->setDefined(true, Feature::intensity);
  a->node(FPCNodeSelector::fixture).setFocusPayload(FocusPayload{0.5});
  a->node(FPCNodeSelector::segment(0)).setIntensityPayload(IntensityPayload{0.25});
  a->node(FPCNodeSelector::segment(1)).setIntensityPayload(IntensityPayload{0.75});
  auto b = store->container(kB);
  b->setDefined(true, Feature::panTilt);
  PanTiltPayload limits;
  limits.panAngle = std::numeric_limits<double>::quiet_NaN();
  b->node(FPCNodeSelector::fixture).setPanTiltPayload(limits);
  auto effect =
      MutableEffect::make(EffectClass::pattern, Feature::intensity, {{"speed", platform::ArchiveValue(2.0)}});
  store->addEffect(effect, EffectExtent::allBeamsOfFixtures({kA}));
  store->addEffect(MutableEffect::make(EffectClass::curve, Feature::zoom, {}));
  return store;
}

std::vector<std::string> keysOf(const CodingValue& value) {
  std::vector<std::string> keys;
  if (const auto* dictionary = value.dictionaryValue())
    for (const auto& [key, entry] : *dictionary) keys.push_back(key);
  return keys;
}

TEST_F(PersistentFPStoreArchiveTests, GoldenRecordOfAStoreWithPayloadsAtBothLevelsAndAnEffect) {
  auto data = platform::encodeToPropertyList(*sampleStore());
  ASSERT_TRUE(data) << data.error().description();
  auto tree = platform::readPropertyList(*data);
  ASSERT_TRUE(tree);
  const auto* record = tree->dictionaryValue();
  ASSERT_TRUE(record);
  EXPECT_EQ(keysOf(*tree), (std::vector<std::string>{"isMutable", "umbrellaContainers", "effects"}));
  EXPECT_EQ(*record->find("isMutable"), CodingValue(true));

  const CodingValue& umbrella = *record->find("umbrellaContainers");
  EXPECT_EQ(keysOf(umbrella), (std::vector<std::string>{kA.uuidString(), kB.uuidString()}));
  EXPECT_EQ(*umbrella.dictionaryValue()->find(kA.uuidString()),
            json(R"({"definedFeatures": ["Intensity", "Focus"], "fixtureContainer": {"focus": 0.5},
                     "segmentContainers": [{"intensity": 0.25}, {"intensity": 0.75}]})"));
  const CodingValue& b = *umbrella.dictionaryValue()->find(kB.uuidString());
  EXPECT_EQ(keysOf(b),
            (std::vector<std::string>{"definedFeatures", "fixtureContainer", "segmentContainers"}));
  const CodingValue& bSegment = (*b.dictionaryValue()->find("segmentContainers")->arrayValue())[0];
  EXPECT_EQ(keysOf(bSegment), std::vector<std::string>{"panAngle"});
  EXPECT_TRUE(std::isnan(*bSegment.dictionaryValue()->find("panAngle")->realValue()));

  // Only the effect that covers a fixture is written.
  const auto* effects = record->find("effects")->arrayValue();
  ASSERT_TRUE(effects);
  ASSERT_EQ(effects->size(), 1u);
  const auto* effect = (*effects)[0].dictionaryValue();
  ASSERT_TRUE(effect);
  EXPECT_EQ(*effect->find("effectClass"), CodingValue(1000));
  EXPECT_EQ(*effect->find("feature"), CodingValue("Intensity"));
  EXPECT_EQ(*effect->find("extent"), json(R"({"0F8FAD5B-D9CB-469F-A165-70867728950E": {"all": {}}})"));
  const platform::Data* parameters = effect->find("parameters")->dataValue();
  ASSERT_TRUE(parameters);
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(*parameters);
  ASSERT_TRUE(unarchiver);
  auto root = unarchiver->read([](platform::KeyedUnarchiver& coder) {
    return coder.decodeValue("root", platform::AllowedClasses::anyClass());
  });
  ASSERT_TRUE(root);
  EXPECT_EQ(EffectParameters::fromArchiveValue(*root),
            (EffectParameters{{"speed", platform::ArchiveValue(2.0)}}));
}

TEST_F(PersistentFPStoreArchiveTests, StoresReadBackWithTheirMutability) {
  auto original = sampleStore();
  for (bool isMutable : {true, false}) {
    auto data = platform::encodeToPropertyList(*PersistentFPStore::copy(original, isMutable));
    ASSERT_TRUE(data);
    auto read = platform::decodeFromPropertyList<std::shared_ptr<PersistentFPStore>>(*data);
    ASSERT_TRUE(read) << read.error().description();
    const auto& store = *read;
    EXPECT_EQ(store->isMutable(), isMutable);
    ASSERT_EQ(store->allContainers().size(), 2u);
    auto a = store->container(kA);
    EXPECT_EQ(a->isMutable(), isMutable);
    EXPECT_EQ(a->node(FPCNodeSelector::fixture).focusPayload().focus, 0.5);
    EXPECT_EQ(a->node(FPCNodeSelector::segment(1)).intensityPayload().intensity, 0.75);
    EXPECT_TRUE(
        std::isnan(store->container(kB)->node(FPCNodeSelector::segment(0)).panTiltPayload().panAngle));
    ASSERT_EQ(store->effects().size(), 1u);
    const std::shared_ptr<Effect> effect = store->effects()[0];
    EXPECT_EQ(effect->isMutable(), isMutable);
    EXPECT_EQ(effect->extent(), EffectExtent::allBeamsOfFixtures({kA}));
    if (!isMutable) continue;
    // Connected to the store: containers report to it, the effect undoes
    // through its undo manager.
    platform::UndoManager undo;
    store->setGetUndoManager([&] { return &undo; });
    EXPECT_EQ(std::dynamic_pointer_cast<MutableEffect>(effect)->getUndoManager()(), &undo);
    EXPECT_EQ(a->owner(), store);
  }
}

TEST_F(PersistentFPStoreArchiveTests, AnEmptyStoreStillWritesItsContainerDictionary) {
  for (bool isMutable : {true, false}) {
    auto store = PersistentFPStore::make(isMutable);
    store->matchFixtures({});
    if (isMutable) store->addEffect(MutableEffect::make(EffectClass::pattern, Feature::color, {}));
    auto tree = platform::encodeToValue(*store);
    ASSERT_TRUE(tree);
    EXPECT_EQ(*tree, json(isMutable ? R"({"isMutable": true, "umbrellaContainers": {}})"
                                    : R"({"isMutable": false, "umbrellaContainers": {}})"));
    platform::LogCapture log;
    auto read = decodeValue(*tree);
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)->isMutable(), isMutable);
    EXPECT_TRUE((*read)->allContainers().empty());
    EXPECT_TRUE((*read)->effects().empty());
    EXPECT_FALSE(log.contains("pre-v5.7"));
  }
}

TEST_F(PersistentFPStoreArchiveTests, RecordsBefore57HoldNodeTreesTurnedIntoContainers) {
  const std::string tree = R"({"content": {"focus": 0.5}, "subcontainers": [{"content": {"intensity": 0.25}},
                                                                            {"content": {"intensity": 0.75}}]})";
  platform::LogCapture log;
  auto read =
      decodeValue(json(R"({"isMutable": true, "containers": {")" + kA.uuidString() + R"(": )" + tree + "}}"));
  ASSERT_TRUE(read) << read.error().description();
  EXPECT_TRUE(log.contains("Decoding pre-v5.7 document."));
  auto a = (*read)->container(kA);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->isMutable());
  EXPECT_EQ(a->definedFeatures(), (PersistentFPContainer::FeatureSet{Feature::intensity, Feature::focus}));
  EXPECT_EQ(a->node(FPCNodeSelector::fixture).focusPayload().focus, 0.5);
  EXPECT_EQ(a->node(FPCNodeSelector::segment(1)).intensityPayload().intensity, 0.75);

  // With both dictionaries only the current one is read.
  auto both = decodeValue(json(R"({"isMutable": false, "umbrellaContainers": {}, "containers": 12})"));
  ASSERT_TRUE(both) << both.error().description();
  EXPECT_TRUE((*both)->allContainers().empty());
}

TEST_F(PersistentFPStoreArchiveTests, ScratchStoresOfOldArchivesBecomeStores) {
  auto node = TemporaryFPCNode::make(FPLevel::fixture, {Feature::intensity, Feature::focus});
  node->setDefined(true, Feature::focus);
  node->setDefined(true, Feature::intensity);
  node->setFocusPayload(FocusPayload{0.5});
  node->subcontainerAt(1).setIntensityPayload(IntensityPayload{0.75});
  auto effect = Effect::make(EffectClass::pattern, Feature::intensity, {});
  TemporaryFPStore temporary({{kA, node}}, {effect->mutableEffect(false)});

  for (bool isMutable : {true, false}) {
    auto store = PersistentFPStore::make(temporary, isMutable);
    ASSERT_TRUE(store);
    auto a = (*store)->container(kA);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->isMutable(), isMutable);
    EXPECT_EQ(a->definedFeatures(), (PersistentFPContainer::FeatureSet{Feature::intensity, Feature::focus}));
    EXPECT_EQ(a->node(FPCNodeSelector::fixture).focusPayload().focus, 0.5);
    EXPECT_EQ(a->node(FPCNodeSelector::segment(1)).intensityPayload().intensity, 0.75);
    // A mutable store's containers have slots for every standard feature.
    EXPECT_EQ(a->readPayload<ZoomPayload>(Feature::zoom, FPCNodeSelector::fixture).has_value(), isMutable);
    ASSERT_EQ((*store)->effects().size(), 1u);
    EXPECT_EQ((*store)->effects()[0]->isMutable(), isMutable);
  }
}

// Each damaged record gives a decoding error and no store; decoding-context
// entries of the reader around it survive, and none of the record's own
// leaks out.
TEST_F(PersistentFPStoreArchiveTests, DamagedStoreRecordsFailToDecode) {
  const std::string a = kA.uuidString();
  const std::string goodContainer =
      R"({"definedFeatures": [], "fixtureContainer": {}, "segmentContainers": [{}]})";
  struct Case {
    std::string record;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {R"({"umbrellaContainers": {}})", "isMutable"},
      {R"({"isMutable": "yes", "umbrellaContainers": {}})", "isMutable"},
      {R"({"isMutable": true})", "containers"},
      {R"({"isMutable": true, "umbrellaContainers": {"1234": )" + goodContainer + "}}",
       "Invalid fixture ID: 1234"},
      {R"({"isMutable": true, "containers": {"1234": {}}})", "Invalid fixture ID: 1234"},
      {R"({"isMutable": true, "umbrellaContainers": [1, 2]})", "umbrellaContainers"},
      {R"({"isMutable": true, "umbrellaContainers": {")" + a + R"(": 7}})", a},
      {R"({"isMutable": true, "umbrellaContainers": {")" + a +
           R"(": {"definedFeatures": [], "fixtureContainer": {"zoomAngle": "wide"}, "segmentContainers": [{}]}}})",
       "zoomAngle"},
      {R"({"isMutable": false, "umbrellaContainers": {")" + a +
           R"(": {"definedFeatures": [], "fixtureContainer": {"intensity": 1}, "segmentContainers": [{}]}}})",
       "unexpectedFeature"},
      {R"({"isMutable": true, "containers": {")" + a + R"(": {"content": {}, "subcontainers": []}}})",
       "Number of subcontainers must not be zero."},
      {R"({"isMutable": true, "containers": {")" + a +
           R"(": {"content": {"tilt": 1}, "subcontainers": [{"content": {}}]}}})",
       "Invalid property: tilt"},
      {R"({"isMutable": true, "umbrellaContainers": {}, "effects": {}})", "effects"},
      {R"({"isMutable": true, "umbrellaContainers": {}, "effects": [{"effectClass": 1234}]})", "effects"},
      {R"({"isMutable": false, "umbrellaContainers": {}, "effects": [{"effectClass": 1000, "feature": "Intensity",
          "extent": {}, "parameters": "not data", "pixelOrder": {"type": 65544}, "pixelOrderGranularity": 0}]})",
       "effects[0]"},
      {R"("a store")", ""},
  };
  platform::DecodingContextScope reader;
  reader.set("ZQDocumentCreatorVersion", "5.9");
  for (const Case& each : cases) {
    auto read = decodeValue(json(each.record));
    ASSERT_FALSE(read) << each.record;
    EXPECT_NE(read.error().description().find(each.expected), std::string::npos)
        << each.record << " gave " << read.error().description();
    EXPECT_EQ(platform::DecodingContext::string("ZQDocumentCreatorVersion"), "5.9");
    EXPECT_FALSE(platform::DecodingContext::contains("ZQExpectsMutableFPStore"));
  }
  // The invalid fixture ID is a decoding error of our own domain.
  auto invalid = decodeValue(json(cases[3].record));
  const auto* error = std::any_cast<TarnovelError>(&invalid.error().customError);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(*error, TarnovelError::decodingError("Invalid fixture ID: 1234"));
}

TEST_F(PersistentFPStoreArchiveTests, DamagedPropertyListBytesFailToDecode) {
  auto data = platform::encodeToPropertyList(*sampleStore());
  ASSERT_TRUE(data);
  // Truncations and flipped bytes of a real record: an error or a store, never a crash.
  for (std::size_t length : {std::size_t{0}, std::size_t{8}, data->size() / 2, data->size() - 1}) {
    platform::Data truncated(data->begin(), data->begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_FALSE(platform::decodeFromPropertyList<std::shared_ptr<PersistentFPStore>>(truncated)) << length;
  }
  for (std::size_t index = 8; index < data->size(); index += 7) {
    platform::Data flipped = *data;
    flipped[index] ^= 0x5A;
    (void)platform::decodeFromPropertyList<std::shared_ptr<PersistentFPStore>>(flipped);
  }
}

}  // namespace persistent_fp_store_archive_tests
}  // namespace tarnovel
