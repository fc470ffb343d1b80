#pragma once

// What the OLA server reports, copied out of OLA's own types into plain
// values the rest of the application keeps, compares and shows: plug-ins and
// their states, devices with their ports, universes, RDM identifiers and the
// metadata of a DMX frame. Made by WKClient in its completions; each copies
// what it needs, so it outlives the OLA value it came from. A port's link to
// its device is weak: devices are shared, ports belong to them.
//
// No OLA header is needed to use these; the makers taking OLA types are
// declared in WKValuesFromOLA.h.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

struct WKPlugIn {
  bool isActive = false;
  std::uint32_t ID = 0;
  std::string name;
  // "<WKPlugIn: name (ID)>"
  std::string description() const;
  friend bool operator==(const WKPlugIn&, const WKPlugIn&) = default;
};

struct WKPlugInState {
  bool isEnabled = false;
  bool isActive = false;
  std::string name;
  std::string preferencesSource;
};

class WKDevice;

enum class WKPortDirection : std::uint8_t { input = 0, output = 1 };

// One port of a device (the WKInputPort and WKOutputPort of other platforms:
// the direction says which side it is on).
struct WKPort {
  WKPortDirection direction = WKPortDirection::output;
  bool isActive = false;  // patched to a universe
  std::uint8_t priority = 0;
  bool supportsRDM = false;
  std::uint32_t ID = 0;
  std::uint32_t universe = 0;  // meaningful when active
  std::weak_ptr<const WKDevice> device;
  std::string descriptionString;
  std::int64_t priorityCapability = 0;  // 0 none, 1 static only, 2 static or inherited
  std::int64_t priorityMode = 0;        // 0 inherit, 1 static (override)

  bool isOutput() const { return direction == WKPortDirection::output; }
  // "<WKOutputPort #3 (priority override, patched to universe 2, RDM supported)>"
  std::string description() const;
};

class WKDevice {
 public:
  std::uint32_t alias = 0;
  std::int32_t pluginID = 0;
  std::string ID;
  std::string name;      // display name (prettifyDeviceName)
  std::string fullName;  // as OLA reports it
  std::vector<WKPort> inputPorts;
  std::vector<WKPort> outputPorts;

  // Input ports followed by output ports.
  std::vector<WKPort> ports() const;
  // The first port of that side with the number; direction 0 is input, any
  // other value output.
  const WKPort* portWithID(std::int64_t portID, std::int64_t direction) const;
  // "<WKDevice #alias (name)>"
  std::string description() const;

  // The name shown for an interface: "Open DMX USB" for FTDI chips of the
  // FTDI DMX plug-in (13), else serial numbers cut off and maker names spelled
  // as the makers do.
  static std::string prettifyDeviceName(std::string_view name, std::int64_t plugInID);

  // A device with its ports linked back to it.
  static std::shared_ptr<WKDevice> make(std::uint32_t alias, std::int32_t pluginID, std::string ID,
                                        std::string fullName, std::vector<WKPort> inputPorts,
                                        std::vector<WKPort> outputPorts);
};

using WKDevices = std::vector<std::shared_ptr<const WKDevice>>;

struct WKUniverse {
  std::uint32_t ID = 0;
  std::uint32_t inputPortCount = 0;
  std::uint32_t outputPortCount = 0;
  std::uint32_t RDMDeviceCount = 0;
  std::int64_t mergeMode = 0;
  std::string name;
  // "<WKUniverse #ID: name>"
  std::string description() const;
};

struct WKUID {
  std::uint16_t manufacturerID = 0;
  std::uint32_t deviceID = 0;
  // "%x:%x"
  std::string description() const;
  friend auto operator<=>(const WKUID&, const WKUID&) = default;
};

struct WKDMXMetadata {
  std::uint8_t priority = 0;
  std::uint32_t universe = 0;
};

}  // namespace tarnovel
