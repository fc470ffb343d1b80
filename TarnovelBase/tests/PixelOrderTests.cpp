#include "TarnovelBase/EffectClass.h"
#include "TarnovelBase/EffectPixelRef.h"
#include "TarnovelBase/PixelOrder.h"
#include "TarnovelBase/tests/support/ValueFormTesting.h"

#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <limits>
#include <mutex>
#include <set>

namespace tarnovel {
namespace {

using platform::ArchiveValue;
using platform::CodingErrorKind;
using platform::Data;
using platform::UUID;
using namespace tarnovel::test;

const UUID kFixture = *UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
const UUID kOther = *UUID::fromString("0F8FAD5B-D9CB-469F-A165-70867728950E");
const std::string kFixtureText = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

// ---- Effect classes

TEST(EffectClass, RawValuesNamesAndClassNames) {
  EXPECT_EQ(initFromRawValue<EffectClass>(6000), EffectClass::fanning);
  EXPECT_EQ(initFromRawValue<EffectClass>(4000), std::nullopt);
  EXPECT_EQ(initFromRawValue<EffectClass>(5000), std::nullopt);
  EXPECT_EQ(
      std::vector(allCases<EffectClass>().begin(), allCases<EffectClass>().end()),
      (std::vector{EffectClass::pattern, EffectClass::movement, EffectClass::curve, EffectClass::fanning}));

  EXPECT_EQ(className(EffectClass::movement), "ZQMovementEffect");
  EXPECT_EQ(effectClassFromClassName("ZQCurveEffect"), EffectClass::curve);
  EXPECT_EQ(effectClassFromClassName("ZQFanningEffect"), EffectClass::fanning);
  for (std::string_view other : {"zqcurveeffect", "CurveEffect", "ZQCURVEEFFECT", ""})
    EXPECT_EQ(effectClassFromClassName(other), std::nullopt) << other;

  EXPECT_EQ(name(EffectClass::curve), "Curve");
  EXPECT_EQ(localizationKey(EffectClass::pattern), "EffectClassDisplayName-PatternEffect");
  for (EffectClass effectClass : allCases<EffectClass>())
    EXPECT_NE(localizedName(effectClass), localizationKey(effectClass)) << "no English text";
  EXPECT_EQ(templateImageName(EffectClass::curve), "EffectChooser-WaveTemplate");
  EXPECT_EQ(templateImageName(EffectClass::fanning), std::nullopt);

  expectForm(EffectClass::fanning, "6000");
  expectForm(EffectClass::pattern, "1000");
  EXPECT_EQ(platform::decodeFromJSON<EffectClass>("4000").error().kind, CodingErrorKind::dataCorrupted);
}

TEST(EffectClass, ColourModelsAndFanningMasks) {
  EXPECT_EQ(initFromRawValue<EffectColorModel>(2), EffectColorModel::cmy);
  EXPECT_EQ(initFromRawValue<EffectColorModel>(3), std::nullopt);
  EXPECT_EQ(name(EffectColorModel::hsb), "HSB");
  EXPECT_EQ(name(EffectColorModel::rgb), "RGB");

  const auto both = FanningSubfeaturesMask::pan | FanningSubfeaturesMask::tilt;
  EXPECT_EQ(both.rawValue, 3);
  EXPECT_TRUE(both.contains(FanningSubfeaturesMask::tilt));
  EXPECT_FALSE(FanningSubfeaturesMask::pan.contains(both));
  EXPECT_EQ(both & FanningSubfeaturesMask::pan, FanningSubfeaturesMask::pan);
  EXPECT_TRUE(FanningSubfeaturesMask{}.isEmpty());
  EXPECT_EQ(both.subtracting(FanningSubfeaturesMask::pan), FanningSubfeaturesMask::tilt);
}

// ---- Pixel references

TEST(EffectPixelRef, WholeFixturesDifferFromBeamGroups) {
  const EffectPixelRef whole(kFixture);
  const EffectPixelRef group0(kFixture, 0);
  EXPECT_NE(whole, group0);
  EXPECT_NE(std::hash<EffectPixelRef>{}(whole), std::hash<EffectPixelRef>{}(group0));
  EXPECT_EQ(group0, EffectPixelRef(kFixture, std::uint16_t{0}));
  EXPECT_NE(EffectPixelRef(kOther), whole);
  EXPECT_EQ(whole.description(), kFixtureText);
  EXPECT_EQ(group0.description(), "[" + kFixtureText + ".0]");
  EXPECT_EQ(EffectPixelRef(kFixture, 2).description(), "[" + kFixtureText + ".2]");
  EXPECT_EQ(ZQEffectPixelRef(EffectPixelRef(kFixture, 2)).description(), "[" + kFixtureText + ".2]");
}

TEST(EffectPixelRef, KeyedFormWritesTheIndexOnlyWhenThereIsOne) {
  expectForm(EffectPixelRef(kFixture), R"({"fixtureID": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})");
  expectForm(EffectPixelRef(kFixture, 65535),
             R"({"fixtureID": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "beamGroupIndex": 65535})");
  for (std::string_view index : {"70000", "-1", "18446744073709551615", "null"}) {
    auto read = platform::decodeFromJSON<EffectPixelRef>(
        std::string(R"({"fixtureID": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "beamGroupIndex": )") +
        std::string(index) + "}");
    ASSERT_TRUE(read) << index;
    EXPECT_EQ(*read, EffectPixelRef(kFixture)) << index;
  }
  EXPECT_EQ(platform::decodeFromJSON<EffectPixelRef>(R"({"beamGroupIndex": 1})").error().kind,
            CodingErrorKind::keyNotFound);
  EXPECT_EQ(platform::decodeFromJSON<EffectPixelRef>(
                R"({"fixtureID": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "beamGroupIndex": "1"})")
                .error()
                .kind,
            CodingErrorKind::typeMismatch);
}

class RefFields : public ArchivedFields {};

class ArchivedPixelOrders : public ::testing::Test {
 protected:
  void SetUp() override { registerTestArchivedClasses(); }

