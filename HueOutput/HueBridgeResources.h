#pragma once

// Reading a bridge's resource document into the Hue model: devices with
// their lights, rooms with their devices (and the no-room room for devices
// in none), zones and homes with their lights, and the groups that take
// group commands. Bad entries are skipped or take the documented defaults;
// the read never fails on them.

#include "HueOutput/HueError.h"
#include "HueOutput/HueLight.h"
#include "platform/coding/CodingValue.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnovel {

class HueDevice;
class HueEnvironment;
class HueHome;
class HueLight;
class HueRoom;
class HueZone;

struct HueResourcesReading {
  std::vector<std::shared_ptr<HueRoom>> rooms;
  std::vector<std::shared_ptr<HueZone>> zones;
  std::vector<std::shared_ptr<HueHome>> homes;
  std::vector<HueGroup> groups;
  std::unordered_map<std::string, std::shared_ptr<HueDevice>> devicesByID;
  std::unordered_map<std::string, std::shared_ptr<HueLight>> lightsByID;
};

// From the "data" array of GET "/clip/v2/resource".
HueResourcesReading parseHueResources(const platform::CodingValue::Array& data,
                                      std::shared_ptr<const HueEnvironment> environment);
// From the whole answer: malformedResponse 2000 (not an object) or 2001
// ("data" missing or not an array of objects).
HueResult<HueResourcesReading> parseHueResourceDocument(const platform::CodingValue& answer,
                                                        std::shared_ptr<const HueEnvironment> environment);

// The "rid" texts of a resource's references of one type ("rtype"), in
// order; entries without textual "rid" and "rtype" are passed over; none when
// the array is missing or holds a non-object.
std::vector<std::string> hueReferences(const platform::CodingValue& resource, std::string_view key,
                                       std::string_view type);

// The name order of rooms, zones and lights: case- and diacritic-insensitive,
// digit runs by value ("room 2" before "Room 10").
bool hueNameLess(std::string_view a, std::string_view b);

// Ascending by name; equal names keep their order.
template <class T>
void sortHueObjectsByName(std::vector<std::shared_ptr<T>>& objects) {
  std::ranges::stable_sort(objects,
                           [](const auto& a, const auto& b) { return hueNameLess(a->name(), b->name()); });
}

}  // namespace tarnovel
