#include "TarnovelBase/Gobo.h"
#include "TarnovelBase/TarnovelError.h"
#include "TarnovelBase/ZQGobo.h"
#include "platform/coding/Coding.h"
#include "platform/coding/tests/support/CodingTestSupport.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unordered_set>

namespace tarnovel {
namespace {

using platform::CodingErrorKind;
using platform::CodingValue;

GoboNameStorage nameOf(std::string_view text) {
  return *GoboNameStorage::make(text);
}

using tarnovel::test::json;

TEST(GoboType, ParsesEveryKindOfIdentifier) {
  const platform::UUID id = *platform::UUID::fromString("0F8FAD5B-D9CB-469F-A165-70867728950E");
  struct Case {
    std::string_view identifier;
    GoboType type;
    std::string_view written;  // the identifier the type gives back
  };
  const Case cases[] = {
      {"builtin.open", GoboType::builtIn(nameOf("open")), "builtin.open"},
      {"builtin.a.b", GoboType::builtIn(nameOf("a.b")), "builtin.a.b"},
      {"builtin.Dots 10", GoboType::builtIn(nameOf("Dots 10")), "builtin.Dots 10"},
      {"embedded.Gobo 3.png", GoboType::embedded(nameOf("Gobo 3.png")), "embedded.Gobo 3.png"},
      {"user.0f8fad5b-d9cb-469f-a165-70867728950e", GoboType::user(id),
       "user.0F8FAD5B-D9CB-469F-A165-70867728950E"},
      {"user.0F8FAD5B-D9CB-469F-A165-70867728950E", GoboType::user(id),
       "user.0F8FAD5B-D9CB-469F-A165-70867728950E"},
      {"numeric.0", GoboType::numeric(0), "numeric.0"},
      {"numeric.12", GoboType::numeric(12), "numeric.12"},
      {"numeric.12abc", GoboType::numeric(12), "numeric.12"},
      {"numeric.9223372036854775807", GoboType::numeric(INT64_MAX), "numeric.9223372036854775807"},
      {"special.unknown", GoboType::special(SpecialGoboID::unknown), "special.unknown"},
      {"special.random1", GoboType::special(SpecialGoboID::random1), "special.random1"},
      {"special.random2", GoboType::special(SpecialGoboID::random2), "special.random2"},
      {"special.random", GoboType::special(SpecialGoboID::random3), "special.random"},
      {"special.soundcontrol", GoboType::special(SpecialGoboID::soundControlled), "special.soundcontrol"},
      {"special.gobowheelrot", GoboType::special(SpecialGoboID::clockwiseCycle), "special.gobowheelrot"},
      {"special.gobowheelrotccw", GoboType::special(SpecialGoboID::counterclockwiseCycle),
       "special.gobowheelrotccw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifier);
    std::optional<GoboType> parsed = GoboType::initFromIdentifier(c.identifier);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, c.type);
    EXPECT_EQ(parsed->identifier(), c.written);
    EXPECT_EQ(GoboType::initFromIdentifier(parsed->identifier()), parsed);
  }
}

TEST(GoboType, RefusesWhatIsNoIdentifierQuietly) {
  platform::LogCapture capture;
  const std::string name31(31, 'x');
  EXPECT_TRUE(GoboType::initFromIdentifier("builtin." + name31));
  EXPECT_TRUE(GoboType::initFromIdentifier("embedded." + name31));
  for (std::string identifier : {
           std::string(""),
           std::string("builtin"),
           std::string("builtin."),
           std::string(".open"),
           std::string("Builtin.open"),
           std::string("gobo.open"),
           "builtin." + std::string(32, 'x'),
           "embedded." + std::string(32, 'x'),
           std::string("builtin.a\0b", 11),
           std::string("embedded."),
           std::string("user."),
           std::string("user.0F8FAD5B-D9CB-469F-A165-70867728950"),
           std::string("user.0F8FAD5B-D9CB-469F-A165-70867728950E0"),
           std::string("user.../../../etc/passwd"),
           std::string("numeric."),
           std::string("numeric.-5"),
           std::string("numeric.x"),
           std::string("numeric. 5"),
           std::string("numeric.99999999999999999999"),
           std::string("special."),
           std::string("special.random3"),
           std::string("special.Random1"),
           std::string("special.random1 "),
       }) {
    SCOPED_TRACE(identifier);
    EXPECT_FALSE(GoboType::initFromIdentifier(identifier));
  }
  EXPECT_TRUE(capture.records().empty());
}

TEST(GoboNameStorage, IsAnInlineTextComparedUpToItsEnd) {
  GoboNameStorage a = nameOf("Ring");
  GoboNameStorage b = nameOf("Ring");
  std::memset(b._storage.data() + 5, 'z', 10);  // bytes after the terminator do not count
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<GoboNameStorage>{}(a), std::hash<GoboNameStorage>{}(b));
  EXPECT_NE(a, nameOf("Rings"));
  EXPECT_EQ(nameOf(std::string(31, 'q')).text(), std::string(31, 'q'));
  // Names are the identifier's UTF-8 bytes, so any name comes back as it went in.
  EXPECT_EQ(GoboType::initFromIdentifier("embedded.Göbo.png")->identifier(), "embedded.Göbo.png");
  EXPECT_EQ(sizeof(Gobo), 48u);
}

TEST(Gobo, OpenAndSpecialGobosAndTheirTraits) {
  Gobo openOnWheel2 = *Gobo::initFromIdentifier("builtin.open", 2);
  EXPECT_TRUE(openOnWheel2.isOpen());
  EXPECT_NE(openOnWheel2, Gobo::open);
  EXPECT_EQ(Gobo{}, Gobo::open);
  EXPECT_EQ(Gobo::open.identifier(), "builtin.open");
  EXPECT_EQ(openOnWheel2.description(), "builtin.open");
  EXPECT_EQ(Gobo::random3.identifier(), "special.random");
  EXPECT_EQ(Gobo::soundControlled.identifier(), "special.soundcontrol");
  EXPECT_EQ(Gobo::counterclockwiseCycle.identifier(), "special.gobowheelrotccw");
  EXPECT_FALSE(Gobo::initFromIdentifier("builtin.Ring", 0)->isOpen());

  struct Case {
    std::string_view identifier;
    bool isStatic;
    bool isCycle;
  };
  for (const Case& c : {
           Case{"builtin.Ring", true, false},
           Case{"user.0F8FAD5B-D9CB-469F-A165-70867728950E", true, false},
           Case{"embedded.a.png", true, false},
           Case{"numeric.3", true, false},
           Case{"special.unknown", true, false},
           Case{"special.random1", false, false},
           Case{"special.random2", false, false},
           Case{"special.random", false, false},
           Case{"special.soundcontrol", false, false},
           Case{"special.gobowheelrot", false, true},
           Case{"special.gobowheelrotccw", false, true},
       }) {
    SCOPED_TRACE(c.identifier);
    Gobo gobo = *Gobo::initFromIdentifier(c.identifier, 1);
    EXPECT_EQ(gobo.isStatic(), c.isStatic);
    EXPECT_EQ(gobo.isGoboCycle(), c.isCycle);
  }
}

TEST(Gobo, EqualityAndHashCoverTypeAndWheel) {
  std::unordered_set<Gobo> seen;
  int distinct = 0;
  for (std::string_view identifier : {"builtin.Ring", "embedded.Ring", "numeric.1", "numeric.2",
                                      "special.random1", "user.0F8FAD5B-D9CB-469F-A165-70867728950E"}) {
    for (std::int8_t wheel : {0, 1, 2}) {
      Gobo gobo = *Gobo::initFromIdentifier(identifier, wheel);
      EXPECT_TRUE(seen.insert(gobo).second) << identifier << " " << int(wheel);
      ++distinct;
      Gobo same = *Gobo::initFromIdentifier(std::string(identifier), wheel);
      EXPECT_EQ(same, gobo);
      EXPECT_EQ(same.hashValue(), gobo.hashValue());
    }
  }
  EXPECT_EQ(seen.size(), std::size_t(distinct));
  // Built-in and embedded gobos of one name are different gobos.
  EXPECT_NE(GoboType::builtIn(nameOf("Ring")), GoboType::embedded(nameOf("Ring")));
}

TEST(Gobo, IdentifiersThatDoNotParseAreLoggedAtDebugLevel) {
  platform::LogCapture capture;
  EXPECT_FALSE(Gobo::initFromIdentifier("foo", 0));
  ASSERT_EQ(capture.records().size(), 1u);
  EXPECT_EQ(capture.records()[0].level, platform::LogLevel::debug);
  EXPECT_EQ(capture.records()[0].message, "*** Failed to create GoboType from identifier: foo");
}

// ---- Keyed serialised form

TEST(GoboForm, IsTheIdentifierAndTheWheelIndex) {
  struct Case {
    Gobo gobo;
    std::string_view form;
  };
  const Case cases[] = {
      {Gobo::open, R"({"identifier": "builtin.open", "wheelIndex": 0})"},
      {*Gobo::initFromIdentifier("special.random", 2),
       R"({"identifier": "special.random", "wheelIndex": 2})"},
      {*Gobo::initFromIdentifier("numeric.12abc", -3), R"({"identifier": "numeric.12", "wheelIndex": -3})"},
      {*Gobo::initFromIdentifier("user.0f8fad5b-d9cb-469f-a165-70867728950e", 1),
       R"({"identifier": "user.0F8FAD5B-D9CB-469F-A165-70867728950E", "wheelIndex": 1})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    auto tree = platform::encodeToValue(c.gobo);
    ASSERT_TRUE(tree) << tree.error().description();
    EXPECT_EQ(*tree, json(c.form));
    // Written in this order.
    std::vector<std::string> keys;
    for (const auto& [key, value] : *tree->dictionaryValue()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"identifier", "wheelIndex"}));

    // Both back ends write and read the same form.
    auto plist = platform::encodeToPropertyList(c.gobo);
    ASSERT_TRUE(plist);
    EXPECT_EQ(*platform::readPropertyList(*plist), json(c.form));
    EXPECT_EQ(platform::decodeFromPropertyList<Gobo>(*plist), c.gobo);
    auto text = platform::encodeToJSON(c.gobo);
    ASSERT_TRUE(text);
    EXPECT_EQ(*platform::readJSON(*text), json(c.form));
    EXPECT_EQ(platform::decodeFromJSON<Gobo>(*text), c.gobo);
  }
}

