// The small pieces without a server: value wrappers, the OLA log, the input
// observer's comparison, the select server's timeouts.

#include "app/dmx/WKClient.h"
#include "app/dmx/WKDMXBuffer.h"
#include "app/dmx/WKSelectServer.h"
#include "app/dmx/WKValues.h"
#include "app/dmx/ZQDMXFrameSender.h"
#include "app/dmx/ZQOLAObserver.h"
#include "app/dmx/tests/OLATestSupport.h"

#include <gtest/gtest.h>

#include <ola/io/Descriptor.h>

#include <array>
#include <atomic>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <tuple>

using namespace tarnovel;
using namespace tarnovel::test;

TEST(WKDevice, PrettifiesInterfaceNames) {
  struct Case {
    const char* name;
    std::int64_t plugIn;
    const char* expected;
  };
  const Case cases[] = {
      {"FT232R USB UART", 13, "Open DMX USB"},
      {"FT232R USB UART, Serial 123", 6, "FT232R USB UART"},
      {", Serial 5", 5, ", Serial 5"},
      {"Enttec Usb Pro, Serial #0001", 5, "Enttec USB Pro"},
      {"dmxking.com - ultraDMX Micro", 5, "DMXking ultraDMX Micro"},
      {"Dummy Device", 1, "Dummy Device"},
  };
  for (const Case& c : cases) EXPECT_EQ(WKDevice::prettifyDeviceName(c.name, c.plugIn), c.expected) << c.name;
}

TEST(WKDevice, PortsAreFoundOnTheirOwnSideAndDescribeThemselves) {
  WKPort bare;
  bare.ID = 2;
  WKPort busy;
  busy.ID = 0;
  busy.isActive = true;
  busy.universe = 5;
  busy.supportsRDM = true;
  busy.priorityCapability = 2;
  busy.priorityMode = 1;
  busy.descriptionString = "Art-Net 0:0:0";
  auto device = WKDevice::make(3, 2, "2-1", "Art-Net", {bare}, {busy});
  ASSERT_NE(device->portWithID(0, 1), nullptr);
  EXPECT_EQ(device->portWithID(0, 0), nullptr) << "port 0 exists only as an output";
  EXPECT_EQ(device->portWithID(2, 0)->device.lock(), device);
  EXPECT_EQ(device->inputPorts[0].description(), "<WKInputPort #2>");
  EXPECT_EQ(device->outputPorts[0].description(),
            "<WKOutputPort #0 (priority override, patched to universe 5, RDM supported, Art-Net 0:0:0)>");
  EXPECT_EQ(device->description(), "<WKDevice #3 (Art-Net)>");
  EXPECT_EQ((WKUID{0x7a70, 0x1f}).description(), "7a70:1f");
}

TEST(WKDMXBuffer, ABorrowedBufferReadsEmptyOnceDetached) {
  WKDMXBuffer empty;
  EXPECT_EQ(empty.length(), 0u);
  EXPECT_EQ(empty.rawData(), nullptr);
  const std::uint8_t bytes[] = {1, 2, 3};
  WKDMXBuffer owned(bytes, 3);
  ASSERT_EQ(owned.length(), 3u);
  {
    WKDMXBuffer borrowed(owned.buffer());
    EXPECT_EQ(borrowed.rawData()[2], 3);
    borrowed.setBuffer(nullptr);
    EXPECT_EQ(borrowed.length(), 0u);
    EXPECT_EQ(borrowed.rawData(), nullptr);
  }
  EXPECT_EQ(owned.rawData()[0], 1) << "destroying a borrowing wrapper must leave OLA's buffer alone";
}

TEST(ZQOLALog, WritesTimeStampedEntriesAndStartsAfresh) {
  TestFolder folder;
  const auto path = folder.path() / "Tarnovel OLA.log";
  std::ofstream(path) << "an earlier run\n";
  {
    ZQOLALog log(path);
    log.appendLiteral("x");
    log.appendLiteral("ends with its own line feed\n");
    log.appendLiteral(" ");
    log.appendLiteral("");
    log.append("port {}", 9011);
    log.appendLiteral("Device /dev/ttyUSB0 doesn't exist, so there's no point trying to acquire a lock");
  }
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})";
  // The empty entry gets no line feed, so it shares a line with the next one.
  EXPECT_TRUE(
      std::regex_match(text.str(), std::regex(stamp + " x\n" + stamp + " ends with its own line feed\n" +
                                              stamp + "  \n" + stamp + " " + stamp + " port 9011\n")))
      << text.str();
}

TEST(ZQOLALog, AFolderThatCannotBeWrittenLeavesTheLogSilent) {
  ZQOLALog log("/nonexistent-folder/Tarnovel OLA.log");
  EXPECT_FALSE(log.isOpen());
  log.appendLiteral("nothing happens");
}

namespace {

struct Recorder final : DMXInputEventHandler {
  std::vector<std::tuple<std::int64_t, std::uint64_t, std::uint8_t, std::uint64_t>> events;
  void handleDMXEvent(std::int64_t universe, std::uint64_t channel, std::uint8_t value,
                      std::uint64_t changeIndex) override {
    events.emplace_back(universe, channel, value, changeIndex);
  }
};

}  // namespace

