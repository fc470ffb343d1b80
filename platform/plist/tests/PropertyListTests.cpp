#include "platform/plist/PropertyList.h"

#include "platform/plist/tests/support/PropertyListSamples.h"
#include "tests/support/AllocationMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarnovel::platform;
using namespace tarnovel::test;
using plist::Node;

namespace {

std::uint64_t objectCount(const Data& file) {
  std::uint64_t count = 0;
  for (std::size_t i = file.size() - 24; i < file.size() - 16; ++i) count = count << 8 | file[i];
  return count;
}

Node nested(std::size_t levels) {
  Node node = plist::Array{};
  for (std::size_t i = 1; i < levels; ++i) node = plist::Array{std::move(node)};
  return node;
}

}  // namespace

TEST(PropertyList, EveryValueKindSurvivesTheBinaryForm) {
  const Node tree = sampleTree(true);
  auto data = plist::writeBinary(tree);
  ASSERT_TRUE(data) << data.error().debugDescription();
  auto back = plist::read(*data, {.uids = true});
  ASSERT_TRUE(back) << back.error().debugDescription();
  EXPECT_EQ(*back, tree);

  // The edges of each kind, one at a time as the top object too.
  const Node edges[] = {
      Node(),
      Node(std::numeric_limits<std::int64_t>::min()),
      Node(std::uint64_t{INT64_MAX} + 1),
      Node(std::numeric_limits<std::uint64_t>::max()),
      Node(std::numeric_limits<double>::quiet_NaN()),
      Node(-0.0),
      Node(std::numeric_limits<double>::denorm_min()),
      Node(Date{-1e15}),  // long before any calendar a 32-bit date can hold
      Node(Date{63113904000.5}),
      Node(Date{std::numeric_limits<double>::infinity()}),
      Node(std::string("nul \0 inside", 12)),
      Node("\xF0\x9F\x8E\x9B surrogate pair, \xEF\xBF\xBD and \xE2\x80\x94"),
      Node(std::string(300, 'x')),  // a count beyond the marker's four bits
      Node(Data(70000, 0xAB)),      // and beyond two bytes of offsets
      Node(plist::Uid{std::numeric_limits<std::uint64_t>::max()}),
      Node(plist::Dict{{"", Node()}}),
  };
  for (const Node& edge : edges) {
    auto written = plist::writeBinary(edge);
    ASSERT_TRUE(written) << edge.description();
    auto read = plist::read(*written, {.uids = true});
    ASSERT_TRUE(read) << edge.description() << ": " << read.error().debugDescription();
    EXPECT_EQ(*read, edge);
  }
}

TEST(PropertyList, IntegersAreOneNodeWhateverTypeTheyWereMadeFrom) {
  EXPECT_EQ(Node(std::uint8_t{5}), Node(std::int64_t{5}));
  EXPECT_EQ(Node(std::uint64_t{5}).get<std::int64_t>() != nullptr, true);
  EXPECT_EQ(Node(std::numeric_limits<std::uint64_t>::max()).get<std::int64_t>(), nullptr);
  EXPECT_NE(Node(-1), Node(std::numeric_limits<std::uint64_t>::max()));
  EXPECT_EQ(Node(1).kind(), Node::Kind::integer);
  EXPECT_NE(Node(1), Node(1.0));
  EXPECT_NE(Node(true), Node(1));
  EXPECT_NE(Node(plist::Uid{1}), Node(1));
}

TEST(PropertyList, OutputIsDeterministicAndSharesEqualScalars) {
  const Node tree = sampleTree(true);
  EXPECT_EQ(plist::writeBinary(tree), plist::writeBinary(Node(tree)));

  // Twenty records of the same keys and values: each key and value once.
  plist::Array records;
  for (int i = 0; i < 20; ++i)
    records.push_back(plist::Dict{{"name", "Wash"},
                                  {"level", 0.5},
                                  {"on", true},
                                  {"ref", plist::Uid{3}},
                                  {"when", Date{10}},
                                  {"big", std::numeric_limits<std::uint64_t>::max()}});
  auto data = plist::writeBinary(Node(records));
  ASSERT_TRUE(data);
  EXPECT_EQ(objectCount(*data), 1u + 20u + 6u + 6u);  // the array, the records, six keys, six values
}

