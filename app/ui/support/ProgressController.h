#pragma once

// The frame clock of the progress displays: one display link for all
// running sequences. While at least one client is registered it calls every
// client once per display frame, on the progress queue, with the wall-clock
// time at which that frame will be shown; with none the link is paused (an
// idle application gets no frames). The link is made once, on the first
// registration, and kept paused rather than destroyed.
//
//   auto& progress = ProgressController::shared();
//   progress->queue()->async([progress] {
//     id = progress->addClient([](WallClockTime frame) { computeStepProgress(frame); });
//   });
//
// Threads: every operation runs on the progress queue (callers dispatch
// onto it); the one hop to the main queue asks for the screen's refresh
// rate before the link is made. The link ticks on a thread of its own named
// "ProgressDisplayLink" and hands every frame to the progress queue.

#include "TarnovelBase/WallClockTime.h"
#include "app/playback/ProgressControllerInterface.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/ui/DisplayLink.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace tarnovel {

// "progressCalculationQueueIdentifierValue" is the queue's tag.
inline constexpr const char* kProgressCalculationQueueIdentifierValue =
    "progressCalculationQueueIdentifierValue";
const platform::QueueSpecificKey& progressCalculationQueueKey();
// The serial progress queue, ".progress-calc" after the bundle identifier, tagged.
std::shared_ptr<platform::Queue> makeProgressCalculationQueue(platform::Scheduler& scheduler);

class ProgressController final : public ProgressControllerInterface,
                                 public std::enable_shared_from_this<ProgressController> {
 public:
  // Makes the link for a frame rate (0: the screen's) and a frame callback.
  using DisplayLinkFactory = std::function<std::shared_ptr<platform::ui::DisplayLink>(
      double framesPerSecond, platform::ui::DisplayLink::Callback callback)>;
  // Where the main window shows: its screen's refresh rate (main thread).
  // Until the main window shell exists, the primary screen's.
  using RefreshRateSource = std::function<double()>;

  // The application's one controller: the real scheduler, a link on the
  // thread "ProgressDisplayLink".
  static const std::shared_ptr<ProgressController>& shared();

  ProgressController(platform::Scheduler& scheduler, std::shared_ptr<platform::Queue> progressQueue,
                     DisplayLinkFactory makeLink, RefreshRateSource refreshRate);

  const std::shared_ptr<platform::Queue>& queue() const { return queue_; }

  // ---- on the progress queue
  std::uint64_t addClient(FrameCallback callback) override;
  void removeClient(std::uint64_t clientID) override;
  // None until the first registration's hop through the main queue is done.
  const std::shared_ptr<platform::ui::DisplayLink>& displayLink() const { return link_; }
  std::size_t clientCount() const { return callbacks_.size(); }
  // A frame of the link: the frame time is the target presentation time on
  // the wall clock.
  void handleFrame(const platform::ui::DisplayLinkFrame& frame);
  // Calls every registered callback; changes made meanwhile apply from the next pass.
  void fireCallbacks(WallClockTime frameTime);

 private:
  void updateDisplayLink();
  void ensureDisplayLink();

  platform::Scheduler& scheduler_;
  std::shared_ptr<platform::Queue> queue_;
  DisplayLinkFactory makeLink_;
  RefreshRateSource refreshRate_;
  std::shared_ptr<platform::ui::DisplayLink> link_;
  std::map<std::uint64_t, FrameCallback> callbacks_;
  std::uint64_t maxClientID_ = 0;
  bool linkRequested_ = false;
};

}  // namespace tarnovel
