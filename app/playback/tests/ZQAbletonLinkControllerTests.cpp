// The Link controller. Without a Link instance it is checked on virtual time;
// with one, it runs with real Link instances on the real monotonic clock and
// a real scheduler whose main queue the test runs, waiting a bounded time for
// the library's callbacks. Link finds its peers by multicast, so those tests
// refuse to go online outside the loopback-only network namespace of
// scripts/sealed.

#include "app/playback/ZQAbletonLinkController.h"

#include "app/playback/LinkHostClock.h"
#include "app/playback/tests/support/BeatClockTestSupport.h"
#include "platform/core/HostClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/tests/support/TestTime.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <unistd.h>
#include <ableton/Link.hpp>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace tarnovel {
namespace {

namespace fs = std::filesystem;

using tarnovel::test::kSecond;
// Discovery on loopback takes well under a second; this only bounds a hang.
constexpr std::uint64_t kLinkWait = 30 * kSecond;

// A settings file in a folder of its own, removed afterwards.
class TemporaryDefaults {
 public:
  TemporaryDefaults() {
    std::string pattern = (fs::temp_directory_path() / "tarnovel-link-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    folder_ = pattern;
  }
  ~TemporaryDefaults() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path file() const { return folder_ / "org.tarnovel.Tarnovel.plist"; }

 private:
  fs::path folder_;
};

// Counts the notifications of each name that a sender posts.
class NotificationCounts {
 public:
  NotificationCounts(platform::NotificationCenter& center, const void* sender) {
    for (std::string_view name : {ZQAbletonLinkController::kOnlineStatusChangedNotification,
                                  ZQAbletonLinkController::kNumberOfPeersChangedNotification,
                                  ZQAbletonLinkController::kTempoChangedNotification}) {
      observers_.push_back(center.addObserver(
          std::string(name), sender, [this](const platform::Notification& n) { ++counts_[n.name]; }));
    }
  }
  int operator[](std::string_view name) const {
    const auto it = counts_.find(std::string(name));
    return it == counts_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, int> counts_;
  std::vector<platform::NotificationObserver> observers_;
};

using Controller = ZQAbletonLinkController;

class ZQAbletonLinkControllerOffline : public test::BeatClockTest {
 protected:
  TemporaryDefaults folder;
  platform::Defaults defaults{folder.file()};
};

// Without a Link instance nothing touches the network: this runs on virtual time.
TEST_F(ZQAbletonLinkControllerOffline, WithoutAnInstanceItIsOffAndPostsNothing) {
  auto link = Controller::make(clock, defaults);
  NotificationCounts posted(center, link.get());
  EXPECT_FALSE(link->isOnline());
  EXPECT_EQ(link->numberOfPeers(), 0u);
  EXPECT_EQ(link->tempo(), 0);
  link->setOnline(false);
  link->updateTempo();
  time.runUntilIdle();
  EXPECT_EQ(posted[Controller::kOnlineStatusChangedNotification], 0);
  EXPECT_EQ(posted[Controller::kTempoChangedNotification], 0);
  EXPECT_FALSE(defaults.storedObjectForKey(Controller::kOnlineDefaultsKey).has_value());
  EXPECT_EQ(intake().mode(), BeatIntake::Mode::internal);
}

// Whether this process sees no network interface but loopback.
bool onlyLoopback() {
  struct if_nameindex* interfaces = ::if_nameindex();
  if (interfaces == nullptr) return false;
  bool loopbackOnly = true;
  for (struct if_nameindex* i = interfaces; i->if_index != 0; ++i)
    loopbackOnly = loopbackOnly && std::string_view(i->if_name) == "lo";
  ::if_freenameindex(interfaces);
  return loopbackOnly;
}

class ZQAbletonLinkControllerOnline : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!onlyLoopback())
      GTEST_FAIL() << "Link finds its peers by multicast: run this test inside scripts/sealed, "
                      "which gives it a network namespace with only loopback.";
    clock = BeatClock::make(scheduler, center);
  }

  // The clock goes with its timer cancelled and the cancellation run before
  // the scheduler goes: first the main queue's work that holds it, then what
  // the tick queue still has.
  void TearDown() override {
    if (!clock) return;
    scheduler.mainRunLoop().runUntilIdle();
    const auto tickQueue = clock->tickQueue();
    clock.reset();
    tickQueue->sync([] {});
    tickQueue->sync([] {});
  }

  // Runs the main queue until the condition holds or the bounded wait is over.
  bool runMainQueueUntil(const std::function<bool()>& condition) {
    const platform::HostTime deadline = scheduler.now() + kLinkWait;
    while (!condition()) {
      if (scheduler.now() >= deadline) return false;
      scheduler.mainRunLoop().runOnce(platform::kDefaultRunLoopMode,
                                      std::min(deadline, scheduler.now() + kSecond / 10));
    }
    return true;
  }

