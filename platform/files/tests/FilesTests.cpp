#include "platform/files/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace tarnovel::platform;
namespace fs = std::filesystem;

namespace {

// A private TARNOVEL_HOME for each test.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("tarnovel-files-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
    ::setenv("TARNOVEL_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TARNOVEL_HOME");
    fs::remove_all(home_);
  }
  void touch(const fs::path& path) { std::ofstream(path) << "x"; }
  fs::path home_;
};

}  // namespace

TEST_F(FilesTest, FoldersLiveUnderTarnovelHomeAndExist) {
  EXPECT_EQ(applicationSupportDirectory(), home_ / "data" / "Tarnovel");
  EXPECT_EQ(logsDirectory(), home_ / "state" / "Tarnovel");
  EXPECT_EQ(configurationDirectory(), home_ / "config" / "Tarnovel");
  EXPECT_TRUE(fs::is_directory(applicationSupportDirectory()));
  EXPECT_TRUE(fs::exists(resourcesDirectory()));
}

TEST_F(FilesTest, AtomicWriteReplacesWholeFileAndLeavesNoTemporaries) {
  fs::path file = home_ / "a.plist";
  ASSERT_TRUE(writeFileAtomically(file, std::string_view("first version")));
  ASSERT_TRUE(writeFileAtomically(file, std::string_view("second")));
  auto data = readFile(file);
  ASSERT_TRUE(data);
  EXPECT_EQ(std::string(data->begin(), data->end()), "second");
  int entries = 0;
  for ([[maybe_unused]] auto& entry : fs::directory_iterator(home_)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(FilesTest, FailuresAreErrorsNotCrashes) {
  auto missing = readFile(home_ / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().domain, kFileErrorDomain);
  EXPECT_FALSE(writeFileAtomically(home_ / "no" / "such" / "folder" / "f", std::string_view("x")));
  touch(home_ / "big");
  EXPECT_FALSE(readFile(home_ / "big", 0));
}

TEST_F(FilesTest, FindUnusedFilename) {
  EXPECT_EQ(findUnusedFilename("Par.tarnovelfxt", home_), "Par.tarnovelfxt");
  touch(home_ / "Par.tarnovelfxt");
  EXPECT_EQ(findUnusedFilename("Par.tarnovelfxt", home_), "Par (2).tarnovelfxt");
  touch(home_ / "Par (2).tarnovelfxt");
  EXPECT_EQ(findUnusedFilename("Par.tarnovelfxt", home_), "Par (3).tarnovelfxt");
  EXPECT_EQ(findUnusedFilename("Par (2).tarnovelfxt", home_), "Par (3).tarnovelfxt");
  touch(home_ / "x (0)");
  EXPECT_EQ(findUnusedFilename("x (0)", home_), "x (0) (2)");
  touch(home_ / "noext");
  EXPECT_EQ(findUnusedFilename("noext", home_), "noext (2)");
}

TEST_F(FilesTest, FindResourceLooksInTheMainThenTheGeneratedFolder) {
  fs::path main = home_ / "main";
  fs::path generated = home_ / "generated";
  fs::create_directories(main / "sub");
  fs::create_directories(generated / "sub");
  touch(main / "both.txt");
  touch(generated / "both.txt");
  touch(generated / "sub" / "made.bin");
  ::setenv("TARNOVEL_RESOURCES", main.c_str(), 1);
  ::setenv("TARNOVEL_GENERATED_RESOURCES", generated.c_str(), 1);

  EXPECT_EQ(generatedResourcesDirectory(), generated);
  EXPECT_EQ(findResource("both.txt"), main / "both.txt");
  EXPECT_EQ(findResource("sub/made.bin"), generated / "sub" / "made.bin");
  // Missing everywhere: the path in the main folder, so errors name it.
  EXPECT_EQ(findResource("none.txt"), main / "none.txt");

  ::unsetenv("TARNOVEL_RESOURCES");
  ::unsetenv("TARNOVEL_GENERATED_RESOURCES");
  EXPECT_EQ(generatedResourcesDirectory(), buildTree().generatedResources);
}

TEST(Files, ProposeNextFilename) {
  const std::pair<const char*, const char*> cases[] = {
      {"Show", "Show (2)"},
      {"Show (2)", "Show (3)"},
      {"Show(9)", "Show(10)"},
      {"Show (0)", "Show (0) (2)"},
      {"Show (2) copy", "Show (2) copy (2)"},
      {"Show (x)", "Show (x) (2)"},
      {"(1) Show (4)", "(1) Show (5)"},
      {"Show ()", "Show () (2)"},
      {"Show (999999999999999999)", "Show (1000000000000000000)"},
      {"Show (99999999999999999999)", "Show (99999999999999999999) (2)"},
  };
  for (const auto& [name, next] : cases) EXPECT_EQ(proposeNextFilename(name), next) << name;
}