  static ArchiveValue refObject(EffectPixelRef ref) {
    return ArchiveValue(std::make_shared<ZQEffectPixelRef>(ref));
  }
  static std::shared_ptr<ZQPixelOrder> orderOf(std::vector<std::pair<std::string, ArchiveValue>> fields) {
    return unarchived<ZQPixelOrder>(archiveOfFields("ZQPixelOrder", std::move(fields)));
  }
};

TEST_F(ArchivedPixelOrders, PixelRefsKeepTheirUUIDAndBeamIndex) {
  for (const EffectPixelRef& ref :
       {EffectPixelRef(kFixture), EffectPixelRef(kFixture, 0), EffectPixelRef(kOther, 9)}) {
    const Data data = archived(std::make_shared<ZQEffectPixelRef>(ref));
    auto back = unarchived<ZQEffectPixelRef>(data);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pxRef(), ref);
    auto stored = archivedValues(data, "ZQEffectPixelRef", {"fixtureUUID", "beamIndex"});
    EXPECT_EQ(stored["fixtureUUID"].uuidValue(), ref.fixtureID);
    EXPECT_EQ(stored["beamIndex"], ArchiveValue(ref.beamGroupIndex ? std::int64_t{*ref.beamGroupIndex} : -1));
  }

  auto read = [](std::vector<std::pair<std::string, ArchiveValue>> fields) {
    return unarchived<ZQEffectPixelRef>(archiveOfFields("ZQEffectPixelRef", std::move(fields)));
  };
  EXPECT_EQ(read({{"fixtureUUID", kFixture}, {"beamIndex", -1}})->pxRef(), EffectPixelRef(kFixture));
  EXPECT_EQ(read({{"fixtureUUID", kFixture}, {"beamIndex", 70000}})->pxRef(), EffectPixelRef(kFixture));
  // The integer reader gives 0 for a missing key: beam group 0.
  EXPECT_EQ(read({{"fixtureUUID", kFixture}})->pxRef(), EffectPixelRef(kFixture, 0));
  // No fixture, no reference.
  EXPECT_EQ(read({{"beamIndex", 2}}), nullptr);
  EXPECT_EQ(read({{"fixtureUUID", kFixtureText}, {"beamIndex", 2}}), nullptr);
}

// ---- Pixel orders

bool sameFields(const PixelOrder& a, const PixelOrder& b) {
  return a.type() == b.type() && a.angle() == b.angle() && a.blockSize() == b.blockSize() &&
         a.repeatInterval() == b.repeatInterval() && a.options() == b.options() &&
         a.orderedPixelRefs() == b.orderedPixelRefs();
}
struct SameFields {
  bool operator()(const PixelOrder& a, const PixelOrder& b) const { return sameFields(a, b); }
};

TEST(PixelOrder, InitialiserKeepsTheValuesButBlockSizesBelowOne) {
  for (auto [given, stored] : {std::pair{0, 1}, {-3, 1}, {1, 1}, {2, 2}, {7, 7}})
    EXPECT_EQ(PixelOrder(ZQPixelOrderType::leftToRight, given, 0, ZQPixelOrderOptions::none, std::nullopt, 0)
                  .blockSize(),
              stored)
        << given;
  const OrderedPixelRefs refs{{0.5, {EffectPixelRef(kFixture)}}};
  const PixelOrder order(ZQPixelOrderType::customOrder, 3, -2, ZQPixelOrderOptions{0x303}, refs, 1.5);
  EXPECT_EQ(order.type(), ZQPixelOrderType::customOrder);
  EXPECT_EQ(order.repeatInterval(), -2);
  EXPECT_EQ(order.options(), ZQPixelOrderOptions{0x303});
  EXPECT_EQ(order.orderedPixelRefs(), refs);
  EXPECT_EQ(order.angle(), 1.5);
  EXPECT_DEATH(PixelOrder(ZQPixelOrderType{0}, 1, 0, ZQPixelOrderOptions::none, std::nullopt, 0),
               "needs a type");

  auto first = PixelOrder::makeDefault();
  auto second = PixelOrder::makeDefault();
  EXPECT_NE(first, second);  // different orders, however equal their fields
  EXPECT_TRUE(sameFields(*first, *second));
}

TEST(PixelOrder, DescriptionsAndTypeTests) {
  EXPECT_EQ(PixelOrder(ZQPixelOrderType::customDirection, 1, 0, ZQPixelOrderOptions::none, std::nullopt, 0)
                .description(),
            "[PixelOrder category=10000, index=8, blockSize=1, repeatInterval=0, orderedPixelRefs=nil]");
  EXPECT_EQ(
      PixelOrder(ZQPixelOrderType::byAddressDescending, 4, 2, ZQPixelOrderOptions::none, std::nullopt, 0)
          .description(),
      "[PixelOrder category=30000, index=0, blockSize=4, repeatInterval=2, orderedPixelRefs=nil]");
  const OrderedPixelRefs refs{{0, {EffectPixelRef(kFixture), EffectPixelRef(kFixture, 1)}}, {1, {}}};
  EXPECT_EQ(PixelOrder(ZQPixelOrderType::customOrder, 1, 0, ZQPixelOrderOptions::none, refs, 0).description(),
            "[PixelOrder category=90000, index=0, blockSize=1, repeatInterval=0, orderedPixelRefs={0.0: {" +
                kFixtureText + ", [" + kFixtureText + ".1]}, 1.0: {}}]");

  struct Case {
    ZQPixelOrderType type;
    bool directional, origin, beams;
  };
  for (const Case& test : {Case{ZQPixelOrderType::leftToRight, true, true, true},
                           Case{ZQPixelOrderType::customDirection, true, true, true},
                           Case{ZQPixelOrderType{0x1FFFF}, true, true, true},
                           Case{ZQPixelOrderType::byShortNameAscending, false, true, true},
                           Case{ZQPixelOrderType::byAddressDescending, false, true, true},
                           Case{ZQPixelOrderType{0x40000}, false, true, false},
                           Case{ZQPixelOrderType::randomFixed, false, false, true},
                           Case{ZQPixelOrderType::randomVariable, false, false, true},
                           Case{ZQPixelOrderType::customOrder, false, false, false},
                           Case{ZQPixelOrderType{0xA0000}, false, true, false},
                           Case{ZQPixelOrderType{0xFFFF}, false, true, false}}) {
    EXPECT_EQ(PixelOrder::isDirectional(test.type), test.directional)
        << std::hex << std::to_underlying(test.type);
    EXPECT_EQ(PixelOrder::allowsOrigin(test.type), test.origin) << std::hex << std::to_underlying(test.type);
    EXPECT_EQ(PixelOrder::allowsBeamGranularity(test.type), test.beams)
        << std::hex << std::to_underlying(test.type);
  }
}

TEST(PixelOrder, RandomFixedOrdersPutEachRefAloneAtItsOwnStep) {
  EXPECT_TRUE(PixelOrder::randomOrderedPixelRefs({}).empty());
  const PixelRefSet refs{EffectPixelRef(kFixture), EffectPixelRef(kFixture, 0), EffectPixelRef(kOther)};
  std::set<std::vector<EffectPixelRef>> sequences;
  for (int round = 0; round < 200; ++round) {
    const OrderedPixelRefs ordered = PixelOrder::randomOrderedPixelRefs(refs);
    ASSERT_EQ(ordered.size(), 3u);
    std::vector<EffectPixelRef> sequence;
    PixelRefSet all;
    double expectedPosition = 0;
    for (const auto& [position, step] : ordered) {
      EXPECT_EQ(position, expectedPosition++);
      ASSERT_EQ(step.size(), 1u);
      sequence.push_back(*step.begin());
      all.insert(*step.begin());
    }
    EXPECT_EQ(all, refs);
    sequences.insert(sequence);
  }
  // Six orders are possible; 200 draws that all came out alike would mean no shuffle.
  EXPECT_GT(sequences.size(), 1u);
}

TEST(PixelOrderForm, KeysAreWrittenOnlyUnderTheirConditions) {
  expectForm(*PixelOrder::makeDefault(), R"({"type": 65536})", SameFields{});
  const OrderedPixelRefs refs{{0, {EffectPixelRef(kFixture), EffectPixelRef(kFixture, 1)}}, {2.5, {}}};
  expectForm(PixelOrder(ZQPixelOrderType::customDirection, 3, 2, ZQPixelOrderOptions{0x110}, refs, 0.5),
             R"({"type": 65544, "angle": 0.5, "blockSize": 3, "repeatInterval": 2, "options": 272,
                 "orderedPixelRefs": [0.0, [{"fixtureID": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
                                            {"fixtureID": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                                             "beamGroupIndex": 1}],
                                      2.5, []]})",
             SameFields{});
  expectForm(PixelOrder(ZQPixelOrderType::customDirection, 1, 0, ZQPixelOrderOptions::none, std::nullopt, 0),
             R"({"type": 65544, "angle": 0.0})", SameFields{});

