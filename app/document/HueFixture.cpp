#include "app/document/HueFixture.h"

#include "BeamLayouts/ZQBeamLayout.h"
#include "BeamLayouts/ZQBeamsConfiguration.h"
#include "HueOutput/HueBridge.h"
#include "HueOutput/HueDevice.h"
#include "HueOutput/HueEnvironment.h"
#include "HueOutput/HueRoom.h"
#include "app/document/PatchingDescriptors.h"
#include "platform/archive/ArchiveError.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <unordered_map>
#include <unordered_set>

namespace tarnovel {

using platform::ArchiveValue;
using platform::CodingDictionary;
using platform::CodingValue;

namespace {

// The archive's plain values of a capabilities record as a coded value; none
// for anything a light's record cannot hold (objects, dates, keys that are
// no text, nesting deeper than coded values go).
std::optional<CodingValue> codingValueOf(const ArchiveValue& value, std::size_t depth) {
  if (depth > platform::kCodingMaxDepth) return std::nullopt;
  switch (value.kind()) {
    case ArchiveValue::Kind::boolean:
      return CodingValue(*value.boolValue());
    case ArchiveValue::Kind::integer:
      return CodingValue(*value.integerValue());
    case ArchiveValue::Kind::real:
      return CodingValue(*value.doubleValue());
    case ArchiveValue::Kind::string:
      return CodingValue(*value.stringValue());
    case ArchiveValue::Kind::data:
      return CodingValue(*value.dataValue());
    case ArchiveValue::Kind::array: {
      CodingValue::Array array;
      for (const auto& element : *value.arrayValue()) {
        auto converted = codingValueOf(element, depth + 1);
        if (!converted) return std::nullopt;
        array.push_back(std::move(*converted));
      }
      return CodingValue(std::move(array));
    }
    case ArchiveValue::Kind::dictionary: {
      CodingDictionary dictionary;
      for (const auto& [key, element] : *value.dictionaryValue()) {
        const auto* text = std::get_if<std::string>(&key);
        if (!text) return std::nullopt;
        auto converted = codingValueOf(element, depth + 1);
        if (!converted) return std::nullopt;
        dictionary.set(*text, std::move(*converted));
      }
      return CodingValue(std::move(dictionary));
    }
    default:
      return std::nullopt;
  }
}

ArchiveValue archiveValueOf(const CodingValue& value) {
  switch (value.kind()) {
    case CodingValue::Kind::boolean:
      return ArchiveValue(*value.boolValue());
    case CodingValue::Kind::integer:
      if (auto signedValue = value.int64Value()) return ArchiveValue(*signedValue);
      return ArchiveValue(*value.uint64Value());
    case CodingValue::Kind::real:
      return ArchiveValue(*value.realValue());
    case CodingValue::Kind::string:
      return ArchiveValue(*value.stringValue());
    case CodingValue::Kind::data:
      return ArchiveValue(*value.dataValue());
    case CodingValue::Kind::array: {
      ArchiveValue::Array array;
      for (const auto& element : *value.arrayValue()) array.push_back(archiveValueOf(element));
      return ArchiveValue(std::move(array));
    }
    case CodingValue::Kind::dictionary: {
      ArchiveValue::Dictionary dictionary;
      for (const auto& [key, element] : *value.dictionaryValue())
        dictionary.emplace(key, archiveValueOf(element));
      return ArchiveValue(std::move(dictionary));
    }
    default:
      return ArchiveValue();
  }
}

[[noreturn]] void failDecoding(platform::KeyedUnarchiver& coder, std::string message) {
  coder.failWithError(
      platform::makeArchiveError(platform::KeyedArchiveError::corruptArchive, std::move(message)));
}

}  // namespace

// ---- Light

std::shared_ptr<HueFixture> HueFixture::initCopying(const HueFixturePatchingDescriptor& descriptor) {
  auto fixture = std::make_shared<HueFixture>();
  fixture->deviceID_ = descriptor.deviceID;
  fixture->deviceName_.setValue(descriptor.deviceName);
  fixture->productName_.setValue(descriptor.productName);
  fixture->manufacturerName_.setValue(descriptor.manufacturerName);
  fixture->modelID_.setValue(descriptor.modelID);
  fixture->setArchetype(descriptor.archetype);
  fixture->capabilities_.setValue(descriptor.capabilities);
  fixture->address_.setValue(descriptor.address);
  fixture->takeDescriptor(descriptor);
  return fixture;
}

void HueFixture::setArchetype(std::string archetype) {
  type_.setValue(initFromHueArchetype(archetype));
  archetype_.setValue(std::move(archetype));
}

void HueFixture::copyProperties(const HueFixturePatchingDescriptor& descriptor) {
  deviceName_.setValue(descriptor.deviceName);
  productName_.setValue(descriptor.productName);
  manufacturerName_.setValue(descriptor.manufacturerName);
  modelID_.setValue(descriptor.modelID);
  archetype_.setValue(descriptor.archetype);
  capabilities_.setValue(descriptor.capabilities);
  address_.setValue(descriptor.address);
  setShortName(descriptor.shortName);
  setInstanceCount(std::max<std::int64_t>(descriptor.instanceCount, 1));
  setComments(descriptor.comments);
  setIsDisabled(descriptor.isDisabled);
  type_.setValue(initFromHueArchetype(descriptor.archetype));
}

std::shared_ptr<Universe> HueFixture::universe() const {
  auto group = fixtureGroup();
  return group ? group->universe() : nullptr;
}

std::string HueFixture::locationDescription() const {
  auto group = fixtureGroup();
  auto universe = group ? group->universe() : nullptr;
  return (universe ? universe->bridgeName() : "?") + ", " + (group ? group->roomName() : "?");
}

BeamsConfiguration HueFixture::beamsConfiguration() const {
  static const BeamsConfiguration single =
      ZQBeamsConfiguration(*ZQBeamLayout::singleBeamLayoutWithBeamShape(static_cast<ZQBeamShape>(0)))
          .wrappedConfiguration();
  return single;
}

void HueFixture::encodeWithCoder(platform::KeyedArchiver& coder) const {
  encodeFixtureKeys(coder);
  coder.encodeConditionalObject(fixtureGroup(), "fixtureGroup");
  coder.encodeString(deviceID_, "deviceID");
  coder.encodeString(deviceName(), "deviceName");
  coder.encodeString(productName(), "productName");
  coder.encodeString(manufacturerName(), "manufacturerName");
  coder.encodeString(modelID(), "modelID");
  coder.encodeString(archetype(), "archetype");
  coder.encodeValue(archiveValueOf(CodingValue(capabilities())), "capabilities");
  coder.encodeString(address(), "address");
}

bool HueFixture::initWithCoder(platform::KeyedUnarchiver& coder) {
  fixtureGroup_.setValue(coder.decodeObjectOfClass<HueFixtureGroup>("fixtureGroup"));
  auto deviceID = coder.decodeString("deviceID");
  auto deviceName = coder.decodeString("deviceName");
  auto productName = coder.decodeString("productName");
  auto manufacturerName = coder.decodeString("manufacturerName");
  auto modelID = coder.decodeString("modelID");
  auto archetype = coder.decodeString("archetype");
  auto capabilities =
      coder.decodeValue("capabilities", {platform::ValueClass::dictionary, platform::ValueClass::array,
                                         platform::ValueClass::string, platform::ValueClass::number,
                                         platform::ValueClass::data});
  auto address = coder.decodeString("address");
  if (!deviceID || !deviceName || !productName || !manufacturerName || !modelID || !archetype || !address)
    return false;
  if (!capabilities.dictionaryValue()) return false;
  auto record = codingValueOf(capabilities, 0);
  if (!record || !record->dictionaryValue()) return false;
  deviceID_ = std::move(*deviceID);
  deviceName_.setValue(std::move(*deviceName));
  productName_.setValue(std::move(*productName));
  manufacturerName_.setValue(std::move(*manufacturerName));
  modelID_.setValue(std::move(*modelID));
  setArchetype(std::move(*archetype));
  capabilities_.setValue(std::move(*record->dictionaryValue()));
  address_.setValue(std::move(*address));
  return decodeFixtureKeys(coder);
}

// ---- Room

std::shared_ptr<HueFixtureGroup> HueFixtureGroup::initCopying(const HueRoomPatchingDescriptor& descriptor) {
  auto group = std::make_shared<HueFixtureGroup>();
  group->roomID_ = descriptor.roomID;
  group->roomName_ = descriptor.roomName;
  return group;
}

void HueFixtureGroup::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeConditionalObject(universe(), "universe");
  coder.encodeString(roomID_, "roomID");
  coder.encodeString(roomName_, "roomName");
  coder.encodeArrayOfObjects(hueFixtures(), "fixtures");
}

