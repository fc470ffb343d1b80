#include "app/ui/support/ProgressController.h"

#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <limits>
#include <vector>

namespace tarnovel {

const platform::QueueSpecificKey& progressCalculationQueueKey() {
  static const platform::QueueSpecificKey key{"progressCalculationQueue"};
  return key;
}

std::shared_ptr<platform::Queue> makeProgressCalculationQueue(platform::Scheduler& scheduler) {
  auto queue = scheduler.makeSerialQueue(platform::queueLabel(".progress-calc"), platform::QoS::standard);
  queue->setSpecific(progressCalculationQueueKey(), kProgressCalculationQueueIdentifierValue);
  return queue;
}

const std::shared_ptr<ProgressController>& ProgressController::shared() {
  static const std::shared_ptr<ProgressController> controller = [] {
    platform::Scheduler& scheduler = platform::Scheduler::real();
    return std::make_shared<ProgressController>(
        scheduler, makeProgressCalculationQueue(scheduler),
        [](double framesPerSecond, platform::ui::DisplayLink::Callback callback) {
          return platform::ui::DisplayLink::make("ProgressDisplayLink", std::move(callback), framesPerSecond);
        },
        [] { return platform::ui::DisplayLink::screenRefreshRate(); });
  }();
  return controller;
}

ProgressController::ProgressController(platform::Scheduler& scheduler,
                                       std::shared_ptr<platform::Queue> progressQueue,
                                       DisplayLinkFactory makeLink, RefreshRateSource refreshRate)
    : scheduler_(scheduler),
      queue_(std::move(progressQueue)),
      makeLink_(std::move(makeLink)),
      refreshRate_(std::move(refreshRate)) {}

std::uint64_t ProgressController::addClient(FrameCallback callback) {
  queue_->assertCurrent();
  if (maxClientID_ == std::numeric_limits<std::uint64_t>::max())
    platform::fatal("ProgressController: no client number left");
  const std::uint64_t id = ++maxClientID_;
  callbacks_[id] = std::move(callback);
  updateDisplayLink();
  return id;
}

void ProgressController::removeClient(std::uint64_t clientID) {
  queue_->assertCurrent();
  callbacks_.erase(clientID);
  updateDisplayLink();
}

void ProgressController::updateDisplayLink() {
  if (!callbacks_.empty()) {
    platform::Logger::main().debug("Starting display link for sequence/cuelist progress.");
    ensureDisplayLink();
    if (link_) link_->setPaused(false);
  } else {
    platform::Logger::main().debug("Stopping display link for sequence/cuelist progress.");
    if (link_) link_->setPaused(true);
  }
}

void ProgressController::ensureDisplayLink() {
  if (link_ || linkRequested_) return;
  linkRequested_ = true;
  std::weak_ptr<ProgressController> weak = weak_from_this();
  // The screen is asked on the main thread; the link is made back here, so
  // registrations that came meanwhile still make only one.
  scheduler_.mainQueue()->async([weak] {
    auto self = weak.lock();
    if (!self) return;
    const double framesPerSecond = self->refreshRate_ ? self->refreshRate_() : 0;
    self->queue_->async([weak, framesPerSecond] {
      auto self = weak.lock();
      if (!self || self->link_) return;
      std::weak_ptr<platform::Queue> queue = self->queue_;
      self->link_ =
          self->makeLink_(framesPerSecond, [weak, queue](const platform::ui::DisplayLinkFrame& frame) {
            // Every frame goes to the progress queue; none is coalesced.
            if (auto target = queue.lock())
              target->async([weak, frame] {
                if (auto controller = weak.lock()) controller->handleFrame(frame);
              });
          });
      // Clients may all have left while the link was being made.
      if (self->link_ && self->callbacks_.empty()) self->link_->setPaused(true);
    });
  });
}

void ProgressController::handleFrame(const platform::ui::DisplayLinkFrame& frame) {
  const platform::HostTime hostNow = scheduler_.now();
  const double wallNow = scheduler_.wallNow().timeIntervalSinceReferenceDate;
  const double ahead = (static_cast<double>(frame.targetTimestamp) - static_cast<double>(hostNow)) / 1e9;
  fireCallbacks(WallClockTime(wallNow + ahead));
}

void ProgressController::fireCallbacks(WallClockTime frameTime) {
  // A snapshot: callbacks may add or remove clients while they run.
  std::vector<FrameCallback> pass;
  pass.reserve(callbacks_.size());
  for (const auto& [id, callback] : callbacks_) pass.push_back(callback);
  for (const FrameCallback& callback : pass)
    if (callback) callback(frameTime);
}

}  // namespace tarnovel
