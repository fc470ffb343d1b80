#include "app/dmx/ZQStageProfiDeviceFinder.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>

namespace tarnovel {

namespace {

// The first line of a sysfs attribute; none when the file is missing.
std::optional<std::string> attribute(const std::filesystem::path& device, const char* name) {
  std::ifstream file(device / name);
  if (!file) return std::nullopt;
  std::string line;
  std::getline(file, line);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line;
}

std::optional<std::uint16_t> hexAttribute(const std::filesystem::path& device, const char* name) {
  const auto text = attribute(device, name);
  if (!text || text->empty()) return std::nullopt;
  std::uint16_t value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value, 16);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

// udev's name for a text in a by-id link: spaces become underscores, and so
// does every character that is not a letter, digit or one of "#+-.:=@_".
// It also keeps a path separator or ".." out of the file name.
std::string linkSafe(const std::string& text) {
  std::string safe;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = std::isalnum(byte) || std::string_view("#+-.:=@_").find(c) != std::string_view::npos;
    safe.push_back(kept && byte < 0x80 ? c : '_');
  }
  return safe;
}

std::string hex4(std::uint16_t value) {
  char text[5];
  std::snprintf(text, sizeof text, "%04x", value);
  return text;
}

}  // namespace

void ZQStageProfiDeviceFinder::enumerateKnownDevicesUsingBlock(
    const std::function<void(std::uint16_t, std::uint16_t, bool&)>& block) {
  bool stop = false;
  for (const auto& device : kKnownDevices) {
    block(device.vendorID, device.productID, stop);
    if (stop) return;
  }
}

std::vector<std::string> ZQStageProfiDeviceFinder::findStageProfiDevices(
    const std::filesystem::path& USBDevicesFolder, const std::filesystem::path& serialByIDFolder) {
  const auto& log = platform::Logger::main();
  std::vector<std::filesystem::path> devices;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(USBDevicesFolder, error))
    devices.push_back(entry.path());
  if (error) {
    log.error("ERROR: Could not list the USB devices in {}: {}", USBDevicesFolder.string(), error.message());
    return {};
  }
  std::ranges::sort(devices);

  std::vector<std::string> paths;
  enumerateKnownDevicesUsingBlock([&](std::uint16_t vendorID, std::uint16_t productID, bool&) {
    for (const auto& device : devices) {
      if (hexAttribute(device, "idVendor") != vendorID || hexAttribute(device, "idProduct") != productID)
        continue;
      const auto serial = attribute(device, "serial");
      const auto maker = attribute(device, "manufacturer");
      const auto product = attribute(device, "product");
      log.notice("Found Stage-Profi device with name \"{}\", vendor \"{}\", ID {}", product.value_or(""),
                 maker.value_or(""), device.filename().string());
      if (!serial || serial->empty()) continue;
      // FTDI chips are served by the USB serial driver, whose links name a
      // port of the interface; the others are modems (CDC ACM).
      const std::string suffix = vendorID == 0x0403 ? "-if00-port0" : "-if00";
      const std::string name = "usb-" + linkSafe(maker.value_or(hex4(vendorID))) + "_" +
                               linkSafe(product.value_or(hex4(productID))) + "_" + linkSafe(*serial) + suffix;
      paths.push_back((serialByIDFolder / name).string());
    }
  });
  return paths;
}

}  // namespace tarnovel