TEST(PropertyList, ReadDictionariesHaveUniqueKeysInFileOrderOrSorted) {
  // The writer writes what it is given, repeated keys included; readers keep
  // the last value.
  plist::Dict entries{{"b", 1}, {"a", 2}, {"b", 3}};
  for (int i = 0; i < 40; ++i) entries.emplace_back("k" + std::to_string(i % 20), i);
  auto data = plist::writeBinary(Node(entries));
  ASSERT_TRUE(data);

  auto inOrder = plist::read(*data);
  ASSERT_TRUE(inOrder);
  const plist::Dict& read = *inOrder->get<plist::Dict>();
  ASSERT_EQ(read.size(), 22u);
  EXPECT_EQ(read[0], (std::pair<std::string, Node>("b", 3)));
  EXPECT_EQ(read[1], (std::pair<std::string, Node>("a", 2)));
  EXPECT_EQ(read[2].first, "k0");
  EXPECT_EQ(*inOrder->find("k7"), Node(27));

  auto small = plist::read(*plist::writeBinary(Node(plist::Dict{{"b", 1}, {"a", 2}, {"b", 3}})));
  ASSERT_TRUE(small);
  EXPECT_EQ(*small, Node(plist::Dict{{"b", 3}, {"a", 2}}));

  auto sorted = plist::read(*data, {.sortKeys = true});
  ASSERT_TRUE(sorted);
  const plist::Dict& ordered = *sorted->get<plist::Dict>();
  ASSERT_EQ(ordered.size(), 22u);
  EXPECT_TRUE(std::is_sorted(ordered.begin(), ordered.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; }));
  EXPECT_EQ(*sorted->findSorted("b"), Node(3));
  EXPECT_EQ(*sorted->findSorted("k19"), Node(39));
  EXPECT_EQ(sorted->findSorted("c"), nullptr);
  EXPECT_EQ(Node(1).findSorted("a"), nullptr);
}

TEST(PropertyList, ReferencesAreReadOnlyWhenAsked) {
  const Node tree(
      plist::Dict{{"$top", plist::Dict{{"root", plist::Uid{1}}}}, {"$objects", plist::Array{"$null"}}});
  auto data = plist::writeBinary(tree);
  ASSERT_TRUE(data);
  EXPECT_TRUE(plist::read(*data, {.uids = true}));
  auto refused = plist::read(*data);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, static_cast<std::int64_t>(plist::PropertyListError::corrupt));

  // The XML form of a reference is a dictionary of one "CF$UID" integer.
  const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>ref</key><dict><key>CF$UID</key><integer>7</integer></dict>
  <key>large</key><dict><key>CF$UID</key><integer>18446744073709551615</integer></dict>
  <key>negative</key><dict><key>CF$UID</key><integer>-1</integer></dict>
  <key>text</key><dict><key>CF$UID</key><string>7</string></dict>
  <key>two keys</key><dict><key>CF$UID</key><integer>7</integer><key>x</key><true/></dict>
</dict></plist>)";
  auto withUids = plist::read(bytes(xml), {.uids = true});
  ASSERT_TRUE(withUids) << withUids.error().debugDescription();
  EXPECT_EQ(*withUids->find("ref"), Node(plist::Uid{7}));
  EXPECT_EQ(*withUids->find("large"), Node(plist::Uid{std::numeric_limits<std::uint64_t>::max()}));
  EXPECT_EQ(*withUids->find("negative"), Node(plist::Dict{{"CF$UID", -1}}));
  EXPECT_EQ(*withUids->find("text"), Node(plist::Dict{{"CF$UID", "7"}}));
  EXPECT_EQ(withUids->find("two keys")->kind(), Node::Kind::dictionary);
  auto withoutUids = plist::read(bytes(xml));
  ASSERT_TRUE(withoutUids);
  EXPECT_EQ(*withoutUids->find("ref"), Node(plist::Dict{{"CF$UID", 7}}));
}

