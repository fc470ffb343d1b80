// The frame cycle on real threads: the timers, the mixing and DMX queues and
// the global queue run on a real scheduler's pool while the test thread
// resets the session under them, as the main thread does.

#include "app/engine/OutputSession.h"
#include "app/engine/tests/support/OutputTestSupport.h"

#include "app/document/Document.h"
#include "platform/dispatch/Group.h"
#include "platform/dispatch/Queue.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tarnovel {
namespace real_threads_output_tests {

// Counts frames and wakes the test once `wanted` more have arrived.
class SignallingSink final : public DMXFrameSink {
 public:
  explicit SignallingSink(platform::Scheduler& scheduler) : arrived_(0, scheduler) {}
  void sendDMXFrame(const std::uint8_t*, std::uint32_t length, std::int64_t) override {
    if (length != kDMXUniverseSize) wrongLength.fetch_add(1);
    if (OutputSession::isResetting()) duringReset.fetch_add(1);
    if (frames.fetch_add(1) + 1 == target.load()) arrived_.signal();
  }
  // Waits (with a generous deadline, never a sleep) for `count` more frames.
  bool waitForFrames(std::uint64_t count) {
    target = frames.load() + count;
    return arrived_.waitFor(platform::nanosFromSeconds(10));
  }
  std::atomic<std::uint64_t> frames{0}, target{0}, duringReset{0}, wrongLength{0};

 private:
  platform::Semaphore arrived_;
};

TEST(OutputOnRealThreads, FramesFlowAndResetsUnderThemStopAndDrainCleanly) {
  platform::RealScheduler scheduler(2);
  test::DocumentTestEnvironment environment;
  auto sink = std::make_shared<SignallingSink>(scheduler);
  auto engine = OutputEngine::make(scheduler, sink);
  ScopedService<OutputControllerFactory> factory(std::make_shared<EngineOutputControllerFactory>(engine));
  ScopedService<OutputSessionService> service(std::make_shared<OutputSessionManager>(engine));
  environment.clock->time = engine->wallNow();
  auto document = Document::makeNewProject();

  auto patch = document->universePatchingDescriptors(true);
  auto& universe = std::get<DMXUniversePatchingDescriptor>(patch[0]);
  universe.refreshRate = 200;  // quick frames keep the test short
  for (std::uint64_t i = 0; i < 4; ++i)
    universe.dmxFixturePatchingDescriptors.push_back(
        test::newDMXFixture(BuiltInFixtureProfiles::kRGBPAR, "PAR " + std::to_string(i), i * 4, 1));
  FixtureAncestryTable ancestry;
  ASSERT_TRUE(test::applyPatch(*document, patch, ancestry));
  ASSERT_TRUE(sink->waitForFrames(20));

  for (int round = 0; round < 5; ++round) {
    OutputSession::reset(document);
    if (round % 2 == 0) OutputSession::enterBlindMode();
    ASSERT_TRUE(sink->waitForFrames(10)) << "round " << round;
  }
  OutputSession::tearDown();
  std::uint64_t afterTearDown = sink->frames.load();
  // Everything the old pulses queued ran before tearDown returned.
  engine->mixingQueue()->sync([] {});
  engine->dmxOutputQueue()->sync([] {});
  EXPECT_EQ(sink->frames.load(), afterTearDown);
  EXPECT_EQ(sink->duringReset.load(), 0u);
  EXPECT_EQ(sink->wrongLength.load(), 0u);
}

}  // namespace real_threads_output_tests
}  // namespace tarnovel
