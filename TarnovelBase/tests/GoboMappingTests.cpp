#include "TarnovelBase/GoboMapping.h"

#include "platform/files/Files.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

using namespace tarnovel;
namespace fs = std::filesystem;

namespace {

class GoboMappingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tarnovel-gobomapping-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ::setenv("TARNOVEL_HOME", (folder_ / "home").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TARNOVEL_HOME");
    fs::remove_all(folder_);
  }
  fs::path write(std::string_view text) {
    fs::path path = folder_ / "Built-in Gobo Mapping.strings";
    EXPECT_TRUE(platform::writeFileAtomically(path, text).has_value());
    return path;
  }
  fs::path folder_;
};

std::string lookUp(const GoboMapping::Table& table, const std::string& key) {
  auto found = table.find(key);
  return found == table.end() ? key : found->second;
}

}  // namespace

TEST_F(GoboMappingTest, ListedIdentifiersMapBothWaysOthersToThemselves) {
  GoboMapping::Table legacy =
      GoboMapping::loadLegacyTable(write("/* old = new */\n"
                                         "\"builtin.Stars 1\" = \"builtin.Star\";\n"
                                         "\"builtin.Window 4\" = \"builtin.Window\";\n"));
  GoboMapping::Table reverse = GoboMapping::makeReverseTable(legacy);
  ASSERT_EQ(legacy.size(), 2u);

  EXPECT_EQ(lookUp(legacy, "builtin.Stars 1"), "builtin.Star");
  EXPECT_EQ(lookUp(reverse, "builtin.Star"), "builtin.Stars 1");
  EXPECT_EQ(lookUp(reverse, lookUp(legacy, "builtin.Window 4")), "builtin.Window 4");
  EXPECT_EQ(lookUp(legacy, "builtin.Ring"), "builtin.Ring");
  EXPECT_EQ(lookUp(reverse, "builtin.Ring"), "builtin.Ring");
  // A current identifier is not itself a legacy key.
  EXPECT_EQ(lookUp(legacy, "builtin.Star"), "builtin.Star");
}

TEST_F(GoboMappingTest, MissingOrDamagedTableMapsNothing) {
  EXPECT_TRUE(GoboMapping::loadLegacyTable(folder_ / "missing.strings").empty());

  platform::LogCapture capture;
  // Half a table is worse than none: the entries before the damage are dropped too.
  EXPECT_TRUE(
      GoboMapping::loadLegacyTable(write("\"builtin.a\" = \"builtin.b\";\n\"builtin.c\" = ")).empty());
  EXPECT_TRUE(capture.contains("gobo mapping"));
  EXPECT_TRUE(GoboMapping::loadLegacyTable(write("\x89PNG\r\n\x1A\n binary")).empty());

  EXPECT_TRUE(GoboMapping::loadLegacyTable(write("")).empty());
  EXPECT_TRUE(GoboMapping::makeReverseTable({}).empty());
}

TEST(GoboMappingDeathTest, TwoLegacyIdentifiersForOneIdentifierStopTheProgram) {
  GoboMapping::Table legacy = {{"builtin.Old A", "builtin.New"}, {"builtin.Old B", "builtin.New"}};
  EXPECT_DEATH(GoboMapping::makeReverseTable(legacy),
               "Multiple legacy gobo identifiers map to the same identifier: builtin.Old A, builtin.Old B");
}

TEST(GoboMapping, ShippedTableIsConsistentAndUsedByBothLookups) {
  // The shipped table is read once per process; check the lookups against it.
  fs::path path = platform::findResource(std::string(GoboMapping::kResourceName) + ".strings");
  ASSERT_TRUE(fs::exists(path)) << path;
  GoboMapping::Table legacy = GoboMapping::loadLegacyTable(path);
  GoboMapping::Table reverse = GoboMapping::makeReverseTable(legacy);  // would stop on a duplicate

  for (const auto& [old, current] : legacy) {
    EXPECT_EQ(GoboMapping::identifierForLegacyIdentifier(old), current);
    EXPECT_EQ(ZQGoboMapping::legacyGoboIdentifierForIdentifier(current), old);
  }
  for (const char* identifier : {"builtin.open", "builtin.Ring", "special.random", "user.not-listed"}) {
    if (legacy.contains(identifier) || reverse.contains(identifier)) continue;
    EXPECT_EQ(GoboMapping::identifierForLegacyIdentifier(identifier), identifier);
    EXPECT_EQ(ZQGoboMapping::goboIdentifierForLegacyIdentifier(identifier), identifier);
    EXPECT_EQ(GoboMapping::legacyIdentifierForIdentifier(identifier), identifier);
  }
}