  // The angle belongs to custom directions only.
  const PixelOrder leftToRight(ZQPixelOrderType::leftToRight, 1, 0, ZQPixelOrderOptions::none, std::nullopt,
                               0.5);
  EXPECT_EQ(*platform::encodeToValue(leftToRight), json(R"({"type": 65536})"));
  EXPECT_EQ(platform::decodeFromValue<PixelOrder>(*platform::encodeToValue(leftToRight))->angle(), 0);

  // Held by pointer, as effects hold it; no order is nil.
  using Pointer = std::shared_ptr<const PixelOrder>;
  EXPECT_EQ(*platform::encodeToValue(Pointer()), platform::CodingValue());
  EXPECT_EQ(*platform::decodeFromJSON<Pointer>("null"), nullptr);
  auto pointer = platform::decodeFromJSON<Pointer>(R"({"type": 131072})");
  ASSERT_TRUE(pointer && *pointer);
  EXPECT_EQ((*pointer)->type(), ZQPixelOrderType{0x20000});
}

TEST(PixelOrderForm, StoredValuesAreReadAsTheyAreAndDamageIsRefused) {
  platform::LogCapture log;
  auto custom = platform::decodeFromJSON<PixelOrder>(R"({"type": 589824, "blockSize": 0})");
  ASSERT_TRUE(custom) << custom.error().description();
  EXPECT_EQ(custom->type(), ZQPixelOrderType::customOrder);
  EXPECT_EQ(custom->blockSize(), 0);
  EXPECT_EQ(custom->orderedPixelRefs(), std::nullopt);
  EXPECT_TRUE(log.contains("*** WARNING: Read a pixel order with block size 0"));
  EXPECT_EQ(platform::decodeFromJSON<PixelOrder>(R"({"type": 589824, "orderedPixelRefs": null})")
                ->orderedPixelRefs(),
            std::nullopt);

  const std::vector<std::pair<std::string_view, CodingErrorKind>> refused{
      {R"({})", CodingErrorKind::keyNotFound},
      {R"({"type": 0})", CodingErrorKind::dataCorrupted},
      {R"({"type": -65536})", CodingErrorKind::dataCorrupted},
      {R"({"type": "65536"})", CodingErrorKind::typeMismatch},
      {R"({"type": 65536, "options": -1})", CodingErrorKind::dataCorrupted},
      {R"({"type": 65536, "blockSize": 2.5})", CodingErrorKind::dataCorrupted},
      {R"({"type": 589824, "orderedPixelRefs": [0.0]})", CodingErrorKind::dataCorrupted},
      {R"({"type": 589824, "orderedPixelRefs": {"0": []}})", CodingErrorKind::typeMismatch},
      {R"({"type": 589824, "orderedPixelRefs": ["first", []]})", CodingErrorKind::typeMismatch},
  };
  for (const auto& [form, kind] : refused) {
    auto read = platform::decodeFromJSON<PixelOrder>(form);
    ASSERT_FALSE(read) << form;
    EXPECT_EQ(read.error().kind, kind) << form << ": " << read.error().description();
  }

  // NaN positions can only come in a property list.
  platform::CodingValue::Array steps{std::numeric_limits<double>::quiet_NaN(),
                                     platform::CodingValue::Array{}};
  platform::CodingDictionary form{{"type", 589824}, {"orderedPixelRefs", steps}};
  auto nanPosition = platform::decodeFromPropertyList<PixelOrder>(
      *platform::writeBinaryPropertyList(platform::CodingValue(form)));
  ASSERT_FALSE(nanPosition);
  EXPECT_EQ(nanPosition.error().kind, CodingErrorKind::dataCorrupted);
}