TEST(PropertyList, WriterRefusesWhatCannotBeReadBack) {
  for (const Node& bad :
       {Node("\xC3\x28"), Node(plist::Dict{{"\xFF", 1}}), Node(plist::Array{"\xED\xA0\x80"})}) {
    auto result = plist::writeBinary(bad);
    ASSERT_FALSE(result) << bad.description();
    EXPECT_EQ(result.error().domain, plist::kPropertyListErrorDomain);
    EXPECT_EQ(result.error().code, static_cast<std::int64_t>(plist::PropertyListError::invalidValue));
  }
  // Nesting: the limit itself is written and read; one more level is not.
  auto atLimit = plist::writeBinary(nested(8), {.maxDepth = 8});
  ASSERT_TRUE(atLimit);
  EXPECT_TRUE(plist::read(*atLimit, {.maxDepth = 8}));
  EXPECT_FALSE(plist::read(*atLimit, {.maxDepth = 7}));
  EXPECT_FALSE(plist::writeBinary(nested(9), {.maxDepth = 8}));
  EXPECT_TRUE(plist::writeBinary(nested(plist::kDefaultMaxDepth)));
  EXPECT_FALSE(plist::writeBinary(nested(plist::kDefaultMaxDepth + 1)));
}

TEST(PropertyList, ReadsXMLWithEntitiesCommentsAndEveryValueKind) {
  const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Tarnovel//DTD PLIST 1.0//EN" "plist.dtd" [ <!ENTITY unused "x"> ]>
<plist version="1.0">
<!-- a comment -->
<dict>
  <key>text</key><string>a &lt;b&gt; &amp; &#233;&#x1F39B; <![CDATA[<raw>]]></string>
  <key>empty</key><string/>
  <key>numbers</key>
  <array>
    <integer>-9223372036854775808</integer><integer>18446744073709551615</integer><integer>0x1F</integer>
    <real>2.5e-3</real><real>+infinity</real><real>nan</real>
  </array>
  <key>flags</key><array><true/><false/></array>
  <key>date</key><date>2001-01-02T00:00:01Z</date>
  <key>old date</key><date>1970-01-01T00:00:00Z</date>
  <key>data</key><data>
    aGVs
    bG8=
  </data>
  <key>nothing</key><dict/>
</dict>
</plist>
)";
  auto tree = plist::read(bytes(xml));
  ASSERT_TRUE(tree) << tree.error().debugDescription();
  const Node expected(plist::Dict{
      {"text", "a <b> & é🎛 <raw>"},
      {"empty", ""},
      {"numbers", plist::Array{INT64_MIN, UINT64_MAX, 31, 2.5e-3, HUGE_VAL, NAN}},
      {"flags", plist::Array{true, false}},
      {"date", Date{86401}},
      {"old date", Date{-978307200}},
      {"data", Data{'h', 'e', 'l', 'l', 'o'}},
      {"nothing", plist::Dict{}},
  });
  EXPECT_EQ(*tree, expected);
}

