#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/PluralForms.h"

#include "platform/files/Files.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace tarnovel::platform;
namespace fs = std::filesystem;

TEST(StringsFileParser, ReadsEntriesCommentsAndEscapes) {
  struct Case {
    const char* name;
    std::string text;
    std::map<std::string, std::string, std::less<>> entries;
  } cases[] = {
      {"plain", "\"a\" = \"A\";\n\"b\"=\"B\";", {{"a", "A"}, {"b", "B"}}},
      {"comments anywhere",
       "/* head\n \"x\" = \"no\"; */\n// \"y\" = \"no\";\n\"a\" /* c */ = // c\n \"A\" ; // tail",
       {{"a", "A"}}},
      {"escapes",
       R"("k" = "q\" b\\ n\n t\t \U00e9 \u20AC \UD83D\UDE00 \' \z";)",
       {{"k", "q\" b\\ n\n t\t é € 😀 ' z"}}},
      {"lone surrogate", R"("k" = "\UD83D!";)", {{"k", "\xEF\xBF\xBD!"}}},
      {"raw UTF-8 and a byte-order mark", "\xEF\xBB\xBF\"Größe\" = \"Taille é\";", {{"Größe", "Taille é"}}},
      {"key only and unquoted",
       "\"same\";\nFeature-1.x = value_2;",
       {{"same", "same"}, {"Feature-1.x", "value_2"}}},
      {"later entry wins", "\"a\" = \"1\"; \"a\" = \"2\";", {{"a", "2"}}},
      {"empty text", "", {}},
  };
  for (const auto& c : cases) {
    StringsFile file = parseStringsFile(c.text);
    EXPECT_EQ(file.entries, c.entries) << c.name;
    EXPECT_FALSE(file.damage) << c.name << ": " << file.damage->reason;
  }
}

TEST(StringsFileParser, DamageKeepsTheEntriesBeforeIt) {
  struct Case {
    std::string text;
    std::size_t line;
    std::vector<std::string> keys;
  } cases[] = {
      {"\"a\" = \"A\";\n\"b\" = \"B\"\n\"c\" = \"C\";", 3, {"a"}},        // missing ";"
      {"\"a\" = \"A\";\n\"b\" = \"unclosed;\n\"c\" = \"C\";", 3, {"a"}},  // runs to a quote, then garbage
      {"\"a\" = \"A\";\n\n/* never closed\n\"c\" = \"C\";", 3, {"a"}},
      {"\"a\" = \"A\";\n\"b\" = \"\\U12\";", 2, {"a"}},
      {"\"a\" = \"A\";\n\"b\" = ;", 2, {"a"}},
      {"\"a\" = \"A\";\n\"b\" = \"B\" \"c\";", 2, {"a"}},
      {"\"a\" = \"A\";\n\"b\" =", 2, {"a"}},
      {"\"a\" = \"A\";\n\"open", 2, {"a"}},
      {"\"a\" = \"A\" \\", 1, {}},
  };
  for (const auto& c : cases) {
    StringsFile file = parseStringsFile(c.text);
    ASSERT_TRUE(file.damage) << c.text;
    EXPECT_EQ(file.damage->line, c.line) << c.text << ": " << file.damage->reason;
    std::vector<std::string> keys;
    for (const auto& [key, value] : file.entries) keys.push_back(key);
    EXPECT_EQ(keys, c.keys) << c.text;
  }
}

namespace {

// A private resources folder with the tables a test writes.
class LocalizedStringsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resources_ =
        fs::temp_directory_path() / ("tarnovel-strings-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(resources_);
    fs::create_directories(resources_ / "en.lproj");
    ::setenv("TARNOVEL_RESOURCES", resources_.c_str(), 1);
    ::setenv("TARNOVEL_HOME", resources_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TARNOVEL_RESOURCES");
    ::unsetenv("TARNOVEL_HOME");
    fs::remove_all(resources_);
  }
  void writeTable(const std::string& name, const std::string& text) {
    std::ofstream(resources_ / "en.lproj" / (name + ".strings"), std::ios::binary) << text;
  }
  fs::path resources_;
};

}  // namespace

