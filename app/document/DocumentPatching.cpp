// Applying patch edits to a project, and carrying preset data over to
// fixtures made from other fixtures.

#include "app/document/DMXFixture.h"
#include "app/document/Document.h"
#include "app/document/FixtureOrdering.h"
#include "app/document/FixturesStore.h"
#include "app/document/HueFixture.h"
#include "app/document/OutputSession.h"
#include "app/document/PresetInterfaces.h"
#include "app/document/ZQPresetListNode.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/strings/StringCompare.h"
#include "profiles/ZQFixtureProfile.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace tarnovel {

namespace {

TarnovelError inconsistency(std::string message) {
  return TarnovelError::internalInconsistency(std::move(message));
}

// Every fixture descriptor of the patch, in patch order, with its kind.
struct FixtureDescriptorRef {
  const FixturePatchingDescriptor* descriptor;
  bool isDMX;
};

std::vector<FixtureDescriptorRef> fixtureDescriptors(
    const std::vector<UniversePatchingDescriptor>& descriptors) {
  std::vector<FixtureDescriptorRef> refs;
  for (const auto& universe : descriptors) {
    if (const auto* dmx = std::get_if<DMXUniversePatchingDescriptor>(&universe)) {
      for (const auto& fixture : dmx->dmxFixturePatchingDescriptors) refs.push_back({&fixture, true});
    } else {
      for (const auto& room : std::get<HueUniversePatchingDescriptor>(universe).hueRoomPatchingDescriptors)
        for (const auto& light : room.hueFixturePatchingDescriptors) refs.push_back({&light, false});
    }
  }
  return refs;
}

// Step 1: equal universe numbers are moved apart, upwards within the range of
// each descriptor's plug-in, wrapping round at its end. A number outside the
// range, or a range that is full, keeps the number.
void renumberUniverses(std::vector<UniversePatchingDescriptor>& descriptors) {
  std::vector<DMXUniversePatchingDescriptor*> dmx;
  for (auto& universe : descriptors)
    if (auto* descriptor = std::get_if<DMXUniversePatchingDescriptor>(&universe)) dmx.push_back(descriptor);
  std::stable_sort(dmx.begin(), dmx.end(),
                   [](const auto* a, const auto* b) { return a->universeIndex < b->universeIndex; });
  std::set<std::int64_t> used;
  for (auto* descriptor : dmx) {
    const std::int64_t own = descriptor->universeIndex;
    if (used.contains(own)) {
      const auto [first, count] = universeRangeForOLAPlugIn(descriptor->plugInID);
      const std::int64_t last = first + count - 1;
      std::int64_t candidate = own;
      // At most one pass over the range: the search ends at the first free
      // number, back at its own number, or when the range is exhausted.
      for (std::int64_t step = 0; step < count; ++step) {
        candidate = candidate + 1 > last ? first : candidate + 1;
        if (candidate == own || !used.contains(candidate)) break;
      }
      if (!used.contains(candidate)) descriptor->universeIndex = candidate;
    }
    used.insert(descriptor->universeIndex);
  }
}

}  // namespace

std::pair<std::int64_t, std::int64_t> universeRangeForOLAPlugIn(std::int64_t plugInID) {
  switch (plugInID) {
    case 2:
      return {0, 16};
    case 11:
      return {1, 63999};
    case 4:
      return {0, 512};
    default:
      return {0, 64000};
  }
}

std::vector<UniversePatchingDescriptor> Document::universePatchingDescriptors(bool withFixtures) const {
  std::vector<UniversePatchingDescriptor> descriptors;
  for (const auto& universe : universes_->allUniverses()) {
    if (auto dmx = std::dynamic_pointer_cast<DMXUniverse>(universe))
      descriptors.emplace_back(DMXUniversePatchingDescriptor::initWithUniverse(*dmx, withFixtures));
    else if (auto hue = std::dynamic_pointer_cast<HueUniverse>(universe))
      descriptors.emplace_back(HueUniversePatchingDescriptor::initWithUniverse(*hue, withFixtures));
    else
      platform::fatal("Unexpected universe class.");
  }
  return descriptors;
}