// The damaged and hostile inputs that the keyed serialised forms, the keyed
// archives and the user defaults met before they shared this reader.
TEST(PropertyList, DamagedInputIsRefusedWithoutHarm) {
  Data valid = *plist::writeBinary(sampleTree(true));
  Data truncated(valid.begin(), valid.begin() + valid.size() / 2);
  Data badTrailer = valid;
  badTrailer[badTrailer.size() - 25] = 0xFF;  // object count far beyond the data
  Data zeroedTrailer = valid;
  std::fill(zeroedTrailer.end() - 32, zeroedTrailer.end(), 0);
  Data offsetOutOfRange = craftBinary({{0x09}});
  offsetOutOfRange[8 + 1 + 3] = 0xF0;  // the only offset points past the objects
  struct Case {
    const char* name;
    Data data;
    plist::ReadOptions options = {.uids = true};
  };
  const Case cases[] = {
      {"empty", {}},
      {"header only", bytes("bplist00")},
      {"other format version", bytes("bplist16" + std::string(60, '\0'))},
      {"not a property list", bytes("Tarnovel show file")},
      {"truncated", truncated},
      {"truncated to its header", Data(valid.begin(), valid.begin() + 40)},
      {"truncated by one byte", Data(valid.begin(), valid.end() - 1)},
      {"zeroed trailer", zeroedTrailer},
      {"object count beyond the data", badTrailer},
      {"reference out of range", craftBinary({{0xA1, 0x05}})},
      {"offset out of range", offsetOutOfRange},
      {"top object out of range", craftBinary({{0x09}}, 3)},
      {"array references past the end", craftBinary({{0xAF, 0x13, 0x40, 0, 0, 0, 0, 0, 0, 0}})},
      {"data past the end", craftBinary({{0x4F, 0x12, 0x7F, 0xFF, 0xFF, 0xFF}})},
      {"string count is negative",
       craftBinary({{0x5F, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}})},
      {"integer wider than 64 bits", craftBinary({{0x14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}})},
      {"unpaired surrogate", craftBinary({{0x61, 0xD8, 0x00}})},
      {"invalid UTF-8 text", craftBinary({{0x52, 0xC3, 0x28}})},
      {"dictionary key not a string", craftBinary({{0xD1, 0x01, 0x01}, {0x10, 0x05}})},
      {"dictionary key a reference", craftBinary({{0xD1, 0x01, 0x01}, {0x80, 0x00}})},
      {"unsupported object", craftBinary({{0x70, 0x01}})},
      {"reference when none are read", craftBinary({{0x80, 0x01}}), {}},
      {"reference of nine bytes", craftBinary({{0x88, 0, 0, 0, 0, 0, 0, 0, 0, 1}})},
      {"reference past the end", craftBinary({{0x87, 0, 0}})},
      {"cycle", craftBinary({{0xA1, 0x01}, {0xA1, 0x00}})},
      {"array that contains itself", craftBinary({{0xA1, 0x00}})},
      {"references multiplying the data", doublingBinary(60)},
      {"binary nesting too deep", deepBinary(100000)},
      {"binary nesting beyond a lower limit", deepBinary(300), {.maxDepth = 256}},
      {"XML nesting too deep",
       bytes("<plist>" + repeated("<array>", 100000) + repeated("</array>", 100000) + "</plist>")},
      {"XML nesting beyond a lower limit",
       bytes("<plist>" + repeated("<array>", 65) + repeated("</array>", 65) + "</plist>"),
       {.maxDepth = 64}},
      {"XML key without value", bytes("<plist><dict><key>a</key></dict></plist>")},
      {"XML not closed", bytes("<plist><array><integer>1</integer>")},
      {"XML with mismatched tags", bytes("<plist><array></dict></plist>")},
      {"XML bad integer", bytes("<plist><integer>12x</integer></plist>")},
      {"XML integer beyond 64 bits", bytes("<plist><integer>18446744073709551616</integer></plist>")},
      {"XML bad date", bytes("<plist><date>2001-02-29T00:00:00Z</date></plist>")},
      {"XML bad data", bytes("<plist><data>a*b</data></plist>")},
      {"XML unknown element", bytes("<plist><set/></plist>")},
      {"XML two values", bytes("<plist><true/><false/></plist>")},
      {"XML bad entity", bytes("<plist><string>&bogus;</string></plist>")},
      {"XML entity of a surrogate", bytes("<plist><string>&#xD800;</string></plist>")},
      {"XML not UTF-8", bytes("<plist><string>\xFF</string></plist>")},
      {"XML comment not closed", bytes("<plist><!-- <true/></plist>")},
  };
  for (const Case& c : cases) {
    auto result = plist::read(c.data, c.options);
    ASSERT_FALSE(result) << c.name << ": " << result->description();
    EXPECT_EQ(result.error().domain, plist::kPropertyListErrorDomain) << c.name;
    EXPECT_EQ(result.error().code, static_cast<std::int64_t>(plist::PropertyListError::corrupt)) << c.name;
    EXPECT_FALSE(result.error().localizedDescription.empty()) << c.name;
  }
  // Sharing within reason is read, and so is nesting up to the limit.
  auto modestSharing = plist::read(doublingBinary(6));  // 63 nodes from 6 objects
  ASSERT_TRUE(modestSharing) << modestSharing.error().debugDescription();
  EXPECT_EQ(modestSharing->get<plist::Array>()->size(), 2u);
  EXPECT_TRUE(plist::read(deepBinary(256), {.maxDepth = 256}));
  EXPECT_TRUE(plist::read(deepBinary(plist::kDefaultMaxDepth)));
}

