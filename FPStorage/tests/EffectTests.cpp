#include "FPStorage/Effect.h"

#include "FPStorage/ArchivedClasses.h"
#include "TarnovelBase/FixturePosition.h"
#include "TarnovelBase/TarnovelError.h"
#include "TarnovelBase/WrappedCurve.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "TarnovelBase/tests/support/ValueFormTesting.h"
#include "platform/archive/ArchiveError.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/plist/PropertyList.h"
#include "platform/undo/UndoManager.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tarnovel {
namespace effect_tests {

using platform::ArchiveValue;
using platform::CodingErrorKind;
using platform::CodingValue;
using platform::Data;
using platform::IndexSet;
using platform::UUID;
using Beams = EffectExtent::BeamsExtent;
using test::json;

using tarnovel::test::kNaN;

const UUID kA = *UUID::fromString("0F8FAD5B-D9CB-469F-A165-70867728950E");
const UUID kB = *UUID::fromString("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
const UUID kC = *UUID::fromString("F47AC10B-58CC-4372-A567-0E02B2C3D479");

// Fixture A with every beam, fixture B with beams 0 and 1.
EffectExtent sampleExtent() {
  EffectExtent extent;
  extent.setBeamsForFixture(Beams::all(), kA);
  extent.setBeamsForFixture(Beams::specific(IndexSet{0, 1}), kB);
  return extent;
}
constexpr std::string_view kSampleExtentForm =
    R"({"0F8FAD5B-D9CB-469F-A165-70867728950E": {"all": {}},
        "7C9E6679-7425-40DE-944B-E07FC1F90AE7": {"specific": {"_0": [[0, 2]]}}})";

// One value of every kind a parameters dictionary holds, NaN among them.
EffectParameters sampleParameters() {
  ArchiveValue::Dictionary nested{{std::string("level"), ArchiveValue(0.25)},
                                  {std::string("name"), ArchiveValue("inner")}};
  return EffectParameters{
      {"duration", ArchiveValue(2.5)},
      {"beatControlled", ArchiveValue(true)},
      {"pattern", ArchiveValue(std::int64_t{3000})},
      {"offset", ArchiveValue(kNaN)},
      {"values",
       ArchiveValue(ArchiveValue::Array{ArchiveValue(1), ArchiveValue("two"), ArchiveValue(nested)})},
      {"color0", ArchiveValue(ZQColor::colorWithRed(1, 0, 0))},
      {"position", ArchiveValue(ZQFixturePosition::positionWithPanAngle(1.5, -0.5))},
      {"wrappedCurve0", ArchiveValue(std::make_shared<WrappedCurve>(Curve::sine()))},
  };
}

// A custom order with explicit pixels, block size, repetition and options:
// every field that both archived forms keep (the keyed form drops the angle).
std::shared_ptr<const PixelOrder> sampleOrder() {
  OrderedPixelRefs refs{{0.0, {EffectPixelRef(kA)}}, {1.0, {EffectPixelRef(kB, 2), EffectPixelRef(kB, 3)}}};
  return PixelOrder::make(ZQPixelOrderType::customOrder, 2, 3, ZQPixelOrderOptions::fromCenter, refs, 0);
}

template <class T = MutableEffect>
std::shared_ptr<T> sampleEffect() {
  std::shared_ptr<Effect> effect =
      MutableEffect::make(EffectClass::curve, Feature::intensity, sampleParameters());
  auto mutableEffect = std::static_pointer_cast<MutableEffect>(effect);
  mutableEffect->setExtent(sampleExtent());
  mutableEffect->setPixelOrder(sampleOrder());
  mutableEffect->setPixelOrderGranularity(ZQPixelOrderGranularity::segment);
  if constexpr (std::is_same_v<T, MutableEffect>)
    return mutableEffect;
  else
    return mutableEffect->immutableEffect(true);
}

void expectSameOrder(const PixelOrder& order, const PixelOrder& expected) {
  EXPECT_EQ(order.type(), expected.type());
  EXPECT_EQ(order.blockSize(), expected.blockSize());
  EXPECT_EQ(order.repeatInterval(), expected.repeatInterval());
  EXPECT_EQ(order.options(), expected.options());
  EXPECT_EQ(order.orderedPixelRefs(), expected.orderedPixelRefs());
  EXPECT_EQ(order.angle(), expected.angle());
}

// Everything an archive keeps; changedParameter is never archived.
void expectSameContent(const Effect& effect, const Effect& expected) {
  EXPECT_EQ(effect.effectClass(), expected.effectClass());
  EXPECT_EQ(effect.feature(), expected.feature());
  EXPECT_EQ(effect.extent(), expected.extent());
  EXPECT_EQ(*effect.parameters(), *expected.parameters());
  expectSameOrder(*effect.pixelOrder(), *expected.pixelOrder());
  EXPECT_EQ(effect.pixelOrderGranularity(), expected.pixelOrderGranularity());
  EXPECT_FALSE(effect.changedParameter());
}

// The keys of an object's entry in "$objects", found by its class name; and
// the class chain of that entry.
struct ArchivedEntry {
  std::vector<std::string> keys;
  std::vector<std::string> classes;
};
std::optional<ArchivedEntry> archivedEntryOfClass(const Data& archive, std::string_view className) {
  auto root = platform::plist::read(archive, {.uids = true});
  if (!root) return std::nullopt;
  const auto* objects =
      root->find("$objects") ? root->find("$objects")->get<platform::plist::Array>() : nullptr;
  if (objects == nullptr) return std::nullopt;
  for (const auto& object : *objects) {
    const auto* classRef = object.find("$class");
    if (classRef == nullptr) continue;
    const auto* uid = classRef->get<platform::plist::Uid>();
    if (uid == nullptr || uid->value >= objects->size()) continue;
    const auto& classEntry = (*objects)[uid->value];
    const auto* name =
        classEntry.find("$classname") ? classEntry.find("$classname")->get<std::string>() : nullptr;
    if (name == nullptr || *name != className) continue;
    ArchivedEntry entry;
    for (const auto& [key, value] : *object.get<platform::plist::Dict>())
      if (key != "$class") entry.keys.push_back(key);
    for (const auto& chainName : *classEntry.find("$classes")->get<platform::plist::Array>())
      entry.classes.push_back(*chainName.get<std::string>());
    return entry;
  }
  return std::nullopt;
}

