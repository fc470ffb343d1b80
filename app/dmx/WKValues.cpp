#include "app/dmx/WKValues.h"
#include "app/dmx/WKValuesFromOLA.h"

#include <fmt/core.h>

#include <algorithm>

namespace tarnovel {

std::string WKPlugIn::description() const {
  return fmt::format("<WKPlugIn: {} ({})>", name, ID);
}

std::string WKPort::description() const {
  std::string text = fmt::format("<{} #{}", isOutput() ? "WKOutputPort" : "WKInputPort", ID);
  std::vector<std::string> items;
  if (priorityCapability == 1) items.push_back(fmt::format("priority {}", priority));
  if (priorityCapability == 2)
    items.emplace_back(priorityMode != 0 ? "priority override" : "priority inherited");
  if (isActive) items.push_back(fmt::format("patched to universe {}", universe));
  if (supportsRDM) items.emplace_back("RDM supported");
  if (!descriptionString.empty()) items.push_back(descriptionString);
  if (!items.empty()) {
    text += " (";
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) text += ", ";
      text += items[i];
    }
    text += ")";
  }
  return text + ">";
}

std::vector<WKPort> WKDevice::ports() const {
  std::vector<WKPort> all = inputPorts;
  all.insert(all.end(), outputPorts.begin(), outputPorts.end());
  return all;
}

const WKPort* WKDevice::portWithID(std::int64_t portID, std::int64_t direction) const {
  const std::vector<WKPort>& side = direction == 0 ? inputPorts : outputPorts;
  auto found =
      std::ranges::find_if(side, [&](const WKPort& port) { return std::int64_t{port.ID} == portID; });
  return found == side.end() ? nullptr : &*found;
}

std::string WKDevice::description() const {
  return fmt::format("<WKDevice #{} ({})>", alias, name);
}

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::string WKDevice::prettifyDeviceName(std::string_view name, std::int64_t plugInID) {
  if (plugInID == 13 && name.starts_with("FT232R USB UART")) return "Open DMX USB";
  std::string result(name);
  // A serial number at the very start is all the name has; keep it.
  if (const std::size_t serial = result.find(", Serial"); serial != std::string::npos && serial > 0)
    result.resize(serial);
  replaceAll(result, "Enttec Usb Pro", "Enttec USB Pro");
  // DMXking's interfaces report their web domain in front of the model.
  replaceAll(result, "dmxking.com - ", "DMXking ");
  return result;
}

std::shared_ptr<WKDevice> WKDevice::make(std::uint32_t alias, std::int32_t pluginID, std::string ID,
                                         std::string fullName, std::vector<WKPort> inputPorts,
                                         std::vector<WKPort> outputPorts) {
  auto device = std::make_shared<WKDevice>();
  device->alias = alias;
  device->pluginID = pluginID;
  device->ID = std::move(ID);
  device->name = prettifyDeviceName(fullName, pluginID);
  device->fullName = std::move(fullName);
  device->inputPorts = std::move(inputPorts);
  device->outputPorts = std::move(outputPorts);
  for (WKPort& port : device->inputPorts) {
    port.direction = WKPortDirection::input;
    port.device = device;
  }
  for (WKPort& port : device->outputPorts) {
    port.direction = WKPortDirection::output;
    port.device = device;
  }
  return device;
}

std::string WKUniverse::description() const {
  return fmt::format("<WKUniverse #{}: {}>", ID, name);
}

std::string WKUID::description() const {
  return fmt::format("{:x}:{:x}", manufacturerID, deviceID);
}

// From OLA's types.

WKPlugIn makePlugIn(const ola::client::OlaPlugin& plugIn) {
  return WKPlugIn{plugIn.IsActive(), plugIn.Id(), plugIn.Name()};
}

std::vector<WKPlugIn> makePlugIns(const std::vector<ola::client::OlaPlugin>& plugIns) {
  std::vector<WKPlugIn> result;
  result.reserve(plugIns.size());
  for (const auto& plugIn : plugIns) result.push_back(makePlugIn(plugIn));
  return result;
}

WKPlugInState makePlugInState(const ola::client::PluginState& state) {
  return WKPlugInState{state.enabled, state.active, state.name, state.preferences_source};
}

namespace {

template <typename OLAPort>
std::vector<WKPort> makePorts(const std::vector<OLAPort>& ports) {
  std::vector<WKPort> result;
  result.reserve(ports.size());
  for (const auto& port : ports) {
    WKPort wrapped;
    wrapped.isActive = port.IsActive();
    wrapped.priority = port.Priority();
    wrapped.supportsRDM = port.SupportsRDM();
    wrapped.ID = port.Id();
    wrapped.universe = port.Universe();
    wrapped.descriptionString = port.Description();
    wrapped.priorityCapability = static_cast<std::int64_t>(port.PriorityCapability());
    wrapped.priorityMode = static_cast<std::int64_t>(port.PriorityMode());
    result.push_back(std::move(wrapped));
  }
  return result;
}

}  // namespace

std::shared_ptr<WKDevice> makeDevice(const ola::client::OlaDevice& device) {
  return WKDevice::make(device.Alias(), device.PluginId(), device.Id(), device.Name(),
                        makePorts(device.InputPorts()), makePorts(device.OutputPorts()));
}

WKDevices makeDevices(const std::vector<ola::client::OlaDevice>& devices) {
  WKDevices result;
  result.reserve(devices.size());
  for (const auto& device : devices) result.push_back(makeDevice(device));
  return result;
}

WKUniverse makeUniverse(const ola::client::OlaUniverse& universe) {
  return WKUniverse{universe.Id(),
                    universe.InputPortCount(),
                    universe.OutputPortCount(),
                    universe.RDMDeviceCount(),
                    static_cast<std::int64_t>(universe.MergeMode()),
                    universe.Name()};
}

std::vector<WKUniverse> makeUniverses(const std::vector<ola::client::OlaUniverse>& universes) {
  std::vector<WKUniverse> result;
  result.reserve(universes.size());
  for (const auto& universe : universes) result.push_back(makeUniverse(universe));
  return result;
}

WKUID makeUID(const ola::rdm::UID& uid) {
  return WKUID{uid.ManufacturerId(), uid.DeviceId()};
}

WKDMXMetadata makeMetadata(const ola::client::DMXMetadata& metadata) {
  return WKDMXMetadata{metadata.priority, metadata.universe};
}

}  // namespace tarnovel
