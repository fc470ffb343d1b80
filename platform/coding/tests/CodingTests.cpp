#include "platform/coding/Coding.h"
#include "platform/coding/tests/support/CodingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace tarnovel::platform;

namespace {

using tarnovel::test::json;

enum class Mode : std::int8_t { off = 0, on = 1, strobe = 9 };

struct Point {
  double x = 0;
  double y = 0;
  void encode(Encoder& encoder) const { encodeFields(encoder, "x", x, "y", y); }
  static Point decode(Decoder& decoder) {
    Point point;
    decodeFields(decoder, "x", point.x, "y", point.y);
    return point;
  }
  friend bool operator==(const Point&, const Point&) = default;
};

// An enumeration with associated values, in the shape the value types use.
struct Extent {
  enum class Kind { none, all, specific, span } kind = Kind::none;
  std::vector<int> indexes;
  int first = 0;
  int last = 0;

  void encode(Encoder& encoder) const {
    switch (kind) {
      case Kind::none:
        return encodeEnumCase(encoder, "none");
      case Kind::all:
        return encodeEnumCase(encoder, "all");
      case Kind::specific:
        return encodeEnumCase(encoder, "specific", indexes);
      case Kind::span:
        return encodeEnumCase(encoder, "span", first, last);
    }
  }
  static Extent decode(Decoder& decoder) {
    EnumCase found = decodeEnumCase<Extent>(decoder, {"none", "all", "specific", "span"});
    switch (found.index()) {
      case 0:
        return {Kind::none};
      case 1:
        return {Kind::all};
      case 2:
        return {Kind::specific, found.value<std::vector<int>>()};
      default:
        return {Kind::span, {}, found.value<int>(0), found.value<int>(1)};
    }
  }
  friend bool operator==(const Extent&, const Extent&) = default;
};

// Every built-in kind of value in one record.
struct AllKinds {
  bool flag = false;
  std::int8_t i8 = 0;
  std::int16_t i16 = 0;
  std::int32_t i32 = 0;
  std::int64_t i64 = 0;
  std::uint8_t u8 = 0;
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::uint64_t u64 = 0;
  float f = 0;
  double d = 0;
  std::string text;
  Data data;
  Date date;
  UUID uuid;
  Mode mode = Mode::off;
  Extent extent;
  std::vector<Point> points;
  std::optional<double> maybe;
  std::map<std::string, int> byName;
  std::map<UUID, std::string> byID;
  std::unordered_map<std::int64_t, bool> flags;
  std::set<std::string> tags;
  std::vector<std::optional<int>> holes;

  void encode(Encoder& encoder) const {
    encodeFields(encoder, "flag", flag, "i8", i8, "i16", i16, "i32", i32, "i64", i64, "u8", u8, "u16", u16,
                 "u32", u32, "u64", u64, "f", f, "d", d, "text", text, "data", data, "date", date, "uuid",
                 uuid, "mode", mode, "extent", extent, "points", points, "byName", byName, "byID", byID,
                 "flags", flags, "tags", tags, "holes", holes);
    encoder.container().encodeIfPresent("maybe", maybe);
  }
  static AllKinds decode(Decoder& decoder) {
    AllKinds value;
    decodeFields(decoder, "flag", value.flag, "i8", value.i8, "i16", value.i16, "i32", value.i32, "i64",
                 value.i64, "u8", value.u8, "u16", value.u16, "u32", value.u32, "u64", value.u64, "f",
                 value.f, "d", value.d, "text", value.text, "data", value.data, "date", value.date, "uuid",
                 value.uuid, "mode", value.mode, "extent", value.extent, "points", value.points, "byName",
                 value.byName, "byID", value.byID, "flags", value.flags, "tags", value.tags, "holes",
                 value.holes);
    value.maybe = decoder.container().decodeIfPresent<double>("maybe");
    return value;
  }
  friend bool operator==(const AllKinds&, const AllKinds&) = default;
};

}  // namespace

template <>
struct tarnovel::platform::CodingTraits<Mode> : RawValueCoding<Mode, Mode::off, Mode::on, Mode::strobe> {};