// Reads the object under "root" key by key, whatever its class is named.
std::map<std::string, ArchiveValue> archivedFields(const Data& archive, const std::string& className) {
  test::ArchiveProbe::keys = {"effectClass", "feature",    "extentData",
                              "parameters",  "pixelOrder", "pixelOrderGranularity",
                              "fixtureUUIDs"};
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(archive);
  EXPECT_TRUE(unarchiver);
  unarchiver->setClass<test::ArchiveProbe>(className);
  auto probe = unarchiver->decodeTopLevelObjectOfClass<test::ArchiveProbe>("root");
  EXPECT_TRUE(probe && *probe);
  return probe && *probe ? (*probe)->values : std::map<std::string, ArchiveValue>{};
}

Data plistOf(const EffectExtent& extent) {
  auto data = platform::encodeToPropertyList(extent);
  EXPECT_TRUE(data);
  return data ? *data : Data{};
}

Data keyedArchiveOf(const ArchiveValue& root) {
  platform::KeyedArchiver archiver;
  archiver.encodeValue(root, "root");
  auto data = archiver.finishEncoding();
  EXPECT_TRUE(data);
  return data ? *data : Data{};
}

class EffectTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registerFPStorageArchivedClasses();
    test::registerTestArchivedClasses();
  }
  void TearDown() override {
    Effect::setParametersMigrationHook(nullptr);
    Effect::setParametersNormalizationHook(nullptr);
    effect_testing::setExtentEncoder(nullptr);
  }
  void connect(MutableEffect& effect) {
    effect.setGetUndoManager([this] { return &undo; });
  }
  void endTurn() { undo.eventLoopTurnDidEnd(); }

  platform::NotificationCenter center;
  platform::UndoManager undo{center};
};

// ---- Construction, copies, text form ----

TEST_F(EffectTest, NewEffectsStartEmptyWithTheDefaultPixelOrder) {
  for (const std::shared_ptr<Effect>& effect :
       {Effect::make(EffectClass::pattern, Feature::color, {{"duration", ArchiveValue(1.0)}}),
        std::shared_ptr<Effect>(
            MutableEffect::make(EffectClass::pattern, Feature::color, {{"duration", ArchiveValue(1.0)}}))}) {
    EXPECT_EQ(effect->effectClass(), EffectClass::pattern);
    EXPECT_EQ(effect->feature(), Feature::color);
    EXPECT_TRUE(effect->extent().isEmpty());
    EXPECT_EQ(*effect->parameters(), (EffectParameters{{"duration", ArchiveValue(1.0)}}));
    const PixelOrder& order = *effect->pixelOrder();
    EXPECT_EQ(order.type(), ZQPixelOrderType::leftToRight);
    EXPECT_EQ(order.blockSize(), 1);
    EXPECT_EQ(order.repeatInterval(), 0);
    EXPECT_EQ(order.options(), ZQPixelOrderOptions::none);
    EXPECT_FALSE(order.orderedPixelRefs());
    EXPECT_EQ(order.angle(), 0);
    EXPECT_EQ(effect->pixelOrderGranularity(), ZQPixelOrderGranularity::fixture);
    EXPECT_FALSE(effect->changedParameter());
  }
  EXPECT_FALSE(Effect::make(EffectClass::curve, Feature::intensity, {})->isMutable());
  EXPECT_TRUE(MutableEffect::make(EffectClass::curve, Feature::intensity, {})->isMutable());
}

TEST_F(EffectTest, TextFormNamesClassKindFeatureAndFixtureCount) {
  auto effect = MutableEffect::make(EffectClass::fanning, Feature::panTilt, {});
  const auto text = [](const Effect& e) {
    std::string description = e.description();
    // The address sits between ": " and the next space.
    const auto start = description.find(": ") + 2;
    return description.erase(start, description.find(' ', start) - start);
  };
  EXPECT_EQ(text(*effect), "[FPStorage.MutableEffect:  fanning PanTilt (0 fixtures)]");
  effect->setExtent(EffectExtent::allBeamsOfFixtures({kA}));
  EXPECT_EQ(text(*effect), "[FPStorage.MutableEffect:  fanning PanTilt (1 fixture)]");
  effect->setExtent(EffectExtent::allBeamsOfFixtures({kA, kB, kC}));
  EXPECT_EQ(text(*effect->immutableEffect(true)), "[FPStorage.Effect:  fanning PanTilt (3 fixtures)]");
  EXPECT_NE(effect->description().find("0x"), std::string::npos);
}

TEST_F(EffectTest, CopyingAsAClass) {
  auto source = sampleEffect();
  source->setChangedParameter("duration");

  // An immutable effect asked for as one is itself.
  auto frozen = source->immutableEffect(true);
  EXPECT_EQ(frozen->immutableEffect(false), frozen);
  EXPECT_FALSE(frozen->isMutable());

  // Every other copy is a new object; the extent only when asked for.
  for (const bool keepFixtures : {true, false}) {
    for (const std::shared_ptr<const Effect>& from :
         {std::shared_ptr<const Effect>(source), std::shared_ptr<const Effect>(frozen)}) {
      auto copy = from->mutableEffect(keepFixtures);
      EXPECT_NE(copy.get(), from.get());
      EXPECT_TRUE(copy->isMutable());
      EXPECT_EQ(copy->effectClass(), EffectClass::curve);
      EXPECT_EQ(copy->feature(), Feature::intensity);
      EXPECT_EQ(*copy->parameters(), sampleParameters());
      EXPECT_EQ(copy->pixelOrder(), source->pixelOrder());  // the same order object
      EXPECT_EQ(copy->pixelOrderGranularity(), ZQPixelOrderGranularity::segment);
      EXPECT_EQ(copy->extent(), keepFixtures ? sampleExtent() : EffectExtent());
      EXPECT_FALSE(copy->changedParameter());
    }
    EXPECT_EQ(source->immutableEffect(keepFixtures)->extent(),
              keepFixtures ? sampleExtent() : EffectExtent());
  }
  EXPECT_NE(source->mutableEffect(true), source);
}

