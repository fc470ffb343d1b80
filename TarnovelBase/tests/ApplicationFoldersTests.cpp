#include "TarnovelBase/ApplicationFolders.h"

#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <fstream>

using namespace tarnovel;
namespace fs = std::filesystem;

namespace {

class ApplicationFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("tarnovel-appfolders-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    ::setenv("TARNOVEL_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TARNOVEL_HOME");
    fs::remove_all(home_);
  }
  fs::path home_;
};

}  // namespace

TEST_F(ApplicationFoldersTest, FoldersInsideTheSupportFolder) {
  const fs::path support = home_ / "data" / "Tarnovel";
  EXPECT_EQ(ZQApplicationSupportFolderURL(), support);
  EXPECT_TRUE(fs::is_directory(support));
  EXPECT_EQ(ZQOLAConfigFilesDirectoryURL(), support / "OLA Configuration");
  EXPECT_EQ(ZQDemoProjectsDirectoryURL(), support / "Demo Projects");
  EXPECT_EQ(ZQDemoProjectURLs(),
            (std::vector<fs::path>{support / "Demo Projects" / "Demo Project.tarnovelproj",
                                   support / "Demo Projects" / "Effects Showcase.tarnovelproj"}));
}

TEST_F(ApplicationFoldersTest, AFolderThatCannotBeMadeIsLogged) {
  // A plain file where the data folder should be.
  std::ofstream(home_ / "data") << "in the way";
  platform::LogCapture log;
  EXPECT_EQ(ZQApplicationSupportFolderURL(), home_ / "data" / "Tarnovel");
  EXPECT_TRUE(log.contains("ERROR: Could not create Application Support folder! Error: "));
}

TEST(WebsiteAddresses, LanguageCodeAndPaths) {
  const std::string base = std::string(kProductWebsiteBaseURL);
  EXPECT_EQ(tarnovelWebsiteURL(), base + "/en");
  EXPECT_EQ(downloadsWebsiteURL(), base + "/en/downloads");
  EXPECT_EQ(shortcutsWebsiteURL(), base + "/en/shortcuts");
  EXPECT_EQ(fixtureLibraryWebsiteURL(), base + "/en/fixtures");
  EXPECT_EQ(supportedInterfacesWebsiteURL(), base + "/en/specs#interfaces");
  EXPECT_EQ(fixtureProfileRequestURL(), base + "/en/fixtures/request");
  EXPECT_EQ(helpWebsiteURL(), base + "/en/help");
  EXPECT_EQ(USBInterfacesHelpURL(), base + "/en/help/troubleshooting#q=usb-interface-not-found");
  EXPECT_EQ(networkInterfacesHelpURL(), base + "/en/help/troubleshooting#q=art-net-interface-not-found");
  EXPECT_EQ(crashReportingURL(), base + "/crashed/");
}