namespace {

AllKinds typicalValue() {
  AllKinds value;
  value.flag = true;
  value.i8 = -5;
  value.i16 = 300;
  value.i32 = -70000;
  value.i64 = 1LL << 40;
  value.u8 = 200;
  value.u16 = 60000;
  value.u32 = 4000000000u;
  value.u64 = 12345;
  value.f = 0.1f;
  value.d = -2.5e-300;
  value.text = "Grüße, Bühne 🎛";
  value.data = {0, 1, 2, 0xFF};
  value.date = Date{-123.456789};
  value.uuid = *UUID::fromString("0F8FAD5B-D9CB-469F-A165-70867728950E");
  value.mode = Mode::strobe;
  value.extent = {Extent::Kind::specific, {1, 2, 5}};
  value.points = {{0, 0.5}, {1, -1}};
  value.maybe = 7.25;
  value.byName = {{"a", 1}, {"b", -2}};
  value.byID = {{UUID::random(), "first"}, {UUID::random(), "second"}};
  value.flags = {{-1, true}, {5, false}, {3, true}};
  value.tags = {"x", "y"};
  value.holes = {1, std::nullopt, 3};
  return value;
}

AllKinds extremeValue() {
  AllKinds value;
  value.i8 = INT8_MIN;
  value.i16 = INT16_MIN;
  value.i32 = INT32_MIN;
  value.i64 = INT64_MIN;
  value.u8 = UINT8_MAX;
  value.u16 = UINT16_MAX;
  value.u32 = UINT32_MAX;
  value.u64 = UINT64_MAX;  // above INT64_MAX
  value.f = -3.4e38f;
  value.d = 1.7976931348623157e308;
  value.text = std::string("quote \" backslash \\ newline \n nul ") + '\0' + " end";
  for (int byte = 0; byte < 256; ++byte) value.data.push_back(static_cast<std::uint8_t>(byte));
  value.date = Date{63113904000.5};  // far beyond 2038
  value.extent = {Extent::Kind::span, {}, -1, INT32_MAX};
  for (int i = 0; i < 40; ++i) value.byName["key" + std::to_string(i)] = i;  // large enough to be indexed
  return value;
}

using RoundTrip = std::function<std::expected<AllKinds, CodingError>(const AllKinds&)>;

}  // namespace

TEST(Coding, EveryKindOfValueRoundTripsThroughEveryBackEnd) {
  std::vector<std::pair<std::string, RoundTrip>> backEnds = {
      {"tree", [](const AllKinds& v) { return decodeFromValue<AllKinds>(*encodeToValue(v)); }},
      {"binary property list",
       [](const AllKinds& v) {
         auto data = encodeToPropertyList(v);
         if (!data) return std::expected<AllKinds, CodingError>(std::unexpected(data.error()));
         return decodeFromPropertyList<AllKinds>(*data);
       }},
      {"JSON",
       [](const AllKinds& v) {
         auto text = encodeToJSON(v);
         if (!text) return std::expected<AllKinds, CodingError>(std::unexpected(text.error()));
         return decodeFromJSON<AllKinds>(*text);
       }},
      {"JSON pretty, in encoding order",
       [](const AllKinds& v) {
         JSONEncoder encoder;
         encoder.prettyPrinted = true;
         encoder.sortedKeys = false;
         auto data = encoder.encode(v);
         if (!data) return std::expected<AllKinds, CodingError>(std::unexpected(data.error()));
         return JSONDecoder().decode<AllKinds>(std::span<const std::uint8_t>(*data));
       }},
  };
  std::vector<std::pair<std::string, AllKinds>> values = {
      {"typical", typicalValue()}, {"extremes", extremeValue()}, {"empty", AllKinds{}}};
  for (const auto& [backEndName, roundTrip] : backEnds) {
    for (const auto& [valueName, value] : values) {
      auto back = roundTrip(value);
      ASSERT_TRUE(back) << backEndName << " " << valueName << ": " << back.error().description();
      EXPECT_TRUE(*back == value) << backEndName << " " << valueName << ": "
                                  << encodeToValue(*back)->description();
    }
  }
}