std::vector<DMXUniversePatchingDescriptor> Document::dmxUniversePatchingDescriptors(bool withFixtures) const {
  std::vector<DMXUniversePatchingDescriptor> descriptors;
  for (const auto& universe : universes_->allDMXUniverses())
    descriptors.push_back(DMXUniversePatchingDescriptor::initWithUniverse(*universe, withFixtures));
  return descriptors;
}

std::expected<void, TarnovelError> Document::applyPatching(
    std::vector<UniversePatchingDescriptor>& descriptors, FixtureAncestryTable& ancestry) {
  if (!outputSessionIsResetting())
    platform::fatal("applyPatching(_:ancestry:) must run inside an output reset.");
  renumberUniverses(descriptors);

  // Every check comes before the first change, in the order of the steps
  // that would fail, so a refused patch leaves the project as it was.
  const auto existing = fixtures_->fixturesByID();
  const auto refs = fixtureDescriptors(descriptors);
  for (const auto& [descriptor, isDMX] : refs) {
    auto found = existing.find(descriptor->fixtureID);
    const bool exists = found != existing.end();
    if (descriptor->isNewFixture && exists)
      return std::unexpected(inconsistency("Fixture " + descriptor->shortName +
                                           " is marked as new, but its UUID already exists!"));
    if (!descriptor->isNewFixture && !exists)
      return std::unexpected(
          inconsistency("No existing fixture for " + descriptor->shortName + " was found!"));
    // An imported patch can name a fixture of the other kind.
    if (exists && (std::dynamic_pointer_cast<DMXFixture>(found->second) != nullptr) != isDMX)
      return std::unexpected(inconsistency("Fixture " + descriptor->shortName + " is patched as a " +
                                           (isDMX ? "DMX fixture" : "Hue light") + " but is a " +
                                           (isDMX ? "Hue light" : "DMX fixture") + " in the project."));
  }
  {
    std::unordered_set<platform::UUID> existingListed;
    for (const auto& [descriptor, isDMX] : refs)
      if (!descriptor->isNewFixture && !existingListed.insert(descriptor->fixtureID).second)
        return std::unexpected(inconsistency(
            "Fixtures array contains duplicates; perhaps some fixtures are in multiple universes or rooms?"));
    std::unordered_set<platform::UUID> universeIDs;
    for (const auto& universe : descriptors)
      if (!universeIDs.insert(universeUUID(universe)).second)
        return std::unexpected(inconsistency("Universe UUIDs must be unique."));
    std::unordered_set<platform::UUID> fixtureIDs;
    for (const auto& [descriptor, isDMX] : refs)
      if (!fixtureIDs.insert(descriptor->fixtureID).second)
        return std::unexpected(inconsistency("Fixture UUIDs must be unique."));
  }
  for (const auto& [descriptor, isDMX] : refs) {
    if (!isDMX) continue;
    const auto& dmx = static_cast<const DMXFixturePatchingDescriptor&>(*descriptor);
    if (!dmx.fixtureProfile)
      return std::unexpected(inconsistency("Fixture " + dmx.shortName + " has no fixture profile."));
  }

  // Steps 2 to 5: the universes, rooms and fixtures of the patch.
  std::vector<std::shared_ptr<Universe>> newUniverses;
  FixturesStore::Fixtures newFixtures;
  std::vector<std::shared_ptr<HueFixtureGroup>> newGroups;
  FixturesStore::Profiles profiles;
  std::vector<std::shared_ptr<DMXFixture>> flexChanged;
  const auto knownProfiles = fixtures_->fixtureProfilesByUUID();
  auto noteProfile = [&](const std::shared_ptr<const ZQFixtureProfile>& profile) {
    if (std::find(profiles.begin(), profiles.end(), profile) == profiles.end()) profiles.push_back(profile);
  };

  for (auto& universeDescriptor : descriptors) {
    if (auto* dmxDescriptor = std::get_if<DMXUniversePatchingDescriptor>(&universeDescriptor)) {
      auto universe =
          std::dynamic_pointer_cast<DMXUniverse>(universes_->universeWithUUID(dmxDescriptor->uuid));
      if (!universe) universe = DMXUniverse::initWithUUID(dmxDescriptor->uuid);
      universe->copyProperties(*dmxDescriptor);
      std::vector<std::shared_ptr<DMXFixture>> universeFixtures;
      for (auto& descriptor : dmxDescriptor->dmxFixturePatchingDescriptors) {
        std::shared_ptr<DMXFixture> fixture;
        if (descriptor.isNewFixture) {
          fixture = DMXFixture::initWithPatchingDescriptor(descriptor);
          noteProfile(descriptor.fixtureProfile);
          if (descriptor.ancestryInfo)
            ancestry[fixture->uuid()] = *descriptor.ancestryInfo;
          else
            ancestry.erase(fixture->uuid());
          descriptor.isNewFixture = false;
        } else {
          fixture = std::static_pointer_cast<DMXFixture>(existing.at(descriptor.fixtureID));
          auto known = knownProfiles.find(descriptor.fixtureProfile->UUID());
          if (known == knownProfiles.end() ||
              known->second->revisionUUID() != descriptor.fixtureProfile->revisionUUID())
            noteProfile(descriptor.fixtureProfile);
          auto current = fixture->profile();
          if (current && current->isFlexible() &&
              (descriptor.flexWidth != fixture->flexWidth() ||
               descriptor.flexHeight != fixture->flexHeight()))
            flexChanged.push_back(fixture);
          fixture->copyProperties(descriptor);
        }
        universeFixtures.push_back(std::move(fixture));
      }
      sortFixturesWithinUniverse(universeFixtures);
      universe->setDMXFixtures(universeFixtures);
      for (const auto& fixture : universeFixtures) {
        fixture->setDMXUniverse(universe);
        fixture->setUniverseUUID(universe->uuid());
        newFixtures.push_back(fixture);
      }
      newUniverses.push_back(std::move(universe));
      continue;
    }

    auto& hueDescriptor = std::get<HueUniversePatchingDescriptor>(universeDescriptor);
    auto universe = std::dynamic_pointer_cast<HueUniverse>(universes_->universeWithUUID(hueDescriptor.uuid));
    if (!universe) universe = HueUniverse::initCopying(hueDescriptor);
    universe->takeBridgeProperties(hueDescriptor);
    std::unordered_map<std::string, std::shared_ptr<HueFixtureGroup>> groupsByRoomID;
    for (const auto& group : fixtures_->allFixtureGroups())
      groupsByRoomID.try_emplace(group->roomID(), group);
    std::vector<std::shared_ptr<HueFixtureGroup>> groups;
    for (auto& roomDescriptor : hueDescriptor.hueRoomPatchingDescriptors) {
      std::shared_ptr<HueFixtureGroup> group;
      if (auto found = groupsByRoomID.find(roomDescriptor.roomID); found != groupsByRoomID.end()) {
        group = found->second;
        group->setRoomName(roomDescriptor.roomName);
      } else {
        group = HueFixtureGroup::initCopying(roomDescriptor);
      }
      std::vector<std::shared_ptr<HueFixture>> lights;
      for (auto& descriptor : roomDescriptor.hueFixturePatchingDescriptors) {
        std::shared_ptr<HueFixture> light;
        if (descriptor.isNewFixture) {
          light = HueFixture::initCopying(descriptor);
          if (descriptor.ancestryInfo)
            ancestry[light->uuid()] = *descriptor.ancestryInfo;
          else
            ancestry.erase(light->uuid());
        } else {
          light = std::static_pointer_cast<HueFixture>(existing.at(descriptor.fixtureID));
          light->copyProperties(descriptor);
        }
        lights.push_back(std::move(light));
      }
      sortFixturesWithinUniverse(lights);
      group->setHueFixtures(lights);
      for (const auto& light : lights) light->setFixtureGroup(group);
      groups.push_back(std::move(group));
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
      return platform::localizedStandardCompare(a->roomName(), b->roomName()) < 0;
    });
    universe->setFixtureGroups(groups);
    for (const auto& group : groups) {
      group->setUniverse(universe);
      for (const auto& light : group->hueFixtures()) newFixtures.push_back(light);
      newGroups.push_back(group);
    }
    newUniverses.push_back(std::move(universe));
  }

  // Step 7: what left the patch is unlinked.
  const std::unordered_set<std::shared_ptr<Fixture>> kept(newFixtures.begin(), newFixtures.end());
  for (const auto& fixture : fixtures_->allDMXFixtures())
    if (!kept.contains(fixture)) fixture->setDMXUniverse(nullptr);
  const std::unordered_set<std::shared_ptr<HueFixtureGroup>> keptGroups(newGroups.begin(), newGroups.end());
  for (const auto& group : fixtures_->allFixtureGroups())
    if (!keptGroups.contains(group)) group->setUniverse(nullptr);
  for (const auto& light : fixtures_->allHueFixtures())
    if (!kept.contains(light)) light->setFixtureGroup(nullptr);

  // Step 8: storing.
  std::stable_sort(newUniverses.begin(), newUniverses.end(),
                   [](const auto& a, const auto& b) { return compareUniversesForSorting(*a, *b) < 0; });
  universes_->setAllUniverses(std::move(newUniverses));
  fixtures_->setAllFixtureGroups(std::move(newGroups));
  return fixtures_->setFixtures(std::move(newFixtures), profiles, ancestry, flexChanged);
}

