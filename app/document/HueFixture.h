#pragma once

// Philips Hue lights in a project, in three levels that mirror a bridge: the
// bridge as a universe (HueUniverse: identity, last address, credentials,
// rooms), a room of it (HueFixtureGroup: the lights patched from that room)
// and a light (HueFixture: a fixture described by what the bridge reports of
// the device). When the Hue output has connected to the bridge, the universe
// binds the Hue output's model of it: rooms to groups by room ID, devices to
// lights by device ID.
//
// Ownership: a universe owns its groups, a group its lights; the links upward
// are weak. Threads: the Hue output reads the boxed fields on its own threads
// while the main thread edits them; the binding writes only boxed fields, on
// the Hue model executor.

#include "FixtureSpecs/FixtureInterface.h"
#include "TarnovelBase/Atomic.h"
#include "app/document/Fixture.h"
#include "app/document/Universe.h"
#include "platform/coding/CodingValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarnovel {

class HueBridge;
class HueFixtureGroup;
class HueRoom;
class HueUniverse;
struct HueFixturePatchingDescriptor;
struct HueRoomPatchingDescriptor;
struct HueUniversePatchingDescriptor;

class HueFixture final : public FixtureWithInterface<HueFixtureInterface> {
 public:
  static std::shared_ptr<HueFixture> initCopying(const HueFixturePatchingDescriptor& descriptor);
  // For the archive only.
  HueFixture() = default;

  std::shared_ptr<HueFixtureGroup> fixtureGroup() const { return fixtureGroup_.value(); }
  void setFixtureGroup(const std::shared_ptr<HueFixtureGroup>& group) { fixtureGroup_.setValue(group); }
  const std::string& deviceID() const { return deviceID_; }
  std::string deviceName() const override { return deviceName_.value(); }
  std::string productName() const { return productName_.value(); }
  std::string manufacturerName() const { return manufacturerName_.value(); }
  std::string modelID() const override { return modelID_.value(); }
  std::string archetype() const { return archetype_.value(); }
  platform::CodingDictionary capabilities() const override { return capabilities_.value(); }
  std::string address() const override { return address_.value(); }
  std::shared_ptr<const HueDeviceInterface> device() const override { return device_.value(); }
  void setDevice(std::shared_ptr<const HueDeviceInterface> device) { device_.setValue(std::move(device)); }
  bool hasBeenMatched() const override { return hasBeenMatched_.value(); }
  void setHasBeenMatched(bool matched) { hasBeenMatched_.setValue(matched); }

  // Takes over an edited descriptor; the device ID and the group stay.
  void copyProperties(const HueFixturePatchingDescriptor& descriptor);

  std::shared_ptr<Universe> universe() const override;
  ZQFixtureType fixtureType() const override { return type_.value(); }
  std::string manufacturerDisplayName() const override { return manufacturerName(); }
  std::string modelDisplayName() const override { return productName(); }
  std::string modelAndModeDisplayName() const override { return productName(); }
  std::string profileAndModeIdentifier() const override { return modelID(); }
  // Bridge name, ", " and room name, each "?" when missing.
  std::string locationDescription() const override;
  BeamsConfiguration beamsConfiguration() const override;
  std::int64_t numberOfBeams() const override { return 1; }
  std::int64_t numberOfMainBeams() const override { return 1; }
  std::int64_t beamType() const override { return 1; }
  double beamSpread() const override { return 0; }
  ClosedRange<double> panRange() const override { return {-270, 270}; }
  ClosedRange<double> tiltRange() const override { return {-135, 135}; }

  // The Fixture keys, then "fixtureGroup", "deviceID", "deviceName",
  // "productName", "manufacturerName", "modelID", "archetype",
  // "capabilities", "address" (all but the group required).
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 private:
  void setArchetype(std::string archetype);

  AtomicWeak<HueFixtureGroup> fixtureGroup_;
  std::string deviceID_;
  Atomic<std::string> deviceName_;
  Atomic<std::string> productName_;
  Atomic<std::string> manufacturerName_;
  Atomic<std::string> modelID_;
  Atomic<std::string> archetype_;
  Atomic<platform::CodingDictionary> capabilities_;
  Atomic<std::string> address_;
  Atomic<std::shared_ptr<const HueDeviceInterface>> device_;
  AtomicWithAtomics<bool> hasBeenMatched_{false};
  Atomic<ZQFixtureType> type_;
};