TEST_F(ArchivedPixelOrders, RoundTripsWithoutTheAngle) {
  const OrderedPixelRefs refs{{0.5, {EffectPixelRef(kFixture), EffectPixelRef(kOther, 3)}}, {2, {}}};
  const auto order =
      PixelOrder::make(ZQPixelOrderType::customDirection, 4, 3, ZQPixelOrderOptions{0x111}, refs, 1.25);
  const Data data = archived(ZQPixelOrder::initWithPixelOrder(order));
  auto back = unarchived<ZQPixelOrder>(data);
  ASSERT_TRUE(back);
  const PixelOrder& read = *back->pixelOrder();
  EXPECT_EQ(read.type(), ZQPixelOrderType::customDirection);
  EXPECT_EQ(read.blockSize(), 4);
  EXPECT_EQ(read.repeatInterval(), 3);
  EXPECT_EQ(read.options(), ZQPixelOrderOptions{0x111});
  EXPECT_EQ(read.orderedPixelRefs(), refs);
  EXPECT_EQ(read.angle(), 0);

  auto stored = archivedValues(
      data, "ZQPixelOrder",
      {"type", "blockSize", "repeat", "options", "orderedPixelRefs", "angle", "repeatInterval"});
  EXPECT_EQ(stored["type"], ArchiveValue(std::int64_t{0x10008}));
  EXPECT_EQ(stored["blockSize"], ArchiveValue(std::int64_t{4}));
  EXPECT_EQ(stored["repeat"], ArchiveValue(std::int64_t{3}));
  EXPECT_EQ(stored["options"], ArchiveValue(std::int64_t{0x111}));
  EXPECT_FALSE(stored.contains("angle"));
  EXPECT_FALSE(stored.contains("repeatInterval"));
  const auto* steps = stored["orderedPixelRefs"].dictionaryValue();
  ASSERT_NE(steps, nullptr);
  ASSERT_EQ(steps->size(), 2u);
  const auto& half = steps->at(0.5);
  ASSERT_NE(half.setValue(), nullptr);
  EXPECT_EQ(half.setValue()->size(), 2u);
  EXPECT_NE(half.setValue()->front().objectAs<ZQEffectPixelRef>(), nullptr);
  EXPECT_EQ(steps->at(2.0).setValue()->size(), 0u);

  // Without ordered refs the key holds nil.
  const Data plain = archived(ZQPixelOrder::initWithPixelOrder(PixelOrder::makeDefault()));
  auto none = archivedValues(plain, "ZQPixelOrder", {"orderedPixelRefs"});
  ASSERT_TRUE(none.contains("orderedPixelRefs"));
  EXPECT_TRUE(none["orderedPixelRefs"].isNull());
  auto plainBack = unarchived<ZQPixelOrder>(plain);
  ASSERT_TRUE(plainBack);
  EXPECT_TRUE(sameFields(*plainBack->pixelOrder(), *PixelOrder::makeDefault()));
  EXPECT_EQ(ZQPixelOrder::initWithPixelOrder(nullptr), nullptr);
}

