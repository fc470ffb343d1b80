// A bridge against our fake bridge: linking, configuration and support,
// resources into the model, reachability, and room edits with rollback.

#include "HueOutput/HueBridge.h"
#include "HueOutput/HueDevice.h"
#include "HueOutput/HueLight.h"
#include "HueOutput/HueLog.h"
#include "HueOutput/HueRoom.h"
#include "HueOutput/tests/support/HueTestSupport.h"
#include "platform/coding/Serialization.h"
#include "platform/dispatch/Queue.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarnovel;
using namespace tarnovel::test;

namespace {

struct BridgeTest : ::testing::Test {
  HueTestEnvironment t;
  FakeHueBridge fake;
  std::shared_ptr<HueBridge> bridge;

  BridgeTest() {
    t.setCAFile(fake.ca.certificatePEM);
    bridge = HueBridge::make("127.0.0.1", fake.port(), kBridgeID, "BSB002", t.env);
  }
  ~BridgeTest() override { bridge.reset(); }

  // Runs `start` on the model executor and settles; gives what its completion got.
  template <class T>
  HueResult<T> run(std::function<void(HueCompletion<T>)> start) {
    std::optional<HueResult<T>> result;
    t.env->model().enqueue([&] {
      start([&](HueResult<T> r) {
        EXPECT_TRUE(t.env->model().isIsolated());
        result = std::move(r);
      });
    });
    t.settle();
    EXPECT_TRUE(result.has_value());
    return result ? std::move(*result) : std::unexpected(HueError(HueError::Kind::generic));
  }
  template <class F>
  auto onModel(F f) {
    return t.env->model().call(f);
  }
  HueResult<void> readResources() {
    fake.answer("GET /clip/v2/resource", 200, kResourceDocument);
    return run<void>([&](auto done) { bridge->readResources(std::move(done)); });
  }
  std::vector<std::string> roomNames() {
    return onModel([&] {
      std::vector<std::string> names;
      for (const auto& room : bridge->rooms()) names.push_back(room->name());
      return names;
    });
  }
};

TEST_F(BridgeTest, LinksOnceTheButtonIsPressed) {
  fake.answer("POST /api", 200,
              R"([{"error":{"type":101,"address":"","description":"link button not pressed"}}])");
  auto first = run<HueCredentials>([&](auto done) { bridge->link(std::move(done)); });
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().kind(), HueError::Kind::linkButtonNotPressed);
  EXPECT_FALSE(t.logContains("Failed to link")) << "not pressing the button is no failure to log";

