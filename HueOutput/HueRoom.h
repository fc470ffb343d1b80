#pragma once

// The rooms and zones of a Hue bridge. A device is in at most one room; a
// light may be in several zones. Besides the bridge's rooms there is the
// no-room room (ID kHueNoRoomID) that a resource read adds for devices in no
// room, and local rooms made with makeLocal() before the bridge creates them
// (HueBridge::addRoom). Confined to the Hue model executor (see HueDevice.h).

#include "HueOutput/HueError.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel::platform {
class CodingValue;
}

namespace tarnovel {

class HueBridge;
class HueDevice;
class HueEnvironment;
class HueLight;

inline constexpr std::string_view kHueNoRoomID = "00000000-0000-0000-0000-000000000000";

class HueRoom : public std::enable_shared_from_this<HueRoom> {
 public:
  // From a room resource; none without an "id" text and a "metadata" object.
  static std::shared_ptr<HueRoom> make(const platform::CodingValue& resource,
                                       std::shared_ptr<const HueEnvironment> environment);
  // A room made here: a fresh UUID as ID, archetype "other", no grouped light.
  static std::shared_ptr<HueRoom> makeLocal(std::string name,
                                            std::shared_ptr<const HueEnvironment> environment);

  const std::string& id() const { return id_; }
  void setID(std::string id) { id_ = std::move(id); }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& archetype() const { return archetype_; }
  const std::optional<std::string>& groupedLightID() const { return groupedLightID_; }
  // "/clip/v2/resource/grouped_light/<id>", none without a grouped light.
  std::optional<std::string> address() const;
  std::string description() const { return name_; }
  std::shared_ptr<HueBridge> bridge() const { return bridge_.lock(); }
  void setBridge(const std::shared_ptr<HueBridge>& bridge) { bridge_ = bridge; }
  const std::vector<std::shared_ptr<HueDevice>>& devices() const { return devices_; }
  void setDevices(std::vector<std::shared_ptr<HueDevice>> devices) { devices_ = std::move(devices); }

  // A name of 1 to 32 characters, on the bridge and then here; the bridge's
  // rooms are sorted by name again. noBridge, badParameter, or the request's
  // error; the current name sends nothing.
  void rename(std::string name, HueCompletion<void> completion);
  // Moves the devices from this room to `target`: here first (the devices'
  // room links included), then on the bridge, both rooms concurrently. On a
  // failure of the bridge the move here is undone unless keepsChangeOnFailure
  // (the patching screen's undo and redo keep it). Same room: nothing.
  void moveDevices(std::vector<std::shared_ptr<HueDevice>> devices, std::shared_ptr<HueRoom> target,
                   bool keepsChangeOnFailure, HueCompletion<void> completion);
  // The move here only: each device leaves this room and joins the end of
  // the target's list, with its room link. Fails with generic "Device not
  // found in room." or "Room already contains device."; devices handled
  // before the failing one stay moved.
  HueResult<void> moveDevicesLocally(const std::vector<std::shared_ptr<HueDevice>>& devices,
                                     const std::shared_ptr<HueRoom>& target);

  friend bool operator==(const HueRoom& a, const HueRoom& b) { return a.id_ == b.id_; }

 private:
  explicit HueRoom(std::shared_ptr<const HueEnvironment> environment)
      : environment_(std::move(environment)) {}
  friend struct HueResourceParsing;

  std::shared_ptr<const HueEnvironment> environment_;
  std::string id_;
  std::string name_;
  std::string archetype_;
  std::optional<std::string> groupedLightID_;
  std::weak_ptr<HueBridge> bridge_;
  std::vector<std::shared_ptr<HueDevice>> devices_;
};

class HueZone {
 public:
  // From a zone resource; none without an "id" text and a "metadata" object.
  static std::shared_ptr<HueZone> make(const platform::CodingValue& resource);

  const std::string& id() const { return id_; }
  const std::string& name() const { return name_; }
  const std::string& archetype() const { return archetype_; }
  const std::optional<std::string>& groupedLightID() const { return groupedLightID_; }
  std::optional<std::string> address() const;
  std::string description() const { return name_; }
  std::shared_ptr<HueBridge> bridge() const { return bridge_.lock(); }
  void setBridge(const std::shared_ptr<HueBridge>& bridge) { bridge_ = bridge; }
  const std::vector<std::shared_ptr<HueLight>>& lights() const { return lights_; }
  void setLights(std::vector<std::shared_ptr<HueLight>> lights) { lights_ = std::move(lights); }

  friend bool operator==(const HueZone& a, const HueZone& b) { return a.id_ == b.id_; }

 private:
  HueZone() = default;
  friend struct HueResourceParsing;

  std::string id_;
  std::string name_;
  std::string archetype_;
  std::optional<std::string> groupedLightID_;
  std::weak_ptr<HueBridge> bridge_;
  std::vector<std::shared_ptr<HueLight>> lights_;
};

}  // namespace tarnovel
