#include "platform/archive/tests/support/TestClasses.h"

#include "platform/archive/ArchiveError.h"
#include "platform/plist/PropertyList.h"
#include "tests/support/AllocationMeter.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace tarnovel::test {
namespace {

using plist::Node;

Node uid(std::uint64_t value) {
  return Node{plist::Uid{value}};
}
Node text(std::string value) {
  return Node{std::move(value)};
}
Node integer(std::int64_t value) {
  return Node{value};
}
Node dict(std::initializer_list<std::pair<std::string, Node>> entries) {
  return Node{plist::Dict(entries)};
}
Node array(std::initializer_list<Node> items) {
  return Node{plist::Array(items)};
}
Node classNamed(const std::string& name) {
  return dict({{"$classname", text(name)}, {"$classes", array({text(name), text("NSObject")})}});
}

Node keyedArchive(Node top, plist::Array objects, std::string archiver = "NSKeyedArchiver",
                  std::int64_t version = 100000) {
  return dict({{"$archiver", text(std::move(archiver))},
               {"$version", integer(version)},
               {"$top", std::move(top)},
               {"$objects", Node{std::move(objects)}}});
}

Data bytesOf(const Node& root) {
  auto data = plist::writeBinary(root);
  EXPECT_TRUE(data);
  return data ? *data : Data{};
}

// A binary property list made of raw objects, with four-byte offsets and
// references, for structures no writer would make.
Data rawBinaryPlist(const std::vector<Data>& objects, std::uint32_t root = 0) {
  Data bytes = textBytes("bplist00");
  std::vector<std::uint32_t> offsets;
  for (const auto& object : objects) {
    offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
    bytes.insert(bytes.end(), object.begin(), object.end());
  }
  auto put = [&](std::uint64_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
      bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  };
  const std::uint64_t table = bytes.size();
  for (auto offset : offsets) put(offset, 4);
  for (int i = 0; i < 6; ++i) bytes.push_back(0);
  bytes.push_back(4);
  bytes.push_back(4);
  put(objects.size(), 8);
  put(root, 8);
  put(table, 8);
  return bytes;
}

Data arrayObject(std::initializer_list<std::uint32_t> refs) {
  Data object{static_cast<std::uint8_t>(0xA0 | refs.size())};
  for (auto ref : refs)
    for (int shift = 24; shift >= 0; shift -= 8) object.push_back(static_cast<std::uint8_t>(ref >> shift));
  return object;
}

// A universe with fixtures and a record of every value kind: the valid
// archive that the damaged ones start from.
Data validArchive() {
  auto universe = std::make_shared<TestUniverse>();
  universe->name = "Universe";
  for (int i = 0; i < 3; ++i) {
    auto fixture = std::make_shared<TestFixture>();
    fixture->universe = universe;
    fixture->address = i;
    fixture->name = "Fixture " + std::to_string(i);
    universe->fixtures.push_back(fixture);
  }
  auto record = std::make_shared<TestRecord>();
  record->value = ArchiveValue(
      ArchiveValue::Array{ArchiveValue::Dictionary{{"key", UUID::random()}, {std::int64_t{5}, Date{3}}},
                          ArchiveValue::set({1, "2"}), IndexSet{1, 2, 9, 200}, Point{1, 2},
                          Rect{{0, 0}, {1, 1}}, Data{1, 2, 3}, -2.5});
  KeyedArchiver archiver;
  archiver.encodeObject(universe, "root");
  archiver.encodeObject(record, "record");
  auto data = archiver.finishEncoding();
  EXPECT_TRUE(data);
  return data ? *data : Data{};
}

// Reads what a file reader would; the result is the first error, if any.
std::expected<void, Error> readEverything(const Data& data) {
  auto unarchiver = KeyedUnarchiver::forReadingFrom(data);
  if (!unarchiver) return std::unexpected(unarchiver.error());
  return unarchiver->read([](KeyedUnarchiver& coder) {
    coder.decodeValue("root", AllowedClasses::anyClass());
    coder.decodeObjectOfClass<TestUniverse>("root");
    coder.decodeObjectOfClass<TestRecord>("record");
  });
}

struct DamagedCase {
  std::string name;
  Data data;
  std::optional<KeyedArchiveError> expected;
};

std::vector<DamagedCase> damagedCases() {
  const Data valid = validArchive();
  auto truncated = [&](std::size_t size) { return Data(valid.begin(), valid.begin() + size); };
  using E = KeyedArchiveError;
  const Node top = dict({{"root", uid(2)}});
  std::vector<DamagedCase> cases{
      {"empty", {}, E::corruptArchive},
      {"not a property list", textBytes("hello, world"), E::corruptArchive},
      {"binary header only", textBytes("bplist00"), E::corruptArchive},
      {"truncated to its header", truncated(40), E::corruptArchive},
      {"truncated by half", truncated(valid.size() / 2), E::corruptArchive},
      {"truncated by one byte", truncated(valid.size() - 1), E::corruptArchive},
      {"zeroed trailer", [&] {
         Data data = valid;
         std::fill(data.end() - 32, data.end(), 0);
         return data;
       }(), E::corruptArchive},
      {"XML property list that is no archive",
       textBytes("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1</integer></dict></plist>"),
       E::corruptArchive},
      {"XML with a comment", textBytes("<plist version=\"1.0\"><!-- <array> --><dict/></plist>"), E::corruptArchive},
      {"XML with a quoted '>' in a tag", textBytes("<plist version=\"a>b\"><dict/></plist>"), E::corruptArchive},
      {"XML with mismatched tags", textBytes("<plist><array></dict></plist>"), E::corruptArchive},
      {"XML nested 100000 deep", [] {
         std::string xml = "<plist>";
         for (int i = 0; i < 100000; ++i) xml += "<array>";
         for (int i = 0; i < 100000; ++i) xml += "</array>";
         return textBytes(xml + "</plist>");
       }(), E::corruptArchive},
      {"binary nested 100000 deep", [] {
         std::vector<Data> objects;
         for (std::uint32_t i = 0; i < 100000; ++i) objects.push_back(i + 1 < 100000 ? arrayObject({i + 1}) : arrayObject({}));
         return rawBinaryPlist(objects);
       }(), E::corruptArchive},
      {"binary reference cycle", rawBinaryPlist({arrayObject({1}), arrayObject({0})}), E::corruptArchive},
      {"binary shared arrays doubling 60 times", [] {
         std::vector<Data> objects;
         for (std::uint32_t i = 0; i < 60; ++i) objects.push_back(arrayObject({i + 1, i + 1}));
         objects.push_back(arrayObject({}));
         return rawBinaryPlist(objects);
       }(), E::corruptArchive},
      {"binary reference out of range", rawBinaryPlist({arrayObject({7})}), E::corruptArchive},
      {"binary dictionary with a number as key", rawBinaryPlist({Data{0xD1, 0, 0, 0, 1, 0, 0, 0, 1}, Data{0x10, 5}}),
       E::corruptArchive},
      {"another archiver", bytesOf(keyedArchive(top, {text("$null")}, "SomethingElse")), E::corruptArchive},
      {"another version", bytesOf(keyedArchive(top, {text("$null")}, "NSKeyedArchiver", 5)), E::corruptArchive},
      {"object table without $null", bytesOf(keyedArchive(top, {text("null")})), E::corruptArchive},
      {"root reference out of range", bytesOf(keyedArchive(dict({{"root", uid(99)}}), {text("$null")})),
       E::corruptArchive},
      {"object without a class", bytesOf(keyedArchive(top, {text("$null"), text("x"), dict({{"a", integer(1)}})})),
       E::corruptArchive},
      {"class without a name",
       bytesOf(keyedArchive(top, {text("$null"), dict({{"$classes", array({})}}), dict({{"$class", uid(1)}})})),
       E::corruptArchive},
      {"unknown class",
       bytesOf(keyedArchive(top, {text("$null"), classNamed("NoSuchClass"), dict({{"$class", uid(1)}})})),
       E::unknownClass},
      {"array that contains itself",
       bytesOf(keyedArchive(top, {text("$null"), classNamed("NSArray"),
                                  dict({{"$class", uid(1)}, {"NS.objects", array({uid(2)})}})})),
       E::corruptArchive},
      {"dictionary with more keys than values",
       bytesOf(keyedArchive(top, {text("$null"), classNamed("NSDictionary"),
                                  dict({{"$class", uid(1)}, {"NS.keys", array({uid(3), uid(3)})},
                                        {"NS.objects", array({uid(3)})}}),
                                  text("k")})),
       E::corruptArchive},
      {"dictionary with a NaN key",
       bytesOf(keyedArchive(top, {text("$null"), classNamed("NSDictionary"),
                                  dict({{"$class", uid(1)}, {"NS.keys", array({uid(3)})},
                                        {"NS.objects", array({uid(3)})}}),
                                  Node{std::numeric_limits<double>::quiet_NaN()}})),
       E::wrongType},
      {"index set with an absurd range count",
       bytesOf(keyedArchive(top, {text("$null"), classNamed("NSIndexSet"),
                                  dict({{"$class", uid(1)}, {"NSRangeCount", integer(1'000'000'000'000)},
                                        {"NSRangeData", Node{Data{1, 2, 3, 4}}}})})),
       E::corruptArchive},
      {"UUID of three bytes",
       bytesOf(keyedArchive(top, {text("$null"), classNamed("NSUUID"),
                                  dict({{"$class", uid(1)}, {"NS.uuidbytes", Node{Data{1, 2, 3}}}})})),
       E::corruptArchive},
      {"arrays sharing their elements 40 times over", [] {
         plist::Array objects{text("$null"), classNamed("NSArray")};
         for (std::uint64_t i = 2; i < 42; ++i)
           objects.push_back(dict({{"$class", uid(1)}, {"NS.objects", array({uid(i + 1), uid(i + 1)})}}));
         objects.push_back(text("leaf"));
         return bytesOf(keyedArchive(dict({{"root", uid(2)}}), std::move(objects)));
       }(), E::corruptArchive},
      {"objects nested 1000 deep", [] {
         plist::Array objects{text("$null"), classNamed("TestChain")};
         for (std::uint64_t i = 2; i < 1002; ++i)
           objects.push_back(i + 1 < 1002 ? dict({{"$class", uid(1)}, {"next", uid(i + 1)}}) : dict({{"$class", uid(1)}}));
         return bytesOf(keyedArchive(dict({{"root", uid(2)}}), std::move(objects)));
       }(), E::corruptArchive},
      {"a class that is not allowed",
       bytesOf(keyedArchive(top, {text("$null"), classNamed("TestProfile"), dict({{"$class", uid(1)}})})),
       E::classNotAllowed},
      {"a number where a text belongs",
       bytesOf(keyedArchive(top, {text("$null"), classNamed("TestUniverse"),
                                  dict({{"$class", uid(1)}, {"name", integer(5)}})})),
       E::wrongType},
      {"a text where an array belongs",
       bytesOf(keyedArchive(top, {text("$null"), classNamed("TestUniverse"),
                                  dict({{"$class", uid(1)}, {"fixtures", uid(3)}}), text("not an array")})),
       E::classNotAllowed},
      {"key-less array with an absurd count",
       bytesOf(keyedArchive(dict({{"record", uid(2)}}),
                            {text("$null"), classNamed("TestRecord"),
                             dict({{"$class", uid(1)}, {"$0", integer(7)}, {"$1", uid(4)}}),
                             classNamed("_NSKeyedCoderOldStyleArray"),
                             dict({{"$class", uid(3)}, {"NS.count", integer(1'000'000'000'000'000)},
                                   {"NS.size", integer(1)}, {"NS.type", integer('C')}})})),
       E::wrongType},
  };
  return cases;
}

TEST(DamagedArchive, EveryDamagedInputIsAnError) {
  registerTestClasses();
  ASSERT_TRUE(readEverything(validArchive()));
  for (const auto& damaged : damagedCases()) {
    auto result = readEverything(damaged.data);
    ASSERT_FALSE(result) << damaged.name;
    if (damaged.expected) {
      EXPECT_EQ(result.error().domain, kKeyedArchiveErrorDomain) << damaged.name;
      EXPECT_EQ(result.error().code, static_cast<std::int64_t>(*damaged.expected))
          << damaged.name << ": " << result.error().debugDescription();
    }
  }
}

// One large text (or data) and an array of references to it: every
// reference hands out a copy, so a 270 KB file would decode into a gigabyte.
// The read stops once the copies reach a few times the file's size.
TEST(DamagedArchive, SharedTextsAndDataAreChargedByTheirSize) {
  struct Case {
    const char* name;
    Node shared;
  };
  const Case cases[] = {
      {"text", text(std::string(256 * 1024, 'x'))},
      {"data", Node{Data(256 * 1024, 0xA5)}},
  };
  for (const auto& c : cases) {
    auto archiveWithReferences = [&](std::size_t count) {
      plist::Array references(count, uid(3));
      return bytesOf(keyedArchive(dict({{"root", uid(2)}}),
                                  {text("$null"), classNamed("NSArray"),
                                   dict({{"$class", uid(1)}, {"NS.objects", Node{references}}}), c.shared}));
    };
    const Data hostile = archiveWithReferences(4000);
    ASSERT_LT(hostile.size(), 300u * 1024) << c.name;
    tarnovel::test::PeakAllocation peak;
    auto result = readEverything(hostile);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().code, static_cast<std::int64_t>(KeyedArchiveError::corruptArchive)) << c.name;
    EXPECT_NE(result.error().localizedDescription.find("more values than its size allows"), std::string::npos)
        << result.error().debugDescription();
    if (tarnovel::test::allocationsAreMetered()) {
      EXPECT_LT(peak.bytes(), 16u << 20) << c.name;
    }

    // A few references to it are read.
    auto modest = KeyedUnarchiver::forReadingFrom(archiveWithReferences(4));
    ASSERT_TRUE(modest);
    auto value = modest->read(
        [](KeyedUnarchiver& coder) { return coder.decodeValue("root", AllowedClasses::anyClass()); });
    ASSERT_TRUE(value) << value.error().debugDescription();
    EXPECT_EQ(value->arrayValue()->size(), 4u) << c.name;
  }
}

// Random damage to a valid archive: every outcome is a value or an error,
// never a crash, a hang or an unbounded allocation (run under the sanitizers).
TEST(DamagedArchive, RandomlyDamagedArchivesNeverCrash) {
  registerTestClasses();
  const Data valid = validArchive();
  std::mt19937 random(20240611);
  int rejected = 0;
  for (int round = 0; round < 1500; ++round) {
    Data damaged = valid;
    switch (round % 3) {
      case 0:
      case 1: {
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i)
          damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        break;
      }
      default:
        damaged.resize(random() % damaged.size());
        break;
    }
    if (!readEverything(damaged)) ++rejected;
  }
  EXPECT_GT(rejected, 0);
}

}  // namespace
}  // namespace tarnovel::test
