// From a frame's light requests to PUTs on the bridge: the grouping, the
// per-address folding, the order, the bodies and the pauses between sends
// (on virtual time), against our fake bridge.

#include "HueOutput/HueBridge.h"
#include "HueOutput/HueRequestsOptimizer.h"
#include "HueOutput/tests/support/HueTestSupport.h"
#include "platform/coding/Serialization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <thread>

using namespace tarnovel;
using namespace tarnovel::test;

namespace {

constexpr std::uint64_t kMillisecond = 1'000'000;

std::string lightAddress(const std::string& id) {
  return "/clip/v2/resource/light/" + id;
}

HueRequest lampRequest(int lamp, std::optional<bool> on, std::optional<double> intensity,
                       std::optional<std::int64_t> duration = 400) {
  return HueRequest{.address = lightAddress("l" + std::to_string(lamp)),
                    .tag = "Lamp " + std::to_string(lamp),
                    .on = on,
                    .intensity = intensity,
                    .duration = duration};
}

// A sent PUT: its path, its body as compact JSON, and when it left.
struct SentPut {
  std::string path;
  std::string body;
  std::uint64_t atMilliseconds;
  friend bool operator==(const SentPut&, const SentPut&) = default;
  friend std::ostream& operator<<(std::ostream& out, const SentPut& put) {
    return out << put.atMilliseconds << " ms PUT " << put.path << " " << put.body;
  }
};

struct SendLoopTest : ::testing::Test {
  HueTestEnvironment t;
  FakeHueBridge fake;
  std::shared_ptr<HueBridge> bridge;
  platform::HostTime start = 0;

  void makeBridge(const std::string& softwareVersion) {
    t.setCAFile(fake.ca.certificatePEM);
    bridge = HueBridge::make("127.0.0.1", fake.port(), kBridgeID, "BSB002", t.env);
    fake.answer("GET /api/0/config", 200, R"({"name":"Bridge","swversion":")" + softwareVersion + R"("})");
    fake.answer("GET /clip/v2/resource", 200, kResourceDocument);
    bridge->readConfig([](HueResult<void> read) { ASSERT_TRUE(read); });
    bridge->readResources([](HueResult<void> read) { ASSERT_TRUE(read); });
    t.settle();
    fake.server.clearRequests();
    start = t.time.now();
  }
  ~SendLoopTest() override { bridge.reset(); }

  // Steps the clock a millisecond at a time and notes when each PUT arrived.
  std::vector<SentPut> runFor(std::uint64_t milliseconds) {
    std::vector<SentPut> sent;
    std::size_t seen = fake.requests().size();
    for (std::uint64_t step = 0; step <= milliseconds; ++step) {
      if (step > 0) t.time.advanceBy(kMillisecond);
      t.settle();
      auto requests = fake.requests();
      for (; seen < requests.size(); ++seen) {
        auto body = platform::readJSON(requests[seen].body);
        sent.push_back(SentPut{requests[seen].path,
                               body ? platform::writeJSON(*body).value() : requests[seen].body,
                               (t.time.now() - start) / kMillisecond});
      }
    }
    return sent;
  }
};

TEST_F(SendLoopTest, AFiveLightRoomTakesEveryAgreedPropertyFromSoftware1950111030) {
  makeBridge("1950111030");
  std::vector<HueRequest> frame;
  for (int lamp = 1; lamp <= 5; ++lamp) frame.push_back(lampRequest(lamp, true, 0.8));
  frame.push_back(HueRequest{
      .address = lightAddress("l6"), .tag = "Desk lamp", .on = true, .intensity = 0.5, .duration = 400});
  bool handedOver = false;
  bridge->submit(frame, [&] { handedOver = true; });
  auto sent = runFor(500);
  EXPECT_TRUE(handedOver);
  // The desk lamp (two properties: 80 ms), then the room (1 s after it).
  EXPECT_EQ(sent,
            (std::vector<SentPut>{
                {lightAddress("l6"),
                 R"({"dimming":{"brightness":50.0},"dynamics":{"duration":400},"on":{"on":true}})", 0},
                {"/clip/v2/resource/grouped_light/g-living",
                 R"({"dimming":{"brightness":80.0},"dynamics":{"duration":400},"on":{"on":true}})", 80}}));

  // The next request waits out the group's second.
  bridge->submit(HueRequest{.address = lightAddress("l7"), .tag = "Strip", .on = false});
  auto later = runFor(1000);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].atMilliseconds, 1080u);
  EXPECT_EQ(later[0].body, R"({"on":{"on":false}})");
}