TEST(Coding, FormsOfRecordsEnumerationsAndMaps) {
  UUID a = *UUID::fromString("00000000-0000-0000-0000-00000000000A");
  UUID b = *UUID::fromString("00000000-0000-0000-0000-00000000000B");
  EXPECT_EQ(*encodeToValue(Point{1, 0.5}), json(R"({"x": 1.0, "y": 0.5})"));
  EXPECT_EQ(*encodeToValue(Extent{Extent::Kind::none}), json(R"({"none": {}})"));
  EXPECT_EQ(*encodeToValue(Extent{Extent::Kind::specific, {3}}), json(R"({"specific": {"_0": [3]}})"));
  EXPECT_EQ(*encodeToValue(Extent{Extent::Kind::span, {}, 2, 4}), json(R"({"span": {"_0": 2, "_1": 4}})"));
  EXPECT_EQ(*encodeToValue(Mode::strobe), json("9"));
  // Maps with keys other than text are flat arrays of alternating keys and
  // values, in key order even when the map has none.
  std::unordered_map<UUID, int> byID = {{b, 2}, {a, 1}};
  EXPECT_EQ(
      *encodeToValue(byID),
      json(R"(["00000000-0000-0000-0000-00000000000A", 1, "00000000-0000-0000-0000-00000000000B", 2])"));
  EXPECT_EQ(*encodeToValue(std::map<double, std::string>{{0.5, "half"}}), json(R"([0.5, "half"])"));
  EXPECT_EQ((*decodeFromJSON<std::unordered_map<UUID, int>>(
                R"(["00000000-0000-0000-0000-00000000000a", 1, "00000000-0000-0000-0000-00000000000B", 2])")),
            byID);
  auto odd = decodeFromJSON<std::map<int, int>>("[1, 2, 3]");
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error().kind, CodingErrorKind::dataCorrupted);

  // Keys are written in encoding order (the property list keeps it) and JSON sorts them.
  auto tree = readPropertyList(*encodeToPropertyList(Point{1, 2}));
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->dictionaryValue()->entries().front().first, "x");
  JSONEncoder pretty;
  pretty.prettyPrinted = true;
  auto text = pretty.encode(
      std::map<std::string, Extent>{{"b", {Extent::Kind::all}}, {"a", {Extent::Kind::specific, {1}}}});
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(text->begin(), text->end()),
            "{\n  \"a\": {\n    \"specific\": {\n      \"_0\": [\n        1\n      ]\n    }\n  },\n"
            "  \"b\": {\n    \"all\": {}\n  }\n}");
  EXPECT_EQ(*encodeToJSON(CodingValue(CodingDictionary{{"b", 1}, {"a", true}})), R"({"a":true,"b":1})");
  EXPECT_EQ(*encodeToJSON(CodingValue(CodingDictionary{{"b", 1}, {"a", true}}), {.sortedKeys = false}),
            R"({"b":1,"a":true})");
}

TEST(Coding, UUIDsAreUpperCaseTextAndParseInAnyCase) {
  UUID uuid = *UUID::fromString("0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(*encodeToValue(uuid), CodingValue("0F8FAD5B-D9CB-469F-A165-70867728950E"));
  EXPECT_EQ(decodeFromJSON<UUID>(R"("0f8fad5b-d9cb-469f-a165-70867728950e")"), uuid);
  auto bad = decodeFromJSON<std::vector<UUID>>(R"(["0F8FAD5B-D9CB-469F-A165-70867728950E", "not-a-uuid"])");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind, CodingErrorKind::dataCorrupted);
  EXPECT_EQ(bad.error().codingPath, CodingPath{CodingPathComponent::forIndex(1)});
}

