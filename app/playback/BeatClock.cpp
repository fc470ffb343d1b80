#include "app/playback/BeatClock.h"

#include "app/playback/BeatIntake.h"
#include "app/playback/BeatObservanceManager.h"
#include "app/playback/TickTimer.h"
#include "platform/dispatch/Queue.h"
#include "platform/notify/NotificationCenter.h"

namespace tarnovel {

namespace {
// A new clock runs at this tempo until a source sets the beat.
constexpr double kInitialBPM = 90;
}  // namespace

const platform::QueueSpecificKey tickQueueKey{"tickQueue"};

std::shared_ptr<BeatClock> BeatClock::make() {
  return make(platform::Scheduler::real(), platform::NotificationCenter::defaultCenter());
}

std::shared_ptr<BeatClock> BeatClock::make(platform::Scheduler& scheduler,
                                           platform::NotificationCenter& center) {
  auto clock = std::make_shared<BeatClock>(Token{}, scheduler, center);
  clock->restartTickTimerForCurrentMode();
  return clock;
}

BeatClock::BeatClock(Token, platform::Scheduler& scheduler, platform::NotificationCenter& center)
    : scheduler_(scheduler),
      center_(center),
      tickQueue_(scheduler.makeSerialQueue(platform::queueLabel(".tick"))),
      observances_(std::make_unique<BeatObservanceManager>(scheduler)),
      tickTimer_(std::make_unique<TickTimer>(*this)),
      intake_(std::make_unique<BeatIntake>(*this)) {
  tickQueue_->setSpecific(tickQueueKey, std::string(kTickQueueIdentifierValue));
  grid_.setValue(BeatGrid{now(), tickIntervalFromBPM(kInitialBPM)});
}

BeatClock::~BeatClock() = default;

BeatGrid BeatClock::grid() const {
  return grid_.value();
}

double BeatClock::tempo() const {
  return bpmFromTickInterval(grid().tickInterval);
}

std::uint64_t BeatClock::now() const {
  return hostTimeFromNanos(scheduler_.now());
}

void BeatClock::setGrid(BeatGrid grid) {
  grid_.setValue(grid);
  restartTickTimerForCurrentMode();
  center_.post(std::string(kBeatClockDidChangeNotification), this);
}

void BeatClock::breakContinuity() {
  beatContinuityCounter_.fetch_add(1, std::memory_order_relaxed);
  observances_->cancelOnceObservances();
}

void BeatClock::restartTickTimerForCurrentMode() {
  tickQueue_->async([clock = shared_from_this()] { clock->tickTimer_->restart(clock->intake_->mode()); });
}

}  // namespace tarnovel