TEST_F(SendLoopTest, BeforeSoftware1950111030OnlyOnIsGrouped) {
  makeBridge("1950111029");
  std::vector<HueRequest> frame;
  for (int lamp = 1; lamp <= 5; ++lamp) frame.push_back(lampRequest(lamp, true, 0.8));
  bridge->submit(frame);
  auto sent = runFor(1300);
  std::vector<SentPut> expected;
  for (int lamp = 1; lamp <= 5; ++lamp)
    expected.push_back({lightAddress("l" + std::to_string(lamp)),
                        R"({"dimming":{"brightness":80.0},"dynamics":{"duration":400}})",
                        static_cast<std::uint64_t>((lamp - 1) * 40)});
  expected.push_back(
      {"/clip/v2/resource/grouped_light/g-living", R"({"dynamics":{"duration":400},"on":{"on":true}})", 200});
  EXPECT_EQ(sent, expected);
}

TEST_F(SendLoopTest, PendingRequestsFoldPerAddressAndKeepTheirPlace) {
  makeBridge("1950111030");
  // The first goes out at once; the others wait behind it and fold.
  bridge->submit(lampRequest(1, true, std::nullopt, std::nullopt));
  HueRequest colour = lampRequest(2, std::nullopt, 0.2, std::nullopt);
  colour.color = HueColorPoint{0.3, 0.4};
  bridge->submit(colour);
  bridge->submit(lampRequest(3, std::nullopt, 0.6, std::nullopt));
  bridge->submit(lampRequest(2, std::nullopt, 0.3, std::nullopt));
  auto sent = runFor(200);
  EXPECT_EQ(sent,
            (std::vector<SentPut>{{lightAddress("l1"), R"({"on":{"on":true}})", 0},
                                  {lightAddress("l2"),
                                   R"({"color":{"xy":{"x":0.3,"y":0.4}},"dimming":{"brightness":30.0}})", 40},
                                  {lightAddress("l3"), R"({"dimming":{"brightness":60.0}})", 120}}));
}

TEST_F(SendLoopTest, FailuresAreLoggedAndNeverRetried) {
  makeBridge("1950111030");
  fake.answer("PUT " + lightAddress("l1"), 404, "{}");
  fake.answer("PUT " + lightAddress("l2"), 207, "{}");
  bridge->submit(lampRequest(1, true, std::nullopt, std::nullopt));
  bridge->submit(lampRequest(2, true, std::nullopt, std::nullopt));
  bridge->submit(lampRequest(3, true, std::nullopt, std::nullopt));
  auto sent = runFor(200);
  EXPECT_EQ(sent.size(), 3u);
  auto lines = t.logLines();
  EXPECT_NE(std::ranges::find(lines, "Failed to set property of Lamp 1. Device has been removed."),
            lines.end());
  EXPECT_NE(std::ranges::find(lines, "Failed to set property of Lamp 2. Device is unreachable."),
            lines.end());
  EXPECT_FALSE(t.logContains("Lamp 3")) << "successes are not logged without LogHueRequests";

  // A queue made with the setting on logs both outcomes, and keeps its first reading.
  t.defaults->setBool("LogHueRequests", true);
  bridge = HueBridge::make("127.0.0.1", fake.port(), kBridgeID, "BSB002", t.env);
  bridge->submit(lampRequest(1, false, std::nullopt, std::nullopt));
  bridge->submit(lampRequest(3, true, 0.5, std::nullopt));
  runFor(0);
  t.defaults->setBool("LogHueRequests", false);
  runFor(100);
  EXPECT_TRUE(
      t.logContains("Setting light property: [Lamp 1, on: false] \u26a0\ufe0f Device has been removed."));
  EXPECT_TRUE(t.logContains("Setting light property: [Lamp 3, on: true, intensity: 0.50] \u2705"));
}

