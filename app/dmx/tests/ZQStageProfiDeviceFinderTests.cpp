// The StageProfi finder over a USB device tree laid out by the test as sysfs
// lays it out.

#include "app/dmx/ZQStageProfiDeviceFinder.h"
#include "app/dmx/tests/OLATestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace tarnovel;

namespace stage_profi_tests {

void addDevice(const std::filesystem::path& folder, const std::string& name,
               const std::map<std::string, std::string>& attributes) {
  std::filesystem::create_directories(folder / name);
  for (const auto& [file, value] : attributes) std::ofstream(folder / name / file) << value << "\n";
}

}  // namespace stage_profi_tests

using namespace stage_profi_tests;

TEST(ZQStageProfiDeviceFinder, GivesAStablePathPerDeviceWithASerialNumberTheFirstKindFirst) {
  test::TestFolder folder;
  const auto devices = folder.path() / "devices";
  // sysfs order differs from the kinds' order: the second kind comes first.
  addDevice(devices, "1-1",
            {{"idVendor", "03eb"},
             {"idProduct", "2018"},
             {"serial", "SP-0042"},
             {"manufacturer", "Atmel"},
             {"product", "StageProfi"}});
  addDevice(devices, "1-2",
            {{"idVendor", "0403"},
             {"idProduct", "c850"},
             {"serial", "FT12AB"},
             {"manufacturer", "FTDI"},
             {"product", "StageProfi MK2"}});
  addDevice(devices, "1-3", {{"idVendor", "0403"}, {"idProduct", "c850"}, {"serial", "../x/FT99"}});
  addDevice(devices, "1-4", {{"idVendor", "0403"}, {"idProduct", "c850"}, {"manufacturer", "FTDI"}});
  addDevice(devices, "1-5", {{"idVendor", "0403"}, {"idProduct", "6001"}, {"serial", "OTHER"}});
  addDevice(devices, "1-0:1.0", {{"bInterfaceClass", "ff"}});
  addDevice(devices, "1-6", {{"idVendor", "zz03"}, {"idProduct", "c850"}, {"serial", "BAD"}});

  EXPECT_EQ(ZQStageProfiDeviceFinder::findStageProfiDevices(devices, "/dev/serial/by-id"),
            (std::vector<std::string>{"/dev/serial/by-id/usb-FTDI_StageProfi_MK2_FT12AB-if00-port0",
                                      "/dev/serial/by-id/usb-0403_c850_.._x_FT99-if00-port0",
                                      "/dev/serial/by-id/usb-Atmel_StageProfi_SP-0042-if00"}));
  EXPECT_TRUE(ZQStageProfiDeviceFinder::findStageProfiDevices(folder.path() / "missing").empty());
}

TEST(ZQStageProfiDeviceFinder, KnownDevicesAreEnumeratedInOrderUntilStopped) {
  std::vector<std::pair<std::uint16_t, std::uint16_t>> seen;
  ZQStageProfiDeviceFinder::enumerateKnownDevicesUsingBlock(
      [&](std::uint16_t vendor, std::uint16_t product, bool&) { seen.emplace_back(vendor, product); });
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{0x0403, 0xC850}, {0x03EB, 0x2018}}));
  seen.clear();
  ZQStageProfiDeviceFinder::enumerateKnownDevicesUsingBlock(
      [&](std::uint16_t vendor, std::uint16_t product, bool& stop) {
        seen.emplace_back(vendor, product);
        stop = true;
      });
  EXPECT_EQ(seen.size(), 1u);
}
