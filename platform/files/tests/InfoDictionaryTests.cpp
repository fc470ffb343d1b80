#include "platform/files/InfoDictionary.h"

#include "platform/files/Files.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tarnovel::platform;
namespace fs = std::filesystem;

TEST(InfoDictionaryTests, TheApplicationsFileNamesItsIdentityAndVersions) {
  EXPECT_EQ(bundleIdentifier(), "org.tarnovel.Tarnovel");
  EXPECT_EQ(infoDictionaryString("CFBundleShortVersionString"), "5.9");
  EXPECT_EQ(infoDictionaryString("CFBundleVersion"), "5.9");
  EXPECT_TRUE(infoDictionaryString("NSHumanReadableCopyright").has_value());
  // Only an installer adds the installation mark.
  EXPECT_FALSE(infoDictionaryValue("ZQInstallationVersion").has_value());
}

TEST(InfoDictionaryTests, AFileThatIsNoDictionaryIsRefused) {
  const fs::path folder = fs::temp_directory_path() / ("tarnovel-info-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  struct Case {
    const char* name;
    const char* text;
  };
  for (const Case& c : {Case{"array", "<plist version=\"1.0\"><array/></plist>"},
                        Case{"garbage", "not a property list"}, Case{"empty", ""}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeFileAtomically(folder / "Info.plist", std::string_view(c.text)));
    EXPECT_FALSE(readInfoDictionary(folder / "Info.plist").has_value());
  }
  EXPECT_FALSE(readInfoDictionary(folder / "missing.plist").has_value());
  fs::remove_all(folder);
}
