#include "app/document/tests/support/DocumentTestSupport.h"

#include "HueOutput/HueDevice.h"
#include "HueOutput/HueRoom.h"
#include "app/document/DMXFixture.h"
#include "app/document/DetachedPresetsStore.h"
#include "app/document/Document.h"
#include "app/document/FixtureOrdering.h"
#include "app/document/FixturesStore.h"
#include "app/document/HueFixture.h"
#include "app/document/Universe.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"
#include "profiles/ZQFixtureProfile.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace tarnovel;
using namespace tarnovel::test;
namespace Files = BuiltInFixtureProfiles;

namespace {

using tarnovel::test::kNaN;
constexpr double kPi = std::numbers::pi;

template <class T>
std::expected<std::shared_ptr<T>, platform::Error> roundTrip(
    const std::shared_ptr<platform::Archivable>& object) {
  auto data = platform::KeyedArchiver::archivedData(object);
  if (!data) return std::unexpected(data.error());
  return platform::KeyedUnarchiver::unarchivedObjectOfClass<T>(*data);
}

// A fixture archive with raw keys, to read as old or damaged input.
class RawDMXFixture : public platform::Archivable {
 public:
  std::function<void(platform::KeyedArchiver&)> write;
  void encodeWithCoder(platform::KeyedArchiver& coder) const override { write(coder); }
  bool initWithCoder(platform::KeyedUnarchiver&) override { return false; }
};

std::shared_ptr<RawDMXFixture> rawFixture(std::function<void(platform::KeyedArchiver&)> extra) {
  auto raw = std::make_shared<RawDMXFixture>();
  raw->write = [extra = std::move(extra)](platform::KeyedArchiver& coder) {
    coder.encodeUUID(platform::UUID::random(), "UUID");
    coder.encodeString("Raw", "shortName");
    coder.encodeUUID(platform::UUID::random(), "fixtureProfileUUID");
    extra(coder);
  };
  return raw;
}

class FixtureTest : public ::testing::Test {
 protected:
  FixtureTest() {
    platform::ClassRegistry::shared().registerClass<RawDMXFixture>("RawDMXFixture",
                                                                   {.archivedAs = "ZQDMXFixture"});
  }
  // Patches the descriptors onto one DMX universe of the project.
  std::vector<std::shared_ptr<DMXFixture>> patch(std::vector<DMXFixturePatchingDescriptor> fixtures) {
    auto universe =
        DMXUniversePatchingDescriptor::initWithUniverse(*document->universes()->allDMXUniverses()[0], true);
    for (auto& fixture : fixtures) universe.dmxFixturePatchingDescriptors.push_back(std::move(fixture));
    std::vector<UniversePatchingDescriptor> descriptors{universe};
    FixtureAncestryTable ancestry;
    EXPECT_TRUE(applyPatch(*document, descriptors, ancestry));
    return document->fixtures()->allDMXFixtures();
  }

  DocumentTestEnvironment environment;
  std::shared_ptr<Document> document = Document::makeNewProject();
};

}  // namespace

TEST_F(FixtureTest, RangesInRadiansFollowTheLimits) {
  auto hue = HueFixture::initCopying(newHueLight("Lamp", "d1"));
  EXPECT_EQ(hue->panRangeInRadians(), (ClosedRange<double>{-1.5 * kPi, 1.5 * kPi}));
  EXPECT_EQ(hue->tiltRangeInRadians(), (ClosedRange<double>{-0.75 * kPi, 0.75 * kPi}));

  // Pan range -270 ... 270: (lower, upper) -> radians.
  const std::vector<std::tuple<double, double, double, double>> cases{
      {-90, 90, -kPi / 2, kPi / 2},
      {-400, 400, -1.5 * kPi, 1.5 * kPi},
      {kNaN, 0, -1.5 * kPi, 0},
      // Beyond the opposite end: still a valid range, collapsed onto that end.
      {300, 400, 1.5 * kPi, 1.5 * kPi},
      {-500, -300, -1.5 * kPi, -1.5 * kPi},
  };
  for (const auto& [lower, upper, low, high] : cases) {
    hue->setPanLowerLimit(lower);
    hue->setPanUpperLimit(upper);
    auto range = hue->panRangeInRadians();
    EXPECT_NEAR(range.lowerBound, low, 1e-12) << lower << " " << upper;
    EXPECT_NEAR(range.upperBound, high, 1e-12) << lower << " " << upper;
    EXPECT_LE(range.lowerBound, range.upperBound);
  }
}