bool HueFixtureGroup::initWithCoder(platform::KeyedUnarchiver& coder) {
  universe_.setValue(coder.decodeObjectOfClass<HueUniverse>("universe"));
  auto roomID = coder.decodeString("roomID");
  auto roomName = coder.decodeString("roomName");
  auto fixtures = coder.decodeArrayOfObjectsOfClass<HueFixture>("fixtures");
  if (!roomID || !roomName || !fixtures) return false;
  roomID_ = std::move(*roomID);
  roomName_ = std::move(*roomName);
  hueFixtures_.setValue(std::move(*fixtures));
  return true;
}

// ---- Bridge

std::shared_ptr<HueUniverse> HueUniverse::initCopying(const HueUniversePatchingDescriptor& descriptor) {
  auto universe = std::make_shared<HueUniverse>();
  universe->bridgeID_ = descriptor.bridgeID;
  universe->takeBridgeProperties(descriptor);
  universe->setUUID(descriptor.uuid);
  return universe;
}

void HueUniverse::takeBridgeProperties(const HueUniversePatchingDescriptor& descriptor) {
  modelID = descriptor.modelID;
  bridgeName_ = descriptor.bridgeName;
  lastKnownHostName = descriptor.lastKnownHostName;
  lastKnownPort = descriptor.lastKnownPort;
  userName = descriptor.userName;
  clientKey = descriptor.clientKey;
}

