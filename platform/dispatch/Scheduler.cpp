#include "platform/dispatch/Scheduler.h"

#include "platform/core/Version.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/SchedulerCore.h"
#include "platform/log/Assert.h"

#include <fmt/core.h>

#include <cmath>

namespace tarnovel::platform {

namespace {

const char* qosName(QoS qos) {
  switch (qos) {
    case QoS::background:
      return "background";
    case QoS::utility:
      return "utility";
    case QoS::standard:
      return "default";
    case QoS::userInitiated:
      return "user-initiated";
    case QoS::userInteractive:
      return "user-interactive";
  }
  return "default";
}

}  // namespace

Scheduler& Scheduler::real() {
  // Never destroyed: work still queued at exit ends with the process instead
  // of racing the destruction of other statics.
  static Scheduler* const scheduler = new RealScheduler();
  return *scheduler;
}

Scheduler::Scheduler(std::unique_ptr<detail::SchedulerCore> core) : core_(std::move(core)) {}

Scheduler::~Scheduler() {
  core_->shutdown();
  if (mainRunLoop_) detail::discardRunLoopWork(*mainRunLoop_);
  // Destroying work may queue more (the core drops what reaches it now).
  while (detail::discardSerialQueueWork(*core_)) {
  }
  for (auto& queue : globalQueues_) queue.reset();
  mainQueue_.reset();
  mainRunLoop_.reset();
  const long live = core_->liveObjects.load();
  if (live != 0)
    fatal(
        fmt::format("A scheduler was destroyed while {} queues, timers, run loops, groups or semaphores made "
                    "on it were still in use",
                    live));
}

HostTime Scheduler::now() const {
  return core_->now();
}

Date Scheduler::wallNow() const {
  return core_->wallNow();
}

HostTime Scheduler::hostTime(Date wall) const {
  const HostTime hostNow = now();
  const double delta = wall.timeIntervalSinceReferenceDate - wallNow().timeIntervalSinceReferenceDate;
  if (delta >= 0) {
    const std::uint64_t ahead = nanosFromSeconds(delta);
    return ahead > kDistantFuture - hostNow ? kDistantFuture : hostNow + ahead;
  }
  const std::uint64_t behind = nanosFromSeconds(-delta);
  return behind > hostNow ? 0 : hostNow - behind;
}

Date Scheduler::wallTime(HostTime host) const {
  const HostTime hostNow = now();
  const double delta = host >= hostNow ? static_cast<double>(host - hostNow) / kNanosPerSecond
                                       : -static_cast<double>(hostNow - host) / kNanosPerSecond;
  return Date{wallNow().timeIntervalSinceReferenceDate + delta};
}

std::shared_ptr<Queue> Scheduler::makeSerialQueue(std::string label, QoS qos) {
  return detail::makeSerialQueue(*this, std::move(label), qos);
}

const std::shared_ptr<Queue>& Scheduler::globalQueue(QoS qos) {
  return globalQueues_[static_cast<std::size_t>(qos)];
}

const std::shared_ptr<Queue>& Scheduler::mainQueue() {
  return mainQueue_;
}

RunLoop& Scheduler::mainRunLoop() {
  return *mainRunLoop_;
}

bool Scheduler::isMainThread() const {
  return core_->isMainThread();
}

void Scheduler::setUp() {
  for (QoS qos : {QoS::background, QoS::utility, QoS::standard, QoS::userInitiated, QoS::userInteractive})
    globalQueues_[static_cast<std::size_t>(qos)] =
        detail::makeConcurrentQueue(*this, queueLabel(fmt::format(".global.{}", qosName(qos))), qos);
  mainRunLoop_ = std::make_unique<RunLoop>(*this);
  mainQueue_ = detail::makeMainQueue(*this, *mainRunLoop_);
  mainRunLoop_->attachMainQueue(mainQueue_.get());
}

RealScheduler::RealScheduler(unsigned baseThreads)
    : Scheduler(detail::makeRealSchedulerCore(*this, baseThreads)) {
  setUp();
}

RealScheduler::~RealScheduler() = default;

std::string queueLabel(std::string_view suffix) {
  std::string label(kBundleIdentifier);
  label += suffix;
  return label;
}

std::uint64_t nanosFromSeconds(double seconds) {
  if (!(seconds > 0)) return 0;  // also NaN
  const double nanos = std::round(seconds * static_cast<double>(kNanosPerSecond));
  if (nanos >= 18446744073709551615.0) return kDistantFuture;
  return static_cast<std::uint64_t>(nanos);
}

}  // namespace tarnovel::platform
