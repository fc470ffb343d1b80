#include "platform/coding/Serialization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace tarnovel::platform;

namespace {

Data bytes(std::string_view text) {
  return Data(text.begin(), text.end());
}

// Every kind of node that both property-list implementations know.
CodingValue sampleTree() {
  CodingDictionary record;
  record.set("ascii", "hello");
  record.set("unicode", "Grüße 🎛 \xE2\x80\x94");
  record.set("empty string", "");
  record.set("small", 42);
  record.set("negative", -7);
  record.set("int64 min", INT64_MIN);
  record.set("uint64 max", UINT64_MAX);
  record.set("large", std::int64_t{1} << 40);
  record.set("real", 0.25);
  record.set("infinity", -HUGE_VAL);
  record.set("true", true);
  record.set("false", false);
  record.set("data", Data{0, 1, 2, 0xFF});
  record.set("date", Date{86400 * 365});
  record.set("array", CodingValue::Array{1, "two", CodingValue::Array{3.5}, CodingDictionary{}});
  record.set("empty array", CodingValue::Array{});
  CodingDictionary many;
  for (int i = 0; i < 20; ++i) many.set("key " + std::to_string(i), CodingValue::Array{i, "shared text"});
  record.set("many", many);
  return record;
}

}  // namespace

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
  auto tree = readPropertyList(bytes(xml));
  ASSERT_TRUE(tree) << tree.error().description();
  CodingDictionary expected{
      {"text", "a <b> & é🎛 <raw>"},
      {"empty", ""},
      {"numbers", CodingValue::Array{INT64_MIN, UINT64_MAX, 31, 2.5e-3, HUGE_VAL, NAN}},
      {"flags", CodingValue::Array{true, false}},
      {"date", Date{86401}},
      {"old date", Date{-978307200}},
      {"data", Data{'h', 'e', 'l', 'l', 'o'}},
      {"nothing", CodingDictionary{}},
  };
  EXPECT_EQ(*tree, CodingValue(expected));
}

