#include "app/document/Universe.h"

#include "app/document/DMXFixture.h"
#include "app/document/Document.h"
#include "app/document/HueFixture.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Assert.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/StringCompare.h"

#include <algorithm>
#include <unordered_set>

namespace tarnovel {

void Universe::decodeUniverseUUID(platform::KeyedUnarchiver& coder) {
  if (coder.containsValueForKey("UUID"))
    if (auto uuid = coder.decodeUUID("UUID")) {
      uuid_ = *uuid;
      return;
    }
  uuid_ = platform::UUID::random();
}

std::weak_ordering compareUniversesForSorting(const Universe& a, const Universe& b) {
  const auto* dmxA = dynamic_cast<const DMXUniverse*>(&a);
  const auto* dmxB = dynamic_cast<const DMXUniverse*>(&b);
  const auto* hueA = dynamic_cast<const HueUniverse*>(&a);
  const auto* hueB = dynamic_cast<const HueUniverse*>(&b);
  if (dmxA && dmxB) return dmxA->index() <=> dmxB->index();
  if (hueA && hueB) {
    const auto order = platform::compareStrings(hueA->bridgeName(), hueB->bridgeName(),
                                                platform::CompareOptions::caseInsensitive |
                                                    platform::CompareOptions::diacriticInsensitive |
                                                    platform::CompareOptions::numeric);
    return order;
  }
  if (dmxA && hueB) return std::weak_ordering::less;
  if (hueA && dmxB) return std::weak_ordering::greater;
  platform::fatal("Unexpected universe types.");
}

void UniversesStore::setAllUniverses(Universes universes) {
  const Universes current = allUniverses();
  if (universes == current) return;
  auto document = this->document();
  if (!document) platform::fatal("The universes store has no document.");
  const std::unordered_set<std::shared_ptr<Universe>> old(current.begin(), current.end());
  const std::unordered_set<std::shared_ptr<Universe>> kept(universes.begin(), universes.end());
  for (const auto& universe : universes)
    if (universe && !old.contains(universe)) universe->setDocument(document);
  for (const auto& universe : current)
    if (universe && !kept.contains(universe)) universe->setDocument(nullptr);
  std::vector<std::shared_ptr<DMXUniverse>> dmx;
  std::vector<std::shared_ptr<HueUniverse>> hue;
  std::unordered_map<platform::UUID, std::shared_ptr<Universe>> table;
  for (const auto& universe : universes) {
    if (!universe) continue;
    if (auto dmxUniverse = std::dynamic_pointer_cast<DMXUniverse>(universe)) dmx.push_back(dmxUniverse);
    if (auto hueUniverse = std::dynamic_pointer_cast<HueUniverse>(universe)) hue.push_back(hueUniverse);
    table.try_emplace(universe->uuid(), universe);
  }
  universes_.setValue(std::move(universes));
  dmxUniverses_.setValue(std::move(dmx));
  hueUniverses_.setValue(std::move(hue));
  universesByUUID_ = std::move(table);
  platform::NotificationCenter::defaultCenter().post(std::string(kDocumentUniversesDidChangeNotification),
                                                     document);
}

std::shared_ptr<Universe> UniversesStore::universeWithUUID(const platform::UUID& uuid) const {
  auto it = universesByUUID_.find(uuid);
  return it == universesByUUID_.end() ? nullptr : it->second;
}

std::shared_ptr<HueUniverse> UniversesStore::hueUniverseWithBridgeID(std::string_view bridgeID) const {
  for (const auto& universe : allHueUniverses())
    if (universe->bridgeID() == bridgeID) return universe;
  return nullptr;
}

}  // namespace tarnovel