  fake.answer("POST /api", 200, R"([{"success":{"username":"app-key","clientkey":"CLIENT"}}])");
  auto second = run<HueCredentials>([&](auto done) { bridge->link(std::move(done)); });
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, (HueCredentials{"app-key", "CLIENT"}));

  auto requests = fake.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method + " " + requests[1].path, "POST /api");
  EXPECT_EQ(platform::readJSON(requests[1].body).value(),
            platform::readJSON(R"({"devicetype":"Tarnovel#Stage Left","generateclientkey":true})").value());
}

TEST_F(BridgeTest, LinkAnswersThatAreNotCredentials) {
  struct Case {
    std::string body;
    HueError::Kind kind;
    std::int64_t code;
  };
  const Case cases[] = {
      {R"({"success":{}})", HueError::Kind::malformedResponse, 2},
      {"[]", HueError::Kind::malformedResponse, 2},
      {"[7]", HueError::Kind::malformedResponse, 2},
      {"[{}]", HueError::Kind::malformedResponse, 10},
      {R"([{"success":{"username":"u","clientkey":""}}])", HueError::Kind::malformedResponse, 3},
      {R"([{"error":{"type":7,"description":"invalid value"}}])", HueError::Kind::bridgeError, 7},
      {R"([{"error":{"description":"?"}}])", HueError::Kind::bridgeError, 0},
  };
  for (const Case& c : cases) {
    fake.answer("POST /api", 200, c.body);
    auto linked = run<HueCredentials>([&](auto done) { bridge->link(std::move(done)); });
    ASSERT_FALSE(linked) << c.body;
    EXPECT_EQ(linked.error().kind(), c.kind) << c.body;
    EXPECT_EQ(linked.error().code(), c.code) << c.body;
  }
  EXPECT_TRUE(t.logContains(std::string("Failed to link to bridge \"") + kBridgeID +
                            "\" at 127.0.0.1. Bridge returned error code 7: invalid value"));
}

TEST(HueBridgeLink, DeviceTypeIsCutToFortyCharacters) {
  HueTestEnvironment base;
  FakeHueBridge fake;
  for (const auto& [computer, expected] : std::vector<std::pair<std::string, std::string>>{
           {std::string(60, 'x'), "Tarnovel#" + std::string(31, 'x')},
           {"Bühne 😀😀", "Tarnovel#Bühne 😀😀"},
           {std::string(40, 'e'), "Tarnovel#" + std::string(31, 'e')}}) {
    HueTestEnvironment t;
    t.setCAFile(fake.ca.certificatePEM);
    HueEnvironment::Setup setup;
    setup.scheduler = &t.time;
    setup.defaults = t.defaults.get();
    setup.log = std::make_shared<HueLog>(t.folder / "link.log", t.time);
    setup.bridgeCAFile = t.folder / "Hue Bridge CA.pem";
    setup.computerName = computer;
    auto env = HueEnvironment::make(std::move(setup));
    auto bridge = HueBridge::make("127.0.0.1", fake.port(), kBridgeID, "BSB002", env);
    fake.answer("POST /api", 200, R"([{"error":{"type":101}}])");
    bridge->link([](HueResult<HueCredentials>) {});
    t.settle();
    auto body = platform::readJSON(fake.requests().back().body).value();
    EXPECT_EQ(*body.dictionaryValue()->find("devicetype")->stringValue(), expected);
    bridge.reset();
    t.settle();
  }
}

TEST_F(BridgeTest, ConfigurationAndSupportStatus) {
  EXPECT_EQ(onModel([&] { return bridge->supportStatus(); }), HueBridgeSupportStatus::failedToReadConfig);
  EXPECT_EQ(onModel([&] { return bridge->description(); }), kBridgeID);

  struct Case {
    std::string swversion;  // the JSON value
    HueBridgeSupportStatus status;
  };
  for (const Case& c :
       {Case{R"("1948086000")", HueBridgeSupportStatus::supported},
        Case{R"("1948085999")", HueBridgeSupportStatus::unsupportedSoftwareVersion},
        Case{"1948086000", HueBridgeSupportStatus::unsupportedSoftwareVersion},
        Case{R"("+1950111030")", HueBridgeSupportStatus::supported},
        Case{R"("19500000000000000000000")", HueBridgeSupportStatus::unsupportedSoftwareVersion},
        Case{R"("1950 111")", HueBridgeSupportStatus::unsupportedSoftwareVersion}}) {
    fake.answer(
        "GET /api/0/config", 200,
        R"({"name":"Hue Bridge","bridgeid":"ECB5FAFFFE0A1B2C","modelid":"BSB001","apiversion":"1.60.0","mac":7,"swversion":)" +
            c.swversion + "}");
    ASSERT_TRUE(run<void>([&](auto done) { bridge->readConfig(std::move(done)); }));
    EXPECT_EQ(onModel([&] { return bridge->supportStatus(); }), c.status) << c.swversion;
  }
  auto config = onModel([&] { return *bridge->config(); });
  EXPECT_EQ(config.name, "Hue Bridge");
  EXPECT_EQ(config.modelID, "BSB001");
  EXPECT_EQ(config.apiVersion, "1.60.0");
  EXPECT_EQ(config.mac, std::nullopt);
  EXPECT_EQ(onModel([&] { return bridge->description(); }), "Hue Bridge");

  // A failed read keeps the configuration read before.
  fake.answer("GET /api/0/config", 200, R"({"name":"Hue Bridge","swversion":"1950111030"})");
  ASSERT_TRUE(run<void>([&](auto done) { bridge->readConfig(std::move(done)); }));
  fake.answer("GET /api/0/config", 200, "[]");
  auto failed = run<void>([&](auto done) { bridge->readConfig(std::move(done)); });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code(), 1000);
  EXPECT_EQ(onModel([&] { return bridge->configReadFailureReason(); }),
            HueBridgeConfigReadFailureReason::other);
  EXPECT_EQ(onModel([&] { return bridge->supportStatus(); }), HueBridgeSupportStatus::supported);
  EXPECT_TRUE(t.logContains(
      "Failed to read config from bridge \"Hue Bridge\" at 127.0.0.1. Malformed response (1000)."));

  // Another model is judged by the model given at creation.
  fake.answer("GET /api/0/config", 200, R"({"modelid":"BSB002","swversion":"1950111030"})");
  auto other = HueBridge::make("127.0.0.1", fake.port(), kBridgeID, "BSB001", t.env);
  ASSERT_TRUE(run<void>([&](auto done) { other->readConfig(std::move(done)); }));
  EXPECT_EQ(onModel([&] { return other->supportStatus(); }), HueBridgeSupportStatus::unsupportedModel);
  EXPECT_TRUE(onModel([&] { return other->hasSupportedSoftwareVersion(); }));
}