TEST(Coding, OnlyExactlyOneCaseKeyIsAccepted) {
  for (const char* text : {R"({})", R"({"unknown": {}})", R"({"none": {}, "all": {}})"}) {
    auto result = decodeFromJSON<std::vector<Extent>>(std::string("[") + text + "]");
    ASSERT_FALSE(result) << text;
    EXPECT_EQ(result.error().kind, CodingErrorKind::typeMismatch) << text;
    EXPECT_EQ(result.error().debugDescription, "Invalid number of keys found, expected one.");
    EXPECT_EQ(result.error().typeName, "(anonymous namespace)::Extent");
    EXPECT_EQ(result.error().codingPath, CodingPath{CodingPathComponent::forIndex(0)}) << text;
  }
  // One case key among unknown keys is read.
  EXPECT_EQ(decodeFromJSON<Extent>(R"({"specific": {"_0": [4], "_1": 9}, "other": 1})"),
            (Extent{Extent::Kind::specific, {4}}));
  // The case's value must be an object; a missing associated value is missing.
  auto notObject = decodeFromJSON<Extent>(R"({"all": 1})");
  ASSERT_FALSE(notObject);
  EXPECT_EQ(notObject.error().kind, CodingErrorKind::typeMismatch);
  EXPECT_EQ(codingPathString(notObject.error().codingPath), "all");
  auto noValue = decodeFromJSON<Extent>(R"({"specific": {}})");
  ASSERT_FALSE(noValue);
  EXPECT_EQ(noValue.error().kind, CodingErrorKind::keyNotFound);
  EXPECT_EQ(codingPathString(noValue.error().codingPath), "specific._0");
}

namespace {

struct Fixture {
  std::string name;
  std::vector<Point> points;
  void encode(Encoder& encoder) const { encodeFields(encoder, "name", name, "points", points); }
  static Fixture decode(Decoder& decoder) {
    Fixture fixture;
    decodeFields(decoder, "name", fixture.name, "points", fixture.points);
    return fixture;
  }
};

struct Rig {
  std::map<std::string, Fixture> fixtures;
  void encode(Encoder& encoder) const { encodeFields(encoder, "fixtures", fixtures); }
  static Rig decode(Decoder& decoder) {
    Rig rig;
    decodeFields(decoder, "fixtures", rig.fixtures);
    return rig;
  }
};

enum class GelError { unknownGel };

// Refuses negative numbers with an error of its own.
struct GelNumber {
  int number = 0;
  void encode(Encoder& encoder) const { encoder.singleValueContainer().encode(number); }
  static GelNumber decode(Decoder& decoder) {
    int number = decoder.singleValueContainer().decode<int>();
    if (number < 0) decoder.failWithCustomError(GelError::unknownGel, "No such gel.");
    return {number};
  }
};

}  // namespace

TEST(Coding, ErrorsCarryThePathOfTheNestedFailure) {
  struct Case {
    const char* json;
    CodingErrorKind kind;
    const char* path;
  };
  const Case cases[] = {
      {R"({"fixtures": {"wash": {"name": "W", "points": [{"x": 1, "y": 2}, {"x": 1, "y": "up"}]}}})",
       CodingErrorKind::typeMismatch, "fixtures.wash.points[1].y"},
      {R"({"fixtures": {"wash": {"name": "W", "points": [{"x": 1}]}}})", CodingErrorKind::keyNotFound,
       "fixtures.wash.points[0].y"},
      {R"({"fixtures": {"wash": {"name": null, "points": []}}})", CodingErrorKind::valueNotFound,
       "fixtures.wash.name"},
      {R"({"fixtures": {"wash": {"name": "W", "points": {}}}})", CodingErrorKind::typeMismatch,
       "fixtures.wash.points"},
      {R"({"fixtures": []})", CodingErrorKind::typeMismatch, "fixtures"},
      {R"({})", CodingErrorKind::keyNotFound, "fixtures"},
  };
  for (const Case& c : cases) {
    auto result = decodeFromJSON<Rig>(c.json);
    ASSERT_FALSE(result) << c.json;
    EXPECT_EQ(result.error().kind, c.kind) << result.error().description();
    EXPECT_EQ(codingPathString(result.error().codingPath), c.path) << result.error().description();
  }

  // A type's own error reaches the caller unchanged, with its path.
  auto custom = decodeFromJSON<std::map<std::string, std::vector<GelNumber>>>(R"({"gels": [1, -4]})");
  ASSERT_FALSE(custom);
  EXPECT_EQ(custom.error().kind, CodingErrorKind::custom);
  ASSERT_NE(std::any_cast<GelError>(&custom.error().customError), nullptr);
  EXPECT_EQ(std::any_cast<GelError>(custom.error().customError), GelError::unknownGel);
  EXPECT_EQ(codingPathString(custom.error().codingPath), "gels[1]");
  EXPECT_EQ(custom.error().debugDescription, "No such gel.");
}

