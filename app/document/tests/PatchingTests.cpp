#include "app/document/tests/support/DocumentTestSupport.h"

#include "app/document/DMXFixture.h"
#include "app/document/DetachedPresetsStore.h"
#include "app/document/Document.h"
#include "app/document/FixturesStore.h"
#include "app/document/HueFixture.h"
#include "app/document/PresetList.h"
#include "app/document/Universe.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"
#include "profiles/ZQFixtureProfile.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;
namespace Files = BuiltInFixtureProfiles;

namespace {

using Patch = std::vector<UniversePatchingDescriptor>;

class PatchingTest : public ::testing::Test {
 protected:
  DMXUniversePatchingDescriptor& firstUniverse(Patch& patch) {
    return std::get<DMXUniversePatchingDescriptor>(patch[0]);
  }
  Patch currentPatch() const { return document->universePatchingDescriptors(true); }
  std::expected<void, TarnovelError> apply(Patch& patch) { return applyPatch(*document, patch, ancestry); }
  // The whole visible state of the patch, to compare before and after.
  std::string snapshot() const {
    std::string text;
    for (const auto& universe : document->universes()->allUniverses()) {
      text += universe->displayName() + "[";
      for (const auto& fixture : universe->fixtures())
        text += fixture->shortName() + " " + fixture->locationDescription() + ";";
      text += "]";
    }
    text += " fixtures:" + std::to_string(document->fixtures()->allFixtures().size());
    text += " groups:" + std::to_string(document->fixtures()->allFixtureGroups().size());
    text += " profiles:" + std::to_string(document->fixtures()->fixtureProfilesByUUID().size());
    return text;
  }

  DocumentTestEnvironment environment;
  std::shared_ptr<Document> document = Document::makeNewProject();
  FixtureAncestryTable ancestry;
};

std::vector<std::int64_t> indexesOf(const Patch& patch) {
  std::vector<std::int64_t> indexes;
  for (const auto& universe : patch)
    if (const auto* dmx = std::get_if<DMXUniversePatchingDescriptor>(&universe))
      indexes.push_back(dmx->universeIndex);
  return indexes;
}

DMXUniversePatchingDescriptor universeDescriptor(std::int64_t index, std::int64_t plugIn = 2) {
  DMXUniversePatchingDescriptor descriptor;
  descriptor.universeIndex = index;
  descriptor.plugInID = plugIn;
  return descriptor;
}

}  // namespace

TEST_F(PatchingTest, EqualUniverseNumbersAreMovedApartWithinThePlugInsRange) {
  const std::vector<std::pair<std::vector<std::pair<std::int64_t, std::int64_t>>, std::vector<std::int64_t>>>
      cases{
          {{{1, 2}, {1, 2}, {1, 2}}, {1, 2, 3}},
          {{{15, 2}, {15, 2}}, {15, 0}},  // wraps to the first number of Art-Net
          {{{1, 2}, {1, 11}}, {1, 2}},    // one set of numbers covers every plug-in
          {{{3, 11}, {1, 2}, {3, 11}}, {3, 1, 4}},
      };
  for (const auto& [universes, expected] : cases) {
    Patch patch;
    for (const auto& [index, plugIn] : universes) patch.emplace_back(universeDescriptor(index, plugIn));
    ASSERT_TRUE(apply(patch));
    EXPECT_EQ(indexesOf(patch), expected);
  }
  // Seventeen Art-Net universes numbered 1: 0 ... 15 are taken, the last keeps 1.
  Patch full;
  for (int i = 0; i < 17; ++i) full.emplace_back(universeDescriptor(1));
  ASSERT_TRUE(apply(full));
  const auto indexes = indexesOf(full);
  EXPECT_EQ(std::set<std::int64_t>(indexes.begin(), indexes.end()).size(), 16u);
  EXPECT_EQ(indexes.back(), 1);
}