TEST_F(EffectTest, NormalizationHookShapesImmutableCopiesOnly) {
  std::vector<std::pair<EffectClass, std::string>> calls;
  Effect::setParametersNormalizationHook(
      [&](EffectClass effectClass, const Feature& feature, const EffectParameters& parameters) {
        calls.emplace_back(effectClass, feature.stringValue());
        EffectParameters normalized = parameters;
        normalized.erase("duration");
        return normalized;
      });
  auto source = sampleEffect();
  auto copy = source->immutableEffect(true);
  EXPECT_FALSE(copy->parameters()->contains("duration"));
  EXPECT_TRUE(source->parameters()->contains("duration"));
  EXPECT_EQ(calls, (std::vector<std::pair<EffectClass, std::string>>{{EffectClass::curve, "Intensity"}}));

  source->mutableEffect(true);
  copy->mutableEffect(false);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(copy->immutableEffect(true), copy);  // itself: no hook either
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(EffectTest, ParameterValuesCompareByValue) {
  const auto red = ArchiveValue(ZQColor::colorWithRed(1, 0, 0));
  const auto extended = ArchiveValue(std::make_shared<ZQExtendedColor>(ZQColor::colorWithRed(1, 0, 0)));
  struct Case {
    ArchiveValue a, b;
    bool equal;
  };
  const std::vector<Case> cases{
      {ArchiveValue(1), ArchiveValue(1.0), true},
      {ArchiveValue(true), ArchiveValue(1), true},
      {ArchiveValue(kNaN), ArchiveValue(kNaN), true},
      {ArchiveValue(0.5), ArchiveValue(0.25), false},
      {ArchiveValue(1), ArchiveValue("1"), false},
      {red, ArchiveValue(ZQColor::colorWithRed(1, 0, 0)), true},
      {red, ArchiveValue(ZQColor::colorWithHue(0, 1, 1)), false},  // another colour class
      {ArchiveValue(ZQFixturePosition::positionWithPanAngle(1, 2)),
       ArchiveValue(ZQFixturePosition::positionWithPanAngle(1, 2)), true},
      {ArchiveValue(std::make_shared<WrappedCurve>(Curve::sine())),
       ArchiveValue(std::make_shared<WrappedCurve>(Curve::sine())), true},
      {ArchiveValue(std::make_shared<WrappedCurve>(Curve::sine())),
       ArchiveValue(std::make_shared<WrappedCurve>(Curve())), false},
      {extended, extended, true},
      {extended, ArchiveValue(std::make_shared<ZQExtendedColor>(ZQColor::colorWithRed(1, 0, 0))), false},
      {ArchiveValue(ArchiveValue::Array{ArchiveValue(1), red}),
       ArchiveValue(ArchiveValue::Array{ArchiveValue(1.0), ArchiveValue(ZQColor::colorWithRed(1, 0, 0))}),
       true},
      {ArchiveValue(ArchiveValue::Array{ArchiveValue(1)}), ArchiveValue(ArchiveValue::Array{}), false},
      {ArchiveValue(ArchiveValue::Dictionary{{std::string("a"), red}}),
       ArchiveValue(
           ArchiveValue::Dictionary{{std::string("a"), ArchiveValue(ZQColor::colorWithRed(1, 0, 0))}}),
       true},
      {ArchiveValue(ArchiveValue::Dictionary{{std::string("a"), red}}),
       ArchiveValue(ArchiveValue::Dictionary{{std::string("b"), red}}), false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(effectParameterValuesEqual(cases[i].a, cases[i].b), cases[i].equal) << "case " << i;
    EXPECT_EQ(effectParameterValuesEqual(cases[i].b, cases[i].a), cases[i].equal) << "case " << i;
  }
  EXPECT_EQ(sampleParameters(), sampleParameters());
  EXPECT_NE(sampleParameters(), EffectParameters{});
}

// ---- Keyed archive ----

TEST_F(EffectTest, KeyedArchiveGoldenForm) {
  for (const bool isMutable : {false, true}) {
    SCOPED_TRACE(isMutable ? "ZQMutableEffect" : "ZQEffect");
    std::shared_ptr<const Effect> effect =
        isMutable ? std::shared_ptr<const Effect>(sampleEffect()) : sampleEffect<Effect>();
    const Data archive = test::archived(effect);
    const std::string className = isMutable ? "ZQMutableEffect" : "ZQEffect";

    auto entry = archivedEntryOfClass(archive, className);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->keys, (std::vector<std::string>{"effectClass", "feature", "extentData", "parameters",
                                                     "pixelOrder", "pixelOrderGranularity"}));
    EXPECT_EQ(entry->classes, isMutable
                                  ? (std::vector<std::string>{"ZQMutableEffect", "ZQEffect", "NSObject"})
                                  : (std::vector<std::string>{"ZQEffect", "NSObject"}));

    auto fields = archivedFields(archive, className);
    EXPECT_EQ(fields["effectClass"], ArchiveValue("ZQCurveEffect"));
    EXPECT_EQ(fields["feature"], ArchiveValue("Intensity"));
    ASSERT_TRUE(fields["extentData"].dataValue());
    EXPECT_EQ(platform::readPropertyList(*fields["extentData"].dataValue()), json(kSampleExtentForm));
    auto parameters = EffectParameters::fromArchiveValue(fields["parameters"]);
    ASSERT_TRUE(parameters);
    EXPECT_EQ(*parameters, sampleParameters());
    auto order = fields["pixelOrder"].objectAs<ZQPixelOrder>();
    ASSERT_TRUE(order);
    expectSameOrder(*order->pixelOrder(), *sampleOrder());
    EXPECT_EQ(fields["pixelOrderGranularity"], ArchiveValue(std::int64_t{1}));
    EXPECT_FALSE(fields.contains("fixtureUUIDs"));
  }
}

// An archive without "extentData" could not be read back: the effect (and
// so the whole archive around it) is not written at all.
TEST_F(EffectTest, AnExtentThatCannotBeEncodedFailsTheKeyedEncoding) {
  effect_testing::setExtentEncoder([](const EffectExtent&) -> std::expected<Data, platform::CodingError> {
    return std::unexpected(
        platform::CodingError{.kind = CodingErrorKind::invalidValue, .debugDescription = "refused"});
  });
  for (const bool isMutable : {false, true}) {
    platform::LogCapture log;
    std::shared_ptr<const Effect> effect =
        isMutable ? std::shared_ptr<const Effect>(sampleEffect()) : sampleEffect<Effect>();
    platform::KeyedArchiver archiver;
    archiver.encodeValue(ArchiveValue::arrayOf(std::vector<std::shared_ptr<const Effect>>{effect}),
                         "effects");
    EXPECT_FALSE(archiver.finishEncoding());
    EXPECT_TRUE(log.contains("*** Caught error while encoding EffectExtent: "));
    EXPECT_TRUE(log.contains("refused"));
  }
  effect_testing::setExtentEncoder(nullptr);
  EXPECT_TRUE(platform::KeyedArchiver::archivedData(sampleEffect()));
}

// The base fields of a hand-made archive of a movement effect on pan/tilt.
std::vector<std::pair<std::string, ArchiveValue>> handMadeFields() {
  return {
      {"effectClass", ArchiveValue("ZQMovementEffect")},
      {"feature", ArchiveValue("PanTilt")},
      {"extentData", ArchiveValue(plistOf(sampleExtent()))},
      {"parameters", sampleParameters().archiveValue()},
      {"pixelOrder", ArchiveValue(ZQPixelOrder::initWithPixelOrder(sampleOrder()))},
      {"pixelOrderGranularity", ArchiveValue(std::int64_t{1})},
  };
}

std::vector<std::pair<std::string, ArchiveValue>> withField(
    std::vector<std::pair<std::string, ArchiveValue>> fields, const std::string& key,
    std::optional<ArchiveValue> value) {
  std::erase_if(fields, [&](const auto& field) { return field.first == key; });
  if (value) fields.emplace_back(key, std::move(*value));
  return fields;
}

TEST_F(EffectTest, KeyedArchiveWrittenElsewhereReadsFieldByField) {
  for (const std::string className : {"ZQEffect", "ZQMutableEffect"}) {
    SCOPED_TRACE(className);
    auto read = test::unarchived<Effect>(test::archiveOfFields(className, handMadeFields()));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->isMutable(), className == "ZQMutableEffect");
    EXPECT_EQ(read->effectClass(), EffectClass::movement);
    EXPECT_EQ(read->feature(), Feature::panTilt);
    EXPECT_EQ(read->extent(), sampleExtent());
    EXPECT_EQ(*read->parameters(), sampleParameters());
    expectSameOrder(*read->pixelOrder(), *sampleOrder());
    EXPECT_EQ(read->pixelOrderGranularity(), ZQPixelOrderGranularity::segment);
  }
}