TEST(GoboForm, BadInputFailsWithTheCodersOwnErrorsOrADecodingError) {
  auto invalid = platform::decodeFromJSON<Gobo>(R"({"identifier": "foo", "wheelIndex": 0})");
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().kind, CodingErrorKind::custom);
  const auto* error = std::any_cast<TarnovelError>(&invalid.error().customError);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(*error, TarnovelError::decodingError("Invalid gobo identifier: foo"));

  struct Case {
    std::string_view form;
    CodingErrorKind kind;
  };
  for (const Case& c : {
           Case{R"({"identifier": "builtin.open", "wheelIndex": 300})", CodingErrorKind::dataCorrupted},
           Case{R"({"identifier": "builtin.open", "wheelIndex": "1"})", CodingErrorKind::typeMismatch},
           Case{R"({"identifier": "builtin.open"})", CodingErrorKind::keyNotFound},
           Case{R"({"wheelIndex": 0})", CodingErrorKind::keyNotFound},
           Case{R"({"identifier": 5, "wheelIndex": 0})", CodingErrorKind::typeMismatch},
           Case{R"("builtin.open")", CodingErrorKind::typeMismatch},
       }) {
    SCOPED_TRACE(c.form);
    auto result = platform::decodeFromJSON<Gobo>(c.form);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, c.kind);
  }
  // Unknown keys are ignored.
  EXPECT_EQ(platform::decodeFromJSON<Gobo>(R"({"identifier": "numeric.4", "wheelIndex": 1, "x": 0})"),
            *Gobo::initFromIdentifier("numeric.4", 1));
}

