#include "app/document/FixturesStore.h"

#include "app/document/DMXFixture.h"
#include "app/document/Document.h"
#include "app/document/FixtureOrdering.h"
#include "app/document/HueFixture.h"
#include "app/document/PresetInterfaces.h"
#include "app/document/PresetList.h"
#include "app/document/ZQPresetListNode.h"
#include "platform/log/Assert.h"
#include "platform/notify/NotificationCenter.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <algorithm>
#include <set>

namespace tarnovel {

using platform::PropertyValue;

namespace {

TarnovelError inconsistency(std::string message) {
  return TarnovelError::internalInconsistency(std::move(message));
}

PropertyValue fixturesValue(const FixturesStore::FixtureSet& fixtures) {
  PropertyValue::Array array;
  for (const auto& fixture : fixtures) array.emplace_back(fixture);
  return array;
}

}  // namespace

FixturesStore::~FixturesStore() {
  for (const auto& fixture : allFixtures()) undoSupportHelper_.stopObservingObject(*fixture);
}

std::shared_ptr<Fixture> FixturesStore::fixtureWithID(const platform::UUID& uuid) const {
  const auto table = fixturesByID();
  auto it = table.find(uuid);
  return it == table.end() ? nullptr : it->second;
}

void FixturesStore::post(std::string_view name, platform::UserInfo userInfo) const {
  platform::NotificationCenter::defaultCenter().post(std::string(name), document(), std::move(userInfo));
}

std::expected<void, TarnovelError> FixturesStore::setFixtures(
    Fixtures fixtures, const Profiles& profiles, const FixtureAncestryTable& ancestry,
    const std::vector<std::shared_ptr<DMXFixture>>& changedFlexFixtures) {
  for (const auto& fixture : fixtures)
    if (!fixture || !fixture->universe())
      return std::unexpected(inconsistency("At this point all fixtures must be associated with a Universe."));
  std::unordered_set<platform::UUID> ids;
  for (const auto& fixture : fixtures)
    if (!ids.insert(fixture->uuid()).second)
      return std::unexpected(inconsistency("Fixture IDs must be unique."));

  if (auto fit = checkProfilesAndFootprints(fixtures, profiles); !fit) return fit;

  sortFixturesForSorting(fixtures);
  auto [added, removed] = replaceAllFixtures(std::move(fixtures));
  mergeFixtureProfiles(profiles);
  auto profilesAttached = attachProfiles();
  auto addressesFit = profilesAttached ? updatePersonalitiesAndAddresses() : profilesAttached;
  if (auto document = this->document()) document->updateChangeCount();
  checkFixtureCount();
  verifyFixtureProfiles();
  verifyPersonalityIndexes();
  if (auto document = this->document()) {
    document->syncStageItemsWithFixtures(ancestry);
    document->verifyStageItems();
  }
  for (const auto& fixture : added) fixture->updateIsDisabled();
  if (!added.empty() || !removed.empty())
    post(kDocumentFixturesDidChangeNotification,
         {{std::string(kAddedFixturesKey), fixturesValue(added)},
          {std::string(kRemovedFixturesKey), fixturesValue(removed)}});
  if (!changedFlexFixtures.empty()) {
    PropertyValue::Array changed;
    for (const auto& fixture : changedFlexFixtures) changed.emplace_back(fixture);
    post(kDocumentFixtureFlexParametersDidChangeNotification, {{std::string(kChangedFixturesKey), changed}});
  }
  return addressesFit;
}

std::pair<FixturesStore::FixtureSet, FixturesStore::FixtureSet> FixturesStore::replaceAllFixtures(
    Fixtures fixtures) {
  const Fixtures old = allFixtures();
  if (fixtures == old) return {};
  std::vector<std::shared_ptr<DMXFixture>> dmx;
  std::vector<std::shared_ptr<HueFixture>> hue;
  FixturesByID byID;
  for (const auto& fixture : fixtures) {
    if (auto dmxFixture = std::dynamic_pointer_cast<DMXFixture>(fixture)) dmx.push_back(dmxFixture);
    if (auto hueFixture = std::dynamic_pointer_cast<HueFixture>(fixture)) hue.push_back(hueFixture);
    byID.try_emplace(fixture->uuid(), fixture);
  }
  const FixtureSet oldSet(old.begin(), old.end());
  const FixtureSet newSet(fixtures.begin(), fixtures.end());
  FixtureSet removed;
  FixtureSet added;
  for (const auto& fixture : old)
    if (!newSet.contains(fixture)) removed.insert(fixture);
  for (const auto& fixture : fixtures)
    if (!oldSet.contains(fixture)) added.insert(fixture);

  allFixtures_.setValue(fixtures);
  allDMXFixtures_.setValue(std::move(dmx));
  allHueFixtures_.setValue(std::move(hue));

  for (const auto& fixture : removed) fixture->setFixturesStore(nullptr, {});
  std::weak_ptr<FixturesStore> weakSelf = weak_from_this();
  for (const auto& fixture : added)
    fixture->setFixturesStore(shared_from_this(), [weakSelf]() -> platform::UndoManager* {
      auto self = weakSelf.lock();
      auto document = self ? self->document() : nullptr;
      return document ? document->undoManager() : nullptr;
    });
  for (const auto& fixture : removed) undoSupportHelper_.stopObservingObject(*fixture);
  for (const auto& fixture : added) undoSupportHelper_.startObservingObject(*fixture);
  fixturesByID_.setValue(std::move(byID));

  post(kDocumentMatchFixturesNotification);
  post(kDocumentVerifyFixturesNotification);

  auto document = this->document();
  if (document && document->presetList()->rootPresetGroup()) {
    PersistentFPStore::FixtureIDs ids;
    for (const auto& fixture : fixtures) ids.insert(fixture->uuid());
    document->enumerateAllPresets([&](PresetInterface& preset, bool&) {
      if (auto store = preset.fpStore()) store->matchFixtures(ids);
    });
  }
  return {std::move(added), std::move(removed)};
}

std::expected<void, TarnovelError> FixturesStore::checkProfilesAndFootprints(const Fixtures& fixtures,
                                                                             const Profiles& profiles) const {
  ProfilesByUUID available = fixtureProfilesByUUID();
  for (const auto& profile : profiles)
    if (profile) available.insert_or_assign(profile->UUID(), profile);
  for (const auto& fixture : fixtures) {
    auto dmx = std::dynamic_pointer_cast<DMXFixture>(fixture);
    if (!dmx) continue;
    auto it = available.find(dmx->profileUUID());
    if (it == available.end())
      return std::unexpected(inconsistency("Cannot find profile for fixture " + dmx->description() +
                                           " with UUID " + dmx->profileUUID().uuidString() + "!"));
    const auto& profile = *it->second;
    if (profile.numberOfPersonalities() == 0)
      return std::unexpected(inconsistency("Fixture " + dmx->description() + " has no usable mode."));
    std::int64_t index = dmx->personalityIndex();
    if (index < 0 || index >= static_cast<std::int64_t>(profile.numberOfPersonalities())) index = 0;
    auto personality = profile.personalityAtIndex(static_cast<std::size_t>(index));
    const auto footprint = profile.isFlexible() ? personality->footprintForFlexWidth(
                                                      static_cast<std::uint64_t>(dmx->flexWidth()),
                                                      static_cast<std::uint64_t>(dmx->flexHeight()))
                                                : personality->footprint();
    if (footprint > 512)
      return std::unexpected(inconsistency("Fixture " + dmx->description() + " needs " +
                                           std::to_string(footprint) +
                                           " channels, more than one universe has."));
  }
  return {};
}

void FixturesStore::mergeFixtureProfiles(const Profiles& profiles) {
  std::unordered_set<platform::UUID> used;
  for (const auto& fixture : allDMXFixtures()) used.insert(fixture->profileUUID());
  ProfilesByUUID table;
  for (const auto& [uuid, profile] : fixtureProfilesByUUID())
    if (used.contains(uuid)) table.emplace(uuid, profile);
  // The first given profile of a UUID wins over the one the store had.
  std::unordered_set<platform::UUID> taken;
  for (const auto& profile : profiles)
    if (profile && used.contains(profile->UUID()) && taken.insert(profile->UUID()).second)
      table[profile->UUID()] = profile;
  fixtureProfilesByUUID_.setValue(std::move(table));
}

std::expected<void, TarnovelError> FixturesStore::attachProfiles() {
  const auto profiles = fixtureProfilesByUUID();
  for (const auto& fixture : allDMXFixtures()) {
    auto it = profiles.find(fixture->profileUUID());
    if (it == profiles.end())
      return std::unexpected(inconsistency("Cannot find profile for fixture " + fixture->description() +
                                           " with UUID " + fixture->profileUUID().uuidString() + "!"));
    fixture->setProfile(it->second);
    if (fixture->personalityIndex() >= 0 &&
        fixture->personalityIndex() >= static_cast<std::int64_t>(it->second->numberOfPersonalities()))
      fixture->setPersonalityIndex(0);
  }
  return {};
}

std::expected<void, TarnovelError> FixturesStore::updatePersonalitiesAndAddresses() {
  for (const auto& fixture : allDMXFixtures()) {
    auto profile = fixture->profile();
    if (!profile || fixture->personalityIndex() < 0 || profile->numberOfPersonalities() == 0)
      return std::unexpected(inconsistency("Fixture " + fixture->description() + " has no usable mode."));
    fixture->setPersonality(
        profile->personalityAtIndex(static_cast<std::size_t>(fixture->personalityIndex())));
    const std::int64_t footprint = fixture->footprint();
    if (footprint > 512)
      return std::unexpected(inconsistency("Fixture " + fixture->description() + " needs " +
                                           std::to_string(footprint) +
                                           " channels, more than one universe has."));
    fixture->setAddress(
        static_cast<std::uint64_t>(std::min<std::int64_t>(fixture->address(), 512 - footprint)));
  }
  return {};
}

std::expected<void, TarnovelError> FixturesStore::updateFixtureProfiles(const Profiles& profiles) {
  auto table = fixtureProfilesByUUID();
  bool replaced = false;
  for (const auto& profile : profiles)
    if (profile && table.contains(profile->UUID())) {
      table[profile->UUID()] = profile;
      replaced = true;
    }
  if (!replaced) return {};
  fixtureProfilesByUUID_.setValue(std::move(table));
  auto result = attachProfiles();
  if (result) result = updatePersonalitiesAndAddresses();
  verifyFixtureProfiles();
  verifyPersonalityIndexes();
  if (auto document = this->document()) {
    document->syncStageItemsWithFixtures({});
    document->updateChangeCount();
  }
  post(kDocumentFixtureProfilesDidChangeNotification);
  return result;
}

std::expected<void, TarnovelError> FixturesStore::setFixtureProfiles(const Profiles& profiles) {
  ProfilesByUUID table;
  for (const auto& profile : profiles) {
    if (!profile) continue;
    if (!table.emplace(profile->UUID(), profile).second)
      return std::unexpected(
          inconsistency("The fixture profile " + profile->UUID().uuidString() + " is in the project twice."));
  }
  fixtureProfilesByUUID_.setValue(std::move(table));
  return {};
}

void FixturesStore::rescueOrphanedDMXFixtures(const std::vector<std::shared_ptr<DMXFixture>>& fixtures) {
  auto document = this->document();
  if (!document) return;
  const auto universes = document->universes()->allDMXUniverses();
  std::unordered_set<platform::UUID> known;
  std::int64_t largestIndex = 0;
  for (const auto& universe : universes) {
    known.insert(universe->uuid());
    largestIndex = std::max(largestIndex, universe->index());
  }
  std::vector<std::shared_ptr<DMXFixture>> orphans;
  for (const auto& fixture : fixtures)
    if (fixture->universeUUID() && !known.contains(*fixture->universeUUID())) orphans.push_back(fixture);
  if (orphans.empty()) return;
  auto rescue = DMXUniverse::initWithUUID(platform::UUID::random());
  rescue->setIndex(universes.empty() ? 1 : largestIndex + 1);
  sortFixturesWithinUniverse(orphans);
  rescue->setDMXFixtures(orphans);
  auto all = document->universes()->allUniverses();
  all.push_back(rescue);
  document->universes()->setAllUniverses(std::move(all));
  for (const auto& fixture : orphans) fixture->setUniverseUUID(rescue->uuid());
}

std::expected<void, TarnovelError> FixturesStore::migrateUniversesFromPre40Document(
    const std::vector<std::shared_ptr<DMXFixture>>& fixtures) {
  auto document = this->document();
  if (!document) return {};
  for (const auto& fixture : fixtures)
    if (!fixture->universeUUID())
      return std::unexpected(inconsistency("All fixtures should have a universeUUID at this point."));
  for (const auto& universe : document->universes()->allDMXUniverses()) {
    std::vector<std::shared_ptr<DMXFixture>> own;
    for (const auto& fixture : fixtures)
      if (*fixture->universeUUID() == universe->uuid()) own.push_back(fixture);
    sortFixturesWithinUniverse(own);
    universe->setDMXFixtures(own);
    for (const auto& fixture : own) fixture->setDMXUniverse(universe);
  }
  replaceAllFixtures(fixturesOfAllUniverses());
  checkFixtureCount();
  auto result = attachProfiles();
  if (!result) return result;
  return updatePersonalitiesAndAddresses();
}

std::expected<void, TarnovelError> FixturesStore::linkFixturesToUniverses() {
  replaceAllFixtures(fixturesOfAllUniverses());
  auto result = attachProfiles();
  if (!result) return result;
  return updatePersonalitiesAndAddresses();
}

FixturesStore::Fixtures FixturesStore::fixturesOfAllUniverses() const {
  Fixtures fixtures;
  auto document = this->document();
  if (!document) return fixtures;
  for (const auto& universe : document->universes()->allUniverses())
    for (const auto& fixture : universe->fixtures()) fixtures.push_back(fixture);
  return fixtures;
}

void FixturesStore::checkFixtureCount() const {
  auto document = this->document();
  std::size_t count = 0;
  if (document)
    for (const auto& universe : document->universes()->allUniverses()) count += universe->fixtures().size();
  platform::softAssert(document != nullptr && count == allFixtures().size(), "The universes hold", count,
                       "fixtures, the fixtures store", allFixtures().size());
}

void FixturesStore::verifyFixtureProfiles() const {
  std::set<platform::UUID> referenced;
  for (const auto& fixture : allDMXFixtures()) referenced.insert(fixture->profileUUID());
  std::set<platform::UUID> held;
  const auto profiles = fixtureProfilesByUUID();
  for (const auto& [uuid, profile] : profiles) held.insert(uuid);
  if (referenced == held) return;
  std::string message =
      "The fixture profiles referenced by the fixtures don't match the fixture profiles in the document!";
  std::string withoutProfiles;
  for (const auto& fixture : allDMXFixtures())
    if (!held.contains(fixture->profileUUID()))
      withoutProfiles += (withoutProfiles.empty() ? "" : ", ") + fixture->description();
  if (!withoutProfiles.empty()) message += " Fixtures without profiles: " + withoutProfiles;
  std::string unreferenced;
  for (const auto& [uuid, profile] : profiles)
    if (!referenced.contains(uuid))
      unreferenced += (unreferenced.empty() ? "" : ", ") + profile->description();
  if (!unreferenced.empty()) message += " Unreferenced profiles: " + unreferenced;
  platform::softAssert(false, message);
}

void FixturesStore::verifyPersonalityIndexes() const {
  for (const auto& fixture : allDMXFixtures()) {
    auto profile = fixture->profile();
    if (!profile) {
      platform::softAssert(false, "Cannot find fixture profile with UUID " +
                                      fixture->profileUUID().uuidString() + " for fixture " +
                                      fixture->description() + "!");
      continue;
    }
    const auto count = static_cast<std::int64_t>(profile->numberOfPersonalities());
    platform::softAssert(fixture->personalityIndex() < count,
                         "Fixture " + fixture->description() + " has bad personality index " +
                             std::to_string(fixture->personalityIndex()) + " (" + std::to_string(count) +
                             "!");
  }
}

}  // namespace tarnovel