TEST_F(FixtureTest, FixtureKeysOfOldAndNewArchives) {
  // No limits at all: all four stay NaN; a count of 0 reads 1; absent
  // comments and master flag read empty and false.
  auto old = roundTrip<DMXFixture>(
      rawFixture([](platform::KeyedArchiver& coder) { coder.encodeInt64(0, "instanceCount"); }));
  ASSERT_TRUE(old && *old);
  EXPECT_TRUE(std::isnan((*old)->panLowerLimit()) && std::isnan((*old)->tiltUpperLimit()));
  EXPECT_EQ((*old)->instanceCount(), 1);
  EXPECT_EQ((*old)->comments(), "");
  EXPECT_FALSE((*old)->ignoresMasterIntensity());
  EXPECT_EQ((*old)->flexWidth(), 1);

  // "panLowerLimit" without "tiltUpperLimit": the missing one reads 0.
  auto partial = roundTrip<DMXFixture>(rawFixture([](platform::KeyedArchiver& coder) {
    coder.encodeDouble(-45, "panLowerLimit");
    coder.encodeDouble(45, "panUpperLimit");
    coder.encodeDouble(-10, "tiltLowerLimit");
    coder.encodeInt64(5, "flexWidth");
  }));
  ASSERT_TRUE(partial && *partial);
  EXPECT_EQ((*partial)->tiltUpperLimit(), 0);
  EXPECT_EQ((*partial)->flexWidth(), 5);

  // Written limits of none come back as none.
  auto fixture = patch({newDMXFixture(Files::kMovingHead, "Spot", 0)}).at(0);
  fixture->setPanUpperLimit(120);
  auto written = roundTrip<DMXFixture>(fixture);
  ASSERT_TRUE(written && *written);
  EXPECT_TRUE(std::isnan((*written)->panLowerLimit()));
  EXPECT_EQ((*written)->panUpperLimit(), 120);
  EXPECT_EQ((*written)->uuid(), fixture->uuid());
  EXPECT_EQ((*written)->profileUUID(), fixture->profileUUID());
}

TEST_F(FixtureTest, DamagedDMXFixtureArchivesMakeNoFixture) {
  const std::vector<std::pair<std::string, std::function<void(platform::KeyedArchiver&)>>> cases{
      {"a negative address", [](auto& coder) { coder.encodeInt64(-1, "address"); }},
      {"a negative mode", [](auto& coder) { coder.encodeInt64(-3, "personalityIndex"); }},
  };
  for (const auto& [what, write] : cases) {
    auto read = roundTrip<DMXFixture>(rawFixture(write));
    EXPECT_FALSE(read && *read) << what;
  }
  auto noProfile = std::make_shared<RawDMXFixture>();
  noProfile->write = [](platform::KeyedArchiver& coder) {
    coder.encodeUUID(platform::UUID::random(), "UUID");
    coder.encodeString("No profile", "shortName");
  };
  auto read = roundTrip<DMXFixture>(noProfile);
  EXPECT_FALSE(read && *read);
}

TEST_F(FixtureTest, ArchivesNamingTheAbstractBasesAreErrorsUnlessMappedToAClass) {
  auto fixture = patch({newDMXFixture(Files::kDimmer, "Old", 0)}).at(0);
  auto universe = DMXUniverse::initWithUUID(platform::UUID::random());
  platform::KeyedArchiver archiver;
  archiver.setClassName<DMXFixture>("ZQFixture");
  archiver.setClassName<DMXUniverse>("ZQUniverse");
  archiver.encodeObject(fixture, "fixture");
  archiver.encodeObject(universe, "universe");
  auto data = archiver.finishEncoding();
  ASSERT_TRUE(data);

  EXPECT_FALSE(platform::KeyedUnarchiver::unarchivedObjectOfClass<Fixture>(*data, "fixture").has_value());
  EXPECT_FALSE(platform::KeyedUnarchiver::unarchivedObjectOfClass<Universe>(*data, "universe").has_value());

  // The project reader's table of old class names reads "ZQFixture" as the DMX fixture.
  auto mapped = platform::KeyedUnarchiver::forReadingFrom(*data);
  ASSERT_TRUE(mapped);
  mapped->setClass<DMXFixture>("ZQFixture");
  auto read = mapped->decodeTopLevelObjectOfClass<Fixture>("fixture");
  ASSERT_TRUE(read && *read);
  auto dmx = std::dynamic_pointer_cast<DMXFixture>(*read);
  ASSERT_NE(dmx, nullptr);
  EXPECT_EQ(dmx->uuid(), fixture->uuid());
  EXPECT_EQ(dmx->profileUUID(), fixture->profileUUID());
}

