#pragma once

// A MIDI layer on virtual time with an in-memory transport, its own
// notification centre, user defaults in a temporary folder and a beat
// clock, plus recorders for what the layer hands to external control. The
// I/O thread is a real thread: settle() waits for it and runs the virtual
// queues until neither has anything left.
//
//   class MyTest : public test::MIDILayerTest {};
//   TEST_F(MyTest, Something) {
//     auto pads = transport->addSource({.name = "Pads", .displayName = "Pads"});
//     settle();
//     transport->deliver(pads, {0x90, 36, 127}, time.now());
//     settle();
//     EXPECT_EQ(handler->commands.size(), 1u);
//   }

#include "app/dmx/ZQIOThreadRunner.h"
#include "app/excon/midi/ConnectedMIDIEndpointsManager.h"
#include "app/excon/midi/ConnectedMIDISource.h"
#include "app/excon/midi/MIDICenter.h"
#include "app/excon/midi/MIDIEndpointNames.h"
#include "app/excon/midi/MIDIExconHooks.h"
#include "app/excon/midi/MIDILayer.h"
#include "app/playback/BeatClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/midi/InMemoryMIDITransport.h"
#include "platform/notify/NotificationCenter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarnovel::test {

// A settings file in a folder of its own, removed afterwards.
class TemporaryDefaultsFile {
 public:
  TemporaryDefaultsFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnovel-midi-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
    folder_ = pattern;
  }
  ~TemporaryDefaultsFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TemporaryDefaultsFile(const TemporaryDefaultsFile&) = delete;
  TemporaryDefaultsFile& operator=(const TemporaryDefaultsFile&) = delete;
  std::filesystem::path file() const { return folder_ / "org.tarnovel.Tarnovel.plist"; }

 private:
  std::filesystem::path folder_;
};

// The incoming commands, as external control would receive them.
class RecordingCommandHandler final : public MIDICommandHandler {
 public:
  struct Received {
    std::string source;  // reference name
    platform::MIDICommand command;
    bool hadLogItem;
    bool onMainThread;
  };
  explicit RecordingCommandHandler(platform::Scheduler& scheduler) : scheduler_(scheduler) {}
  void handleMIDICommand(const std::shared_ptr<ConnectedMIDISource>& source,
                         const platform::MIDICommand& command,
                         std::shared_ptr<MIDILogItem> logItem) override {
    std::lock_guard lock(mutex);
    received.push_back({zqReferenceNameForTriggers(*source->endpoint()).value_or(""), command,
                        logItem != nullptr, scheduler_.isMainThread()});
  }
  std::vector<platform::MIDICommand> commands() const {
    std::lock_guard lock(mutex);
    std::vector<platform::MIDICommand> out;
    for (const auto& r : received) out.push_back(r.command);
    return out;
  }
  mutable std::mutex mutex;
  std::vector<Received> received;

 private:
  platform::Scheduler& scheduler_;
};

// The external-control log's entries of MIDI.
class RecordingExconLog final : public MIDIExconLog {
 public:
  struct Sent {
    std::string destination;
    std::vector<platform::MIDICommand> commands;
    MIDILogInformation information;
  };
  bool isEventLoggingActive() const override { return active.load(); }
  std::shared_ptr<MIDILogItem> makeForMIDICommand(const platform::MIDICommand& command,
                                                  const platform::MIDIEndpoint&) override {
    std::lock_guard lock(mutex);
    incoming.push_back(logDescription(command));
    return std::make_shared<MIDILogItem>();
  }
  void logSentMIDICommands(const std::vector<platform::MIDICommand>& commands,
                           const platform::MIDIEndpoint& destination,
                           MIDILogInformation information) override {
    std::lock_guard lock(mutex);
    sent.push_back({destination.name().value_or(""), commands, std::move(information)});
  }
  std::atomic<bool> active{true};
  mutable std::mutex mutex;
  std::vector<std::string> incoming;
  std::vector<Sent> sent;
};

class MIDILayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    defaults = std::make_unique<platform::Defaults>(folder.file());
    clock = BeatClock::make(time, center);
    makeLayer();
  }

  void TearDown() override {
    layer.reset();
    time.runUntilIdle();
    clock.reset();
    time.runUntilIdle();
  }

  void makeLayer() {
    layer.reset();
    time.runUntilIdle();
    layer = MIDILayer::make({.scheduler = &time,
                             .notificationCenter = &center,
                             .defaults = defaults.get(),
                             .ioThread = &io,
                             .transport = transport,
                             .beatClock = clock});
    handler = std::make_shared<RecordingCommandHandler>(time);
    log = std::make_shared<RecordingExconLog>();
    layer->setCommandHandler(handler);
    layer->setExconLog(log);
    layer->setFeedbackDestinationsRefresher([this] { ++refreshes; });
    settle();
  }

  // Blocks until the I/O thread has run everything handed to it so far.
  void drainIOThread() {
    platform::Semaphore done(0);
    io.doOnIOThread([&] { done.signal(); });
    done.wait();
  }

  // Runs the I/O thread and the virtual queues until both are idle.
  void settle() {
    for (int round = 0; round < 50; ++round) {
      drainIOThread();
      if (time.runUntilIdle() != 0) continue;
      drainIOThread();
      if (time.runUntilIdle() == 0) return;
    }
    ADD_FAILURE() << "the MIDI layer did not settle";
  }

  // Runs f on the I/O thread (where the connected endpoints live) and returns its result.
  template <typename F>
  auto onIOThread(F&& f) {
    using R = decltype(f());
    std::optional<R> result;
    platform::Semaphore done(0);
    io.doOnIOThread([&] {
      result.emplace(f());
      done.signal();
    });
    done.wait();
    return std::move(*result);
  }

  ConnectedMIDIEndpointsManager& connected() { return layer->connectedEndpointsManager(); }

  // Counts the notifications of a name from any sender.
  std::shared_ptr<int> count(std::string_view name) {
    auto counter = std::make_shared<int>(0);
    observers.push_back(center.addObserver(std::string(name), nullptr,
                                           [counter](const platform::Notification&) { ++*counter; }));
    return counter;
  }

  platform::VirtualScheduler time;
  platform::NotificationCenter center;
  TemporaryDefaultsFile folder;
  std::unique_ptr<platform::Defaults> defaults;
  ZQIOThreadRunner io;
  std::shared_ptr<platform::InMemoryMIDITransport> transport =
      std::make_shared<platform::InMemoryMIDITransport>();
  std::shared_ptr<BeatClock> clock;
  std::shared_ptr<MIDILayer> layer;
  std::shared_ptr<RecordingCommandHandler> handler;
  std::shared_ptr<RecordingExconLog> log;
  std::atomic<int> refreshes{0};
  std::vector<platform::NotificationObserver> observers;
};

}  // namespace tarnovel::test