TEST_F(ArchivedPixelOrders, OlderListsAndOtherWritersKeys) {
  const EffectPixelRef first(kFixture);
  const EffectPixelRef second(kOther, 1);
  auto legacy = orderOf({{"type", static_cast<std::int64_t>(ZQPixelOrderType::customOrder)},
                         {"blockSize", 0},
                         {"pixelRefs", ArchiveValue::Array{refObject(first), refObject(second)}}});
  ASSERT_TRUE(legacy);
  EXPECT_EQ(legacy->pixelOrder()->orderedPixelRefs(), (OrderedPixelRefs{{0, {first}}, {1, {second}}}));
  EXPECT_EQ(legacy->pixelOrder()->blockSize(), 1);

  // Integer positions from other writers are positions all the same.
  ArchiveValue::Dictionary byInteger{{std::int64_t{3}, ArchiveValue::set({refObject(first)})},
                                     {3.0, ArchiveValue::set({refObject(second)})}};
  auto integers = orderOf(
      {{"type", static_cast<std::int64_t>(ZQPixelOrderType::customOrder)}, {"orderedPixelRefs", byInteger}});
  ASSERT_TRUE(integers);
  EXPECT_EQ(integers->pixelOrder()->orderedPixelRefs(), (OrderedPixelRefs{{3, {first, second}}}));
}