  platform::RealScheduler scheduler;
  platform::NotificationCenter center;
  TemporaryDefaults folder;
  platform::Defaults defaults{folder.file()};
  std::shared_ptr<BeatClock> clock;
};

TEST_F(ZQAbletonLinkControllerOnline, AFirstSessionWithoutAnApplicationTempoStartsAtNinetyBPM) {
  // A MIDI clock start leaves the application without a tempo.
  clock->intake().startExternalTicks();
  ASSERT_TRUE(runMainQueueUntil([&] { return clock->grid().tickInterval == 0; }));
  const std::uint64_t counter = clock->beatContinuityCounter();

  auto link = Controller::make(clock, defaults);
  NotificationCounts posted(center, link.get());
  link->setOnline(true);

  EXPECT_TRUE(link->isOnline());
  EXPECT_DOUBLE_EQ(link->tempo(), 90);
  EXPECT_NEAR(clock->tempo(), 90, 1e-3);
  EXPECT_EQ(clock->intake().mode(), BeatIntake::Mode::externalTempo);
  EXPECT_GT(clock->beatContinuityCounter(), counter);
  EXPECT_EQ(posted[Controller::kOnlineStatusChangedNotification], 1);
  EXPECT_EQ(posted[Controller::kTempoChangedNotification], 1);
  EXPECT_TRUE(defaults.boolForKey(Controller::kOnlineDefaultsKey));

  // On again: nothing posted, nothing written.
  defaults.removeObjectForKey(Controller::kOnlineDefaultsKey);
  link->setOnline(true);
  EXPECT_EQ(posted[Controller::kOnlineStatusChangedNotification], 1);
  EXPECT_FALSE(defaults.storedObjectForKey(Controller::kOnlineDefaultsKey).has_value());

  // Off keeps the instance and the beat; the setting remembers it.
  link->setOnline(false);
  EXPECT_FALSE(link->isOnline());
  EXPECT_DOUBLE_EQ(link->tempo(), 90);
  EXPECT_EQ(clock->intake().mode(), BeatIntake::Mode::externalTempo);
  EXPECT_FALSE(defaults.boolForKey(Controller::kOnlineDefaultsKey));
  EXPECT_EQ(posted[Controller::kOnlineStatusChangedNotification], 2);
}

TEST_F(ZQAbletonLinkControllerOnline, ASessionLeftOnAtQuitIsJoinedAgainAtTheNextStart) {
  defaults.setBool(Controller::kOnlineDefaultsKey, true);
  auto link = Controller::make(clock, defaults);
  EXPECT_TRUE(link->isOnline());
  // The application's 90 BPM seeded the session.
  EXPECT_NEAR(link->tempo(), 90, 1e-3);
}

// A peer in the same process: another Link instance on the same clock.
TEST_F(ZQAbletonLinkControllerOnline, APeersTempoChangeRebasesTheGridAtATwelveBeatCycle) {
  auto link = Controller::make(clock, defaults);
  NotificationCounts posted(center, link.get());
  link->setOnline(true);
  ableton::BasicLink<LinkHostClock> peer(120);
  peer.enable(true);

  ASSERT_TRUE(runMainQueueUntil([&] { return link->numberOfPeers() == 1 && peer.numPeers() == 1; }))
      << "the two instances never found each other";
  ASSERT_TRUE(runMainQueueUntil([&] { return posted[Controller::kNumberOfPeersChangedNotification] > 0; }));

  const std::uint64_t counter = clock->beatContinuityCounter();
  const int tempoUpdates = posted[Controller::kTempoChangedNotification];
  auto state = peer.captureAppSessionState();
  state.setTempo(132, peer.clock().micros());
  peer.commitAppSessionState(state);

  ASSERT_TRUE(runMainQueueUntil([&] { return std::abs(clock->tempo() - 132) < 0.01; }))
      << "the tempo never arrived; the clock is at " << clock->tempo() << " BPM";
  EXPECT_GT(posted[Controller::kTempoChangedNotification], tempoUpdates);
  EXPECT_GT(clock->beatContinuityCounter(), counter);
  EXPECT_EQ(clock->intake().mode(), BeatIntake::Mode::externalTempo);

  // Tick 0 of the grid is the start of a 12-beat cycle on the peer's own
  // timeline, at most one cycle ago.
  const BeatGrid grid = clock->grid();
  const std::chrono::microseconds base(static_cast<std::int64_t>(nanosFromHostTime(grid.baseTime) / 1000));
  const double phase = peer.captureAppSessionState().phaseAtTime(base, 12);
  EXPECT_LT(std::min(phase, 12 - phase), 0.01) << "phase " << phase;
  const std::uint64_t now = hostTimeFromNanos(platform::monotonicNanos());
  EXPECT_LE(grid.baseTime, now);
  EXPECT_LT(now - grid.baseTime, 12 * 24 * grid.tickInterval + 24 * grid.tickInterval);
}

}  // namespace
}  // namespace tarnovel