TEST_F(SendLoopTest, ARequestThatSetsNothingIsStillSentByTheQueueWithoutPause) {
  makeBridge("1950111030");
  bridge->submit(HueRequest{.address = lightAddress("l1"), .tag = "Lamp 1", .duration = 100});
  bridge->submit(lampRequest(2, true, std::nullopt, std::nullopt));
  auto sent = runFor(10);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].body, R"({"dynamics":{"duration":100}})");
  EXPECT_EQ(sent[1].atMilliseconds, 0u);
}

TEST_F(SendLoopTest, ABridgeThatGoesAwayStopsSending) {
  makeBridge("1950111030");
  for (int lamp = 1; lamp <= 3; ++lamp) bridge->submit(lampRequest(lamp, true, std::nullopt, std::nullopt));
  t.settle();
  bridge.reset();
  auto sent = runFor(500);
  EXPECT_TRUE(sent.empty()) << "only the request in flight at the end was sent";
  EXPECT_EQ(fake.requests().size(), 1u);
}

TEST_F(SendLoopTest, SubmissionsDuringAPassAreNeitherLostNorSentTwice) {
  makeBridge("1950111030");
  // Frames for the living room from this thread while another thread sends
  // single requests to the strip, and the passes run in between.
  constexpr int kRounds = 40;
  int handedOver = 0;
  std::thread other([&] {
    for (int round = 0; round < kRounds; ++round)
      bridge->submit(HueRequest{.address = lightAddress("l7"), .tag = "Strip", .on = round % 2 == 0});
  });
  for (int round = 0; round < kRounds; ++round) {
    std::vector<HueRequest> frame;
    for (int lamp = 1; lamp <= 5; ++lamp) frame.push_back(lampRequest(lamp, true, (round + 1) / 100.0));
    bridge->submit(std::move(frame), [&] { ++handedOver; });
    t.settle();
  }
  other.join();
  auto sent = runFor(4000);
  EXPECT_EQ(handedOver, kRounds);
  ASSERT_FALSE(sent.empty());
  // The last values reach every address, and no frame's group request goes
  // out twice (every frame has a brightness of its own; the strip's on and
  // off may rightly repeat).
  std::map<std::string, std::string> last;
  std::set<std::string> groupBodies;
  for (const SentPut& put : sent) {
    if (put.path != lightAddress("l7")) EXPECT_TRUE(groupBodies.insert(put.body).second) << put;
    last[put.path] = put.body;
  }
  EXPECT_EQ(last[lightAddress("l7")], R"({"on":{"on":false}})");
  EXPECT_EQ(last["/clip/v2/resource/grouped_light/g-living"],
            R"({"dimming":{"brightness":40.0},"dynamics":{"duration":400},"on":{"on":true}})");
  for (int lamp = 1; lamp <= 5; ++lamp) EXPECT_FALSE(last.contains(lightAddress("l" + std::to_string(lamp))));
  EXPECT_TRUE(runFor(2000).empty()) << "everything was sent once the queue ran dry";
}

TEST_F(SendLoopTest, SwitchingOffDropsTheOtherPropertiesAndTheWholeHomeGoesOffInOneRequest) {
  makeBridge("1950111029");
  bridge->submit(
      {lampRequest(1, false, 0.5, std::nullopt), HueRequest{.address = lightAddress("l2"), .duration = 300}});
  auto single = runFor(100);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].body, R"({"on":{"on":false}})");

  std::vector<HueRequest> switchOff;
  for (int lamp = 1; lamp <= 7; ++lamp)
    switchOff.push_back(lampRequest(lamp, false, std::nullopt, std::nullopt));
  bridge->submit(switchOff);
  auto sent = runFor(100);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].path, "/clip/v2/resource/grouped_light/g-home");
  EXPECT_EQ(sent[0].body, R"({"on":{"on":false}})");
}