std::vector<std::shared_ptr<Fixture>> HueUniverse::fixtures() const {
  std::vector<std::shared_ptr<Fixture>> lights;
  for (const auto& group : fixtureGroups())
    for (const auto& light : group->hueFixtures()) lights.push_back(light);
  return lights;
}

void HueUniverse::adoptBridge(const std::shared_ptr<HueBridge>& bridge) {
  bridge_.setValue(bridge);
  if (!bridge) return;
  const auto groups = fixtureGroups();
  std::vector<std::shared_ptr<HueFixture>> lights;
  for (const auto& group : groups)
    for (const auto& light : group->hueFixtures()) lights.push_back(light);
  // Everything below writes boxed fields only, on the Hue model executor.
  bridge->environment()->model().enqueue([bridge, groups, lights] {
    std::unordered_map<std::string, std::shared_ptr<HueFixtureGroup>> groupsByRoomID;
    for (const auto& group : groups) groupsByRoomID.try_emplace(group->roomID(), group);
    std::unordered_set<const HueFixtureGroup*> matchedGroups;
    for (const auto& room : bridge->rooms())
      if (auto it = groupsByRoomID.find(room->id()); it != groupsByRoomID.end()) {
        it->second->setRoom(room);
        matchedGroups.insert(it->second.get());
      }
    for (const auto& group : groups)
      if (!matchedGroups.contains(group.get())) group->setRoom(nullptr);

    std::unordered_map<std::string, std::shared_ptr<HueFixture>> lightsByDeviceID;
    for (const auto& light : lights) lightsByDeviceID.try_emplace(light->deviceID(), light);
    std::unordered_set<const HueFixture*> matchedLights;
    for (const auto& room : bridge->rooms())
      for (const auto& device : room->devices())
        if (auto it = lightsByDeviceID.find(device->id()); it != lightsByDeviceID.end()) {
          it->second->setDevice(device);
          matchedLights.insert(it->second.get());
        }
    for (const auto& light : lights) {
      if (!matchedLights.contains(light.get())) light->setDevice(nullptr);
      light->setHasBeenMatched(true);
    }
  });
}

void HueUniverse::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeUUID(uuid(), "UUID");
  coder.encodeString(bridgeID_, "bridgeID");
  coder.encodeString(modelID, "modelID");
  coder.encodeString(bridgeName_, "bridgeName");
  coder.encodeString(lastKnownHostName, "lastKnownHostName");
  coder.encodeInt64(lastKnownPort, "lastKnownPort");
  coder.encodeString(userName, "userName");
  coder.encodeString(clientKey, "clientKey");
  coder.encodeArrayOfObjects(fixtureGroups(), "fixtureGroups");
}

bool HueUniverse::initWithCoder(platform::KeyedUnarchiver& coder) {
  auto bridgeID = coder.decodeString("bridgeID");
  auto model = coder.decodeString("modelID");
  auto name = coder.decodeString("bridgeName");
  auto hostName = coder.decodeString("lastKnownHostName");
  lastKnownPort = coder.decodeInt64("lastKnownPort");
  auto user = coder.decodeString("userName");
  auto key = coder.decodeString("clientKey");
  auto groups = coder.decodeArrayOfObjectsOfClass<HueFixtureGroup>("fixtureGroups");
  if (!bridgeID || !model || !name || !hostName || !user || !key || !groups) return false;
  // The binding finds rooms and lights by their IDs: a damaged file that
  // repeats one is refused.
  std::unordered_set<std::string> roomIDs;
  std::unordered_set<std::string> deviceIDs;
  for (const auto& group : *groups) {
    if (!roomIDs.insert(group->roomID()).second)
      failDecoding(coder, "Two rooms of the Hue bridge \"" + *name + "\" share one room ID.");
    for (const auto& light : group->hueFixtures())
      if (!deviceIDs.insert(light->deviceID()).second)
        failDecoding(coder, "Two lights of the Hue bridge \"" + *name + "\" share one device ID.");
  }
  bridgeID_ = std::move(*bridgeID);
  modelID = std::move(*model);
  bridgeName_ = std::move(*name);
  lastKnownHostName = std::move(*hostName);
  userName = std::move(*user);
  clientKey = std::move(*key);
  fixtureGroups_.setValue(std::move(*groups));
  decodeUniverseUUID(coder);
  return true;
}

}  // namespace tarnovel