TEST_F(EffectTest, KeyedArchiveRoundTrips) {
  for (const bool isMutable : {false, true}) {
    std::shared_ptr<const Effect> effect =
        isMutable ? std::shared_ptr<const Effect>(sampleEffect()) : sampleEffect<Effect>();
    auto read = test::unarchived<Effect>(test::archived(effect));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->isMutable(), isMutable);
    EXPECT_NE(read, effect);
    expectSameContent(*read, *effect);
  }
  // An extended colour (equal only to itself) keeps its values.
  auto effect =
      MutableEffect::make(EffectClass::pattern, Feature::color,
                          {{"color", ArchiveValue(std::make_shared<ZQExtendedColor>(ZQExtendedColor::Fields{
                                         .color = ZQColor::colorWithRed(0, 1, 0), .amber = 0.5}))}});
  auto read = test::unarchived<Effect>(test::archived(effect));
  ASSERT_TRUE(read);
  auto color = read->parameters()->at("color").objectAs<ZQExtendedColor>();
  ASSERT_TRUE(color);
  EXPECT_EQ(color->amber(), 0.5);
  EXPECT_TRUE(color->color()->isEqual(*ZQColor::colorWithRed(0, 1, 0)));
}

TEST_F(EffectTest, KeyedArchiveOlderForms) {
  // A fixture list wins over extent data: each of its fixtures with all beams.
  auto fields =
      withField(handMadeFields(), "fixtureUUIDs", ArchiveValue::set({ArchiveValue(kA), ArchiveValue(kC)}));
  fields = withField(fields, "extentData", ArchiveValue(plistOf(EffectExtent::allBeamsOfFixtures({kB}))));
  auto read = test::unarchived<Effect>(test::archiveOfFields("ZQEffect", fields));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->extent(), EffectExtent::allBeamsOfFixtures({kA, kC}));

  // ... also without extent data.
  read = test::unarchived<Effect>(test::archiveOfFields("ZQEffect", withField(fields, "extentData", {})));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->extent(), EffectExtent::allBeamsOfFixtures({kA, kC}));

  // No granularity: fixtures.
  read = test::unarchived<Effect>(
      test::archiveOfFields("ZQEffect", withField(handMadeFields(), "pixelOrderGranularity", {})));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->pixelOrderGranularity(), ZQPixelOrderGranularity::fixture);
}