TEST(Coding, UnknownKeysAreIgnoredAndMissingOrNullKeysAreNot) {
  EXPECT_EQ(decodeFromJSON<Point>(R"({"x": 1, "y": 2, "z": 3, "w": {"deep": [1]}})"), (Point{1, 2}));
  auto missing = decodeFromJSON<Point>(R"({"x": 1})");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, CodingErrorKind::keyNotFound);
  EXPECT_EQ(missing.error().codingPath, CodingPath{CodingPathComponent::forKey("y")});
  EXPECT_EQ(missing.error().debugDescription, "No value associated with key \"y\".");

  // Optional keys: absent and null both read as nothing.
  auto tree = *encodeToValue(AllKinds{});
  EXPECT_FALSE(tree.dictionaryValue()->contains("maybe"));  // encodeIfPresent wrote nothing
  tree.dictionaryValue()->set("maybe", CodingValue());
  EXPECT_EQ(decodeFromValue<AllKinds>(tree)->maybe, std::nullopt);
  tree.dictionaryValue()->set("maybe", 2);
  EXPECT_EQ(decodeFromValue<AllKinds>(tree)->maybe, 2.0);
  tree.dictionaryValue()->set("maybe", "two");
  EXPECT_EQ(decodeFromValue<AllKinds>(tree).error().kind, CodingErrorKind::typeMismatch);
}

TEST(Coding, IntegersThatDoNotFitTheirWidthAreRefused) {
  struct Case {
    const char* json;
    std::function<std::expected<void, CodingError>(const CodingValue&)> decode;
    const char* typeName;
  };
  auto as = [](auto type) {
    return [](const CodingValue& value) -> std::expected<void, CodingError> {
      auto result = decodeFromValue<decltype(type)>(value);
      if (!result) return std::unexpected(result.error());
      return {};
    };
  };
  const Case cases[] = {
      {"128", as(std::int8_t{}), "int8"},
      {"-129", as(std::int8_t{}), "int8"},
      {"300", as(std::uint8_t{}), "uint8"},
      {"-1", as(std::uint8_t{}), "uint8"},
      {"32768", as(std::int16_t{}), "int16"},
      {"65536", as(std::uint16_t{}), "uint16"},
      {"2147483648", as(std::int32_t{}), "int32"},
      {"-2147483649", as(std::int32_t{}), "int32"},
      {"4294967296", as(std::uint32_t{}), "uint32"},
      {"9223372036854775808", as(std::int64_t{}), "int64"},
      {"-1", as(std::uint64_t{}), "uint64"},
      {"1.5", as(std::int32_t{}), "int32"},
      {"1e19", as(std::int64_t{}), "int64"},
      {"1e20", as(std::uint64_t{}), "uint64"},
      {"-0.5", as(std::uint64_t{}), "uint64"},
      {"1e300", as(float{}), "float"},
  };
  for (const Case& c : cases) {
    auto result = c.decode(json(c.json));
    ASSERT_FALSE(result) << c.json << " as " << c.typeName;
    EXPECT_EQ(result.error().kind, CodingErrorKind::dataCorrupted) << c.json;
    EXPECT_EQ(result.error().typeName, c.typeName) << c.json;
  }
  EXPECT_EQ(decodeFromValue<std::uint8_t>(json("300")).error().debugDescription,
            "Number 300 does not fit in uint8.");
  auto nan = decodeFromValue<int>(CodingValue(NAN));
  ASSERT_FALSE(nan);
  EXPECT_EQ(nan.error().kind, CodingErrorKind::dataCorrupted);
  EXPECT_EQ(decodeFromValue<int>(json("true")).error().kind, CodingErrorKind::typeMismatch);
  EXPECT_EQ(decodeFromValue<int>(json("\"1\"")).error().kind, CodingErrorKind::typeMismatch);

  // What does fit is read, whatever kind of number holds it.
  EXPECT_EQ(decodeFromValue<std::int8_t>(json("-128")), INT8_MIN);
  EXPECT_EQ(decodeFromValue<std::int64_t>(json("-9223372036854775808")), INT64_MIN);
  EXPECT_EQ(decodeFromValue<std::uint64_t>(json("18446744073709551615")), UINT64_MAX);
  EXPECT_EQ(decodeFromValue<std::int32_t>(json("3.0")), 3);
  EXPECT_EQ(decodeFromValue<std::int64_t>(json("-9.2233720368547758e18")), INT64_MIN);
  EXPECT_EQ(decodeFromValue<double>(json("3")), 3.0);
  EXPECT_EQ(decodeFromValue<double>(json("18446744073709551615")), 18446744073709551615.0);
  EXPECT_EQ(decodeFromValue<float>(json("0.5")), 0.5f);
}

