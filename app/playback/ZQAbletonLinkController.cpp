#include "app/playback/ZQAbletonLinkController.h"

#include "app/playback/BeatClock.h"
#include "app/playback/BeatIntake.h"
#include "app/playback/LinkHostClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Queue.h"
#include "platform/log/Assert.h"
#include "platform/notify/NotificationCenter.h"

#include <ableton/Link.hpp>

#include <cmath>
#include <string>

namespace tarnovel {

namespace {

// A new session starts here when the application has no tempo.
constexpr double kFallbackBPM = 90;
// Tick 0 of the beat grid is the start of a cycle of this many beats.
constexpr double kQuantum = 12;

}  // namespace

struct ZQAbletonLinkController::LinkInstance {
  explicit LinkInstance(double bpm) : link(bpm) {}
  ableton::BasicLink<LinkHostClock> link;
};

std::shared_ptr<ZQAbletonLinkController> ZQAbletonLinkController::make(std::shared_ptr<BeatClock> beatClock,
                                                                       platform::Defaults& defaults) {
  auto controller = std::make_shared<ZQAbletonLinkController>(Token{}, std::move(beatClock), defaults);
  controller->setOnline(defaults.boolForKey(kOnlineDefaultsKey));
  return controller;
}

ZQAbletonLinkController::ZQAbletonLinkController(Token, std::shared_ptr<BeatClock> beatClock,
                                                 platform::Defaults& defaults)
    : beatClock_(std::move(beatClock)),
      defaults_(defaults),
      mainQueue_(beatClock_->scheduler().mainQueue()) {}

// The Link instance goes first and joins its threads; callbacks that already
// queued work hold the controller only weakly.
ZQAbletonLinkController::~ZQAbletonLinkController() = default;

bool ZQAbletonLinkController::isOnline() const {
  return link_ && link_->link.isEnabled();
}

void ZQAbletonLinkController::setOnline(bool online) {
  if (online == isOnline()) return;
  if (!link_) {
    const double applicationTempo = beatClock_->tempo();
    link_ = std::make_unique<LinkInstance>(applicationTempo > 0 ? applicationTempo : kFallbackBPM);
    // Called on the library's threads: nothing but a hand-off to the main queue.
    link_->link.setNumPeersCallback([weakSelf = weak_from_this(), queue = mainQueue_](std::size_t) {
      queue->async([weakSelf] {
        if (auto self = weakSelf.lock()) self->post(kNumberOfPeersChangedNotification);
      });
    });
    link_->link.setTempoCallback([weakSelf = weak_from_this(), queue = mainQueue_](double) {
      queue->async([weakSelf] {
        if (auto self = weakSelf.lock()) self->updateTempo();
      });
    });
  }
  link_->link.enable(online);
  if (online) updateTempo();
  defaults_.setBool(kOnlineDefaultsKey, online);
  post(kOnlineStatusChangedNotification);
}

std::size_t ZQAbletonLinkController::numberOfPeers() const {
  return link_ ? link_->link.numPeers() : 0;
}

double ZQAbletonLinkController::tempo() const {
  return link_ ? link_->link.captureAppSessionState().tempo() : 0;
}

void ZQAbletonLinkController::updateTempo() {
  if (!beatClock_->scheduler().isMainThread())
    platform::softAssert(false, "ZQAbletonLinkController::updateTempo was called on a secondary thread.");
  if (!isOnline()) return;
  const auto session = link_->link.captureAppSessionState();
  const double sessionTempo = session.tempo();
  const auto now = link_->link.clock().micros();
  const double cycleStart = kQuantum * std::floor(session.beatAtTime(now, kQuantum) / kQuantum);
  const std::uint64_t baseTime = hostTimeFromLinkMicros(session.timeAtBeat(cycleStart, kQuantum));
  beatClock_->intake().setExternalBaseTime(baseTime, sessionTempo, true);
  post(kTempoChangedNotification);
}

void ZQAbletonLinkController::post(std::string_view name) {
  beatClock_->notificationCenter().post(std::string(name), this);
}

}  // namespace tarnovel
