#pragma once

// Where the output engine runs: the scheduler it is given (the real one in
// the application, a VirtualScheduler in tests), the serial mixing and DMX
// output queues made on it, the DMX sink that takes finished frames, and the
// hooks a reset notifies in the rest of the application. One environment
// per scheduler; the application makes one at start-up.
//
//   auto engine = OutputEngine::make(platform::Scheduler::real(), olaSink);
//   engine->mixingQueue()->async([] { ... });       // every change of a mixer source
//
// Threads: fixed once made; read from any thread.

#include "app/document/ServiceSlot.h"
#include "platform/dispatch/Queue.h"

#include <cstdint>
#include <memory>

namespace tarnovel {

class Document;
class OutputSession;

// Tags of the two serial queues of the output engine.
inline const platform::QueueSpecificKey kMixingQueueKey{"mixingQueueKey"};
inline const platform::QueueSpecificKey kDMXOutputQueueKey{"dmxOutputQueueKey"};
inline constexpr std::string_view kMixingQueueIdentifierValue = "mixingQueueIdentifierValue";
inline constexpr std::string_view kDMXOutputQueueIdentifierValue = "dmxOutputQueueIdentifierValue";

// Whether the calling thread runs work of a mixing queue.
bool isOnMixingQueue();
// Stops the program off the mixing queue.
void assertOnMixingQueue();

// Takes a finished DMX frame. The OLA controller implements it; it copies the
// bytes before it returns, so the caller may rewrite them at once.
class DMXFrameSink {
 public:
  virtual ~DMXFrameSink() = default;
  virtual void sendDMXFrame(const std::uint8_t* bytes, std::uint32_t length, std::int64_t universeIndex) = 0;
};

// What a reset tells the parts of the application that sit above the engine
// (the stage, the main window, the feature aggregators, the process
// activity). Every call comes on the main thread; the defaults keep the
// aggregators in step with the session (hooks that override them call them
// too) and do nothing else, which is how the engine runs headless.
class OutputResetHooks {
 public:
  virtual ~OutputResetHooks() = default;
  virtual void haltStagePulse() {}
  virtual void resumeStagePulse() {}
  // Drops the ending session's aggregators (SessionAggregators.cpp).
  virtual void removeFeatureAggregators();
  // After a session was built: the stage's beam selection, the fixture
  // selection and the aggregators' environment.
  virtual void sessionDidBuild(OutputSession& session);
  // Blind mode was entered (true) or left (false) for the document.
  virtual void blindModeDidChange(Document&, bool /*entered*/) {}
  // Keeps the system from idle sleep while a session runs ("DMX Output").
  virtual void beginOutputActivity() {}
  virtual void endOutputActivity() {}
};

class OutputEngine {
 public:
  static std::shared_ptr<OutputEngine> make(platform::Scheduler& scheduler,
                                            std::shared_ptr<DMXFrameSink> dmxSink = nullptr);

  platform::Scheduler& scheduler() const { return scheduler_; }
  // ".mixing": every mix, state update, advance and mixer-source change.
  const std::shared_ptr<platform::Queue>& mixingQueue() const { return mixingQueue_; }
  // ".dmx-output": the generation of every DMX frame.
  const std::shared_ptr<platform::Queue>& dmxOutputQueue() const { return dmxOutputQueue_; }
  // The timers' and frame emission's queue.
  const std::shared_ptr<platform::Queue>& globalQueue() const { return globalQueue_; }
  // None sends nothing (a run without OLA).
  const std::shared_ptr<DMXFrameSink>& dmxSink() const { return dmxSink_; }
  // Seconds since the reference date on the scheduler's wall clock.
  double wallNow() const;

 private:
  OutputEngine(platform::Scheduler& scheduler, std::shared_ptr<DMXFrameSink> dmxSink);

  platform::Scheduler& scheduler_;
  std::shared_ptr<platform::Queue> mixingQueue_;
  std::shared_ptr<platform::Queue> dmxOutputQueue_;
  std::shared_ptr<platform::Queue> globalQueue_;
  std::shared_ptr<DMXFrameSink> dmxSink_;
};

// The hooks in force (none installed: headless).
std::shared_ptr<OutputResetHooks> outputResetHooks();

}  // namespace tarnovel