TEST_F(EffectTest, MigrationHookRewritesParametersOfKeyedReadsOnly) {
  std::vector<std::pair<EffectClass, std::string>> calls;
  Effect::setParametersMigrationHook(
      [&](EffectClass effectClass, const Feature& feature, const EffectParameters& parameters) {
        calls.emplace_back(effectClass, feature.stringValue());
        EffectParameters migrated = parameters;
        migrated["migrated"] = ArchiveValue(true);
        return migrated;
      });
  auto read = test::unarchived<Effect>(test::archiveOfFields("ZQEffect", handMadeFields()));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->parameters()->at("migrated"), ArchiveValue(true));
  EXPECT_EQ(calls, (std::vector<std::pair<EffectClass, std::string>>{{EffectClass::movement, "PanTilt"}}));

  auto structured = platform::encodeToPropertyList(std::shared_ptr<Effect>(sampleEffect()));
  ASSERT_TRUE(structured);
  ASSERT_TRUE(platform::decodeFromPropertyList<std::shared_ptr<Effect>>(*structured));
  EXPECT_EQ(calls.size(), 1u);

  // A read that fails before it gets there does not call it.
  EXPECT_FALSE(test::unarchived<Effect>(
      test::archiveOfFields("ZQEffect", withField(handMadeFields(), "feature", ArchiveValue("Sparkle")))));
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(EffectTest, DamagedKeyedArchivesMakeNoEffect) {
  enum class Outcome { noEffect, readFails };
  struct Case {
    std::string name;
    std::string key;
    std::optional<ArchiveValue> value;  // none: the key is left out
    Outcome outcome;
  };
  ArchiveValue::Dictionary integerKeys{{std::int64_t{1}, ArchiveValue(2)}};
  ArchiveValue::Dictionary uuidInside{
      {std::string("values"), ArchiveValue(ArchiveValue::Array{ArchiveValue(1), ArchiveValue(kA)})}};
  const std::vector<Case> cases{
      {"no effect class", "effectClass", std::nullopt, Outcome::noEffect},
      {"unknown effect class", "effectClass", ArchiveValue("ZQStrobeEffect"), Outcome::noEffect},
      {"effect class as number", "effectClass", ArchiveValue(1000), Outcome::readFails},
      {"no feature", "feature", std::nullopt, Outcome::noEffect},
      {"unknown feature", "feature", ArchiveValue("Sparkle"), Outcome::noEffect},
      {"no parameters", "parameters", std::nullopt, Outcome::noEffect},
      {"parameters as array", "parameters", ArchiveValue(ArchiveValue::Array{ArchiveValue(1)}),
       Outcome::noEffect},
      {"parameters with a number key", "parameters", ArchiveValue(integerKeys), Outcome::noEffect},
      {"parameters with a refused class deep inside", "parameters", ArchiveValue(uuidInside),
       Outcome::readFails},
      {"no extent", "extentData", std::nullopt, Outcome::noEffect},
      {"extent data not a property list", "extentData", ArchiveValue(Data{1, 2, 3}), Outcome::noEffect},
      {"extent keyed by no UUID", "extentData",
       ArchiveValue(*platform::writeBinaryPropertyList(json(R"({"1234": {"all": {}}})"))), Outcome::noEffect},
      {"extent with two beam cases", "extentData",
       ArchiveValue(*platform::writeBinaryPropertyList(
           json(R"({"0F8FAD5B-D9CB-469F-A165-70867728950E": {"all": {}, "none": {}}})"))),
       Outcome::noEffect},
      {"extent data as text", "extentData", ArchiveValue("extent"), Outcome::readFails},
      {"fixture list as array", "fixtureUUIDs", ArchiveValue(ArchiveValue::Array{ArchiveValue(kA)}),
       Outcome::readFails},
      {"fixture list with a text", "fixtureUUIDs", ArchiveValue::set({ArchiveValue("A")}),
       Outcome::readFails},
      {"no pixel order", "pixelOrder", std::nullopt, Outcome::noEffect},
      {"pixel order of another class", "pixelOrder",
       ArchiveValue(ZQFixturePosition::positionWithPanAngle(0, 0)), Outcome::readFails},
      {"negative granularity", "pixelOrderGranularity", ArchiveValue(-1), Outcome::noEffect},
      {"granularity as text", "pixelOrderGranularity", ArchiveValue("1"), Outcome::readFails},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    for (const std::string className : {"ZQEffect", "ZQMutableEffect"}) {
      platform::LogCapture log;
      const Data archive =
          test::archiveOfFields(className, withField(handMadeFields(), testCase.key, testCase.value));
      auto read = platform::KeyedUnarchiver::unarchivedObjectOfClass<Effect>(archive);
      if (testCase.outcome == Outcome::noEffect) {
        ASSERT_TRUE(read) << read.error().debugDescription();
        EXPECT_EQ(*read, nullptr);
      } else {
        EXPECT_FALSE(read);
      }
      const bool badExtent =
          testCase.key == "extentData" && testCase.outcome == Outcome::noEffect && testCase.value;
      EXPECT_EQ(log.contains("*** Caught error while decoding EffectExtent: "), badExtent);
    }
  }
}

// Every truncation and every flipped byte of an archive ends in an error or
// an effect, never a crash; an effect read from damaged bytes is complete.
template <class Read>
void expectDamageIsHandled(const Data& bytes, Read read) {
  for (std::size_t length = 0; length < bytes.size(); ++length)
    read(Data(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    Data damaged = bytes;
    damaged[i] ^= 0xFF;
    read(damaged);
  }
}

void expectComplete(const std::shared_ptr<Effect>& effect) {
  if (!effect) return;
  EXPECT_TRUE(effect->parameters());
  EXPECT_TRUE(effect->pixelOrder());
}

TEST_F(EffectTest, DamagedBytesNeverCrash) {
  platform::LogCapture quiet;
  expectDamageIsHandled(test::archived(sampleEffect()), [](const Data& bytes) {
    auto read = platform::KeyedUnarchiver::unarchivedObjectOfClass<Effect>(bytes);
    if (read) expectComplete(*read);
  });
  auto structured = platform::encodeToPropertyList(std::shared_ptr<Effect>(sampleEffect()));
  ASSERT_TRUE(structured);
  expectDamageIsHandled(*structured, [](const Data& bytes) {
    auto read = platform::decodeFromPropertyList<std::shared_ptr<MutableEffect>>(bytes);
    if (read) expectComplete(*read);
  });
}

// ---- Keyed serialised form ----

TEST_F(EffectTest, StructuredGoldenForm) {
  auto tree = platform::encodeToValue(std::shared_ptr<Effect>(sampleEffect()));
  ASSERT_TRUE(tree) << tree.error().description();
  const auto* record = tree->dictionaryValue();
  ASSERT_TRUE(record);
  std::vector<std::string> keys;
  for (const auto& [key, value] : *record) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"effectClass", "feature", "extent", "parameters", "pixelOrder",
                                            "pixelOrderGranularity"}));
  EXPECT_EQ(*record->find("effectClass"), CodingValue(3000));
  EXPECT_EQ(*record->find("feature"), CodingValue("Intensity"));
  EXPECT_EQ(*record->find("extent"), json(kSampleExtentForm));
  EXPECT_EQ(*record->find("pixelOrder"),
            json(R"({"type": 589824, "blockSize": 2, "repeatInterval": 3, "options": 256,
                     "orderedPixelRefs": [0.0, [{"fixtureID": "0F8FAD5B-D9CB-469F-A165-70867728950E"}],
                                          1.0, [{"fixtureID": "7C9E6679-7425-40DE-944B-E07FC1F90AE7", "beamGroupIndex": 2},
                                                {"fixtureID": "7C9E6679-7425-40DE-944B-E07FC1F90AE7", "beamGroupIndex": 3}]]})"));
  EXPECT_EQ(*record->find("pixelOrderGranularity"), CodingValue(1));

  // The parameters: a keyed archive holding the dictionary under "root".
  const Data* parametersData = record->find("parameters")->dataValue();
  ASSERT_TRUE(parametersData);
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(*parametersData);
  ASSERT_TRUE(unarchiver);
  auto root = unarchiver->read([](platform::KeyedUnarchiver& coder) {
    return coder.decodeValue("root", platform::AllowedClasses::anyClass());
  });
  ASSERT_TRUE(root);
  auto parameters = EffectParameters::fromArchiveValue(*root);
  ASSERT_TRUE(parameters);
  EXPECT_EQ(*parameters, sampleParameters());

  // NaN among the parameters and in nothing else here; JSON could not hold
  // it in the extent or the order either, so the form lives in property lists.
  EXPECT_TRUE(std::isnan(*parameters->at("offset").doubleValue()));
}