TEST_F(BridgeTest, ResourcesBecomeTheModel) {
  ASSERT_TRUE(readResources());
  onModel([&] {
    ASSERT_EQ(bridge->rooms().size(), 3u);
    const auto& living = bridge->rooms()[0];
    EXPECT_EQ(living->name(), "Living room");
    EXPECT_EQ(living->address(), "/clip/v2/resource/grouped_light/g-living");
    ASSERT_EQ(living->devices().size(), 5u);
    EXPECT_EQ(living->devices()[0]->name(), "Lamp 1") << "devices sorted by name";
    EXPECT_EQ(living->bridge(), bridge);
    EXPECT_EQ(bridge->rooms()[1]->name(), "Office");
    ASSERT_EQ(bridge->rooms()[1]->devices().size(), 1u) << "the switch has no light";
    const auto& noRoom = bridge->rooms()[2];
    EXPECT_EQ(noRoom->id(), kHueNoRoomID);
    EXPECT_EQ(noRoom->name(), "No Room");
    EXPECT_EQ(noRoom->devices().at(0)->name(), "Strip");
    EXPECT_FALSE(noRoom->address());

    auto lamp = bridge->device("d1");
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->productName(), "Hue color lamp");
    EXPECT_EQ(lamp->archetype(), "sultan_bulb");
    EXPECT_EQ(lamp->room(), living);
    EXPECT_FALSE(bridge->device("d8"));
    const HueLight& light = *lamp->lights().at(0);
    EXPECT_EQ(light.address(), "/clip/v2/resource/light/l1");
    EXPECT_EQ(light.capabilities(),
              (HueCapabilities{HueCapabilities::dimming, HueCapabilities::colorTemperature,
                               HueCapabilities::color, HueCapabilities::dynamics}));
    EXPECT_EQ(light.colorTemperatureRange(), (HueMirekRange{153, 454}));
    EXPECT_EQ(light.colorGamutType(), HueGamutType::gamutC);
    EXPECT_EQ(light.effectNames(), (std::vector<std::string>{"no_effect", "candle", "fire"}));
    EXPECT_EQ(light.device(), lamp);
    EXPECT_EQ(bridge->device("d2")->lights().at(0)->colorGamut(), standardGamut(HueGamutType::gamutB));
    EXPECT_EQ(bridge->device("d7")->lights().at(0)->capabilities(), HueCapabilities::gradient);

    ASSERT_EQ(bridge->zones().size(), 1u);
    EXPECT_EQ(bridge->zones()[0]->lights().at(0)->name(), "Desk lamp");
    ASSERT_EQ(bridge->homes().size(), 1u);
    EXPECT_EQ(bridge->homes()[0]->lights().size(), 7u);

    std::vector<std::pair<std::string, std::size_t>> groups;
    for (const HueGroup& group : bridge->groups()) groups.emplace_back(group.address, group.lights.size());
    EXPECT_EQ(groups, (std::vector<std::pair<std::string, std::size_t>>{
                          {"/clip/v2/resource/grouped_light/g-living", 5},
                          {"/clip/v2/resource/grouped_light/g-office", 1},
                          {"/clip/v2/resource/grouped_light/g-up", 2},
                          {"/clip/v2/resource/grouped_light/g-home", 7}}));
  });
}

