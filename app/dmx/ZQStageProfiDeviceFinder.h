#pragma once

// Finds the attached StageProfi DMX interfaces by their USB vendor and
// product IDs and gives the serial-device paths under which OLA's StageProfi
// plug-in reaches them. The configurator writes the first into the plug-in's
// configuration.
//
//   for (const auto& path : ZQStageProfiDeviceFinder::findStageProfiDevices()) use(path);
//
// Linux: the USB devices are read from sysfs (/sys/bus/usb/devices, one
// folder per device with its idVendor, idProduct, serial, manufacturer and
// product files). The path is the device's stable name in /dev/serial/by-id,
// built from its maker, product and serial number as udev names it, so that
// it stays the same whichever ttyUSB or ttyACM number the device gets. A
// device without a serial number has no stable name and gives no path.
//
// Threads: the caller's; nothing is shared.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tarnovel {

class ZQStageProfiDeviceFinder {
 public:
  struct KnownDevice {
    std::uint16_t vendorID;
    std::uint16_t productID;
  };
  // The known interfaces, in the order they are searched.
  static constexpr KnownDevice kKnownDevices[] = {{0x0403, 0xC850}, {0x03EB, 0x2018}};

  // Calls the block for each known interface in order until it sets `stop`.
  static void enumerateKnownDevicesUsingBlock(
      const std::function<void(std::uint16_t vendorID, std::uint16_t productID, bool& stop)>& block);

  // The paths of the attached interfaces: those of the first known kind
  // first, each kind in the order of the devices' sysfs names.
  static std::vector<std::string> findStageProfiDevices(
      const std::filesystem::path& USBDevicesFolder = "/sys/bus/usb/devices",
      const std::filesystem::path& serialByIDFolder = "/dev/serial/by-id");
};

}  // namespace tarnovel