// A record written elsewhere: every field from literal values.
CodingValue handMadeRecord() {
  CodingValue record = json(R"({"effectClass": 6000, "feature": "custom--fog--burst",
      "extent": {"F47AC10B-58CC-4372-A567-0E02B2C3D479": {"specific": {"_0": [[1, 1]]}}},
      "pixelOrder": {"type": 65544, "angle": 0.5}, "pixelOrderGranularity": 0})");
  record.dictionaryValue()->set("parameters", keyedArchiveOf(sampleParameters().archiveValue()));
  return record;
}

TEST_F(EffectTest, StructuredRecordWrittenElsewhereReadsFieldByField) {
  auto read = platform::decodeFromValue<std::shared_ptr<MutableEffect>>(handMadeRecord());
  ASSERT_TRUE(read) << read.error().description();
  const auto& effect = *read;
  EXPECT_EQ(effect->effectClass(), EffectClass::fanning);
  EXPECT_EQ(effect->feature(), Feature::custom("custom--fog--burst"));
  EffectExtent extent;
  extent.setBeamsForFixture(Beams::specific(IndexSet{1}), kC);
  EXPECT_EQ(effect->extent(), extent);
  EXPECT_EQ(*effect->parameters(), sampleParameters());
  EXPECT_EQ(effect->pixelOrder()->type(), ZQPixelOrderType::customDirection);
  EXPECT_EQ(effect->pixelOrder()->angle(), 0.5);
  EXPECT_EQ(effect->pixelOrderGranularity(), ZQPixelOrderGranularity::fixture);
}

TEST_F(EffectTest, StructuredRoundTripsThroughPropertyLists) {
  // Lists of effects as a store writes them; the list's type picks the class read.
  std::vector<std::shared_ptr<Effect>> effects{sampleEffect(), sampleEffect<Effect>()};
  effects[1]->setChangedParameter("duration");
  auto data = platform::encodeToPropertyList(effects);
  ASSERT_TRUE(data) << data.error().description();

  auto immutable = platform::decodeFromPropertyList<std::vector<std::shared_ptr<Effect>>>(*data);
  ASSERT_TRUE(immutable) << immutable.error().description();
  auto editable = platform::decodeFromPropertyList<std::vector<std::shared_ptr<MutableEffect>>>(*data);
  ASSERT_TRUE(editable) << editable.error().description();
  ASSERT_EQ(immutable->size(), 2u);
  ASSERT_EQ(editable->size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_FALSE((*immutable)[i]->isMutable());
    expectSameContent(*(*immutable)[i], *effects[i]);
    expectSameContent(*(*editable)[i], *effects[i]);
  }
  // The angle of a custom direction survives this form.
  auto angled = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  angled->setPixelOrder(PixelOrder::make(ZQPixelOrderType::customDirection, 1, 0, ZQPixelOrderOptions::none,
                                         std::nullopt, 1.25));
  auto back = platform::decodeFromPropertyList<std::shared_ptr<Effect>>(
      *platform::encodeToPropertyList(std::shared_ptr<Effect>(angled)));
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)->pixelOrder()->angle(), 1.25);

  std::vector<std::shared_ptr<Effect>> withNull{nullptr};
  EXPECT_FALSE(platform::encodeToPropertyList(withNull));
}