namespace {

// A binary property list made from raw objects, one-byte references and
// four-byte offsets, for shapes no writer makes.
Data craftBinary(const std::vector<Data>& objects, std::uint64_t top = 0) {
  Data out = bytes("bplist00");
  std::vector<std::uint32_t> offsets;
  for (const Data& object : objects) {
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    out.insert(out.end(), object.begin(), object.end());
  }
  std::uint64_t table = out.size();
  auto bigEndian = [&](std::uint64_t value, int size) {
    for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  for (std::uint32_t offset : offsets) bigEndian(offset, 4);
  out.insert(out.end(), 6, 0);
  out.push_back(4);
  out.push_back(1);
  bigEndian(objects.size(), 8);
  bigEndian(top, 8);
  bigEndian(table, 8);
  return out;
}

// Objects 0..n-2 are arrays holding the next one twice: 2^(n-1) leaves from n objects.
Data doublingBinary(int levels) {
  std::vector<Data> objects;
  for (int i = 0; i < levels - 1; ++i)
    objects.push_back({0xA2, static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(i + 1)});
  objects.push_back({0x09});
  return craftBinary(objects);
}

Data deepBinary(std::size_t levels) {
  Data out = bytes("bplist00");
  std::vector<std::uint32_t> offsets;
  for (std::size_t i = 0; i < levels; ++i) {
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    if (i + 1 == levels) {
      out.push_back(0xA0);
    } else {
      out.push_back(0xA1);
      for (int b = 3; b >= 0; --b) out.push_back(static_cast<std::uint8_t>((i + 1) >> (8 * b)));
    }
  }
  std::uint64_t table = out.size();
  auto bigEndian = [&](std::uint64_t value, int size) {
    for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  for (std::uint32_t offset : offsets) bigEndian(offset, 4);
  out.insert(out.end(), 6, 0);
  out.push_back(4);
  out.push_back(4);
  bigEndian(levels, 8);
  bigEndian(0, 8);
  bigEndian(table, 8);
  return out;
}

std::string repeated(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

}  // namespace

TEST(PropertyList, DamagedInputIsRefusedWithoutHarm) {
  Data valid = *writeBinaryPropertyList(sampleTree());
  Data truncated(valid.begin(), valid.begin() + valid.size() / 2);
  Data badTrailer = valid;
  badTrailer[badTrailer.size() - 25] = 0xFF;  // object count far beyond the data
  Data offsetOutOfRange = craftBinary({{0x09}});
  offsetOutOfRange[8 + 1 + 3] = 0xF0;  // the only offset points past the objects
  const std::pair<const char*, Data> cases[] = {
      {"empty", {}},
      {"header only", bytes("bplist00")},
      {"other format version", bytes("bplist16" + std::string(60, '\0'))},
      {"not a property list", bytes("Tarnovel show file")},
      {"truncated", truncated},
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
      {"unsupported object", craftBinary({{0x80, 0x01}})},
      {"cycle", craftBinary({{0xA1, 0x01}, {0xA1, 0x00}})},
      {"references multiplying the data", doublingBinary(60)},
      {"binary nesting too deep", deepBinary(100000)},
      {"XML nesting too deep",
       bytes("<plist>" + repeated("<array>", 100000) + repeated("</array>", 100000) + "</plist>")},
      {"XML key without value", bytes("<plist><dict><key>a</key></dict></plist>")},
      {"XML not closed", bytes("<plist><array><integer>1</integer>")},
      {"XML bad integer", bytes("<plist><integer>12x</integer></plist>")},
      {"XML integer beyond 64 bits", bytes("<plist><integer>18446744073709551616</integer></plist>")},
      {"XML bad date", bytes("<plist><date>2001-02-29T00:00:00Z</date></plist>")},
      {"XML bad data", bytes("<plist><data>a*b</data></plist>")},
      {"XML unknown element", bytes("<plist><set/></plist>")},
      {"XML two values", bytes("<plist><true/><false/></plist>")},
      {"XML bad entity", bytes("<plist><string>&bogus;</string></plist>")},
      {"XML not UTF-8", bytes("<plist><string>\xFF</string></plist>")},
  };
  for (const auto& [name, data] : cases) {
    auto result = readPropertyList(data);
    ASSERT_FALSE(result) << name;
    EXPECT_EQ(result.error().kind, CodingErrorKind::dataCorrupted) << name;
    EXPECT_FALSE(result.error().debugDescription.empty()) << name;
  }
  auto modestSharing = readPropertyList(doublingBinary(6));  // 63 nodes from 6 objects
  ASSERT_TRUE(modestSharing) << modestSharing.error().description();
  EXPECT_EQ(modestSharing->arrayValue()->size(), 2u);
}

TEST(PropertyList, EveryTruncationAndByteFlipOfAFileIsHandled) {
  Data valid = *writeBinaryPropertyList(sampleTree());
  std::size_t refused = 0;
  for (std::size_t length = 0; length < valid.size(); ++length) {
    refused += !readPropertyList(std::span(valid.data(), length));
  }
  EXPECT_EQ(refused, valid.size());
  for (std::size_t at = 0; at < valid.size(); ++at) {
    for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
      Data damaged = valid;
      damaged[at] ^= flip;
      auto result = readPropertyList(damaged);  // a value or an error; never a crash
      if (!result) {
        EXPECT_EQ(result.error().kind, CodingErrorKind::dataCorrupted);
      }
    }
  }
}

TEST(JSON, ReadsAndWritesTheTree) {
  auto tree = readJSON(
      R"({"b": [1, -2, 2.5, 1.0, true, null, "é\u00e9\ud83c\udf9b"], "a": {}, "n": 18446744073709551615})");
  ASSERT_TRUE(tree) << tree.error().description();
  EXPECT_EQ(*tree, CodingValue(CodingDictionary{
                       {"b", CodingValue::Array{1, -2, 2.5, 1.0, true, nullptr, "éé🎛"}},
                       {"a", CodingDictionary{}},
                       {"n", UINT64_MAX},
                   }));
  EXPECT_EQ(*writeJSON(*tree),
            R"({"a":{},"b":[1,-2,2.5,1.0,true,null,"éé🎛"],"n":18446744073709551615})");
  EXPECT_EQ(*writeJSON(CodingValue(Data{1, 2, 3})), R"("AQID")");

  auto invalidText = writeJSON(CodingValue(CodingDictionary{{"name", "\xFF"}}));
  ASSERT_FALSE(invalidText);
  EXPECT_EQ(invalidText.error().kind, CodingErrorKind::invalidValue);
  EXPECT_EQ(codingPathString(invalidText.error().codingPath), "name");
}

TEST(JSON, DamagedTextIsRefused) {
  for (std::string text : {std::string(""), std::string("{"), std::string("[1,]"), std::string("nan"),
                           std::string("{\"a\" 1}"), std::string("[1] 2"), std::string("\"\\ud800\""),
                           std::string("\"\xFF\""), std::string("1e400"), repeated("[", 100000)}) {
    auto result = readJSON(text);
    ASSERT_FALSE(result) << text.substr(0, 20);
    EXPECT_EQ(result.error().kind, CodingErrorKind::dataCorrupted) << text.substr(0, 20);
  }
}