TEST_F(BridgeTest, AFailedReadLeavesTheModelAsItWas) {
  ASSERT_TRUE(readResources());
  for (const auto& [body, location] : std::vector<std::pair<std::string, int>>{
           {"[]", 2000}, {R"({"data":{}})", 2001}, {R"({"data":[{"type":"room"}, 3]})", 2001}}) {
    fake.answer("GET /clip/v2/resource", 200, body);
    auto read = run<void>([&](auto done) { bridge->readResources(std::move(done)); });
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code(), location);
    EXPECT_EQ(roomNames(), (std::vector<std::string>{"Living room", "Office", "No Room"}));
  }
  EXPECT_TRUE(t.logContains(std::string("Failed to read resources from bridge \"") + kBridgeID +
                            "\" at 127.0.0.1. Malformed response (2000)."));
}

TEST_F(BridgeTest, ReachabilityIsRefreshedAfterEveryReadAndTellsObservers) {
  fake.answer(
      "GET /clip/v2/resource/zigbee_connectivity", 200,
      R"({"data":[{"owner":{"rid":"d1"},"status":"connected"},{"owner":{"rid":"d2"},"status":"connectivity_issue"},
                          {"owner":{"rid":"unknown"},"status":"connected"},{"owner":{"rid":"d3"},"status":"Connected"},
                          {"owner":{"rid":"d4"}}]})");
  ASSERT_TRUE(readResources());
  auto lines = fake.requestLines();
  EXPECT_EQ(lines.back(), "GET /clip/v2/resource/zigbee_connectivity");
  int notified = 0;
  onModel([&] {
    EXPECT_EQ(bridge->device("d1")->reachability(), HueReachability::reachable);
    EXPECT_EQ(bridge->device("d2")->reachability(), HueReachability::unreachable);
    EXPECT_EQ(bridge->device("d3")->reachability(), HueReachability::unknown);
    EXPECT_EQ(bridge->device("d4")->reachability(), HueReachability::unknown);
    bridge->device("d1")->addObserver([&](const HueDevice::Event& event) {
      EXPECT_EQ(event, HueDevice::Event::reachabilityChanged);
      ++notified;
    });
  });
  bool refreshed = false;
  bridge->refreshReachability([&] { refreshed = true; });
  t.settle();
  EXPECT_TRUE(refreshed);
  EXPECT_EQ(notified, 1) << "the same status is announced again";

  fake.answer("GET /clip/v2/resource/zigbee_connectivity", 500, "");
  bridge->refreshReachability();
  t.settle();
  EXPECT_EQ(notified, 1);
  EXPECT_TRUE(t.logContains("Error while fetching reachability information from bridge"));
  EXPECT_EQ(onModel([&] { return bridge->device("d1")->reachability(); }), HueReachability::reachable);
}

TEST_F(BridgeTest, RoomsAreAddedAndDeletedWithRollbackOnFailure) {
  ASSERT_TRUE(readResources());
  auto studio = onModel([&] { return HueRoom::makeLocal("Studio", t.env); });
  std::string localID = studio->id();

  fake.answer("POST /clip/v2/resource/room", 400, R"({"errors":[{"description":"invalid name"}]})");
  auto refused = run<void>([&](auto done) { bridge->addRoom(studio, false, std::move(done)); });
  ASSERT_FALSE(refused);
  EXPECT_EQ(roomNames(), (std::vector<std::string>{"Living room", "Office", "No Room"}));
  EXPECT_TRUE(t.logContains("Adding room \"Studio\" to \"" + std::string(kBridgeID) +
                            "\".: \u26a0\ufe0f Bridge returned error code 400: invalid name"));

  auto kept = run<void>([&](auto done) { bridge->addRoom(studio, true, std::move(done)); });
  EXPECT_FALSE(kept);
  EXPECT_EQ(roomNames(), (std::vector<std::string>{"Living room", "Office", "No Room", "Studio"}));
  onModel([&] { bridge->removeRoom(studio); });

  fake.answer("POST /clip/v2/resource/room", 200,
              R"({"data":[{"rid":"r-studio","rtype":"room"}],"errors":[]})");
  ASSERT_TRUE(run<void>([&](auto done) { bridge->addRoom(studio, false, std::move(done)); }));
  EXPECT_EQ(studio->id(), "r-studio");
  EXPECT_EQ(
      platform::readJSON(fake.requests().back().body).value(),
      platform::readJSON(R"({"children":[],"metadata":{"name":"Studio","archetype":"other"}})").value());
  auto again = run<void>([&](auto done) { bridge->addRoom(studio, false, std::move(done)); });
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text(), "Room already exists.");

  fake.answer("DELETE /clip/v2/resource/room/r-studio", 500, "");
  ASSERT_FALSE(run<void>([&](auto done) { bridge->deleteRoom(studio, false, std::move(done)); }));
  EXPECT_EQ(roomNames(), (std::vector<std::string>{"Living room", "Office", "No Room", "Studio"}));
  EXPECT_EQ(studio->bridge(), bridge);
  fake.answer("DELETE /clip/v2/resource/room/r-studio", 200, "{}");
  ASSERT_TRUE(run<void>([&](auto done) { bridge->deleteRoom(studio, false, std::move(done)); }));
  EXPECT_EQ(roomNames(), (std::vector<std::string>{"Living room", "Office", "No Room"}));
  auto twice = run<void>([&](auto done) { bridge->deleteRoom(studio, false, std::move(done)); });
  EXPECT_EQ(twice.error().text(), "Room not found.");

  auto office = onModel([&] { return bridge->rooms()[1]; });
  std::size_t sent = fake.requests().size();
  auto notEmpty = run<void>([&](auto done) { bridge->deleteRoom(office, false, std::move(done)); });
  EXPECT_EQ(notEmpty.error().text(), "Room is not empty.");
  EXPECT_EQ(fake.requests().size(), sent);
}