TEST_F(LocalizedStringsTest, TablesByNameAndMissingKeys) {
  writeTable("Localizable", "\"FeatureName-Intensity\" = \"Intensity\";\n\"Empty\" = \"\";");
  writeTable("ExconLog", "\"OSCError-BadAddress\" = \"Bad address %@\";");

  EXPECT_EQ(localizedString("FeatureName-Intensity"), "Intensity");
  EXPECT_EQ(localizedString("OSCError-BadAddress", "ExconLog"), "Bad address %@");
  // Each table has its own keys.
  EXPECT_EQ(localizedString("OSCError-BadAddress"), "OSCError-BadAddress");
  EXPECT_FALSE(hasLocalizedString("FeatureName-Intensity", "ExconLog"));
  // A missing key yields the key; an empty text is a text.
  EXPECT_EQ(localizedString("FeatureName-Nothing"), "FeatureName-Nothing");
  EXPECT_FALSE(localizedStringIfPresent("FeatureName-Nothing"));
  EXPECT_TRUE(hasLocalizedString("Empty"));
  EXPECT_EQ(localizedString("Empty"), "");
}

TEST_F(LocalizedStringsTest, TableIsReadOnceAndDamageOrAbsenceIsLoggedOnce) {
  writeTable("Gobos", "\"gobo1\" = \"Dots\";\n\"gobo2\" = \"Star\"\n\"gobo3\" = \"Ring\";");
  LogCapture capture;
  std::vector<std::thread> threads;
  std::vector<std::string> seen(8);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back(
        [&, i] { seen[i] = localizedString("gobo1", "Gobos") + localizedString("gobo3", "Gobos"); });
  for (auto& t : threads) t.join();
  for (const auto& text : seen) EXPECT_EQ(text, "Dotsgobo3");

  // The file changed on disk is not read again.
  writeTable("Gobos", "\"gobo1\" = \"Changed\";");
  EXPECT_EQ(localizedString("gobo1", "Gobos"), "Dots");
  EXPECT_EQ(localizedString("x", "Missing"), "x");
  EXPECT_EQ(localizedString("y", "Missing"), "y");

  auto records = capture.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_TRUE(records[0].message.starts_with("*** ERROR: The strings table \"Gobos\"")) << records[0].message;
  EXPECT_NE(records[0].message.find("line 3"), std::string::npos) << records[0].message;
  EXPECT_EQ(records[0].level, LogLevel::error);
  EXPECT_TRUE(records[1].message.starts_with("*** ERROR: Cannot read the strings table \"Missing\""));
}

TEST_F(LocalizedStringsTest, CountingTextsTakeTheFormOfTheirCountsCategory) {
  writeTable("Localizable",
             "\"n channel(s)[one]\" = \"%ld channel\";\n"
             "\"n channel(s)[other]\" = \"%ld channels\";\n"
             "\"n lamp(s)[other]\" = \"%1$ld lamps\";\n"
             "\"n beam(s)\" = \"%ld beam(s)\";");
  struct Case {
    std::string_view key;
    std::int64_t count;
    std::string_view text;
  };
  const Case cases[] = {
      {"n channel(s)", 1, "1 channel"},
      {"n channel(s)", -1, "-1 channel"},
      {"n channel(s)", 0, "0 channels"},
      {"n channel(s)", 2, "2 channels"},
      {"n channel(s)", 512, "512 channels"},
      // A missing "one" form falls back to "other", then to the plain key's text.
      {"n lamp(s)", 1, "1 lamps"},
      {"n beam(s)", 3, "3 beam(s)"},
      // No text at all: the key, which has no placeholder here.
      {"n gobos", 4, "n gobos"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(localizedCountString(c.key, c.count), c.text) << c.key << " " << c.count;
  EXPECT_EQ(pluralCategory(1), PluralCategory::one);
  EXPECT_EQ(pluralCategory(11), PluralCategory::other);
}

TEST(LocalizedStringsResources, ShippedTablesAreWellFormed) {
  for (const auto& entry : fs::directory_iterator(tarnovel::platform::buildTree().resources / "en.lproj")) {
    if (entry.path().extension() != ".strings") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    StringsFile file = parseStringsFile(text);
    EXPECT_FALSE(file.damage) << entry.path() << " line " << file.damage->line << ": " << file.damage->reason;
  }
}