TEST_F(ArchivedPixelOrders, DamagedArchivesMakeNoOrder) {
  const ArchiveValue type(static_cast<std::int64_t>(ZQPixelOrderType::randomFixed));
  const ArchiveValue goodSet = ArchiveValue::set({refObject(EffectPixelRef(kFixture))});
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, ArchiveValue>>>> damaged{
      {"no type", {{"blockSize", 1}}},
      {"type 0", {{"type", 0}}},
      {"negative type", {{"type", -65536}}},
      {"negative options", {{"type", type}, {"options", -1}}},
      {"ordered refs in a list", {{"type", type}, {"orderedPixelRefs", ArchiveValue::Array{goodSet}}}},
      {"a list where a set belongs",
       {{"type", type}, {"orderedPixelRefs", ArchiveValue::Dictionary{{0.0, ArchiveValue::Array{}}}}}},
      {"a number in a step",
       {{"type", type}, {"orderedPixelRefs", ArchiveValue::Dictionary{{0.0, ArchiveValue::set({1})}}}}},
      {"text positions",
       {{"type", type}, {"orderedPixelRefs", ArchiveValue::Dictionary{{std::string("0"), goodSet}}}}},
      {"older refs in a set", {{"type", type}, {"pixelRefs", goodSet}}},
  };
  for (const auto& [name, fields] : damaged) {
    auto object = orderOf(fields);
    EXPECT_EQ(object, nullptr) << name;
  }

  // A step holding a pixel ref that was not made (it names no fixture).
  static std::once_flag once;
  std::call_once(once, [] {
    platform::ClassRegistry::shared().registerClass<RefFields, ArchivedFields>("TestRefFields");
  });
  auto order = std::make_shared<ArchivedFields>();
  auto ref = std::make_shared<RefFields>();
  ref->fields = {{"beamIndex", 2}};
  order->fields = {{"type", type},
                   {"orderedPixelRefs", ArchiveValue::Dictionary{{0.0, ArchiveValue::set({ref})}}}};
  platform::KeyedArchiver archiver;
  archiver.setClassName<ArchivedFields>("ZQPixelOrder");
  archiver.setClassName<RefFields>("ZQEffectPixelRef");
  archiver.encodeObject(order, "root");
  EXPECT_EQ(unarchived<ZQPixelOrder>(*archiver.finishEncoding()), nullptr);

  // The same archive with sound values is read.
  auto sound = orderOf({{"type", type}, {"orderedPixelRefs", ArchiveValue::Dictionary{{0.0, goodSet}}}});
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->pixelOrder()->orderedPixelRefs(), (OrderedPixelRefs{{0, {EffectPixelRef(kFixture)}}}));
}

}  // namespace
}  // namespace tarnovel