TEST_F(BridgeTest, DevicesMoveBetweenRoomsHereAndOnTheBridge) {
  ASSERT_TRUE(readResources());
  auto [living, office, noRoom] =
      onModel([&] { return std::tuple(bridge->rooms()[0], bridge->rooms()[1], bridge->rooms()[2]); });
  auto lamp = onModel([&] { return bridge->device("d1"); });
  const std::string officeRoom =
      R"({"data":[{"id":"r-office","type":"room","metadata":{"name":"Office"},"children":[{"rid":"d6","rtype":"device"}]}]})";
  const std::string livingRoom =
      R"({"data":[{"id":"r-living","children":[{"rid":"d1","rtype":"device"},{"rid":"d2","rtype":"device"}]}]})";
  fake.answer("GET /clip/v2/resource/room/r-office", 200, officeRoom);
  fake.answer("GET /clip/v2/resource/room/r-living", 200, livingRoom);
  fake.answer("PUT /clip/v2/resource/room/r-office", 200, "{}");
  fake.answer("PUT /clip/v2/resource/room/r-living", 200, "{}");

  auto move = [&](std::shared_ptr<HueRoom> from, std::shared_ptr<HueRoom> to, bool keeps) {
    return run<void>([&](auto done) { from->moveDevices({lamp}, to, keeps, std::move(done)); });
  };
  ASSERT_TRUE(move(living, office, false));
  auto lines = fake.requestLines();
  std::vector<std::string> last(lines.end() - 4, lines.end());
  std::ranges::sort(last);
  EXPECT_EQ(last, (std::vector<std::string>{
                      "GET /clip/v2/resource/room/r-living", "GET /clip/v2/resource/room/r-office",
                      "PUT /clip/v2/resource/room/r-living", "PUT /clip/v2/resource/room/r-office"}));
  for (const RecordedRequest& request : fake.requests()) {
    if (request.method != "PUT") continue;
    auto children = platform::readJSON(request.body).value();
    std::string text = children.description();
    if (request.path.ends_with("r-office"))
      EXPECT_NE(text.find("d1"), std::string::npos) << text;
    else
      EXPECT_EQ(text.find("d1"), std::string::npos) << text;
    EXPECT_NE(text.find(request.path.ends_with("r-office") ? "\"type\"" : "d2"), std::string::npos)
        << "the rest of the room resource goes back as read";
  }
  onModel([&] {
    EXPECT_EQ(lamp->room(), office) << "the device's own link follows the move";
    EXPECT_EQ(office->devices().back(), lamp);
    EXPECT_EQ(living->devices().size(), 4u);
  });
  EXPECT_TRUE(t.logContains("Moving 1 device(s) from room \"Living room\" to \"Office\": \u2705"));

  // The bridge does not list the lamp in the office: the move back fails and is undone here.
  fake.answer("GET /clip/v2/resource/room/r-office", 200, officeRoom);
  auto failed = move(office, living, false);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), HueError::Kind::deviceNotFoundInRoom);
  onModel([&] {
    EXPECT_EQ(lamp->room(), office);
    EXPECT_EQ(living->devices().size(), 4u);
  });
  // With keepsChangeOnFailure the model keeps the move.
  ASSERT_FALSE(move(office, living, true));
  onModel([&] { EXPECT_EQ(lamp->room(), living); });

  // Into the no-room room only the source is edited; the same room sends nothing.
  std::size_t before = fake.requests().size();
  ASSERT_TRUE(move(living, noRoom, false));
  EXPECT_EQ(fake.requests().size(), before + 2);
  ASSERT_TRUE(move(noRoom, noRoom, false));
  EXPECT_EQ(fake.requests().size(), before + 2);

  // A malformed room answer, and a device that is not in the source room here.
  fake.answer("GET /clip/v2/resource/room/r-living", 200, R"({"data":[]})");
  auto malformed = move(noRoom, living, false);
  ASSERT_FALSE(malformed);
  EXPECT_EQ(malformed.error().code(), 5002);
  auto notThere = move(office, living, false);
  ASSERT_FALSE(notThere);
  EXPECT_EQ(notThere.error().text(), "Device not found in room.");
}