TEST_F(FixtureTest, UndoNamesOfTheFixtureKeys) {
  auto fixture = patch({newDMXFixture(Files::kMovingHead, "Spot", 0)}).at(0);
  EXPECT_EQ(fixture->localizedUndoActionNameForKey("tiltUpperLimit"),
            platform::localizedString("Fixture-UndoAction-PanTiltLimits"));
  EXPECT_EQ(fixture->localizedUndoActionNameForKey("ignoresMasterIntensity"),
            platform::localizedString("Action-IgnoreMasterDimmer"));
  EXPECT_EQ(fixture->localizedUndoActionNameForKey("shortName"), std::nullopt);
  EXPECT_FALSE(fixture->supportsFeature("NoSuchFeature"));
  EXPECT_FALSE(fixture->supportsFeature("Intensity"));  // no spec before the first reset
}

TEST_F(FixtureTest, DisabledWhenEveryStageItemIsAndThenOutOfTheOverrides) {
  auto descriptor = newDMXFixture(Files::kRGBPAR, "Par", 0);
  descriptor.instanceCount = 2;
  auto fixture = patch({descriptor}).at(0);
  auto items = document->stage()->fixtureItemsMap().at(fixture->uuid());
  ASSERT_EQ(items.size(), 2u);
  auto overrides = document->detachedPresets()->overridesPresetInForce()->fpStore();
  overrides->matchFixtures({fixture->uuid()});
  overrides->container(fixture->uuid())->setDefined(true, Feature::intensity);

  items[0]->setIsDisabled(true);
  EXPECT_FALSE(fixture->isDisabled());
  items[1]->setIsDisabled(true);
  EXPECT_TRUE(fixture->isDisabled());
  EXPECT_TRUE(overrides->container(fixture->uuid())->isEmpty());

  fixture->setIsDisabled(false);
  EXPECT_FALSE(items[0]->isDisabled());
  EXPECT_FALSE(fixture->isDisabled());

  // Without stage items the flag is not stored.
  auto loose = DMXFixture::initWithPatchingDescriptor(newDMXFixture(Files::kDimmer, "Loose", 0));
  loose->setIsDisabled(true);
  EXPECT_FALSE(loose->isDisabled());
}

TEST_F(FixtureTest, DMXFixtureQueriesFromProfileModeAndUniverse) {
  auto fixtures =
      patch({newDMXFixture(Files::kDimmer, "Dim", 0), newDMXFixture(Files::kMovingHead, "Spot", 10, 0)});
  auto dimmer = fixtures.at(0);
  auto spot = fixtures.at(1);
  EXPECT_EQ(dimmer->locationDescription(),
            platform::localizedString("Generic-Universe") + " 1, " +
                platform::formatString(platform::localizedString("Generic-ChannelRange-1Channel"),
                                       {std::uint64_t{1}}));
  const auto end = static_cast<std::uint64_t>(10 + spot->footprint());
  EXPECT_EQ(spot->locationDescription(),
            platform::localizedString("Generic-Universe") + " 1, " +
                platform::formatString(platform::localizedString("Generic-ChannelRange-nChannels"),
                                       {std::uint64_t{11}, end}));
  EXPECT_EQ(spot->profileAndModeIdentifier(), spot->profileUUID().uuidString() + "/0");
  const auto profile = builtInProfile(Files::kMovingHead);
  EXPECT_EQ(
      spot->modelAndModeDisplayName(),
      profile->numberOfPersonalities() == 1
          ? profile->name()
          : profile->name() + ", " + profile->displayNameForPersonality(profile->personalityAtIndex(0)));
  EXPECT_EQ(spot->manufacturerDisplayName(), profile->manufacturer());
  EXPECT_FALSE(spot->isOnInputUniverse());

  spot->setPersonalityIndex(static_cast<std::int64_t>(profile->numberOfPersonalities()));
  spot->updatePersonality();
  EXPECT_EQ(spot->personalityIndex(), 0);
}