void Document::applyFixtureAncestry(const FixtureAncestryTable& ancestry) {
  for (const auto& [fixture, info] : ancestry)
    if (info.shouldAdoptData) adoptPresetValues(fixture, info.originalFixtureID);
}

void Document::adoptPresetValues(const platform::UUID& newFixture, const platform::UUID& sourceFixture) {
  platform::Logger::main().debug("Adopting preset values for fixture {} from fixture {}.",
                                 newFixture.uuidString(), sourceFixture.uuidString());
  const auto fixtures = fixtures_->fixturesByID();
  const PersistentFPStore::Speculator speculator = [fixtures](const platform::UUID& id) {
    auto it = fixtures.find(id);
    return it == fixtures.end() ? nullptr : it->second->spec();
  };
  enumerateAllPresets([&](PresetInterface& preset, bool&) {
    auto store = preset.fpStore();
    if (!store) return;
    if (auto source = store->container(sourceFixture); source && source->isEmpty()) return;
    preset.performEditViaEditingPreset(
        [&](PersistentFPStore& editing) { editing.adopt(newFixture, sourceFixture, speculator); });
  });
}

void Document::removeOrphanedPresetContainers() {
  std::unordered_set<platform::UUID> fixtureIDs;
  for (const auto& fixture : fixtures_->allFixtures()) fixtureIDs.insert(fixture->uuid());
  enumerateAllPresets([&](PresetInterface& preset, bool&) {
    auto store = preset.fpStore();
    if (!store) return;
    const auto before = store->allContainers();
    std::size_t orphans = 0;
    for (const auto& [id, container] : before)
      if (!fixtureIDs.contains(id)) ++orphans;
    if (orphans == 0) return;
    preset.performEditViaEditingPreset([](PersistentFPStore&) {});
    const std::size_t after = preset.fpStore()->allContainers().size();
    const std::size_t removed = before.size() >= after ? before.size() - after : 0;
    const std::string name = preset.node().name();
    if (removed == orphans)
      platform::Logger::main().debug(
          "Found and removed {} container(s) with no matching fixture in preset \"{}\".", removed, name);
    else
      platform::Logger::main().debug(
          "WARNING: Found {} container(s) with no matching fixture in preset \"{}\", but only {} were "
          "removed!",
          orphans, name, removed);
  });
}

}  // namespace tarnovel
