#include "platform/archive/tests/support/TestClasses.h"

#include "platform/archive/ArchiveError.h"
#include "platform/plist/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <thread>

#include <unistd.h>

namespace tarnovel::test {
namespace {

namespace fs = std::filesystem;

std::int64_t code(KeyedArchiveError error) {
  return static_cast<std::int64_t>(error);
}
class KeyedArchive : public ::testing::Test {
 protected:
  void SetUp() override { registerTestClasses(); }

  static KeyedUnarchiver open(const Data& data) {
    auto unarchiver = KeyedUnarchiver::forReadingFrom(data);
    if (!unarchiver) ADD_FAILURE() << unarchiver.error().debugDescription();
    return std::move(*unarchiver);
  }

  static Data archive(const std::shared_ptr<const Archivable>& root) {
    auto data = KeyedArchiver::archivedData(root);
    EXPECT_TRUE(data) << data.error().debugDescription();
    return data ? *data : Data{};
  }

  // The archive's "$objects" as a property list, for checks of the stored form.
  static plist::Node tree(const Data& data) {
    auto node = plist::read(data, {.uids = true});
    EXPECT_TRUE(node);
    return node ? *node : plist::Node{};
  }
  static std::multiset<std::string> classNamesOfObjects(const Data& data) {
    auto root = tree(data);
    const auto& objects = *root.find("$objects")->get<plist::Array>();
    std::multiset<std::string> names;
    for (const auto& object : objects) {
      const plist::Node* classRef = object.find("$class");
      if (!classRef) continue;
      names.insert(*objects[classRef->get<plist::Uid>()->value].find("$classname")->get<std::string>());
    }
    return names;
  }
};

TEST_F(KeyedArchive, RoundTripsEveryValueKindUnderKeysAndInCollections) {
  const UUID uuid = UUID::random();
  IndexSet manyRanges{0, 1, 2, 10};
  manyRanges.insert(IndexRange{std::uint64_t{1} << 40, 5});
  manyRanges.insert(IndexRange{std::numeric_limits<std::uint64_t>::max() - 1, 1});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();

  ArchiveValue::Dictionary byName{{"a", 1}, {"b", ArchiveValue::Array{1.5, "x", uuid}}};
  // Real keys are kept apart from integer keys of the same number.
  ArchiveValue::Dictionary byNumber{{std::int64_t{3}, "three"},
                                    {std::int64_t{-1}, Point{1, 2}},
                                    {3.0, "three as a real"},
                                    {-0.25, "a quarter below"}};
  // Tables by object identity: UUID keys, beside a text key.
  ArchiveValue::Dictionary byUUID{{uuid, "first"}, {UUID::random(), 2}, {"text", 3}};
  const ArchiveValue nested(ArchiveValue::Array{byName, byNumber, byUUID, ArchiveValue::set({1, 2, "two"}),
                                                ArchiveValue(), true, false, std::int64_t{-7}, nan,
                                                Size{1, 2}, Rect{{1, 2}, {3, 4}}, Date{-5.25}, Data{9, 8},
                                                manyRanges, ArchiveValue::Array{}});

  KeyedArchiver archiver;
  archiver.encodeBool(true, "bool");
  archiver.encodeInt64(std::numeric_limits<std::int64_t>::min(), "min");
  archiver.encodeInt64(std::numeric_limits<std::int64_t>::max(), "max");
  archiver.encodeInt64(-5, "negative");
  archiver.encodeDouble(-0.1, "double");
  archiver.encodeDouble(infinity, "infinity");
  archiver.encodeDouble(nan, "nan");
  archiver.encodeString("Zürich – 東京 🎭", "string");
  archiver.encodeString("", "empty");
  archiver.encodeData(Data{0, 1, 2, 255}, "data");
  archiver.encodeUUID(uuid, "uuid");
  archiver.encodeIndexSet(IndexSet{}, "noRanges");
  archiver.encodeIndexSet(IndexSet(IndexRange{5, 3}), "oneRange");
  archiver.encodeIndexSet(manyRanges, "manyRanges");
  archiver.encodePoint({1.5, -2}, "point");
  archiver.encodeSize({3, 4}, "size");
  archiver.encodeRect({{1, 2}, {3, 4}}, "rect");
  archiver.encodeDate(Date{123.5}, "date");
  archiver.encodeNil("nil");
  archiver.encodeInt64(9, "$dollar");
  archiver.encodeValue(nested, "nested");
  archiver.encodeValue(byUUID, "byUUID");
  archiver.encodeValue(ArchiveValue::setOf(std::vector<std::string>{"x", "y"}), "strings");
  auto data = archiver.finishEncoding();
  ASSERT_TRUE(data) << data.error().debugDescription();

  auto unarchiver = open(*data);
  EXPECT_TRUE(unarchiver.decodeBool("bool"));
  EXPECT_EQ(unarchiver.decodeInt64("min"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(unarchiver.decodeInt64("max"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(unarchiver.decodeInt64("negative"), -5);
  EXPECT_EQ(unarchiver.decodeDouble("double"), -0.1);
  EXPECT_EQ(unarchiver.decodeDouble("infinity"), infinity);
  EXPECT_TRUE(std::isnan(unarchiver.decodeDouble("nan")));
  EXPECT_EQ(unarchiver.decodeString("string"), "Zürich – 東京 🎭");
  EXPECT_EQ(unarchiver.decodeString("empty"), "");
  EXPECT_EQ(unarchiver.decodeData("data"), (Data{0, 1, 2, 255}));
  EXPECT_EQ(unarchiver.decodeUUID("uuid"), uuid);
  EXPECT_EQ(unarchiver.decodeIndexSet("noRanges"), IndexSet{});
  EXPECT_EQ(unarchiver.decodeIndexSet("oneRange"), IndexSet(IndexRange{5, 3}));
  EXPECT_EQ(unarchiver.decodeIndexSet("manyRanges"), manyRanges);
  EXPECT_EQ(unarchiver.decodePoint("point"), (Point{1.5, -2}));
  EXPECT_EQ(unarchiver.decodeSize("size"), (Size{3, 4}));
  EXPECT_EQ(unarchiver.decodeRect("rect"), (Rect{{1, 2}, {3, 4}}));
  EXPECT_EQ(unarchiver.decodeDate("date"), Date{123.5});
  EXPECT_EQ(unarchiver.decodeInt64("$dollar"), 9);
  EXPECT_EQ(unarchiver.decodeValue("nested", AllowedClasses::anyClass()), nested);
  EXPECT_EQ(unarchiver.decodeValue("strings", {ValueClass::set, ValueClass::string}).stringSet(),
            (std::set<std::string>{"x", "y"}));
  // A UUID key needs the UUID kind among the allowed classes.
  EXPECT_TRUE(unarchiver
                  .decodeValue("byUUID", {ValueClass::dictionary, ValueClass::number, ValueClass::string},
                               OnRefusal::readAsMissing)
                  .isNull());
  EXPECT_EQ(unarchiver.decodeValue(
                "byUUID", {ValueClass::dictionary, ValueClass::number, ValueClass::string, ValueClass::uuid}),
            ArchiveValue(byUUID));

  // Explicit nil is present but reads as none; a missing key reads as zero.
  EXPECT_TRUE(unarchiver.containsValueForKey("nil"));
  EXPECT_EQ(unarchiver.decodeString("nil"), std::nullopt);
  EXPECT_EQ(unarchiver.decodeObjectOfClass<TestProfile>("nil"), nullptr);
  EXPECT_FALSE(unarchiver.containsValueForKey("absent"));
  EXPECT_FALSE(unarchiver.decodeBool("absent"));
  EXPECT_EQ(unarchiver.decodeInt64("absent"), 0);
  EXPECT_EQ(unarchiver.decodeDouble("absent"), 0.0);
  EXPECT_EQ(unarchiver.decodeUUID("absent"), std::nullopt);
  EXPECT_TRUE(unarchiver.decodeValue("absent", AllowedClasses::anyClass()).isNull());
  EXPECT_FALSE(unarchiver.error());

  // Texts and numbers in collections are stored once; the "$" key is escaped.
  auto root = tree(*data);
  const auto& top = *root.find("$top");
  EXPECT_NE(top.find("$$dollar"), nullptr);
  EXPECT_EQ(top.find("$dollar"), nullptr);
}

TEST_F(KeyedArchive, SharedObjectsAndCyclesComeBackAsOneGraphWithoutLeaks) {
  auto universe = std::make_shared<TestUniverse>();
  universe->name = "Universe 1";
  for (int i = 0; i < 3; ++i) {
    auto fixture = std::make_shared<TestFixture>();
    fixture->universe = universe;
    fixture->address = i * 10 + 1;
    fixture->name = "PAR " + std::to_string(i);
    universe->fixtures.push_back(fixture);
  }
  universe->selected = universe->fixtures[1];
  const Data data = archive(universe);
  // The selected fixture is written once, though encoded twice.
  EXPECT_EQ(classNamesOfObjects(data).count("TestFixture"), 3u);

  std::weak_ptr<TestUniverse> decodedUniverse;
  {
    auto decoded = KeyedUnarchiver::unarchivedObjectOfClass<TestUniverse>(data);
    ASSERT_TRUE(decoded && *decoded);
    const auto& read = **decoded;
    EXPECT_EQ(read.name, "Universe 1");
    ASSERT_EQ(read.fixtures.size(), 3u);
    EXPECT_EQ(read.selected, read.fixtures[1]);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(read.fixtures[i]->address, i * 10 + 1);
      EXPECT_EQ(read.fixtures[i]->universe.lock(), *decoded);
    }
    decodedUniverse = *decoded;
  }
  EXPECT_TRUE(decodedUniverse.expired()) << "the decoded graph must not keep itself alive";

  // Starting from a fixture the cycle resolves the other way round.
  KeyedArchiver archiver;
  archiver.encodeObject(universe->fixtures[2], "fixture");
  archiver.encodeObject(universe, "universe");
  auto both = archiver.finishEncoding();
  ASSERT_TRUE(both);
  auto unarchiver = open(*both);
  auto fixture = unarchiver.decodeObjectOfClass<TestFixture>("fixture");
  auto owner = unarchiver.decodeObjectOfClass<TestUniverse>("universe");
  ASSERT_TRUE(fixture && owner);
  EXPECT_EQ(fixture->universe.lock(), owner);
  EXPECT_EQ(owner->fixtures[2], fixture);

  // An owning reference that would close a cycle is refused by its decoder.
  auto head = std::make_shared<TestChain>();
  head->next = std::make_shared<TestChain>();
  head->next->next = head;
  const Data cyclic = archive(head);
  head->next->next.reset();
  auto chain = KeyedUnarchiver::unarchivedObjectOfClass<TestChain>(cyclic);
  ASSERT_TRUE(chain && *chain);
  EXPECT_EQ((*chain)->next, nullptr) << "the link that closes the cycle is not made";

  // A fixture archived alone does not drag its universe along.
  auto alone = KeyedUnarchiver::unarchivedObjectOfClass<TestFixture>(archive(universe->fixtures[0]));
  ASSERT_TRUE(alone && *alone);
  EXPECT_EQ((*alone)->universe.lock(), nullptr);
  EXPECT_EQ((*alone)->name, "PAR 0");
}

TEST_F(KeyedArchive, ClassNamesArchivedUnderOtherNamesAndTranslatedWhenRead) {
  auto mutableProfile = std::make_shared<TestMutableProfile>();
  mutableProfile->name = "Spot";
  const Data data = archive(mutableProfile);
  EXPECT_EQ(classNamesOfObjects(data), (std::multiset<std::string>{"TestProfile"}));
  auto decoded = KeyedUnarchiver::unarchivedObjectOfClass<TestProfile>(data);
  ASSERT_TRUE(decoded && *decoded);
  EXPECT_EQ(typeid(**decoded), typeid(TestProfile)) << "reading yields the immutable class";
  EXPECT_EQ((*decoded)->name, "Spot");

  // An old class name, resolved to the current class by the reader.
  auto reset = std::make_shared<TestResetCapability>();
  reset->channel = 4;
  const Data old = archive(reset);
  auto translated = open(old);
  translated.setClass<TestCommandCapability>("TestResetCapability");
  auto capability = translated.decodeObjectOfClass<TestCapability>("root");
  ASSERT_TRUE(capability);
  EXPECT_EQ(capability->kind(), "command");
  EXPECT_EQ(capability->channel, 4);
  EXPECT_EQ(KeyedUnarchiver::unarchivedObjectOfClass<TestCapability>(old).value()->kind(), "reset");

  // A name chosen by one archiver only.
  KeyedArchiver archiver;
  archiver.setClassName<TestRangeCapability>("TestCommandCapability");
  archiver.encodeObject(std::make_shared<TestRangeCapability>(), "root");
  auto renamed = archiver.finishEncoding();
  ASSERT_TRUE(renamed);
  EXPECT_EQ(KeyedUnarchiver::unarchivedObjectOfClass<TestCapability>(*renamed).value()->kind(), "command");
  EXPECT_EQ(KeyedUnarchiver::unarchivedObjectOfClass<TestCapability>(
                archive(std::make_shared<TestRangeCapability>()))
                .value()
                ->kind(),
            "range");
}

TEST_F(KeyedArchive, KeylessValuesUseGenericKeysInOrder) {
  auto record = std::make_shared<TestRecord>();
  record->value = ArchiveValue("v");
  const Data data = archive(record);

  // The stored form: "$0" 7, "$1" an array object of two unsigned bytes, "$2" the text.
  auto root = tree(data);
  const auto& objects = *root.find("$objects")->get<plist::Array>();
  const auto& stored = objects[root.find("$top")->find("root")->get<plist::Uid>()->value];
  EXPECT_EQ(*stored.find("$0")->get<std::int64_t>(), 7);
  const auto& bytes = objects[stored.find("$1")->get<plist::Uid>()->value];
  EXPECT_EQ(*bytes.find("NS.count")->get<std::int64_t>(), 2);
  EXPECT_EQ(*bytes.find("NS.size")->get<std::int64_t>(), 1);
  EXPECT_EQ(*bytes.find("NS.type")->get<std::int64_t>(), 67);
  EXPECT_EQ(*bytes.find("$0")->get<std::int64_t>(), 12);
  EXPECT_EQ(*bytes.find("$1")->get<std::int64_t>(), 40);
  EXPECT_EQ(*objects[stored.find("$2")->get<plist::Uid>()->value].get<std::string>(), "tail");

  auto decoded = KeyedUnarchiver::unarchivedObjectOfClass<TestRecord>(data);
  ASSERT_TRUE(decoded && *decoded);
  EXPECT_EQ((*decoded)->value, ArchiveValue("v"));
  EXPECT_EQ((*decoded)->seven, 7);
  EXPECT_EQ((*decoded)->range, (std::vector<std::int64_t>{12, 40}));
  EXPECT_EQ((*decoded)->tail, "tail");

  // Another type or count is refused; the reading order still moves on.
  KeyedArchiver archiver;
  const std::vector<std::int64_t> shorts{1, -2, 3};
  archiver.encodeArrayOfIntegers(ArchivedIntegerType::int16, shorts);
  archiver.encodeArrayOfIntegers(ArchivedIntegerType::int16, shorts);
  auto arrays = archiver.finishEncoding();
  ASSERT_TRUE(arrays);
  auto unarchiver = open(*arrays);
  EXPECT_EQ(unarchiver.decodeArrayOfIntegers(ArchivedIntegerType::uint8, 3, OnRefusal::readAsMissing),
            std::nullopt);
  EXPECT_EQ(unarchiver.decodeArrayOfIntegers(ArchivedIntegerType::int16, 3), shorts);
  EXPECT_EQ(unarchiver.decodeArrayOfIntegers(ArchivedIntegerType::int16, 3), std::nullopt)
      << "no third array";
  auto strict = open(*arrays);
  EXPECT_EQ(strict.decodeArrayOfIntegers(ArchivedIntegerType::int16, 2), std::nullopt);
  ASSERT_TRUE(strict.error());
  EXPECT_EQ(strict.error()->code, code(KeyedArchiveError::wrongType));

  KeyedArchiver tooLarge;
  const std::vector<std::int64_t> outOfRange{256};
  tooLarge.encodeArrayOfIntegers(ArchivedIntegerType::uint8, outOfRange);
  auto refused = tooLarge.finishEncoding();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, code(KeyedArchiveError::invalidValue));
}

TEST_F(KeyedArchive, AllowedClassesRefuseEitherByFailingOrAsMissing) {
  auto profile = std::make_shared<TestProfile>();
  auto command = std::make_shared<TestCommandCapability>();
  auto range = std::make_shared<TestRangeCapability>();
  KeyedArchiver archiver;
  archiver.encodeObject(profile, "profile");
  archiver.encodeArrayOfObjects(std::vector<std::shared_ptr<TestCapability>>{command, range}, "capabilities");
  archiver.encodeValue(ArchiveValue::Dictionary{{std::int64_t{3}, "three"}}, "numbers");
  archiver.encodeObject(std::make_shared<TestCounted>(), "counted");
  archiver.encodeString("after", "after");
  auto data = archiver.finishEncoding();
  ASSERT_TRUE(data);

  // Failing: the read stops with the error, and nothing more is read.
  auto strict = open(*data);
  auto failed = strict.read([](KeyedUnarchiver& coder) {
    coder.decodeObjectOfClass<TestUniverse>("profile");
    ADD_FAILURE() << "the refusal must end the read";
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().domain, kKeyedArchiveErrorDomain);
  EXPECT_EQ(failed.error().code, code(KeyedArchiveError::classNotAllowed));
  EXPECT_EQ(strict.decodeString("after"), std::nullopt);

  // Missing: per call, or as the unarchiver's default.
  auto lenient = open(*data);
  EXPECT_EQ(lenient.decodeObjectOfClass<TestUniverse>("profile", OnRefusal::readAsMissing), nullptr);
  EXPECT_EQ(lenient.decodeString("after"), "after");
  lenient.setDefaultRefusal(OnRefusal::readAsMissing);
  EXPECT_EQ(lenient.decodeObjectOfClass<TestUniverse>("profile"), nullptr);
  EXPECT_NE(lenient.decodeObjectOfClass<TestProfile>("profile"), nullptr);
  EXPECT_FALSE(lenient.error());

  auto unarchiver = open(*data);
  unarchiver.setDefaultRefusal(OnRefusal::readAsMissing);
  // A base class admits its subclasses, not the other way round.
  auto capabilities = unarchiver.decodeArrayOfObjectsOfClass<TestCapability>("capabilities");
  ASSERT_TRUE(capabilities);
  ASSERT_EQ(capabilities->size(), 2u);
  EXPECT_EQ((*capabilities)[0]->kind(), "command");
  EXPECT_EQ((*capabilities)[1]->kind(), "range");
  EXPECT_EQ(unarchiver.decodeArrayOfObjectsOfClass<TestCommandCapability>("capabilities"), std::nullopt);
  // The check reaches into collections: keys too.
  EXPECT_TRUE(unarchiver.decodeValue("numbers", {ValueClass::dictionary, ValueClass::string}).isNull());
  auto numbers =
      unarchiver.decodeValue("numbers", {ValueClass::dictionary, ValueClass::string, ValueClass::number});
  ASSERT_NE(numbers.find(3), nullptr);
  EXPECT_EQ(*numbers.find(3), ArchiveValue("three"));
  EXPECT_TRUE(unarchiver.decodeValue("after", {ValueClass::number}).isNull());
  // A refused class is never made.
  const int before = TestCounted::decodeCount;
  EXPECT_EQ(unarchiver.decodeObjectOfClass<TestProfile>("counted"), nullptr);
  EXPECT_EQ(TestCounted::decodeCount, before);
  EXPECT_NE(unarchiver.decodeObjectOfClass<TestCounted>("counted"), nullptr);
  EXPECT_EQ(TestCounted::decodeCount, before + 1);
  EXPECT_FALSE(unarchiver.error());

  // A wrong type under a typed read fails like a refusal.
  auto typed = open(*data);
  EXPECT_EQ(typed.decodeString("profile"), std::nullopt);
  ASSERT_TRUE(typed.error());
  EXPECT_EQ(typed.error()->code, code(KeyedArchiveError::wrongType));
}

TEST_F(KeyedArchive, DecodingContextReachesDecodersAndNeverOutlivesTheRead) {
  {
    DecodingContextScope outer;
    outer.set("ZQDocumentCreatorVersion", "5.2");
    outer.set("ZQExpectsMutableFPStore", true);
    {
      DecodingContextScope inner;
      inner.set("ZQDocumentCreatorVersion", "3.1");
      inner.remove("ZQExpectsMutableFPStore");
      EXPECT_EQ(DecodingContext::string("ZQDocumentCreatorVersion"), "3.1");
      EXPECT_EQ(DecodingContext::boolean("ZQExpectsMutableFPStore"), std::nullopt);
    }
    EXPECT_EQ(DecodingContext::string("ZQDocumentCreatorVersion"), "5.2");
    EXPECT_EQ(DecodingContext::boolean("ZQExpectsMutableFPStore"), true);
    // Another thread has its own, empty context.
    bool seenElsewhere = true;
    std::thread([&] { seenElsewhere = DecodingContext::contains("ZQDocumentCreatorVersion"); }).join();
    EXPECT_FALSE(seenElsewhere);
  }
  EXPECT_FALSE(DecodingContext::contains("ZQDocumentCreatorVersion"));
  EXPECT_FALSE(DecodingContext::contains("ZQExpectsMutableFPStore"));
  EXPECT_FALSE(DecodingContext::setInInnermostScope("TestRelay", 1));

  KeyedArchiver archiver;
  archiver.encodeObject(std::make_shared<TestContextReader>(), "reader");
  archiver.encodeObject(std::make_shared<TestFailing>(), "failing");
  auto data = archiver.finishEncoding();
  ASSERT_TRUE(data);
  auto readDocument = [&](bool withFailure) {
    auto unarchiver = open(*data);
    DecodingContextScope context;
    context.set("ZQDocumentCreatorVersion", "4.4");
    return unarchiver.read([&](KeyedUnarchiver& coder) {
      auto reader = coder.decodeObjectOfClass<TestContextReader>("reader");
      EXPECT_EQ(DecodingContext::string("TestRelay"), "relayed") << "relayed within the read";
      if (withFailure) coder.decodeObjectOfClass<TestFailing>("failing");
      return reader->creatorVersion;
    });
  };
  EXPECT_EQ(readDocument(false), "4.4");
  EXPECT_FALSE(DecodingContext::contains("ZQDocumentCreatorVersion"));
  EXPECT_FALSE(DecodingContext::contains("TestRelay"));
  auto failed = readDocument(true);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().domain, "TestDomain");
  EXPECT_FALSE(DecodingContext::contains("ZQDocumentCreatorVersion"));
  EXPECT_FALSE(DecodingContext::contains("TestRelay"));
  try {
    DecodingContextScope context;
    context.set("ZQDocumentCreatorVersion", "4.4");
    throw std::runtime_error("reader gave up");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(DecodingContext::contains("ZQDocumentCreatorVersion"));
}

class LegacyReplacer : public KeyedUnarchiverDelegate {
 public:
  int calls = 0;
  std::shared_ptr<Archivable> unarchiverDidDecodeObject(KeyedUnarchiver&,
                                                        std::shared_ptr<Archivable> object) override {
    ++calls;
    if (auto legacy = std::dynamic_pointer_cast<TestLegacy>(object)) {
      auto profile = std::make_shared<TestProfile>();
      profile->name = "migrated " + legacy->name;
      return profile;
    }
    return object;
  }
};

TEST_F(KeyedArchive, DelegateAndDecodersMayReplaceObjectsOrGiveNone) {
  auto legacy = std::make_shared<TestLegacy>();
  legacy->name = "cuelist";
  auto profile = std::make_shared<TestProfile>();
  profile->name = "page";
  KeyedArchiver archiver;
  archiver.encodeValue(ArchiveValue::Array{legacy, profile}, "items");
  archiver.encodeObject(std::make_shared<TestNone>(), "none");
  archiver.encodeValue(ArchiveValue::Array{std::make_shared<TestNone>()}, "list");
  archiver.encodeObject(std::make_shared<TestShared>(), "shared1");
  archiver.encodeObject(std::make_shared<TestShared>(), "shared2");
  auto data = archiver.finishEncoding();
  ASSERT_TRUE(data);

  auto replacer = std::make_shared<LegacyReplacer>();
  auto unarchiver = open(*data);
  unarchiver.setDelegate(replacer);
  auto items =
      unarchiver.decodeValue("items", {ValueClass::array, classOf<TestLegacy>(), classOf<TestProfile>()});
  auto profiles = items.objectArray<TestProfile>();
  ASSERT_TRUE(profiles);
  EXPECT_EQ((*profiles)[0]->name, "migrated cuelist");
  EXPECT_EQ((*profiles)[1]->name, "page");
  EXPECT_EQ(replacer->calls, 2);

  // The allowed classes apply to the object that comes out.
  auto checked = open(*data);
  checked.setDelegate(replacer);
  EXPECT_TRUE(
      checked.decodeValue("items", {ValueClass::array, classOf<TestLegacy>()}, OnRefusal::readAsMissing)
          .isNull());

  // Decoders: none, or a shared instance for every copy.
  EXPECT_TRUE(unarchiver.containsValueForKey("none"));
  EXPECT_EQ(unarchiver.decodeObjectOfClass<TestNone>("none"), nullptr);
  EXPECT_EQ(unarchiver.decodeValue("list", {ValueClass::array, classOf<TestNone>()}),
            ArchiveValue(ArchiveValue::Array{ArchiveValue()}));
  EXPECT_EQ(unarchiver.decodeArrayOfObjectsOfClass<TestNone>("list", OnRefusal::readAsMissing), std::nullopt);
  EXPECT_EQ(unarchiver.decodeObjectOfClass<TestShared>("shared1"), TestShared::sharedInstance());
  EXPECT_EQ(unarchiver.decodeObjectOfClass<TestShared>("shared2"), TestShared::sharedInstance());
  EXPECT_FALSE(unarchiver.error());
}

TEST_F(KeyedArchive, ArchivesNestAsDataInsideArchives) {
  auto wrapper = std::make_shared<TestWrapper>();
  wrapper->profile = std::make_shared<TestProfile>();
  wrapper->profile->name = "inner";
  auto damaged = std::make_shared<TestWrapper>();
  damaged->profile = wrapper->profile;
  damaged->damage = textBytes("garbage!");
  KeyedArchiver archiver;
  archiver.encodeObject(wrapper, "wrapper");
  archiver.encodeObject(damaged, "damaged");
  archiver.encodeString("after", "after");
  auto data = archiver.finishEncoding();
  ASSERT_TRUE(data);

  auto unarchiver = open(*data);
  DecodingContextScope context;
  context.set("ZQDocumentCreatorVersion", "4.4");
  auto read = unarchiver.read([](KeyedUnarchiver& coder) {
    auto inner = coder.decodeObjectOfClass<TestWrapper>("wrapper");
    // The inner read failed, not the outer one: that wrapper is simply not made.
    EXPECT_EQ(coder.decodeObjectOfClass<TestWrapper>("damaged"), nullptr);
    EXPECT_EQ(coder.decodeString("after"), "after");
    return inner;
  });
  ASSERT_TRUE(read && *read);
  EXPECT_EQ((*read)->profile->name, "inner");
  EXPECT_EQ(DecodingContext::string("ZQDocumentCreatorVersion"), "4.4");
}

class TestEncodeFailing : public Archivable {
 public:
  void encodeWithCoder(KeyedArchiver& coder) const override {
    coder.encodeString("partial", "partial");
    coder.failWithError(Error("TestDomain", 7, "cannot be written"));
  }
  bool initWithCoder(KeyedUnarchiver&) override { return true; }
};

std::shared_ptr<TestChain> chainOf(int length) {
  std::shared_ptr<TestChain> head;
  for (int i = 0; i < length; ++i) {
    auto link = std::make_shared<TestChain>();
    link->next = head;
    head = link;
  }
  return head;
}

TEST_F(KeyedArchive, FailuresAbortTheReadOrTheWriteWithTheirError) {
  auto expectReadError = [&](const std::shared_ptr<Archivable>& object, const std::string& domain,
                             std::int64_t errorCode) {
    auto unarchiver = open(archive(object));
    auto result = unarchiver.read(
        [](KeyedUnarchiver& coder) { return coder.decodeObject("root", AllowedClasses::anyClass()); });
    ASSERT_FALSE(result) << typeid(*object).name();
    EXPECT_EQ(result.error().domain, domain) << result.error().debugDescription();
    EXPECT_EQ(result.error().code, errorCode) << result.error().debugDescription();
  };
  ClassRegistry::shared().registerClass<TestEncodeFailing>("TestEncodeFailing");
  expectReadError(std::make_shared<TestFailing>(), "TestDomain", 42);
  expectReadError(std::make_shared<TestThrowing>(), kKeyedArchiveErrorDomain,
                  code(KeyedArchiveError::corruptArchive));
  auto selfNeeding = std::make_shared<TestSelfNeeding>();
  selfNeeding->me = selfNeeding;  // a cycle the factory cannot resolve
  expectReadError(selfNeeding, kKeyedArchiveErrorDomain, code(KeyedArchiveError::corruptArchive));
  selfNeeding->me.reset();

  // Names the registry cannot make: unknown, or abstract.
  KeyedArchiver unknown;
  unknown.setClassName<TestLegacy>("NoSuchClass");
  unknown.setClassName<TestCommandCapability>("TestCapability");
  unknown.encodeObject(std::make_shared<TestLegacy>(), "legacy");
  unknown.encodeObject(std::make_shared<TestCommandCapability>(), "abstract");
  auto names = unknown.finishEncoding();
  ASSERT_TRUE(names);
  for (std::string key : {"legacy", "abstract"}) {
    auto unarchiver = open(*names);
    EXPECT_EQ(unarchiver.decodeObject(key, AllowedClasses::anyClass()), nullptr);
    ASSERT_TRUE(unarchiver.error()) << key;
    EXPECT_EQ(unarchiver.error()->code, code(KeyedArchiveError::unknownClass));
  }

  // Outside an entry point a failure is kept, and the unarchiver reads nothing more.
  KeyedArchiver two;
  two.encodeObject(std::make_shared<TestFailing>(), "failing");
  two.encodeString("fine", "fine");
  auto data = two.finishEncoding();
  ASSERT_TRUE(data);
  auto unarchiver = open(*data);
  EXPECT_EQ(unarchiver.decodeObject("failing", AllowedClasses::anyClass()), nullptr);
  ASSERT_TRUE(unarchiver.error());
  EXPECT_EQ(unarchiver.error()->code, 42);
  EXPECT_EQ(unarchiver.decodeString("fine"), std::nullopt);
  EXPECT_FALSE(unarchiver.read([](KeyedUnarchiver&) {}));

  // Encoding errors.
  auto unregistered = KeyedArchiver::archivedData(std::make_shared<TestUnregistered>());
  ASSERT_FALSE(unregistered);
  EXPECT_EQ(unregistered.error().code, code(KeyedArchiveError::invalidValue));
  auto failing = KeyedArchiver::archivedData(std::make_shared<TestEncodeFailing>());
  ASSERT_FALSE(failing);
  EXPECT_EQ(failing.error().code, 7);
  KeyedArchiver text;
  text.encodeString("ok", "first");
  text.encodeString("\xff\xfe", "broken");
  auto invalidText = text.finishEncoding();
  ASSERT_FALSE(invalidText);
  EXPECT_EQ(invalidText.error().code, code(KeyedArchiveError::invalidValue));
  KeyedArchiver nanKey;
  nanKey.encodeValue(ArchiveValue::Dictionary{{std::numeric_limits<double>::quiet_NaN(), 1}}, "positions");
  auto unordered = nanKey.finishEncoding();
  ASSERT_FALSE(unordered);
  EXPECT_EQ(unordered.error().code, code(KeyedArchiveError::invalidValue));
}

TEST_F(KeyedArchive, NestingIsBoundedTheSameWayWhenWrittenAndRead) {
  auto deep = KeyedArchiver::archivedData(chainOf(180));
  ASSERT_TRUE(deep) << deep.error().debugDescription();
  auto read = KeyedUnarchiver::unarchivedObjectOfClass<TestChain>(*deep);
  ASSERT_TRUE(read && *read);
  int length = 0;
  for (auto link = *read; link; link = link->next) ++length;
  EXPECT_EQ(length, 180);

  auto tooDeep = KeyedArchiver::archivedData(chainOf(300));
  ASSERT_FALSE(tooDeep);
  EXPECT_EQ(tooDeep.error().code, code(KeyedArchiveError::invalidValue));
}

TEST_F(KeyedArchive, PlistToolsReadOurArchivesAndWeReadTheirXMLForm) {
  const fs::path folder = fs::temp_directory_path() / ("tarnovel-archive-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  ::setenv("TARNOVEL_HOME", folder.c_str(), 1);
  auto profile = std::make_shared<TestMutableProfile>();
  profile->name = "Wash";
  KeyedArchiver archiver;
  archiver.encodeObject(profile, "fixtureProfile");
  archiver.encodeString("5.9", "savingAppVersion");
  archiver.encodeString("5.9", "requiredAppVersion");
  auto data = archiver.finishEncoding();
  ASSERT_TRUE(data);
  const fs::path binary = folder / "profile.tarnovelfxt";
  const fs::path xml = folder / "profile.xml";
  std::ofstream(binary, std::ios::binary).write(reinterpret_cast<const char*>(data->data()), data->size());
  std::ofstream(folder / "check.py") << R"(import plistlib, sys
d = plistlib.load(open(sys.argv[1], "rb"))
o = d["$objects"]
assert d["$archiver"] == "NSKeyedArchiver", d["$archiver"]
assert d["$version"] == 100000
assert o[0] == "$null"
t = d["$top"]
assert sorted(t) == ["fixtureProfile", "requiredAppVersion", "savingAppVersion"], t
p = o[t["fixtureProfile"].data]
c = o[p["$class"].data]
assert c["$classname"] == "TestProfile" and c["$classes"] == ["TestProfile", "NSObject"], c
assert o[p["name"].data] == "Wash"
assert o[t["requiredAppVersion"].data] == "5.9"
def xml_form(v):
    if isinstance(v, plistlib.UID): return {"CF$UID": v.data}
    if isinstance(v, dict): return {k: xml_form(e) for k, e in v.items()}
    if isinstance(v, list): return [xml_form(e) for e in v]
    return v
plistlib.dump(xml_form(d), open(sys.argv[2], "wb"), fmt=plistlib.FMT_XML)
)";
  const std::string command =
      "python3 '" + (folder / "check.py").string() + "' '" + binary.string() + "' '" + xml.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::ifstream in(xml, std::ios::binary);
  const Data xmlData((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto unarchiver = open(xmlData);
  auto decoded = unarchiver.decodeObjectOfClass<TestProfile>("fixtureProfile");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->name, "Wash");
  EXPECT_EQ(unarchiver.decodeString("savingAppVersion"), "5.9");
  fs::remove_all(folder);
}

template <int N>
class TestDynamic : public TestProfile {};

template <int... N>
void registerDynamicClasses(std::integer_sequence<int, N...>) {
  (ClassRegistry::shared().registerClass<TestDynamic<N>, TestProfile>("TestDynamic" + std::to_string(N)),
   ...);
}

TEST_F(KeyedArchive, IndependentArchiversRunOnSeveralThreadsWhileClassesAreRegistered) {
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  threads.emplace_back([] { registerDynamicClasses(std::make_integer_sequence<int, 40>()); });
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 40; ++i) {
        auto universe = std::make_shared<TestUniverse>();
        universe->name = "U" + std::to_string(t) + "-" + std::to_string(i);
        auto fixture = std::make_shared<TestFixture>();
        fixture->universe = universe;
        universe->fixtures.push_back(fixture);
        universe->selected = fixture;
        KeyedArchiver archiver;
        archiver.encodeObject(universe, "root");
        archiver.encodeObject(std::make_shared<TestContextReader>(), "reader");
        auto data = archiver.finishEncoding();
        if (!data) {
          ++failures;
          continue;
        }
        auto unarchiver = KeyedUnarchiver::forReadingFrom(*data);
        DecodingContextScope context;
        context.set("ZQDocumentCreatorVersion", std::to_string(t));
        auto decoded = unarchiver->decodeTopLevelObjectOfClass<TestUniverse>("root");
        auto reader = unarchiver->decodeObjectOfClass<TestContextReader>("reader");
        if (!decoded || !*decoded || (*decoded)->name != universe->name ||
            (*decoded)->fixtures.at(0)->universe.lock() != *decoded || !reader ||
            reader->creatorVersion != std::to_string(t))
          ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  EXPECT_NE(ClassRegistry::shared().classNamed("TestDynamic39"), nullptr);
}

}  // namespace
}  // namespace tarnovel::test
