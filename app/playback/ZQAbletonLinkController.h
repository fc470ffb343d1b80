#pragma once

// Joins an Ableton Link session on the local network and makes the
// session's tempo and phase the application beat (external-tempo mode of
// BeatIntake). Tempo flows from the session to the application; the
// application tempo only seeds a new Link instance.
//
//   auto link = ZQAbletonLinkController::make(beatClock, platform::Defaults::standard());
//   link->setOnline(true);        // main thread; remembered in "AbletonLinkIsOnline"
//   link->numberOfPeers();        // for the beat status light
//
// Each tempo update puts tick 0 of the beat grid at the start of the
// session's current 12-beat cycle and counts as a break of beat continuity.
//
// Threads: every member is called, and every notification posted, on the
// main thread of the beat clock's scheduler. The Link library runs its own
// threads; its peer-count and tempo callbacks only queue work on the main
// queue.
//
// Notifications (sender: the controller, no user information):
// "ZQAbletonLinkOnlineStatusChangedNotification" after setOnline changed the
// state, "ZQAbletonLinkNumberOfPeersChangedNotification" after the session's
// peer count changed, "ZQAbletonLinkTempoChangedNotification" after each
// tempo update reached the beat intake.

#include <cstddef>
#include <memory>
#include <string_view>

namespace tarnovel {

namespace platform {
class Defaults;
class NotificationCenter;
class Queue;
}  // namespace platform

class BeatClock;

class ZQAbletonLinkController : public std::enable_shared_from_this<ZQAbletonLinkController> {
  struct Token {};

 public:
  static constexpr std::string_view kOnlineStatusChangedNotification =
      "ZQAbletonLinkOnlineStatusChangedNotification";
  static constexpr std::string_view kNumberOfPeersChangedNotification =
      "ZQAbletonLinkNumberOfPeersChangedNotification";
  static constexpr std::string_view kTempoChangedNotification = "ZQAbletonLinkTempoChangedNotification";
  // Whether Link was switched on last; false when absent.
  static constexpr std::string_view kOnlineDefaultsKey = "AbletonLinkIsOnline";

  // Goes online at once when "AbletonLinkIsOnline" says so: a session that
  // was on at the last quit is joined again. Main thread. Notifications go to
  // the beat clock's notification centre.
  static std::shared_ptr<ZQAbletonLinkController> make(std::shared_ptr<BeatClock> beatClock,
                                                       platform::Defaults& defaults);

  ZQAbletonLinkController(Token, std::shared_ptr<BeatClock> beatClock, platform::Defaults& defaults);
  ~ZQAbletonLinkController();
  ZQAbletonLinkController(const ZQAbletonLinkController&) = delete;
  ZQAbletonLinkController& operator=(const ZQAbletonLinkController&) = delete;

  // Whether the Link instance exists and is enabled.
  bool isOnline() const;
  // Switching to the current state does nothing. The first switch-on creates
  // the Link instance at the application tempo (90 BPM when there is none);
  // switching off keeps it for the next switch-on.
  void setOnline(bool online);
  // The session's count of peers; 0 without an instance.
  std::size_t numberOfPeers() const;
  // The session tempo; 0 without an instance.
  double tempo() const;
  // Takes the session's tempo and phase into the beat intake. Main thread.
  void updateTempo();

 private:
  struct LinkInstance;

  void post(std::string_view name);

  std::shared_ptr<BeatClock> beatClock_;
  platform::Defaults& defaults_;
  std::shared_ptr<platform::Queue> mainQueue_;
  std::unique_ptr<LinkInstance> link_;
};

}  // namespace tarnovel