TEST_F(PatchingTest, InconsistentPatchesAreRefusedAndChangeNothing) {
  // A project to refuse patches against: DMX fixtures and a Hue light.
  Patch initial = currentPatch();
  firstUniverse(initial).dmxFixturePatchingDescriptors = {newDMXFixture(Files::kDimmer, "Dim", 0),
                                                          newDMXFixture(Files::kMovingHead, "Spot", 10)};
  HueUniversePatchingDescriptor bridge;
  bridge.bridgeName = "Home";
  HueRoomPatchingDescriptor room;
  room.roomID = "r1";
  room.roomName = "Living";
  room.hueFixturePatchingDescriptors = {newHueLight("Lamp", "d1")};
  bridge.hueRoomPatchingDescriptors = {room};
  initial.emplace_back(bridge);
  ASSERT_TRUE(apply(initial));
  const std::string before = snapshot();
  auto dimmer = document->fixtures()->allDMXFixtures()[0];

  using Edit = std::function<void(Patch&)>;
  auto dmxFixtures = [](Patch & patch) -> auto& {
    return std::get<DMXUniversePatchingDescriptor>(patch[0]).dmxFixturePatchingDescriptors;
  };
  auto lights = [](Patch & patch) -> auto& {
    return std::get<HueUniversePatchingDescriptor>(patch[1])
        .hueRoomPatchingDescriptors[0]
        .hueFixturePatchingDescriptors;
  };
  const std::vector<std::tuple<std::string, Edit, std::string>> cases{
      {"a new fixture whose UUID exists",
       [&](Patch& patch) {
         auto copy = newDMXFixture(Files::kDimmer, "Copy", 300);
         copy.fixtureID = dimmer->uuid();
         dmxFixtures(patch).push_back(copy);
       },
       "Fixture Copy is marked as new, but its UUID already exists!"},
      {"an existing fixture that does not exist",
       [&](Patch& patch) {
         auto ghost = newDMXFixture(Files::kDimmer, "Ghost", 300);
         ghost.isNewFixture = false;
         dmxFixtures(patch).push_back(ghost);
       },
       "No existing fixture for Ghost was found!"},
      {"a fixture in two universes",
       [&](Patch& patch) {
         auto second = universeDescriptor(7, 0);
         second.dmxFixturePatchingDescriptors.push_back(dmxFixtures(patch)[0]);
         patch.emplace_back(second);
       },
       "Fixtures array contains duplicates; perhaps some fixtures are in multiple universes or rooms?"},
      {"two universes of one UUID",
       [&](Patch& patch) {
         auto twin = universeDescriptor(8, 0);
         twin.uuid = universeUUID(patch[0]);
         patch.emplace_back(twin);
       },
       "Universe UUIDs must be unique."},
      {"two new fixtures of one UUID",
       [&](Patch& patch) {
         auto a = newDMXFixture(Files::kDimmer, "A", 300);
         auto b = newDMXFixture(Files::kDimmer, "B", 301);
         b.fixtureID = a.fixtureID;
         dmxFixtures(patch).push_back(a);
         dmxFixtures(patch).push_back(b);
       },
       "Fixture UUIDs must be unique."},
      {"a DMX descriptor naming a Hue light",
       [&](Patch& patch) {
         auto wrong = newDMXFixture(Files::kDimmer, "Lamp", 300);
         wrong.fixtureID = lights(patch)[0].fixtureID;
         wrong.isNewFixture = false;
         lights(patch).clear();
         dmxFixtures(patch).push_back(wrong);
       },
       "Fixture Lamp is patched as a DMX fixture but is a Hue light in the project."},
      {"a new fixture without a profile",
       [&](Patch& patch) {
         auto bare = newDMXFixture(Files::kDimmer, "Bare", 300);
         bare.fixtureProfile = nullptr;
         dmxFixtures(patch).push_back(bare);
       },
       "Fixture Bare has no fixture profile."},
  };
  for (const auto& [what, edit, message] : cases) {
    Patch patch = currentPatch();
    edit(patch);
    auto result = apply(patch);
    ASSERT_FALSE(result) << what;
    EXPECT_EQ(result.error().code(), TarnovelError::Code::internalInconsistency) << what;
    EXPECT_NE(result.error().text().value_or("").find(message), std::string::npos)
        << what << ": " << result.error().debugDescription();
    EXPECT_EQ(snapshot(), before) << what;
  }
  EXPECT_EQ(dimmer->shortName(), "Dim");
}