// ---- Bridging to runtime gobos

TEST(Gobo, BridgesToTheUniqueRuntimeGobo) {
  Gobo ring = *Gobo::initFromIdentifier("builtin.Ring", 1);
  ZQGoboPtr runtime = ring.makeZQGobo();
  ASSERT_TRUE(runtime);
  EXPECT_EQ(runtime->identifier(), "builtin.Ring");
  EXPECT_EQ(runtime->wheelIndex(), 1);
  EXPECT_EQ(ring.makeZQGobo(), runtime);
  EXPECT_EQ(Gobo::initFromZQGobo(*runtime), ring);
  EXPECT_EQ(Gobo::open.makeZQGobo(), ZQGobo::openGobo());

  platform::LogCapture capture;
  ZQGoboPtr farWheel = ZQGobo::initWithIdentifier("builtin.Ring", 200, nullptr);
  EXPECT_FALSE(Gobo::initFromZQGobo(*farWheel));
  EXPECT_TRUE(capture.records().empty());
  ZQGoboPtr foreign = ZQGobo::initWithIdentifier("foo", 0, nullptr);
  EXPECT_FALSE(Gobo::initFromZQGobo(*foreign));
  EXPECT_TRUE(capture.contains("*** Failed to create GoboType from identifier: foo"));
}

}  // namespace
}  // namespace tarnovel