// ---- The grouping alone, on plain groups.

HueRequestGroup group(const std::string& name, int firstLamp, int count) {
  HueRequestGroup made{.address = "/clip/v2/resource/grouped_light/" + name};
  for (int lamp = firstLamp; lamp < firstLamp + count; ++lamp) {
    made.lightAddresses.push_back(lightAddress("l" + std::to_string(lamp)));
    made.lightNames.push_back("Lamp " + std::to_string(lamp));
  }
  return made;
}

std::vector<std::string> texts(const std::vector<HueRequest>& requests) {
  std::vector<std::string> result;
  for (const HueRequest& request : requests)
    result.push_back(request.address.substr(18) + " " + request.description());
  return result;
}

TEST(HueRequestGrouping, WhatEachGroupTakes) {
  const std::int64_t current = kHueGroupingAllPropertiesSoftwareVersion;
  auto lamps = [](int count, auto make) {
    std::vector<HueRequest> requests;
    for (int lamp = 1; lamp <= count; ++lamp) requests.push_back(make(lamp));
    return requests;
  };
  auto same = [](int lamp) { return lampRequest(lamp, true, 0.8); };

  // A room of five where one light has another duration: nothing is lifted.
  auto durations = lamps(5, same);
  durations[4].duration = 500;
  EXPECT_EQ(groupHueRequests(durations, {group("room", 1, 5)}, current).size(), 5u);

  // Five lights of which one has no request: nothing is lifted.
  EXPECT_EQ(groupHueRequests(lamps(4, same), {group("room", 1, 5)}, current).size(), 4u);

  // The home of twelve takes `on` before its room of six, which takes nothing of it.
  auto all = lamps(12, [](int lamp) { return lampRequest(lamp, true, std::nullopt); });
  EXPECT_EQ(
      texts(groupHueRequests(all, {group("home", 1, 12), group("room", 1, 6)}, current)),
      (std::vector<std::string>{"grouped_light/home [Lamp 1, Lamp 2, Lamp 3, Lamp 4, Lamp 5, Lamp 6, Lamp 7, "
                                "Lamp 8, Lamp 9, Lamp 10, Lamp 11, Lamp 12, on: true, duration: 400ms]"}));

  // Agreeing on `on` and intensity but not on colour; an effect stays with each light.
  auto colours = lamps(5, [](int lamp) {
    HueRequest request = lampRequest(lamp, true, 0.8);
    request.color = HueColorPoint{0.1 * lamp, 0.3};
    request.effect = "candle";
    return request;
  });
  auto grouped = texts(groupHueRequests(colours, {group("room", 1, 5)}, current));
  ASSERT_EQ(grouped.size(), 6u);
  EXPECT_EQ(grouped[0], "light/l1 [Lamp 1, color: (0.10, 0.30), effect: candle, duration: 400ms]");
  EXPECT_EQ(grouped[5],
            "grouped_light/room [Lamp 1, Lamp 2, Lamp 3, Lamp 4, Lamp 5, on: true, intensity: 0.80, "
            "duration: 400ms]");

  // Two requests for one light merge when there are groups, newer values winning.
  HueRequest first = lampRequest(1, std::nullopt, 0.2, std::nullopt);
  first.color = HueColorPoint{0.3, 0.3};
  HueRequest second = lampRequest(1, std::nullopt, 0.3, std::nullopt);
  EXPECT_EQ(texts(groupHueRequests({first, second}, {group("room", 1, 5)}, current)),
            (std::vector<std::string>{"light/l1 [Lamp 1, intensity: 0.30, color: (0.30, 0.30)]"}));
  EXPECT_EQ(groupHueRequests({first, second}, {}, current).size(), 2u) << "without groups nothing merges";
}

}  // namespace