TEST_F(PatchingTest, MovesRemovalsProfilesAndFlexSizes) {
  Patch patch = currentPatch();
  auto strip = newDMXFixture(Files::kFlexibleStrip, "Strip", 100);
  strip.flexWidth = 8;
  firstUniverse(patch).dmxFixturePatchingDescriptors = {newDMXFixture(Files::kRGBPAR, "Par", 0), strip,
                                                        newDMXFixture(Files::kDimmer, "Dim", 50)};
  patch.emplace_back(universeDescriptor(2, 0));
  ASSERT_TRUE(apply(patch));
  auto par = std::static_pointer_cast<DMXFixture>(document->fixtures()->allFixtures().at(0));
  auto dim = std::static_pointer_cast<DMXFixture>(document->fixtures()->allFixtures().at(1));

  std::vector<platform::Notification> flexNotes;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      "documentFixtureFlexParametersDidChange", document,
      [&](const auto& note) { flexNotes.push_back(note); });

  // Par moves to the second universe; the strip grows; the dimmer leaves.
  patch = currentPatch();
  auto& first = std::get<DMXUniversePatchingDescriptor>(patch[0]).dmxFixturePatchingDescriptors;
  auto& second = std::get<DMXUniversePatchingDescriptor>(patch[1]).dmxFixturePatchingDescriptors;
  ASSERT_EQ(first.size(), 3u);
  // Sorted by address: Par at 0, Dim at 50, Strip at 100.
  second.push_back(first[0]);
  first[2].flexWidth = 10;
  first.erase(first.begin() + 1);
  first.erase(first.begin());
  ASSERT_TRUE(apply(patch));

  auto universes = document->universes()->allDMXUniverses();
  EXPECT_EQ(par->dmxUniverse(), universes[1]);
  EXPECT_EQ(universes[1]->dmxFixtures(), std::vector<std::shared_ptr<DMXFixture>>{par});
  EXPECT_EQ(par->universeUUID(), universes[1]->uuid());
  EXPECT_EQ(dim->dmxUniverse(), nullptr);
  EXPECT_EQ(dim->universeUUID(), universes[0]->uuid());  // kept
  EXPECT_EQ(dim->fixturesStore(), nullptr);
  EXPECT_EQ(dim->undoManager(), nullptr);
  EXPECT_EQ(document->fixtures()->fixtureWithID(dim->uuid()), nullptr);
  // The dimmer was the only user of its profile.
  EXPECT_FALSE(document->fixtures()->fixtureProfilesByUUID().contains(dim->profileUUID()));
  ASSERT_EQ(flexNotes.size(), 1u);
  EXPECT_EQ(document->fixtures()->allDMXFixtures()[0]->flexWidth(), 10);
}

TEST_F(PatchingTest, ProfilesAreRefreshedOnlyForANewRevision) {
  Patch patch = currentPatch();
  firstUniverse(patch).dmxFixturePatchingDescriptors = {newDMXFixture(Files::kRGBPAR, "Par", 0)};
  ASSERT_TRUE(apply(patch));
  auto par = document->fixtures()->allDMXFixtures()[0];
  const auto original = par->profile();

  // The same profile object again: the stored one stays.
  patch = currentPatch();
  ASSERT_TRUE(apply(patch));
  EXPECT_EQ(par->profile(), original);

  // A new revision replaces it.
  auto revised = ZQMutableFixtureProfile::initWithFixtureProfile(original);
  revised->setRevisionUUID(platform::UUID::random());
  std::shared_ptr<const ZQFixtureProfile> frozen = ZQFixtureProfile::initWithFixtureProfile(revised);
  patch = currentPatch();
  firstUniverse(patch).dmxFixturePatchingDescriptors[0].fixtureProfile = frozen;
  ASSERT_TRUE(apply(patch));
  EXPECT_EQ(par->profile(), frozen);
}