TEST_F(FixtureTest, FlexibleFixturesOfOneProfileKeepTheirOwnLayouts) {
  auto wide = newDMXFixture(Files::kFlexibleStrip, "Wide", 0);
  wide.flexWidth = 8;
  wide.flexHeight = 4;
  auto narrow = newDMXFixture(Files::kFlexibleStrip, "Narrow", 200);
  narrow.flexWidth = 3;
  auto fixtures = patch({wide, narrow});
  auto eight = fixtures.at(0);
  auto three = fixtures.at(1);
  EXPECT_EQ(eight->numberOfBeams(), 32);
  EXPECT_EQ(eight->numberOfMainBeams(), 32);
  const auto profile = builtInProfile(Files::kFlexibleStrip);
  EXPECT_EQ(static_cast<std::uint64_t>(eight->footprint()),
            eight->personality()->footprintForFlexWidth(8, 4));
  // Each asks for its own layout; the profile's configuration is not touched.
  const auto before = profile->beamsConfiguration()->wrappedConfiguration();
  const auto layoutOfEight = eight->beamsConfiguration();
  const auto layoutOfThree = three->beamsConfiguration();
  EXPECT_EQ(eight->beamsConfiguration(), layoutOfEight);
  EXPECT_NE(layoutOfEight, layoutOfThree);
  EXPECT_EQ(layoutOfThree.numberOfBeams(), 3);
  EXPECT_EQ(profile->beamsConfiguration()->wrappedConfiguration(), before);
}

TEST_F(FixtureTest, UniverseIndexesOfOldProjectsBecomeUUIDs) {
  auto second = DMXUniverse::initWithUUID(platform::UUID::random());
  second->setIndex(2);
  auto twin = DMXUniverse::initWithUUID(platform::UUID::random());
  twin->setIndex(2);
  auto universes = document->universes()->allUniverses();
  universes.push_back(second);
  universes.push_back(twin);
  document->universes()->setAllUniverses(universes);

  auto read = roundTrip<DMXFixture>(rawFixture([](platform::KeyedArchiver& coder) {
    coder.encodeInt64(2, "universeIndex");
    coder.encodeUUID(platform::UUID::random(), "universeUUID");
  }));
  ASSERT_TRUE(read && *read);
  EXPECT_EQ((*read)->universeUUID(), std::nullopt);  // the index wins over the UUID
  (*read)->migrateUniverseIndexToUUIDWithUniverses(*document->universes());
  EXPECT_EQ((*read)->universeUUID(), second->uuid());

  auto lost = roundTrip<DMXFixture>(
      rawFixture([](platform::KeyedArchiver& coder) { coder.encodeInt64(9, "universeIndex"); }));
  platform::LogCapture log;
  (*lost)->migrateUniverseIndexToUUIDWithUniverses(*document->universes());
  EXPECT_TRUE(log.contains("*** ERROR: Could not find universe with index 9 for fixture Raw."));
  EXPECT_EQ((*lost)->universeUUID(), std::nullopt);
}

TEST_F(FixtureTest, DMXUniversesCreatedAndReadWithTheirDefaults) {
  auto made = DMXUniverse::initWithUUID(platform::UUID::random());
  EXPECT_EQ(made->index(), 1);
  EXPECT_EQ(made->refreshRate, 40);
  EXPECT_EQ(made->priority, 100);
  EXPECT_EQ(made->direction, 1);
  made->setIndex(12);
  EXPECT_EQ(made->description(), "<U12>");
  EXPECT_EQ(made->displayName(), platform::localizedString("Generic-Universe") + " 12");
  made->label = "Truss";
  EXPECT_EQ(made->displayName(), "Truss");

  struct Bare : platform::Archivable {
    bool withPriority = false;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
      if (withPriority) coder.encodeInt64(0, "priority");
    }
    bool initWithCoder(platform::KeyedUnarchiver&) override { return false; }
  };
  platform::ClassRegistry::shared().registerClass<Bare>("BareUniverse", {.archivedAs = "ZQDMXUniverse"});
  auto bare = std::make_shared<Bare>();
  auto read = roundTrip<DMXUniverse>(bare);
  ASSERT_TRUE(read && *read);
  EXPECT_EQ((*read)->index(), 0);
  EXPECT_EQ((*read)->refreshRate, 0);
  EXPECT_EQ((*read)->priority, 100);
  EXPECT_EQ((*read)->direction, 1);
  auto again = roundTrip<DMXUniverse>(bare);
  EXPECT_NE((*again)->uuid(), (*read)->uuid());  // no "UUID": a fresh one each time
  bare->withPriority = true;
  EXPECT_EQ((*roundTrip<DMXUniverse>(bare))->priority, 0);

  made->deviceID.reset();
  made->lastKnownDeviceName = "USB Pro";
  made->plugInID = 5;
  auto copy = roundTrip<DMXUniverse>(made);
  ASSERT_TRUE(copy && *copy);
  EXPECT_EQ((*copy)->uuid(), made->uuid());
  EXPECT_EQ((*copy)->deviceID, std::nullopt);
  EXPECT_EQ((*copy)->lastKnownDeviceName, "USB Pro");
  EXPECT_EQ((*copy)->plugInID, 5);
  EXPECT_EQ((*copy)->label, "Truss");
}

