#include "HueOutput/HueBridgeResources.h"

#include "HueOutput/HueDevice.h"
#include "HueOutput/HueLight.h"
#include "HueOutput/HueRoom.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringCompare.h"

#include <algorithm>
#include <unordered_set>

namespace tarnovel {

namespace {

using platform::CodingDictionary;
using platform::CodingValue;

const CodingDictionary* objectAt(const CodingDictionary* object, std::string_view key) {
  const CodingValue* value = object ? object->find(key) : nullptr;
  return value ? value->dictionaryValue() : nullptr;
}

std::string textAt(const CodingDictionary* object, std::string_view key) {
  const CodingValue* value = object ? object->find(key) : nullptr;
  const std::string* text = value ? value->stringValue() : nullptr;
  return text ? *text : std::string();
}

const std::string* requiredText(const CodingDictionary* object, std::string_view key) {
  const CodingValue* value = object ? object->find(key) : nullptr;
  return value ? value->stringValue() : nullptr;
}

std::optional<double> numberAt(const CodingDictionary* object, std::string_view key) {
  const CodingValue* value = object ? object->find(key) : nullptr;
  if (!value) return std::nullopt;
  if (auto real = value->realValue()) return real;
  if (auto integer = value->int64Value()) return static_cast<double>(*integer);
  return std::nullopt;
}

// An array of objects, or none when missing or when any element is not one.
const CodingValue::Array* objectsAt(const CodingDictionary* object, std::string_view key) {
  const CodingValue* value = object ? object->find(key) : nullptr;
  const CodingValue::Array* list = value ? value->arrayValue() : nullptr;
  if (!list || std::ranges::any_of(*list, [](const CodingValue& e) { return !e.dictionaryValue(); }))
    return nullptr;
  return list;
}

// The first "grouped_light" reference's ID; none when that entry has no textual ID.
std::optional<std::string> groupedLightIDOf(const CodingDictionary* resource) {
  const CodingValue::Array* services = objectsAt(resource, "services");
  if (!services) return std::nullopt;
  for (const CodingValue& entry : *services) {
    const CodingDictionary* reference = entry.dictionaryValue();
    const std::string* type = requiredText(reference, "rtype");
    if (!type || *type != "grouped_light") continue;
    const std::string* id = requiredText(reference, "rid");
    return id ? std::optional(*id) : std::nullopt;
  }
  return std::nullopt;
}

std::string groupAddress(const std::string& groupedLightID) {
  return std::string(kHueGroupedLightAddressPrefix) + groupedLightID;
}

}  // namespace

bool hueNameLess(std::string_view a, std::string_view b) {
  using platform::CompareOptions;
  return platform::compareStrings(a, b,
                                  CompareOptions::caseInsensitive | CompareOptions::diacriticInsensitive |
                                      CompareOptions::numeric) < 0;
}

std::vector<std::string> hueReferences(const CodingValue& resource, std::string_view key,
                                       std::string_view type) {
  std::vector<std::string> ids;
  const CodingValue::Array* list = objectsAt(resource.dictionaryValue(), key);
  if (!list) return ids;
  for (const CodingValue& entry : *list) {
    const std::string* entryType = requiredText(entry.dictionaryValue(), "rtype");
    const std::string* id = requiredText(entry.dictionaryValue(), "rid");
    if (entryType && id && *entryType == type) ids.push_back(*id);
  }
  return ids;
}

std::shared_ptr<HueDevice> HueDevice::make(const CodingValue& resource,
                                           std::shared_ptr<const HueEnvironment> environment) {
  const CodingDictionary* object = resource.dictionaryValue();
  const std::string* id = requiredText(object, "id");
  const CodingDictionary* metadata = objectAt(object, "metadata");
  const CodingDictionary* product = objectAt(object, "product_data");
  if (!id || !metadata || !product) return nullptr;
  auto device = std::shared_ptr<HueDevice>(new HueDevice(std::move(environment)));
  device->id_ = *id;
  device->name_ = textAt(metadata, "name");
  device->archetype_ = textAt(metadata, "archetype");
  device->productName_ = textAt(product, "product_name");
  device->productArchetype_ = textAt(product, "product_archetype");
  device->manufacturerName_ = textAt(product, "manufacturer_name");
  device->modelID_ = textAt(product, "model_id");
  device->softwareVersion_ = textAt(product, "software_version");
  return device;
}

std::shared_ptr<HueLight> HueLight::make(const CodingValue& resource) {
  const CodingDictionary* object = resource.dictionaryValue();
  const std::string* id = requiredText(object, "id");
  const CodingDictionary* metadata = objectAt(object, "metadata");
  if (!id || !metadata) return nullptr;
  auto light = std::shared_ptr<HueLight>(new HueLight());
  light->id_ = *id;
  light->name_ = textAt(metadata, "name");
  light->archetype_ = textAt(metadata, "archetype");

  const std::pair<std::string_view, HueCapabilities> members[] = {
      {"dimming", HueCapabilities::dimming},
      {"color_temperature", HueCapabilities::colorTemperature},
      {"color", HueCapabilities::color},
      {"dynamics", HueCapabilities::dynamics},
      {"gradient", HueCapabilities::gradient}};
  for (const auto& [key, member] : members)
    if (object->contains(key)) light->capabilities_.insert(member);

  const CodingDictionary* schema = objectAt(objectAt(object, "color_temperature"), "mirek_schema");
  const CodingValue* minimum = schema ? schema->find("mirek_minimum") : nullptr;
  const CodingValue* maximum = schema ? schema->find("mirek_maximum") : nullptr;
  std::optional<std::int64_t> low = minimum ? minimum->int64Value() : std::nullopt;
  std::optional<std::int64_t> high = maximum ? maximum->int64Value() : std::nullopt;
  if (low && high && *low >= 153 && *high >= *low && *high <= 500)
    light->colorTemperatureRange_ = {*low, *high};

  const CodingDictionary* color = objectAt(object, "color");
  const CodingValue* gamutType = color ? color->find("gamut_type") : nullptr;
  light->colorGamutType_ = gamutType && gamutType->stringValue()
                               ? initHueGamutTypeFromString(*gamutType->stringValue())
                               : HueGamutType::other;
  light->colorGamut_ = standardGamut(light->colorGamutType_);
  if (const CodingDictionary* gamut = objectAt(color, "gamut")) {
    const CodingDictionary* corners[] = {objectAt(gamut, "red"), objectAt(gamut, "green"),
                                         objectAt(gamut, "blue")};
    HueColorPoint points[3];
    bool complete = true;
    for (int index = 0; index < 3 && complete; ++index) {
      std::optional<double> x = numberAt(corners[index], "x");
      std::optional<double> y = numberAt(corners[index], "y");
      complete = x && y;
      if (complete) points[index] = {*x, *y};
    }
    if (complete) light->colorGamut_ = {points[0], points[1], points[2]};
  }

  const CodingDictionary* effects = objectAt(object, "effects");
  const CodingValue* values = effects ? effects->find("effect_values") : nullptr;
  if (const CodingValue::Array* list = values ? values->arrayValue() : nullptr) {
    if (std::ranges::all_of(*list, [](const CodingValue& e) { return e.stringValue() != nullptr; }))
      for (const CodingValue& name : *list) light->effectNames_.push_back(*name.stringValue());
  }
  return light;
}

std::optional<std::string> HueHome::address() const {
  return groupedLightID_ ? std::optional(groupAddress(*groupedLightID_)) : std::nullopt;
}

std::shared_ptr<HueHome> HueHome::make(const CodingValue& resource) {
  const CodingDictionary* object = resource.dictionaryValue();
  const std::string* id = requiredText(object, "id");
  if (!id) return nullptr;
  auto home = std::shared_ptr<HueHome>(new HueHome());
  home->id_ = *id;
  home->groupedLightID_ = groupedLightIDOf(object);
  return home;
}

std::optional<std::string> HueRoom::address() const {
  return groupedLightID_ ? std::optional(groupAddress(*groupedLightID_)) : std::nullopt;
}

std::shared_ptr<HueRoom> HueRoom::make(const CodingValue& resource,
                                       std::shared_ptr<const HueEnvironment> environment) {
  const CodingDictionary* object = resource.dictionaryValue();
  const std::string* id = requiredText(object, "id");
  const CodingDictionary* metadata = objectAt(object, "metadata");
  if (!id || !metadata) return nullptr;
  auto room = std::shared_ptr<HueRoom>(new HueRoom(std::move(environment)));
  room->id_ = *id;
  room->name_ = textAt(metadata, "name");
  room->archetype_ = textAt(metadata, "archetype");
  room->groupedLightID_ = groupedLightIDOf(object);
  return room;
}

std::optional<std::string> HueZone::address() const {
  return groupedLightID_ ? std::optional(groupAddress(*groupedLightID_)) : std::nullopt;
}

std::shared_ptr<HueZone> HueZone::make(const CodingValue& resource) {
  const CodingDictionary* object = resource.dictionaryValue();
  const std::string* id = requiredText(object, "id");
  const CodingDictionary* metadata = objectAt(object, "metadata");
  if (!id || !metadata) return nullptr;
  auto zone = std::shared_ptr<HueZone>(new HueZone());
  zone->id_ = *id;
  zone->name_ = textAt(metadata, "name");
  zone->archetype_ = textAt(metadata, "archetype");
  zone->groupedLightID_ = groupedLightIDOf(object);
  return zone;
}

HueResourcesReading parseHueResources(const CodingValue::Array& data,
                                      std::shared_ptr<const HueEnvironment> environment) {
  std::vector<const CodingValue*> rooms, zones, homes, devices, lights;
  for (const CodingValue& entry : data) {
    const std::string* type = requiredText(entry.dictionaryValue(), "type");
    if (!type) continue;
    if (*type == "room")
      rooms.push_back(&entry);
    else if (*type == "zone")
      zones.push_back(&entry);
    else if (*type == "bridge_home")
      homes.push_back(&entry);
    else if (*type == "device")
      devices.push_back(&entry);
    else if (*type == "light")
      lights.push_back(&entry);
  }

  // The first light resource of each ID, so that large documents stay linear.
  std::unordered_map<std::string, const CodingValue*> lightResources;
  for (const CodingValue* light : lights)
    if (const std::string* id = requiredText(light->dictionaryValue(), "id"))
      lightResources.emplace(*id, light);

  HueResourcesReading reading;
  std::vector<std::shared_ptr<HueDevice>> keptDevices;
  for (const CodingValue* resource : devices) {
    std::shared_ptr<HueDevice> device = HueDevice::make(*resource, environment);
    if (!device) continue;
    std::vector<std::shared_ptr<HueLight>> deviceLights;
    for (const std::string& lightID : hueReferences(*resource, "services", "light")) {
      auto found = lightResources.find(lightID);
      if (found == lightResources.end()) continue;
      if (std::shared_ptr<HueLight> light = HueLight::make(*found->second)) {
        light->setDevice(device);
        deviceLights.push_back(std::move(light));
      }
    }
    if (deviceLights.empty()) continue;
    device->setLights(std::move(deviceLights));
    keptDevices.push_back(device);
  }
  for (const auto& device : keptDevices) {
    reading.devicesByID[device->id()] = device;
    for (const auto& light : device->lights()) reading.lightsByID[light->id()] = light;
  }

  std::unordered_set<std::string> devicesInRooms;
  for (const CodingValue* resource : rooms) {
    std::shared_ptr<HueRoom> room = HueRoom::make(*resource, environment);
    if (!room) continue;
    std::vector<std::shared_ptr<HueDevice>> roomDevices;
    for (const std::string& deviceID : hueReferences(*resource, "children", "device")) {
      auto found = reading.devicesByID.find(deviceID);
      if (found == reading.devicesByID.end()) continue;
      found->second->setRoom(room);
      devicesInRooms.insert(deviceID);
      roomDevices.push_back(found->second);
    }
    sortHueObjectsByName(roomDevices);
    room->setDevices(std::move(roomDevices));
    reading.rooms.push_back(std::move(room));
  }
  sortHueObjectsByName(reading.rooms);

  std::vector<std::shared_ptr<HueDevice>> homeless;
  for (const auto& device : keptDevices)
    if (!devicesInRooms.contains(device->id()) && reading.devicesByID.at(device->id()) == device)
      homeless.push_back(device);
  if (!homeless.empty()) {
    CodingValue resource(CodingDictionary{
        {"id", std::string(kHueNoRoomID)},
        {"metadata",
         CodingDictionary{{"name", platform::localizedString("NoRoomName")}, {"archetype", "other"}}}});
    std::shared_ptr<HueRoom> noRoom = HueRoom::make(resource, environment);
    for (const auto& device : homeless) device->setRoom(noRoom);
    noRoom->setDevices(std::move(homeless));
    reading.rooms.push_back(std::move(noRoom));
  }

  auto lightsOf = [&](const CodingValue& resource, std::string_view key) {
    std::vector<std::shared_ptr<HueLight>> found;
    for (const std::string& lightID : hueReferences(resource, key, "light"))
      if (auto light = reading.lightsByID.find(lightID); light != reading.lightsByID.end())
        found.push_back(light->second);
    sortHueObjectsByName(found);
    return found;
  };
  for (const CodingValue* resource : zones) {
    std::shared_ptr<HueZone> zone = HueZone::make(*resource);
    if (!zone) continue;
    zone->setLights(lightsOf(*resource, "children"));
    reading.zones.push_back(std::move(zone));
  }
  sortHueObjectsByName(reading.zones);
  for (const CodingValue* resource : homes) {
    std::shared_ptr<HueHome> home = HueHome::make(*resource);
    if (!home) continue;
    home->setLights(lightsOf(*resource, "services"));
    reading.homes.push_back(std::move(home));
  }

  for (const auto& room : reading.rooms) {
    if (!room->groupedLightID()) continue;
    HueGroup group{.address = *room->address()};
    for (const auto& device : room->devices())
      group.lights.insert(group.lights.end(), device->lights().begin(), device->lights().end());
    reading.groups.push_back(std::move(group));
  }
  for (const auto& zone : reading.zones)
    if (zone->groupedLightID()) reading.groups.push_back(HueGroup{zone->lights(), *zone->address()});
  for (const auto& home : reading.homes)
    if (home->groupedLightID()) reading.groups.push_back(HueGroup{home->lights(), *home->address()});
  return reading;
}

HueResult<HueResourcesReading> parseHueResourceDocument(const CodingValue& answer,
                                                        std::shared_ptr<const HueEnvironment> environment) {
  const CodingDictionary* object = answer.dictionaryValue();
  if (!object) return std::unexpected(HueError::malformedResponse(2000));
  const CodingValue::Array* data = objectsAt(object, "data");
  if (!data) return std::unexpected(HueError::malformedResponse(2001));
  return parseHueResources(*data, std::move(environment));
}

}  // namespace tarnovel