TEST_F(EffectTest, DamagedStructuredRecordsFailToDecode) {
  struct Case {
    std::string name;
    std::string key;
    std::optional<CodingValue> value;  // none: the key is left out
    CodingErrorKind kind;
  };
  const std::vector<Case> cases{
      {"no granularity", "pixelOrderGranularity", std::nullopt, CodingErrorKind::keyNotFound},
      {"negative granularity", "pixelOrderGranularity", CodingValue(-1), CodingErrorKind::dataCorrupted},
      {"no effect class", "effectClass", std::nullopt, CodingErrorKind::keyNotFound},
      {"unknown effect class", "effectClass", CodingValue(1234), CodingErrorKind::dataCorrupted},
      {"effect class as text", "effectClass", CodingValue("ZQCurveEffect"), CodingErrorKind::typeMismatch},
      {"unknown feature", "feature", CodingValue("Sparkle"), CodingErrorKind::dataCorrupted},
      {"no extent", "extent", std::nullopt, CodingErrorKind::keyNotFound},
      {"extent with two beam cases", "extent",
       json(R"({"0F8FAD5B-D9CB-469F-A165-70867728950E": {"all": {}, "none": {}}})"),
       CodingErrorKind::typeMismatch},
      {"extent keyed by no UUID", "extent", json(R"({"1234": {"all": {}}})"), CodingErrorKind::dataCorrupted},
      {"no parameters", "parameters", std::nullopt, CodingErrorKind::keyNotFound},
      {"parameters as a dictionary", "parameters", json(R"({"duration": 1})"), CodingErrorKind::typeMismatch},
      {"parameters not an archive", "parameters", CodingValue(Data{0x62, 0x70}), CodingErrorKind::custom},
      {"parameters archive of an array", "parameters",
       CodingValue(keyedArchiveOf(ArchiveValue(ArchiveValue::Array{ArchiveValue(1)}))),
       CodingErrorKind::custom},
      {"parameters archive of nothing", "parameters", CodingValue(keyedArchiveOf(ArchiveValue())),
       CodingErrorKind::custom},
      {"parameters with a number key", "parameters",
       CodingValue(
           keyedArchiveOf(ArchiveValue(ArchiveValue::Dictionary{{std::int64_t{1}, ArchiveValue(1)}}))),
       CodingErrorKind::custom},
      {"parameters with a refused class", "parameters",
       CodingValue(
           keyedArchiveOf(ArchiveValue(ArchiveValue::Dictionary{{std::string("id"), ArchiveValue(kA)}}))),
       CodingErrorKind::custom},
      {"no pixel order", "pixelOrder", std::nullopt, CodingErrorKind::keyNotFound},
      {"null pixel order", "pixelOrder", CodingValue(), CodingErrorKind::valueNotFound},
      {"pixel order of type 0", "pixelOrder", json(R"({"type": 0})"), CodingErrorKind::dataCorrupted},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    CodingValue record = handMadeRecord();
    platform::CodingDictionary changed;
    for (const auto& [key, value] : *record.dictionaryValue())
      if (key != testCase.key) changed.set(key, value);
    if (testCase.value) changed.set(testCase.key, *testCase.value);
    auto read = platform::decodeFromValue<std::shared_ptr<MutableEffect>>(CodingValue(changed));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, testCase.kind) << read.error().description();
  }
}

TEST_F(EffectTest, StructuredParameterErrorsSayWhatWentWrong) {
  const auto readWithParameters = [](Data parameters) {
    CodingValue record = handMadeRecord();
    record.dictionaryValue()->set("parameters", std::move(parameters));
    return platform::decodeFromValue<std::shared_ptr<Effect>>(record);
  };
  auto missing = readWithParameters(keyedArchiveOf(ArchiveValue(ArchiveValue::Array{})));
  ASSERT_FALSE(missing);
  const auto* error = std::any_cast<TarnovelError>(&missing.error().customError);
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, TarnovelError::decodingError("Effect parameters missing."));

  // The unarchiver's own error is passed on as it is.
  auto refused = readWithParameters(
      keyedArchiveOf(ArchiveValue(ArchiveValue::Dictionary{{std::string("id"), ArchiveValue(kA)}})));
  ASSERT_FALSE(refused);
  const auto* archiveError = std::any_cast<platform::Error>(&refused.error().customError);
  ASSERT_TRUE(archiveError);
  EXPECT_EQ(archiveError->domain, platform::kKeyedArchiveErrorDomain);
  EXPECT_EQ(archiveError->code, static_cast<std::int64_t>(platform::KeyedArchiveError::classNotAllowed));
}

// ---- Changes, observation and undo ----

TEST_F(EffectTest, PropertyChangesAreUndoableWithTheirActionNames) {
  auto effect =
      MutableEffect::make(EffectClass::pattern, Feature::intensity, {{"duration", ArchiveValue(1.0)}});
  connect(*effect);
  const auto before = effect->pixelOrder();

  effect->setParameters({{"duration", ArchiveValue(2.0)}});
  endTurn();
  EXPECT_EQ(undo.undoActionName(), "Change Effect");
  effect->setPixelOrder(sampleOrder());
  endTurn();
  EXPECT_EQ(undo.undoActionName(), "Change Pixel Order");
  effect->setPixelOrderGranularity(ZQPixelOrderGranularity::segment);
  endTurn();
  EXPECT_EQ(undo.undoActionName(), "Change Pixel Granularity");
  EXPECT_EQ(undo.undoCount(), 3u);

  undo.undo();
  EXPECT_EQ(effect->pixelOrderGranularity(), ZQPixelOrderGranularity::fixture);
  undo.undo();
  EXPECT_EQ(effect->pixelOrder(), before);
  undo.undo();
  EXPECT_EQ(*effect->parameters(), (EffectParameters{{"duration", ArchiveValue(1.0)}}));
  EXPECT_EQ(undo.redoActionName(), "Change Effect");
  undo.redo();
  EXPECT_EQ(*effect->parameters(), (EffectParameters{{"duration", ArchiveValue(2.0)}}));

  // The same values again, in new objects where they are objects: nothing to undo.
  const std::size_t count = undo.undoCount();
  effect->setParameters({{"duration", ArchiveValue(2)}});
  effect->setPixelOrderGranularity(ZQPixelOrderGranularity::fixture);
  endTurn();
  EXPECT_EQ(undo.undoCount(), count);  // the granularity was 0 again after the undo
  auto withColor = MutableEffect::make(EffectClass::pattern, Feature::color,
                                       {{"color", ArchiveValue(ZQColor::colorWithRed(1, 0, 0))}});
  connect(*withColor);
  withColor->setParameters({{"color", ArchiveValue(ZQColor::colorWithRed(1, 0, 0))}});
  endTurn();
  EXPECT_EQ(undo.undoCount(), count);
  EXPECT_EQ(MutableEffect::classKeysToObserveForUndo(),
            (std::vector<std::string>{"parameters", "pixelOrder", "pixelOrderGranularity"}));
}

