#pragma once

// The fixtures of a project (DMX and Hue), its Hue rooms and the fixture
// profiles its DMX fixtures use, with look-ups by UUID. It is the one place
// where the set of fixtures is replaced (a patch edit, reading a project, a
// profile change): it links new fixtures to the store and the document,
// unlinks removed ones, attaches profiles and modes, keeps DMX addresses
// inside the universe, trims the presets' data to the fixtures that exist,
// checks itself and announces what changed.
//
//   auto result = store->setFixtures(fixtures, profiles, ancestry, changedFlex);
//   if (!result) report(result.error());
//
// Threads: every operation on the main thread. The output and the user
// interface read the lists and tables at any time through their boxes; two
// boxes read one after the other may belong to different generations while
// a replacement runs.

#include "TarnovelBase/Atomic.h"
#include "TarnovelBase/TarnovelError.h"
#include "TarnovelBase/ZQUndoSupportHelper.h"
#include "app/document/PatchingDescriptors.h"
#include "platform/core/UUID.h"
#include "platform/notify/PropertyValue.h"

#include <expected>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tarnovel {

class Document;
class DMXFixture;
class Fixture;
class HueFixture;
class HueFixtureGroup;
class ZQFixtureProfile;

inline constexpr std::string_view kDocumentFixturesDidChangeNotification = "documentFixturesDidChange";
inline constexpr std::string_view kDocumentFixtureProfilesDidChangeNotification =
    "documentFixtureProfilesDidChange";
inline constexpr std::string_view kDocumentFixtureFlexParametersDidChangeNotification =
    "documentFixtureFlexParametersDidChange";
inline constexpr std::string_view kDocumentMatchFixturesNotification = "documentMatchFixtures";
inline constexpr std::string_view kDocumentVerifyFixturesNotification = "documentVerifyFixtures";
inline constexpr std::string_view kAddedFixturesKey = "ZQAddedFixtures";
inline constexpr std::string_view kRemovedFixturesKey = "ZQRemovedFixtures";
inline constexpr std::string_view kChangedFixturesKey = "ZQChangedFixtures";

class FixturesStore : public std::enable_shared_from_this<FixturesStore> {
 public:
  using Fixtures = std::vector<std::shared_ptr<Fixture>>;
  using Profiles = std::vector<std::shared_ptr<const ZQFixtureProfile>>;
  using ProfilesByUUID = std::unordered_map<platform::UUID, std::shared_ptr<const ZQFixtureProfile>>;
  using FixturesByID = std::unordered_map<platform::UUID, std::shared_ptr<Fixture>>;
  using FixtureSet = std::unordered_set<std::shared_ptr<Fixture>>;

  FixturesStore() = default;
  ~FixturesStore();
  FixturesStore(const FixturesStore&) = delete;
  FixturesStore& operator=(const FixturesStore&) = delete;

  std::shared_ptr<Document> document() const { return document_.lock(); }
  void setDocument(const std::shared_ptr<Document>& document) { document_ = document; }

  // ---- Reading (any thread)

  // In the fixture order when set by setFixtures.
  Fixtures allFixtures() const { return allFixtures_.value(); }
  std::vector<std::shared_ptr<DMXFixture>> allDMXFixtures() const { return allDMXFixtures_.value(); }
  std::vector<std::shared_ptr<HueFixture>> allHueFixtures() const { return allHueFixtures_.value(); }
  std::vector<std::shared_ptr<HueFixtureGroup>> allFixtureGroups() const { return allFixtureGroups_.value(); }
  void setAllFixtureGroups(std::vector<std::shared_ptr<HueFixtureGroup>> groups) {
    allFixtureGroups_.setValue(std::move(groups));
  }
  ProfilesByUUID fixtureProfilesByUUID() const { return fixtureProfilesByUUID_.value(); }
  FixturesByID fixturesByID() const { return fixturesByID_.value(); }
  std::shared_ptr<Fixture> fixtureWithID(const platform::UUID& uuid) const;

  // ---- Replacing the fixtures

  // Checks first (every fixture has a universe, the UUIDs are unique),
  // then sorts, replaces, merges the profiles, checks, brings the stage items
  // in step and announces the added and removed fixtures and the changed
  // flex sizes. Fails with internalInconsistency and changes nothing when a
  // check fails, when a DMX fixture finds no profile among the given ones
  // and the store's, or when its mode needs more channels than a universe
  // has.
  std::expected<void, TarnovelError> setFixtures(
      Fixtures fixtures, const Profiles& profiles, const FixtureAncestryTable& ancestry,
      const std::vector<std::shared_ptr<DMXFixture>>& changedFlexFixtures);
  // Replaces profiles the project already has by new versions of them.
  std::expected<void, TarnovelError> updateFixtureProfiles(const Profiles& profiles);

  // ---- Reading a project, in the reader's order. Data from a file that
  // breaks the store's invariants (two profiles of one UUID, a fixture whose
  // profile the project lacks, a mode footprint beyond one universe, a
  // pre-4.0 fixture without universe) is an error the reader reports.

  std::expected<void, TarnovelError> setFixtureProfiles(const Profiles& profiles);
  // Projects before 4.0 keep a flat list of DMX fixtures.
  void rescueOrphanedDMXFixtures(const std::vector<std::shared_ptr<DMXFixture>>& fixtures);
  std::expected<void, TarnovelError> migrateUniversesFromPre40Document(
      const std::vector<std::shared_ptr<DMXFixture>>& fixtures);
  // Newer projects: the universes hold their fixtures.
  std::expected<void, TarnovelError> linkFixturesToUniverses();
  void verifyFixtureProfiles() const;
  void verifyPersonalityIndexes() const;

 private:
  // Whether every DMX fixture of the list finds its profile (among the given
  // ones and the store's) and its mode's footprint fits into a universe.
  std::expected<void, TarnovelError> checkProfilesAndFootprints(const Fixtures& fixtures,
                                                                const Profiles& profiles) const;
  std::pair<FixtureSet, FixtureSet> replaceAllFixtures(Fixtures fixtures);
  void mergeFixtureProfiles(const Profiles& profiles);
  std::expected<void, TarnovelError> attachProfiles();
  std::expected<void, TarnovelError> updatePersonalitiesAndAddresses();
  void checkFixtureCount() const;
  Fixtures fixturesOfAllUniverses() const;
  void post(std::string_view name, platform::UserInfo userInfo = {}) const;

  std::weak_ptr<Document> document_;
  Atomic<Fixtures> allFixtures_;
  Atomic<std::vector<std::shared_ptr<DMXFixture>>> allDMXFixtures_;
  Atomic<std::vector<std::shared_ptr<HueFixture>>> allHueFixtures_;
  Atomic<std::vector<std::shared_ptr<HueFixtureGroup>>> allFixtureGroups_;
  ZQUndoSupportHelper undoSupportHelper_;
  Atomic<ProfilesByUUID> fixtureProfilesByUUID_;
  Atomic<FixturesByID> fixturesByID_;
};

}  // namespace tarnovel