TEST(Coding, RawValueEnumerationsRefuseUnlistedValues) {
  EXPECT_EQ(decodeFromJSON<Mode>("9"), Mode::strobe);
  auto unlisted = decodeFromJSON<Mode>("3");
  ASSERT_FALSE(unlisted);
  EXPECT_EQ(unlisted.error().kind, CodingErrorKind::dataCorrupted);
  EXPECT_EQ(unlisted.error().debugDescription,
            "Cannot initialize (anonymous namespace)::Mode from invalid raw value 3.");
  EXPECT_EQ(decodeFromJSON<Mode>("200").error().kind, CodingErrorKind::dataCorrupted);  // not an int8 at all
}

TEST(Coding, NaNAndInfinitiesSurvivePropertyListsButNotJSON) {
  std::vector<double> values = {NAN, INFINITY, -INFINITY, -0.0, 5e-324};
  auto data = encodeToPropertyList(values);
  ASSERT_TRUE(data);
  auto back = decodeFromPropertyList<std::vector<double>>(*data);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 5u);
  EXPECT_TRUE(std::isnan((*back)[0]));
  EXPECT_EQ((*back)[1], INFINITY);
  EXPECT_EQ((*back)[2], -INFINITY);
  EXPECT_TRUE(std::signbit((*back)[3]));
  EXPECT_EQ((*back)[4], 5e-324);
  EXPECT_EQ(decodeFromPropertyList<float>(*encodeToPropertyList(-INFINITY)), -INFINITY);
  // Trees holding them compare equal after the trip, a NaN date too.
  const CodingValue tree(CodingValue::Array{CodingValue(NAN), CodingValue(Date{NAN})});
  EXPECT_EQ(readPropertyList(*writeBinaryPropertyList(tree)), tree);

  for (double bad : {double(NAN), double(INFINITY), -double(INFINITY)}) {
    std::map<std::string, std::vector<double>> record = {{"levels", {1, bad}}};
    auto text = encodeToJSON(record);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().kind, CodingErrorKind::invalidValue);
    EXPECT_EQ(codingPathString(text.error().codingPath), "levels[1]");
  }
  EXPECT_FALSE(encodeToJSON(Date{NAN}));
}

TEST(Coding, DatesAndDataTakeNumberAndBase64FormsInJSON) {
  EXPECT_EQ(*encodeToJSON(Date{86400.5}), "86400.5");
  EXPECT_EQ(*encodeToJSON(Data{'h', 'i', '!'}), R"("aGkh")");
  EXPECT_EQ(decodeFromJSON<Date>("-1"), Date{-1});
  EXPECT_EQ(decodeFromJSON<Data>(R"("aGk=")"), (Data{'h', 'i'}));
  auto bad = decodeFromJSON<Data>(R"("a*b=")");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind, CodingErrorKind::dataCorrupted);
}