TEST_F(BridgeTest, DevicesAndRoomsAreRenamedOnTheBridgeFirst) {
  ASSERT_TRUE(readResources());
  auto lamp = onModel([&] { return bridge->device("d6"); });
  fake.answer("PUT /clip/v2/resource/device/d6", 403, R"({"errors":[{"description":"unauthorized user"}]})");
  auto refused = run<void>([&](auto done) { lamp->rename("Reading lamp", std::move(done)); });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code(), 403);
  EXPECT_EQ(onModel([&] { return lamp->name(); }), "Desk lamp");
  EXPECT_TRUE(
      t.logContains("Renaming device \"Desk lamp\" to \"Reading lamp\": \u26a0\ufe0f Bridge returned error "
                    "code 403: unauthorized user"));

  fake.answer("PUT /clip/v2/resource/device/d6", 200, "{}");
  std::size_t before = fake.requests().size();
  for (const std::string& bad : {std::string(), std::string(33, 'a')}) {
    auto badName = run<void>([&](auto done) { lamp->rename(bad, std::move(done)); });
    EXPECT_EQ(badName.error().kind(), HueError::Kind::badParameter);
  }
  EXPECT_TRUE(run<void>([&](auto done) { lamp->rename("Desk lamp", std::move(done)); }));
  EXPECT_EQ(fake.requests().size(), before) << "nothing sent for bad or unchanged names";
  std::string emoji;
  for (int i = 0; i < 32; ++i) emoji += "\U0001F44D\U0001F3FD";
  ASSERT_TRUE(run<void>([&](auto done) { lamp->rename(emoji, std::move(done)); }));
  EXPECT_EQ(onModel([&] { return lamp->name(); }), emoji);
  ASSERT_TRUE(run<void>([&](auto done) { lamp->changeArchetype("table_shade", std::move(done)); }));
  EXPECT_TRUE(t.logContains("Changing archetype of device \"" + emoji + "\" to table_shade:: \u2705"));

  bool identified = false;
  fake.answer("PUT /clip/v2/resource/device/d6", 200, "{}");
  onModel([&] { lamp->identify([&](bool ok) { identified = ok; }); });
  t.settle();
  EXPECT_TRUE(identified);
  EXPECT_EQ(platform::readJSON(fake.requests().back().body).value(),
            platform::readJSON(R"({"identify":{"action":"identify"}})").value());

  fake.answer("PUT /clip/v2/resource/room/r-office", 200, "{}");
  auto office = onModel([&] { return bridge->rooms()[1]; });
  ASSERT_TRUE(run<void>([&](auto done) { office->rename("Attic", std::move(done)); }));
  EXPECT_EQ(roomNames(), (std::vector<std::string>{"Attic", "Living room", "No Room"}));

  // A device whose bridge went away.
  onModel([&] { lamp->setRoom(nullptr); });
  auto orphan = run<void>([&](auto done) { lamp->rename("", std::move(done)); });
  EXPECT_EQ(orphan.error().kind(), HueError::Kind::noBridge);
}

}  // namespace
