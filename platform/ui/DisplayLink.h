#pragma once

// A display link: a callback once per frame of the screen, on a thread of
// its own (so that a busy main thread delays no frame), with the time of the
// frame and the time at which the next frame will show, both in host time.
//
//   auto link = DisplayLink::make("ProgressDisplayLink", [queue](const DisplayLinkFrame& frame) {
//     queue->async([frame] { fireCallbacks(frame.targetTimestamp); });
//   });
//   link->setPaused(true);   // from any thread
//
// The real link ticks at the screen's refresh rate (60 Hz when the screen
// does not say). Tests use ManualDisplayLink and tick it at exact instants.

#include "platform/dispatch/Scheduler.h"

#include <functional>
#include <memory>
#include <string>

namespace tarnovel::platform::ui {

struct DisplayLinkFrame {
  // Host time of this frame and of the next one's presentation.
  HostTime timestamp = 0;
  HostTime targetTimestamp = 0;
  // Seconds between frames.
  double duration = 0;
};

class DisplayLink {
 public:
  using Callback = std::function<void(const DisplayLinkFrame&)>;

  virtual ~DisplayLink() = default;
  // Any thread. A paused link calls nothing.
  virtual void setPaused(bool paused) = 0;
  virtual bool isPaused() const = 0;
  // Stops for good; after it returns the callback is not running and never runs again.
  virtual void invalidate() = 0;
  virtual double framesPerSecond() const = 0;

  // A link on a thread named `threadName` (at most 15 characters are kept)
  // at `framesPerSecond` (0: the screen's rate, 60 when unknown). It starts
  // running at once.
  static std::shared_ptr<DisplayLink> make(std::string threadName, Callback callback,
                                           double framesPerSecond = 0);
  // The primary screen's refresh rate, 60 when unknown (main thread).
  static double screenRefreshRate();
};

// A link that ticks only when told: tests drive animations and frame clocks
// at exact instants.
class ManualDisplayLink final : public DisplayLink {
 public:
  explicit ManualDisplayLink(Callback callback = {}, double framesPerSecond = 60);

  void setCallback(Callback callback) { callback_ = std::move(callback); }
  // One frame that will show at the target time; nothing while paused.
  void tick(HostTime targetTimestamp);
  std::uint64_t frames() const { return frames_; }

  void setPaused(bool paused) override { paused_ = paused; }
  bool isPaused() const override { return paused_; }
  void invalidate() override { callback_ = nullptr; }
  double framesPerSecond() const override { return framesPerSecond_; }

 private:
  Callback callback_;
  double framesPerSecond_;
  bool paused_ = false;
  std::uint64_t frames_ = 0;
};

}  // namespace tarnovel::platform::ui