TEST_F(PatchingTest, AMixedPatchIsListedInTheFixtureOrder) {
  Patch patch = currentPatch();
  HueUniversePatchingDescriptor bridge;
  bridge.bridgeName = "Bridge";
  HueRoomPatchingDescriptor room;
  room.roomID = "r";
  room.roomName = "Room";
  room.hueFixturePatchingDescriptors = {newHueLight("Hue B", "b"), newHueLight("Hue A", "a")};
  bridge.hueRoomPatchingDescriptors = {room};
  patch.insert(patch.begin(), bridge);  // the bridge first in the patch
  auto second = universeDescriptor(5, 0);
  second.dmxFixturePatchingDescriptors = {newDMXFixture(Files::kDimmer, "U5 at 3", 3),
                                          newDMXFixture(Files::kDimmer, "U5 at 1", 1)};
  patch.push_back(second);
  std::get<DMXUniversePatchingDescriptor>(patch[1]).dmxFixturePatchingDescriptors = {
      newDMXFixture(Files::kDimmer, "U1 at 9", 9)};
  ASSERT_TRUE(apply(patch));
  std::vector<std::string> order;
  for (const auto& fixture : document->fixtures()->allFixtures()) order.push_back(fixture->shortName());
  EXPECT_EQ(order, (std::vector<std::string>{"U1 at 9", "U5 at 1", "U5 at 3", "Hue A", "Hue B"}));
  EXPECT_EQ(document->fixtures()->allHueFixtures().size(), 2u);
  // A known room keeps its object and takes the new name.
  auto group = document->fixtures()->allFixtureGroups().at(0);
  patch = currentPatch();
  std::get<HueUniversePatchingDescriptor>(patch.back()).hueRoomPatchingDescriptors[0].roomName = "Lounge";
  ASSERT_TRUE(apply(patch));
  EXPECT_EQ(document->fixtures()->allFixtureGroups().at(0), group);
  EXPECT_EQ(group->roomName(), "Lounge");
}