TEST(ZQOLAObserver, ReportsEachChangedChannelOnce) {
  TestFolder folder;
  ZQOLALog log(folder.path() / "log");
  ZQOLAObserver observer(platform::Scheduler::real(), log);
  auto recorder = std::make_shared<Recorder>();
  observer.setEventHandler(recorder);
  auto runner = ZQOLAClientRunner::make(platform::Scheduler::real(), log);
  using Event = std::tuple<std::int64_t, std::uint64_t, std::uint8_t, std::uint64_t>;

  std::vector<std::uint8_t> first(512, 0);
  first[0] = 255;
  first[9] = 255;
  first[100] = 50;
  observer.clientRunnerReceivedData(*runner, first, 4);
  EXPECT_EQ(recorder->events, (std::vector<Event>{{4, 0, 255, 0}, {4, 9, 255, 1}, {4, 100, 50, 2}}));

  recorder->events.clear();
  observer.clientRunnerReceivedData(*runner, first, 4);
  EXPECT_TRUE(recorder->events.empty()) << "an unchanged frame";

  // A short frame is extended with zeros: channel 100 falls back to 0.
  std::vector<std::uint8_t> shortFrame(first.begin(), first.begin() + 24);
  observer.clientRunnerReceivedData(*runner, shortFrame, 4);
  EXPECT_EQ(recorder->events, (std::vector<Event>{{4, 100, 0, 0}}));

  // Another universe compares against its own (empty) past.
  recorder->events.clear();
  observer.clientRunnerReceivedData(*runner, shortFrame, 5);
  EXPECT_EQ(recorder->events, (std::vector<Event>{{5, 0, 255, 0}, {5, 9, 255, 1}}));
}

TEST(ZQOLAObserver, RegistrationWithoutAClientCompletesAtOnceAndStaysIdle) {
  TestFolder folder;
  ZQOLALog log(folder.path() / "log");
  ZQOLAObserver observer(platform::Scheduler::real(), log);
  auto runner = ZQOLAClientRunner::make(platform::Scheduler::real(), log);
  observer.setClientRunner(runner);
  int completions = 0;
  observer.startObservingUniverses({1, 2}, [&] { ++completions; });
  observer.stopObservingUniverses({1, 2}, [&] { ++completions; });
  EXPECT_EQ(completions, 2);
  EXPECT_FALSE(observer.isBusy());
}

TEST(WKSelectServer, RunsQueuedBlocksAndEndsTimeoutsThatAnswerFalse) {
  ola::io::PipeDescriptor pipe;
  ASSERT_TRUE(pipe.Init());
  auto server = std::make_shared<WKSelectServer>();
  ASSERT_TRUE(server->startWithSocket(&pipe));
  EXPECT_FALSE(server->startWithSocket(&pipe)) << "a second start";
  std::atomic<int> ticks{0};
  std::atomic<bool> ran{false};
  ASSERT_NE(server->registerRepeatingTimeout(0.001, [&] { return ++ticks < 3; }), 0u);
  ASSERT_TRUE(server->executeBlock([&] { ran = true; }));
  std::thread loop([&] { server->run(); });
  ASSERT_TRUE(runMainUntil([&] { return ran && ticks >= 3; }, 5));
  // Let the loop turn a few more times: the ended timeout stays ended.
  std::atomic<int> turns{0};
  for (int i = 0; i < 5; ++i) server->executeBlock([&] { ++turns; });
  ASSERT_TRUE(runMainUntil([&] { return turns == 5; }, 5));
  // Timeouts are registered on the loop's own thread.
  server->executeBlock([&] { server->registerRepeatingTimeout(0.002, [&] { return turns++ < 20; }); });
  ASSERT_TRUE(runMainUntil([&] { return turns >= 20; }, 5));
  EXPECT_EQ(ticks, 3);
  server->stop();
  loop.join();
  bool late = false;
  EXPECT_FALSE(server->executeBlock([&] { late = true; }));
  EXPECT_EQ(server->registerRepeatingTimeout(1, [] { return true; }), 0u);
  EXPECT_FALSE(late);
}

// Frames a busy client thread has not sent yet do not queue up: each
// universe holds one pending frame, and a newer frame replaces it.
TEST(ZQDMXFrameSender, KeepsOnePendingFramePerUniverse) {
  ola::io::PipeDescriptor pipe;
  ASSERT_TRUE(pipe.Init());
  auto server = std::make_shared<WKSelectServer>();
  ASSERT_TRUE(server->startWithSocket(&pipe));
  auto client = std::make_shared<WKClient>();  // not connected: sends go nowhere
  ZQDMXFrameSender sender;
  const std::array<std::uint8_t, 512> frame{};
  EXPECT_FALSE(sender.submit(frame.data(), 512, 1)) << "dropped while nothing is attached";
  ASSERT_TRUE(sender.attach(server, client));  // the loop does not run yet: the client thread is "busy"
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(sender.submit(frame.data(), 512, 1));
  ASSERT_TRUE(sender.submit(frame.data(), 24, 2));

  std::thread loop([&] { server->run(); });
  EXPECT_TRUE(runMainUntil([&] { return sender.framesSent() == 2; }, 5));
  // A round trip through the loop: nothing more was waiting.
  std::atomic<bool> turned{false};
  server->executeBlock([&] { turned = true; });
  ASSERT_TRUE(runMainUntil([&] { return turned.load(); }, 5));
  EXPECT_EQ(sender.framesSent(), 2u);
  server->executeBlock([&] { sender.detach(); });
  EXPECT_TRUE(runMainUntil([&] { return !sender.isAttached(); }, 5));
  server->stop();
  loop.join();
}