TEST(Coding, UserInfoReachesNestedDecodersAndEncoders) {
  struct Versioned {
    int version = 0;
    void encode(Encoder& encoder) const {
      const int* written = encoder.userInfoValue<int>("version");
      encoder.singleValueContainer().encode(written ? *written : -1);
    }
    static Versioned decode(Decoder& decoder) {
      const int* version = decoder.userInfoValue<int>("version");
      return {version ? *version * 100 + decoder.singleValueContainer().decode<int>() : -1};
    }
  };
  CodingUserInfo userInfo = {{"version", 5}};
  auto data = encodeToPropertyList(std::vector<std::vector<Versioned>>{{{}, {}}}, userInfo);
  ASSERT_TRUE(data);
  auto back = decodeFromPropertyList<std::vector<std::vector<Versioned>>>(*data, userInfo);
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)[0][1].version, 505);
  EXPECT_EQ((*decodeFromPropertyList<std::vector<std::vector<Versioned>>>(*data))[0][0].version, -1);
}

TEST(Coding, ContainersStayUsableWhileTheirSiblingsGrow) {
  struct Interleaved {
    void encode(Encoder& encoder) const {
      KeyedEncodingContainer top = encoder.container();
      KeyedEncodingContainer early = top.nestedContainer("early");
      UnkeyedEncodingContainer list = top.nestedUnkeyedContainer("list");
      for (int i = 0; i < 100; ++i) top.encode("k" + std::to_string(i), i);
      early.encode("late", true);
      for (int i = 0; i < 3; ++i) list.nestedContainer().encode("i", i);
      Encoder super = top.superEncoder();
      super.singleValueContainer().encode("base");
    }
    static Interleaved decode(Decoder&) { return {}; }
  };
  auto tree = encodeToValue(Interleaved{});
  ASSERT_TRUE(tree);
  const CodingDictionary& top = *tree->dictionaryValue();
  EXPECT_EQ(top.size(), 103u);
  EXPECT_EQ(*top.find("early"), json(R"({"late": true})"));
  EXPECT_EQ(*top.find("list"), json(R"([{"i": 0}, {"i": 1}, {"i": 2}])"));
  EXPECT_EQ(*top.find("k99"), CodingValue(99));
  EXPECT_EQ(*top.find("super"), CodingValue("base"));

  // Asking for a second kind of container where a value was encoded is an error, not a crash.
  struct Confused {
    void encode(Encoder& encoder) const {
      encoder.container().encode("a", 1);
      encoder.unkeyedContainer().encode(2);
    }
  };
  auto confused = encodeToValue(Confused{});
  ASSERT_FALSE(confused);
  EXPECT_EQ(confused.error().kind, CodingErrorKind::invalidValue);
}

namespace {

// A chain of `depth` nested single-element arrays.
struct Chain {
  std::size_t depth = 0;
  void encode(Encoder& encoder) const {
    UnkeyedEncodingContainer container = encoder.unkeyedContainer();
    if (depth > 0) container.encode(Chain{depth - 1});
  }
  static Chain decode(Decoder& decoder) {
    UnkeyedDecodingContainer container = decoder.unkeyedContainer();
    if (container.isAtEnd()) return {0};
    return {container.decode<Chain>().depth + 1};
  }
};

}  // namespace

TEST(Coding, NestingDepthIsBoundedTheSameWayEverywhere) {
  Chain deepest{kCodingMaxDepth};
  auto data = encodeToPropertyList(deepest);
  ASSERT_TRUE(data) << data.error().description();
  EXPECT_EQ(decodeFromPropertyList<Chain>(*data)->depth, kCodingMaxDepth);
  auto text = encodeToJSON(deepest);
  ASSERT_TRUE(text);
  EXPECT_EQ(decodeFromJSON<Chain>(*text)->depth, kCodingMaxDepth);

  auto tooDeep = encodeToValue(Chain{kCodingMaxDepth + 1});
  ASSERT_FALSE(tooDeep);
  EXPECT_EQ(tooDeep.error().kind, CodingErrorKind::invalidValue);
  EXPECT_EQ(
      decodeFromJSON<Chain>(std::string(kCodingMaxDepth + 2, '[') + std::string(kCodingMaxDepth + 2, ']'))
          .error()
          .kind,
      CodingErrorKind::dataCorrupted);
}