// A small file whose shared arrays all end in one large text: each path to
// the text is a copy of it, so the file asks for 2^30 copies. The read stops
// once the copies reach a few times the file's size, not at a fixed floor.
TEST(PropertyList, SharedTextsAreCopiedOnlyInProportionToTheFile) {
  constexpr int kLevels = 30;
  std::vector<Data> objects;
  for (int i = 0; i < kLevels; ++i)
    objects.push_back({0xA2, static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(i + 1)});
  Data text{0x5F, 0x11};
  appendBigEndian(text, 60 * 1024, 2);
  text.insert(text.end(), 60 * 1024, 'x');
  objects.push_back(std::move(text));
  const Data file = craftBinary(objects);
  ASSERT_LT(file.size(), 62u * 1024);

  tarnovel::test::PeakAllocation peak;
  auto result = plist::read(file);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, static_cast<std::int64_t>(plist::PropertyListError::corrupt));
  EXPECT_NE(result.error().localizedDescription.find("multiply"), std::string::npos);
  if (tarnovel::test::allocationsAreMetered()) {
    EXPECT_LT(peak.bytes(), 8u << 20);
  }

  // The same text shared by a few references is read.
  objects.erase(objects.begin() + 3, objects.end() - 1);
  objects[2] = {0xA2, 3, 3};
  auto modest = plist::read(craftBinary(objects));
  ASSERT_TRUE(modest) << modest.error().debugDescription();
}

// What we write we read back, however often a long text repeats: a text
// shared by every record of a long list would ask the reader for more copies
// than the file's size allows, so the writer shares each copy only so far.
TEST(PropertyList, ALongTextInEveryRecordIsReadBack) {
  for (const std::string& text : {std::string(2000, 'n'), std::string(700, 'x') + "\u00e9\u6c34"}) {
    plist::Array records;
    for (int i = 0; i < 2000; ++i) records.push_back(plist::Dict{{"notes", text}, {text.substr(0, 40), i}});
    const Node tree = std::move(records);
    auto written = plist::writeBinary(tree);
    ASSERT_TRUE(written);
    auto read = plist::read(*written);
    ASSERT_TRUE(read) << read.error().debugDescription();
    EXPECT_TRUE(*read == tree);
  }
}

// Every outcome is a value or an error: never a crash, a hang or an
// unbounded allocation (the sanitizer builds run this too).
TEST(PropertyList, EveryTruncationAndByteFlipOfAFileIsHandled) {
  const Data valid = *plist::writeBinary(sampleTree(true));
  const plist::ReadOptions options{.maxDepth = 64, .uids = true, .sortKeys = true};
  for (std::size_t length = 0; length < valid.size(); ++length)
    EXPECT_FALSE(plist::read(std::span(valid.data(), length), options)) << length;
  std::size_t read = 0;
  for (std::size_t at = 0; at < valid.size(); ++at) {
    for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
      Data damaged = valid;
      damaged[at] ^= flip;
      auto result = plist::read(damaged, options);
      if (result)
        ++read;
      else
        EXPECT_EQ(result.error().code, static_cast<std::int64_t>(plist::PropertyListError::corrupt));
    }
  }
  EXPECT_GT(read, 0u);  // flips inside texts and numbers leave a sound file
}
