#include "app/dmx/ZQOLAConfigurator.h"
#include "app/dmx/tests/OLATestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace tarnovel;
using namespace tarnovel::test;

namespace {

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeText(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct Fixture {
  TestFolder folder;
  platform::Defaults defaults{folder.path() / "settings.plist"};
  std::filesystem::path configDirectory = folder.path() / "OLA Configuration";
  ZQOLAConfigurator configurator{defaults, configDirectory, std::nullopt, platform::Scheduler::real()};
  Fixture() {
    configurator.hostName = [] { return "stage-mac"; };
    defaults.registerDefaults({{"FTDIPlugInRefreshRate", platform::DefaultsValue(std::int64_t{30})},
                               {"E131Revision", platform::DefaultsValue("0.46")},
                               {"E131DSCPValue", platform::DefaultsValue(std::int64_t{0})}});
  }
  std::filesystem::path file(std::string_view name) const {
    return configDirectory / fmt::format("ola-{}.conf", name);
  }
};

}  // namespace

// Existing files are rewritten with our keys; the rest of each file stays.
TEST(ZQOLAConfigurator, RewritesExistingFilesKeepingForeignKeys) {
  struct Case {
    const char* name;
    std::function<void(platform::Defaults&)> settings;
    const char* plugIn;
    const char* before;  // nullptr: no file
    const char* after;
  };
  const Case cases[] = {
      {"a foreign key stays, enabled gets our value", nullptr, "dummy", "foo = bar\nenabled = true\n",
       "enabled = false\nfoo = bar\n"},
      {"a key on two lines stays when we do not set it", nullptr, "pathport",
       "dmx_ip = 1\ndmx_ip = 2\nenabled = true\n", "dmx_ip = 1\ndmx_ip = 2\nenabled = false\n"},
      {"a key on two lines is replaced by our list", nullptr, "usbserial",
       "device_prefix = cu.a\ndevice_prefix = cu.b\ndevice_prefix = cu.c\n",
       "device_dir = /dev\ndevice_prefix = ttyUSB\ndevice_prefix = ttyACM\nenabled = true\n"},
      {"Open DMX on: ftdidmx on", [](auto& d) { d.setBool("FTDIPlugInEnabled", true); }, "ftdidmx", nullptr,
       "enabled = true\nfrequency = 30\n"},
      {"Open DMX on: usbserial off", [](auto& d) { d.setBool("FTDIPlugInEnabled", true); }, "usbserial",
       nullptr, "device_dir = /dev\ndevice_prefix = ttyUSB\ndevice_prefix = ttyACM\nenabled = false\n"},
      {"Open DMX on: usbdmx off", [](auto& d) { d.setBool("FTDIPlugInEnabled", true); }, "usbdmx", nullptr,
       "enabled = false\n"},
      {"Eurolite on: usbdmx on", [](auto& d) { d.setBool("EuroliteProMK2Enabled", true); }, "usbdmx", nullptr,
       "enabled = true\n"},
      {"Eurolite on: ftdidmx off", [](auto& d) { d.setBool("EuroliteProMK2Enabled", true); }, "ftdidmx",
       nullptr, "enabled = false\nfrequency = 30\n"},
      {"neither: usbdmx on", nullptr, "usbdmx", nullptr, "enabled = true\n"},
      {"a refresh rate of 40.4 is written as 40", [](auto& d) { d.setDouble("FTDIPlugInRefreshRate", 40.4); },
       "ftdidmx", "", "enabled = false\nfrequency = 40\n"},
      {"no StageProfi device: the device lines stay", nullptr, "stageprofi", "device = /dev/ttyUSB7\n",
       "device = /dev/ttyUSB7\nenabled = true\n"},
      {"a last entry without a line break is lost", nullptr, "karate", "enabled = true\nfoo = bar",
       "enabled = false\n"},
      {"line breaks in a setting cannot add lines",
       [](auto& d) { d.setString("ESPNetNetworkInterfaceName", "eth0\r\nenabled = false"); }, "espnet",
       nullptr, "enabled = true\nip = eth0enabled = false\nname = Tarnovel ESP Node on stage-mac\n"},
      {"a plug-in a fresh folder enables is switched off", nullptr, "osc", nullptr, "enabled = false\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture fixture;
    if (c.settings) c.settings(fixture.defaults);
    std::filesystem::create_directories(fixture.configDirectory);
    if (c.before) writeText(fixture.file(c.plugIn), c.before);
    fixture.configurator.writeConfFiles();
    EXPECT_EQ(readText(fixture.file(c.plugIn)), c.after);
  }
}

TEST(ZQOLAConfigurator, CreatesTheFolderAndLeavesAnUnreadableFileAlone) {
  Fixture fixture;
  ASSERT_FALSE(std::filesystem::exists(fixture.configDirectory));
  fixture.configurator.writeConfFiles();
  // Every plug-in of the table and the four we only switch off.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fixture.configDirectory),
                          std::filesystem::directory_iterator{}),
            22);
  EXPECT_EQ(
      readText(fixture.file("artnet")),
      "always_broadcast = false\nenabled = true\nip = \nlong_name = Tarnovel Art-Net Node on stage-mac\n"
      "net = 0\noutput_ports = 4\nshort_name = Tarnovel Art-Net\nsubnet = 0\nuse_limited_broadcast = false\n"
      "use_loopback = false\n");
  EXPECT_EQ(
      readText(fixture.file("e131")),
      "dscp = 0\nenabled = true\nignore_preview = false\nip = \noutput_ports = 32\nprepend_hostname = false\n"
      "revision = 0.46\n");

  // A "file" that is a folder cannot be read: it stays as it is.
  std::filesystem::remove(fixture.file("renard"));
  std::filesystem::create_directory(fixture.file("renard"));
  fixture.configurator.writeConfFiles();
  EXPECT_TRUE(std::filesystem::is_directory(fixture.file("renard")));
}

TEST(ZQOLAConfigurator, ArtNetDiscoveryTakesNetAndSubnetFromTheChosenNode) {
  Fixture fixture;
  fixture.defaults.setBool("ArtNetUseDiscovery", true);
  fixture.defaults.setBool("ArtNetUseLoopback", true);
  fixture.defaults.setObject(
      "ArtNetNodeDict", platform::DefaultsDictionary{{"net", platform::DefaultsValue(std::int64_t{3})},
                                                     {"subnet", platform::DefaultsValue(std::int64_t{9})}});
  const ZQOLAConfValues values = fixture.configurator.configValuesForPlugInID(2);
  EXPECT_EQ(values.at("net"), std::vector<std::string>{"3"});
  EXPECT_EQ(values.at("subnet"), std::vector<std::string>{"9"});
  EXPECT_EQ(values.at("use_loopback"), std::vector<std::string>{"false"})
      << "discovery ignores the manual flags";
}

TEST(ZQOLAConfWriteOperation, ReadsOladsFormat) {
  struct Case {
    const char* text;
    ZQOLAConfValues expected;
  };
  const Case cases[] = {
      {"a = 1\nb = 2\na = 3\n", {{"a", {"1", "3"}}, {"b", {"2"}}}},
      {"a = \n", {{"a", {""}}}},
      {"a = 1\r\n\r\nb = 2\n", {{"a", {"1"}}, {"b", {"2"}}}},
      {"# note\na = 1\n", {{"# note\na", {"1"}}}},  // a line without " = " runs into the next key
      {"a = 1\nb = 2", {{"a", {"1"}}}},
      {" = 1\n", {}},
      {"", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZQOLAConfWriteOperation::readConfWithString(c.text), c.expected) << c.text;
}