TEST_F(FixtureTest, TheUniversesStoreLinksAndAnnouncesItsList) {
  auto& store = *document->universes();
  int posts = 0;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      "documentUniversesDidChange", document, [&](const platform::Notification&) { ++posts; });
  auto first = store.allUniverses()[0];
  auto second = DMXUniverse::initWithUUID(platform::UUID::random());
  store.setAllUniverses({first, second});
  EXPECT_EQ(second->document(), document);
  store.setAllUniverses({first, second});  // the same list: nothing
  EXPECT_EQ(posts, 1);
  store.setAllUniverses({second, first});
  EXPECT_EQ(posts, 2);
  EXPECT_EQ(store.allDMXUniverses()[0], second);
  EXPECT_EQ(store.universeWithUUID(second->uuid()), second);
  store.setAllUniverses({});
  EXPECT_EQ(posts, 3);
  EXPECT_EQ(first->document(), nullptr);
  EXPECT_EQ(store.universeWithUUID(first->uuid()), nullptr);
}

TEST_F(FixtureTest, UniversesAndFixturesSortInOneOrder) {
  auto dmx = [](std::int64_t index) {
    auto universe = DMXUniverse::initWithUUID(platform::UUID::random());
    universe->setIndex(index);
    return universe;
  };
  auto bridge = [](std::string name) {
    HueUniversePatchingDescriptor descriptor;
    descriptor.bridgeName = std::move(name);
    return HueUniverse::initCopying(descriptor);
  };
  std::vector<std::shared_ptr<Universe>> universes{bridge("Bridge 10"), dmx(2), bridge("Bridge 9"), dmx(1)};
  std::stable_sort(universes.begin(), universes.end(),
                   [](const auto& a, const auto& b) { return compareUniversesForSorting(*a, *b) < 0; });
  std::vector<std::string> names;
  for (const auto& universe : universes) names.push_back(universe->displayName());
  EXPECT_EQ(names[2], "Bridge 9");
  EXPECT_EQ(names[3], "Bridge 10");
  EXPECT_EQ(std::static_pointer_cast<DMXUniverse>(universes[0])->index(), 1);

  // Hue lights: rooms by name (case ignored), then lights without room; in
  // one room by model, then by name.
  auto hueUniverse = bridge("Home");
  auto room = [&](std::string name) {
    HueRoomPatchingDescriptor descriptor;
    descriptor.roomName = std::move(name);
    auto group = HueFixtureGroup::initCopying(descriptor);
    group->setUniverse(hueUniverse);
    return group;
  };
  auto kitchen = room("Kitchen");
  auto hall = room("hall");
  auto light = [&](std::string name, std::string model, std::shared_ptr<HueFixtureGroup> group) {
    auto descriptor = newHueLight(std::move(name), "x");
    descriptor.modelID = std::move(model);
    auto fixture = HueFixture::initCopying(descriptor);
    fixture->setFixtureGroup(group);
    return fixture;
  };
  auto inKitchen = light("Kitchen lamp", "LCA001", kitchen);
  auto inHall = light("Hall lamp", "LCA001", hall);
  auto roomless = light("Loose", "LCA001", nullptr);
  auto spot10 = light("Spot 10", "LCT015", hall);
  auto spot9 = light("Spot 9", "LCT015", hall);
  auto older = light("Zed", "LCA001", hall);
  std::vector<std::shared_ptr<HueFixture>> lights{roomless, inKitchen, spot10, inHall, spot9, older};
  sortFixturesWithinUniverse(lights);
  std::vector<std::string> order;
  for (const auto& each : lights) order.push_back(each->shortName());
  EXPECT_EQ(order,
            (std::vector<std::string>{"Hall lamp", "Zed", "Spot 9", "Spot 10", "Kitchen lamp", "Loose"}));
}

