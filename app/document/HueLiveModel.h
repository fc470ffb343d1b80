#pragma once

// The live Hue bridge model as the document binds it: the bridge's rooms
// with their devices, read on the Hue model's executor. The Hue output
// library's bridge, room and device objects stand behind these interfaces.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnovel {

class HueDeviceInterface;

// A device of a room: its bridge identifier and what a fixture spec reads of it.
struct HueLiveDevice {
  std::string id;
  std::shared_ptr<const HueDeviceInterface> device;
};

class HueLiveRoom {
 public:
  virtual ~HueLiveRoom() = default;
  // On the Hue model's executor.
  virtual std::string id() const = 0;
  virtual std::vector<HueLiveDevice> devices() const = 0;
};

class HueLiveBridge {
 public:
  virtual ~HueLiveBridge() = default;
  // Runs the work on the Hue model's executor, one piece at a time.
  virtual void runOnModel(std::function<void()> work) = 0;
  // On the Hue model's executor, in the bridge's order.
  virtual std::vector<std::shared_ptr<HueLiveRoom>> rooms() const = 0;
};

}  // namespace tarnovel