TEST_F(EffectTest, ChangesAreAnnouncedWithOldAndNewValues) {
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  std::vector<std::string> heard;
  std::vector<platform::Observation> observations;
  for (const std::string key : {"parameters", "pixelOrderGranularity", "observableExtent"})
    observations.push_back(effect->observe(
        key, platform::ObservingOptions::oldValue | platform::ObservingOptions::newValue,
        [&heard, key](const platform::KeyValueChange& change) {
          heard.push_back(key + ":" + change.oldValue.description() + "->" + change.newValue.description());
        }));
  effect->setChangedParameter("duration");
  effect->setParameters({{"duration", ArchiveValue(2.0)}});
  effect->setPixelOrderGranularity(ZQPixelOrderGranularity::segment);
  effect->setExtent(EffectExtent::allBeamsOfFixtures({kA}));  // no undo manager: applied and announced only
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[1], "pixelOrderGranularity:0->1");
  EXPECT_EQ(heard[2], "observableExtent:none->none");
  EXPECT_EQ(effect->value<EffectParameters>("parameters").value(),
            (EffectParameters{{"duration", ArchiveValue(2.0)}}));
  EXPECT_EQ(effect->value<std::optional<std::string>>("changedParameter").value(),
            std::optional<std::string>("duration"));
  EXPECT_EQ(effect->extent(), EffectExtent::allBeamsOfFixtures({kA}));
  EXPECT_EQ(undo.undoCount(), 0u);

  // By key, as bindings and undo write them.
  ASSERT_TRUE(effect->setValue("pixelOrderGranularity", 0));
  EXPECT_EQ(effect->pixelOrderGranularity(), ZQPixelOrderGranularity::fixture);
  // An immutable effect has its keys read-only.
  EXPECT_FALSE(effect->immutableEffect(true)->setValue("pixelOrderGranularity", 1));
}

TEST_F(EffectTest, ExtentChangesUndoAndRedo) {
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  connect(*effect);
  undo.beginUndoGrouping();
  effect->setExtent(sampleExtent());
  undo.setActionName("Add Fixtures");
  undo.endUndoGrouping();
  endTurn();
  EXPECT_EQ(undo.undoActionName(), "Add Fixtures");

  undo.undo();
  EXPECT_TRUE(effect->extent().isEmpty());
  undo.redo();
  EXPECT_EQ(effect->extent(), sampleExtent());
  undo.undo();
  EXPECT_TRUE(effect->extent().isEmpty());

  // An undo manager that is gone or absent records nothing.
  effect->setGetUndoManager([] { return nullptr; });
  effect->setExtent(sampleExtent());
  effect->setParameters({{"duration", ArchiveValue(3.0)}});
  endTurn();
  EXPECT_EQ(undo.undoCount(), 0u);
  EXPECT_EQ(effect->extent(), sampleExtent());
}

TEST_F(EffectTest, MatchingFixturesRemovesOneFixtureAtATime) {
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  effect->setExtent(EffectExtent::allBeamsOfFixtures({kA, kB, kC}));
  connect(*effect);

  std::vector<std::size_t> countsHeard;
  auto observation = effect->observe(
      "observableExtent", platform::ObservingOptions::none,
      [&](const platform::KeyValueChange&) { countsHeard.push_back(effect->extent().fixtureCount()); });
  effect->matchFixtures({kB});
  EXPECT_EQ(effect->extent(), EffectExtent::allBeamsOfFixtures({kB}));
  effect->matchFixtures({});
  EXPECT_TRUE(effect->extent().isEmpty());
  EXPECT_EQ(countsHeard, (std::vector<std::size_t>{2, 1, 0}));
  endTurn();

  // Each removal has its own undo action: undoing them in turn refills the
  // extent one fixture at a time.
  countsHeard.clear();
  undo.undo();
  EXPECT_EQ(countsHeard, (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_EQ(effect->extent(), EffectExtent::allBeamsOfFixtures({kA, kB, kC}));

  // An immutable effect keeps its extent.
  auto frozen = effect->immutableEffect(true);
  frozen->matchFixtures({});
  EXPECT_EQ(frozen->extent(), EffectExtent::allBeamsOfFixtures({kA, kB, kC}));
}

TEST_F(EffectTest, ReadEffectsAreObservedForUndo) {
  auto keyed = test::unarchived<MutableEffect>(test::archived(sampleEffect()));
  auto structured = platform::decodeFromPropertyList<std::shared_ptr<MutableEffect>>(
      *platform::encodeToPropertyList(std::shared_ptr<Effect>(sampleEffect())));
  ASSERT_TRUE(keyed);
  ASSERT_TRUE(structured);
  for (const auto& effect : {keyed, *structured}) {
    connect(*effect);
    effect->setPixelOrderGranularity(ZQPixelOrderGranularity::fixture);
    endTurn();
  }
  EXPECT_EQ(undo.undoCount(), 2u);
}

// ---- Threads ----

TEST_F(EffectTest, ReadersSeeWholeValuesWhileTheEditorChangesThem) {
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  constexpr int kEdits = 2000;
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done.load()) {
      // Every extent written covers one fixture with beams {i, i + 1}, every
      // parameter set holds "a" and "b" with the same number.
      const EffectExtent extent = effect->extent();
      for (const auto& [fixture, beams] : extent.beamsByFixtureID())
        if (beams.kind() != Beams::Kind::specific || beams.indexes().count() != 2) ++torn;
      const auto parameters = effect->parameters();
      if (parameters->size() == 2 && !(parameters->at("a") == parameters->at("b"))) ++torn;
      if (!effect->pixelOrder()) ++torn;
      if (std::to_underlying(effect->pixelOrderGranularity()) > 1) ++torn;
    }
  });
  for (int i = 0; i < kEdits; ++i) {
    EffectExtent extent;
    extent.setBeamsForFixture(
        Beams::specific(IndexSet{static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(i) + 1}),
        i % 2 == 0 ? kA : kB);
    effect->setExtent(std::move(extent));
    effect->setParameters({{"a", ArchiveValue(i)}, {"b", ArchiveValue(i)}});
    effect->setPixelOrder(PixelOrder::make(ZQPixelOrderType::leftToRight, i % 5, 0, ZQPixelOrderOptions::none,
                                           std::nullopt, 0));
    effect->setPixelOrderGranularity(static_cast<ZQPixelOrderGranularity>(i % 2));
  }
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace effect_tests
}  // namespace tarnovel