TEST_F(FixtureTest, HueLightsRoomsAndBridgesComeBackFromTheArchive) {
  HueUniversePatchingDescriptor bridgeDescriptor;
  bridgeDescriptor.bridgeID = "001788FFFE000001";
  bridgeDescriptor.bridgeName = "Office";
  bridgeDescriptor.userName = "app-key";
  bridgeDescriptor.clientKey = "client-key";
  bridgeDescriptor.lastKnownPort = 443;
  auto universe = HueUniverse::initCopying(bridgeDescriptor);
  std::vector<std::shared_ptr<HueFixtureGroup>> groups;
  for (int r = 0; r < 2; ++r) {
    HueRoomPatchingDescriptor roomDescriptor;
    roomDescriptor.roomID = "room-" + std::to_string(r);
    roomDescriptor.roomName = "Room " + std::to_string(r);
    auto group = HueFixtureGroup::initCopying(roomDescriptor);
    std::vector<std::shared_ptr<HueFixture>> lights;
    for (int l = 0; l < 3; ++l) {
      auto descriptor =
          newHueLight("L" + std::to_string(r) + std::to_string(l), "dev-" + std::to_string(r * 3 + l));
      descriptor.capabilities.set("gamutType", platform::CodingValue("C"));
      auto light = HueFixture::initCopying(descriptor);
      light->setFixtureGroup(group);
      lights.push_back(light);
    }
    group->setHueFixtures(lights);
    group->setUniverse(universe);
    groups.push_back(group);
  }
  universe->setFixtureGroups(groups);
  universe->isConnecting = true;

  auto read = roundTrip<HueUniverse>(universe);
  ASSERT_TRUE(read && *read);
  const auto& copy = **read;
  EXPECT_EQ(copy.uuid(), universe->uuid());
  EXPECT_EQ(copy.bridgeID(), "001788FFFE000001");
  EXPECT_EQ(copy.clientKey, "client-key");
  EXPECT_EQ(copy.lastKnownPort, 443);
  EXPECT_FALSE(copy.isConnecting);
  EXPECT_FALSE(copy.isConnected());
  ASSERT_EQ(copy.fixtureGroups().size(), 2u);
  auto readRoom = copy.fixtureGroups()[1];
  EXPECT_EQ(readRoom->roomName(), "Room 1");
  EXPECT_EQ(readRoom->universe().get(), &copy);
  ASSERT_EQ(readRoom->hueFixtures().size(), 3u);
  auto readLight = readRoom->hueFixtures()[2];
  EXPECT_EQ(readLight->deviceID(), "dev-5");
  EXPECT_EQ(readLight->fixtureGroup(), readRoom);
  EXPECT_EQ(readLight->capabilities(), groups[1]->hueFixtures()[2]->capabilities());
  EXPECT_EQ(readLight->device(), nullptr);
  EXPECT_FALSE(readLight->hasBeenMatched());
  EXPECT_EQ(readLight->locationDescription(), "Office, Room 1");
  EXPECT_EQ(readLight->fixtureType(), initFromHueArchetype("sultan_bulb"));

  // A light whose room has no bridge, and one without a room.
  auto loose = HueFixture::initCopying(newHueLight("Loose", "z"));
  EXPECT_EQ(loose->locationDescription(), "?, ?");
  EXPECT_EQ(loose->universe(), nullptr);
}

TEST_F(FixtureTest, DamagedHueArchivesAreRefused) {
  struct RawBridge : platform::Archivable {
    bool withClientKey = true;
    bool withPort = true;
    bool twinRooms = false;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
      for (const char* key : {"bridgeID", "modelID", "bridgeName", "lastKnownHostName", "userName"})
        coder.encodeString("x", key);
      if (withClientKey) coder.encodeString("k", "clientKey");
      if (withPort) coder.encodeInt64(80, "lastKnownPort");
      std::vector<std::shared_ptr<HueFixtureGroup>> groups;
      for (int i = 0; i < (twinRooms ? 2 : 0); ++i) {
        HueRoomPatchingDescriptor room;
        room.roomID = "same";
        groups.push_back(HueFixtureGroup::initCopying(room));
      }
      coder.encodeArrayOfObjects(groups, "fixtureGroups");
    }
    bool initWithCoder(platform::KeyedUnarchiver&) override { return false; }
  };
  platform::ClassRegistry::shared().registerClass<RawBridge>("RawBridge", {.archivedAs = "ZQHueUniverse"});
  auto raw = std::make_shared<RawBridge>();
  raw->withPort = false;
  auto noPort = roundTrip<HueUniverse>(raw);
  ASSERT_TRUE(noPort && *noPort);
  EXPECT_EQ((*noPort)->lastKnownPort, 0);
  raw->withClientKey = false;
  auto noKey = roundTrip<HueUniverse>(raw);
  EXPECT_FALSE(noKey && *noKey);
  raw->withClientKey = true;
  raw->twinRooms = true;
  EXPECT_FALSE(roundTrip<HueUniverse>(raw).has_value());
}