class HueFixtureGroup final : public platform::ObservableObject, public platform::Archivable {
 public:
  static std::shared_ptr<HueFixtureGroup> initCopying(const HueRoomPatchingDescriptor& descriptor);
  // For the archive only.
  HueFixtureGroup() = default;

  std::shared_ptr<HueUniverse> universe() const { return universe_.value(); }
  void setUniverse(const std::shared_ptr<HueUniverse>& universe) { universe_.setValue(universe); }
  const std::string& roomID() const { return roomID_; }
  const std::string& roomName() const { return roomName_; }
  void setRoomName(std::string name) { roomName_ = std::move(name); }
  // The bridge's room, once bound; read it on the Hue model executor.
  std::shared_ptr<HueRoom> room() const { return room_.value(); }
  void setRoom(std::shared_ptr<HueRoom> room) { room_.setValue(std::move(room)); }
  std::vector<std::shared_ptr<HueFixture>> hueFixtures() const { return hueFixtures_.value(); }
  void setHueFixtures(std::vector<std::shared_ptr<HueFixture>> fixtures) {
    hueFixtures_.setValue(std::move(fixtures));
  }
  std::string description() const { return roomName_; }

  // "universe", "roomID", "roomName", "fixtures" (all but the universe required).
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 private:
  AtomicWeak<HueUniverse> universe_;
  std::string roomID_;
  std::string roomName_;
  Atomic<std::shared_ptr<HueRoom>> room_;
  Atomic<std::vector<std::shared_ptr<HueFixture>>> hueFixtures_;
};

class HueUniverse final : public Universe {
 public:
  // Hue universes are made from a descriptor or read, never from a UUID alone.
  static std::shared_ptr<HueUniverse> initCopying(const HueUniversePatchingDescriptor& descriptor);
  // For the archive only.
  HueUniverse() = default;

  const std::string& bridgeID() const { return bridgeID_; }
  std::string modelID;
  const std::string& bridgeName() const { return bridgeName_; }
  void setBridgeName(std::string name) { bridgeName_ = std::move(name); }
  std::string lastKnownHostName;
  std::int64_t lastKnownPort = 0;
  // The application key and the client key the bridge issued when linked.
  std::string userName;
  std::string clientKey;
  // Set by the Hue output while it searches for or connects to the bridge.
  bool isConnecting = false;
  bool isConnected() const { return bridge_.value() != nullptr; }
  std::shared_ptr<HueBridge> bridge() const { return bridge_.value(); }
  std::vector<std::shared_ptr<HueFixtureGroup>> fixtureGroups() const { return fixtureGroups_.value(); }
  void setFixtureGroups(std::vector<std::shared_ptr<HueFixtureGroup>> groups) {
    fixtureGroups_.setValue(std::move(groups));
  }

  // The bridge fields of a descriptor (model, name, address, credentials);
  // the bridge ID and the rooms stay.
  void takeBridgeProperties(const HueUniversePatchingDescriptor& descriptor);
  // Binds the bridge's model: rooms to groups by room ID, devices to lights
  // by device ID (on the Hue model executor, after the call returned); every
  // light is marked as matched, found or not.
  void adoptBridge(const std::shared_ptr<HueBridge>& bridge);

  // The bridge name.
  std::string displayName() const override { return bridgeName_; }
  // The lights of all rooms, room by room.
  std::vector<std::shared_ptr<Fixture>> fixtures() const override;
  std::string description() const { return bridgeName_; }

  // "UUID", "bridgeID", "modelID", "bridgeName", "lastKnownHostName",
  // "lastKnownPort", "userName", "clientKey", "fixtureGroups" (all required
  // but the UUID and the port).
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 private:
  std::string bridgeID_;
  std::string bridgeName_;
  Atomic<std::shared_ptr<HueBridge>> bridge_;
  Atomic<std::vector<std::shared_ptr<HueFixtureGroup>>> fixtureGroups_;
};

}  // namespace tarnovel
