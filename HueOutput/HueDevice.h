#pragma once

// One Hue product (a bulb, a strip, a plug) as its bridge lists it: product
// data, its lights, its room and its reachability. Made by a bridge's
// resource read (HueBridge::readResources) and replaced by the next one.
//
// Confined to the Hue model executor (HueEnvironment::model()): read and
// change it there only, including the observers. The operations that reach
// the bridge complete there too, after the call returned.
//
//   env->model().enqueue([device] {
//     auto id = device->addObserver([](const HueDevice::Event&) { refresh(); });
//     device->rename("Desk", [](HueResult<void> done) { ... });
//   });

#include "FixtureSpecs/FixtureInterface.h"
#include "HueOutput/HueError.h"
#include "HueOutput/values/HueReachability.h"
#include "TarnovelBase/CollectionHelpers.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnovel::platform {
class CodingValue;
}

namespace tarnovel {

class HueEnvironment;
class HueLight;
class HueRoom;

enum class HueDeviceEvent { reachabilityChanged };

class HueDevice final : public HueDeviceInterface,
                        public Observable<HueDeviceEvent>,
                        public std::enable_shared_from_this<HueDevice> {
 public:
  using Event = HueDeviceEvent;

  // From a device resource of the bridge; none without an "id" text, a
  // "metadata" object and a "product_data" object. Missing texts are "".
  static std::shared_ptr<HueDevice> make(const platform::CodingValue& resource,
                                         std::shared_ptr<const HueEnvironment> environment);

  const std::string& id() const { return id_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& archetype() const { return archetype_; }
  void setArchetype(std::string archetype) { archetype_ = std::move(archetype); }
  const std::string& productName() const { return productName_; }
  const std::string& productArchetype() const { return productArchetype_; }
  const std::string& manufacturerName() const { return manufacturerName_; }
  const std::string& modelID() const { return modelID_; }
  const std::string& softwareVersion() const { return softwareVersion_; }
  std::string description() const { return name_; }

  // The room whose devices list holds this device (weak).
  std::shared_ptr<HueRoom> room() const { return room_.lock(); }
  void setRoom(const std::shared_ptr<HueRoom>& room) { room_ = room; }
  const std::vector<std::shared_ptr<HueLight>>& lights() const { return lights_; }
  void setLights(std::vector<std::shared_ptr<HueLight>> lights) { lights_ = std::move(lights); }

  // As the bridge last reported it; `unknown` until then.
  HueReachability reachability() const override { return reachability_; }
  // Stores the value and tells every observer, also when it did not change.
  void setReachability(HueReachability reachability);

  // Asks the bridge to make the device blink; true when it accepted.
  // False at once (nothing sent, nothing logged) without room or bridge.
  void identify(std::move_only_function<void(bool)> completion);
  // A new name of 1 to 32 characters, stored once the bridge accepted it.
  // noBridge without room or bridge, badParameter for another length; the
  // current name sends nothing.
  void rename(std::string name, HueCompletion<void> completion);
  // A new archetype, stored once the bridge accepted it; the current one
  // sends nothing.
  void changeArchetype(std::string archetype, HueCompletion<void> completion);

  friend bool operator==(const HueDevice& a, const HueDevice& b) { return a.id_ == b.id_; }

 private:
  explicit HueDevice(std::shared_ptr<const HueEnvironment> environment)
      : environment_(std::move(environment)) {}
  void sendChange(std::string logText, platform::CodingValue body,
                  std::move_only_function<void(HueResult<void>)> done);

  std::shared_ptr<const HueEnvironment> environment_;
  std::string id_;
  std::string name_;
  std::string archetype_;
  std::string productName_;
  std::string productArchetype_;
  std::string manufacturerName_;
  std::string modelID_;
  std::string softwareVersion_;
  std::weak_ptr<HueRoom> room_;
  std::vector<std::shared_ptr<HueLight>> lights_;
  HueReachability reachability_ = HueReachability::unknown;
};

// The number of user-perceived characters (extended grapheme clusters, as
// far as names need them: a base with its combining marks, variation
// selectors, skin tones and emoji joined by zero-width joiners, flag pairs).
std::size_t countUserPerceivedCharacters(std::string_view text);
// The first `count` of them.
std::string prefixOfUserPerceivedCharacters(std::string_view text, std::size_t count);

}  // namespace tarnovel