TEST_F(PatchingTest, TheFixturesStoreKeepsAddressesModesAndPresetsInStep) {
  Patch patch = currentPatch();
  firstUniverse(patch).dmxFixturePatchingDescriptors = {newDMXFixture(Files::kRGBWPAR, "High", 510),
                                                        newDMXFixture(Files::kRGBWPAR, "Mid", 500, 5)};
  auto preset = StandInPreset::make(true);
  document->presetList()->rootPresetGroup()->insertChildNode(preset, 0);
  ASSERT_TRUE(apply(patch));
  auto high = document->fixtures()->allDMXFixtures().at(1);
  auto mid = document->fixtures()->allDMXFixtures().at(0);
  EXPECT_EQ(high->address(), 512 - high->footprint());
  EXPECT_EQ(mid->address(), 500);
  EXPECT_EQ(mid->personalityIndex(), 0);  // beyond the profile's modes
  // Every mutable preset store has one container per fixture.
  EXPECT_EQ(preset->fpStore()->allContainers().size(), 2u);

  // The same fixtures again: no "documentFixturesDidChange".
  int changes = 0;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      "documentFixturesDidChange", document, [&](const auto&) { ++changes; });
  auto same = document->fixtures()->allFixtures();
  ASSERT_TRUE(document->fixtures()->setFixtures(same, {}, {}, {}));
  EXPECT_EQ(changes, 0);

  // Two fixtures of one UUID, or one without universe, are refused first.
  auto twin = DMXFixture::initWithPatchingDescriptor(newDMXFixture(Files::kDimmer, "Twin", 0));
  auto result = document->fixtures()->setFixtures({twin}, {}, {}, {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "At this point all fixtures must be associated with a Universe.");
  twin->setDMXUniverse(document->universes()->allDMXUniverses()[0]);
  result = document->fixtures()->setFixtures({twin, twin}, {builtInProfile(Files::kDimmer)}, {}, {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "Fixture IDs must be unique.");
  EXPECT_EQ(document->fixtures()->allFixtures().size(), 2u);

  // A damaged or foreign project can name a profile nobody has, or a mode
  // wider than a universe: an error, and the store keeps what it had.
  const auto before = snapshot();
  auto lost = DMXFixture::initWithPatchingDescriptor(newDMXFixture(Files::kDimmer, "Lost", 0));
  lost->setDMXUniverse(document->universes()->allDMXUniverses()[0]);
  lost->setProfileUUID(platform::UUID::random());
  result = document->fixtures()->setFixtures({lost}, {}, {}, {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text().value_or("").rfind("Cannot find profile for fixture ", 0), 0u);
  auto oversized = ZQMutableFixtureProfile::initWithFixtureProfile(builtInProfile(Files::kDimmer));
  oversized->mutablePersonalityAtIndex(0)->setFootprint(600);
  auto huge = DMXFixture::initWithPatchingDescriptor(newDMXFixture(Files::kDimmer, "Huge", 0));
  huge->setDMXUniverse(document->universes()->allDMXUniverses()[0]);
  result = document->fixtures()->setFixtures({huge}, {ZQFixtureProfile::initWithFixtureProfile(oversized)},
                                             {}, {});
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().text().value_or("").find("channels, more than one universe has."),
            std::string::npos);
  EXPECT_EQ(snapshot(), before);

  // Profiles the project does not have are not added by an update.
  int profileChanges = 0;
  auto profileObserver = platform::NotificationCenter::defaultCenter().addObserver(
      "documentFixtureProfilesDidChange", document, [&](const auto&) { ++profileChanges; });
  ASSERT_TRUE(document->fixtures()->updateFixtureProfiles({builtInProfile(Files::kFogMachine)}));
  EXPECT_EQ(profileChanges, 0);
}

TEST_F(PatchingTest, OrphanedFixturesOfOldProjectsGetAUniverseOfTheirOwn) {
  auto three = DMXUniverse::initWithUUID(platform::UUID::random());
  three->setIndex(3);
  auto universes = document->universes()->allUniverses();
  universes.push_back(three);
  document->universes()->setAllUniverses(universes);
  auto orphanA = DMXFixture::initWithPatchingDescriptor(newDMXFixture(Files::kDimmer, "A", 20));
  auto orphanB = DMXFixture::initWithPatchingDescriptor(newDMXFixture(Files::kDimmer, "B", 4));
  auto placed = DMXFixture::initWithPatchingDescriptor(newDMXFixture(Files::kDimmer, "C", 0));
  orphanA->setUniverseUUID(platform::UUID::random());
  orphanB->setUniverseUUID(platform::UUID::random());
  placed->setUniverseUUID(three->uuid());
  const std::vector<std::shared_ptr<DMXFixture>> fixtures{orphanA, placed, orphanB};
  ASSERT_TRUE(document->fixtures()->setFixtureProfiles({builtInProfile(Files::kDimmer)}));
  platform::LogCapture log;
  document->fixtures()->rescueOrphanedDMXFixtures(fixtures);
  ASSERT_TRUE(document->fixtures()->migrateUniversesFromPre40Document(fixtures));
  auto rescue = document->universes()->allDMXUniverses().back();
  EXPECT_EQ(rescue->index(), 4);
  EXPECT_EQ(rescue->dmxFixtures(), (std::vector<std::shared_ptr<DMXFixture>>{orphanB, orphanA}));
  EXPECT_EQ(orphanA->dmxUniverse(), rescue);
  EXPECT_EQ(placed->dmxUniverse(), three);
  EXPECT_FALSE(log.contains("Assertion failed"));  // the fixture count check passes

  // A fixture whose old universe index matched nothing is an error, not a stop.
  auto lost = DMXFixture::initWithPatchingDescriptor(newDMXFixture(Files::kDimmer, "Lost", 0));
  EXPECT_FALSE(document->fixtures()->migrateUniversesFromPre40Document({lost}));
  // So are two profiles of one UUID.
  EXPECT_FALSE(document->fixtures()->setFixtureProfiles(
      {builtInProfile(Files::kDimmer), builtInProfile(Files::kDimmer)}));
}