TEST_F(FixtureTest, ABridgeBindsItsRoomsAndLightsByID) {
  HueUniversePatchingDescriptor bridgeDescriptor;
  bridgeDescriptor.bridgeName = "Home";
  auto universe = HueUniverse::initCopying(bridgeDescriptor);
  HueRoomPatchingDescriptor roomDescriptor;
  roomDescriptor.roomID = "r1";
  auto group = HueFixtureGroup::initCopying(roomDescriptor);
  HueRoomPatchingDescriptor otherDescriptor;
  otherDescriptor.roomID = "gone";
  auto gone = HueFixtureGroup::initCopying(otherDescriptor);
  auto known = HueFixture::initCopying(newHueLight("Known", "d1"));
  auto missing = HueFixture::initCopying(newHueLight("Missing", "d9"));
  group->setHueFixtures({known});
  gone->setHueFixtures({missing});
  universe->setFixtureGroups({group, gone});

  // The bridge has room r1 with d1, another room with d7, and d8 in no room.
  HueBridgeModel model(R"([
    {"type": "device", "id": "d1", "metadata": {"name": "Known"}, "product_data": {},
     "services": [{"rid": "l1", "rtype": "light"}]},
    {"type": "device", "id": "d7", "metadata": {"name": "Other"}, "product_data": {},
     "services": [{"rid": "l7", "rtype": "light"}]},
    {"type": "device", "id": "d8", "metadata": {"name": "Loose"}, "product_data": {},
     "services": [{"rid": "l8", "rtype": "light"}]},
    {"type": "light", "id": "l1", "metadata": {"name": "Known"}, "dimming": {}},
    {"type": "light", "id": "l7", "metadata": {"name": "Other"}, "dimming": {}},
    {"type": "light", "id": "l8", "metadata": {"name": "Loose"}, "dimming": {}},
    {"type": "room", "id": "r1", "metadata": {"name": "Studio"}, "children": [{"rid": "d1", "rtype": "device"}]},
    {"type": "room", "id": "unpatched", "metadata": {"name": "Hall"}, "children": [{"rid": "d7", "rtype": "device"}]}
  ])");
  auto loose = HueFixture::initCopying(newHueLight("Loose", "d8"));
  HueRoomPatchingDescriptor noRoomDescriptor;
  noRoomDescriptor.roomID = std::string(kHueNoRoomID);
  auto noRoom = HueFixtureGroup::initCopying(noRoomDescriptor);
  noRoom->setHueFixtures({loose});
  universe->setFixtureGroups({group, gone, noRoom});

  universe->adoptBridge(model.bridge);
  EXPECT_TRUE(universe->isConnected());
  EXPECT_EQ(universe->bridge(), model.bridge);
  model.drain();
  ASSERT_NE(group->room(), nullptr);
  EXPECT_EQ(group->room()->id(), "r1");
  EXPECT_EQ(gone->room(), nullptr);
  ASSERT_NE(noRoom->room(), nullptr);
  EXPECT_EQ(known->device(), model.device("d1"));
  EXPECT_NE(known->device(), nullptr);
  EXPECT_EQ(loose->device(), model.device("d8"));
  EXPECT_EQ(missing->device(), nullptr);
  EXPECT_TRUE(known->hasBeenMatched());
  EXPECT_TRUE(missing->hasBeenMatched());  // the binding ran: the bridge no longer has it

  auto changed = newHueLight("Known", "d1", "candle_bulb");
  known->copyProperties(changed);
  EXPECT_EQ(known->fixtureType(), initFromHueArchetype("candle_bulb"));
  EXPECT_EQ(known->deviceID(), "d1");
}
