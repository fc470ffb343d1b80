#include "platform/ui/DisplayLink.h"

#include "platform/core/HostClock.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tarnovel::platform::ui {

namespace {

class ThreadDisplayLink final : public DisplayLink, public std::enable_shared_from_this<ThreadDisplayLink> {
 public:
  ThreadDisplayLink(std::string name, Callback callback, double framesPerSecond)
      : callback_(std::move(callback)),
        framesPerSecond_(framesPerSecond),
        period_(static_cast<HostTime>(1e9 / framesPerSecond)) {
    thread_ = std::thread([this, name = std::move(name)] { run(name); });
  }

  ~ThreadDisplayLink() override { invalidate(); }

  void setPaused(bool paused) override {
    std::lock_guard lock(mutex_);
    paused_ = paused;
    condition_.notify_all();
  }
  bool isPaused() const override {
    std::lock_guard lock(mutex_);
    return paused_;
  }
  void invalidate() override {
    {
      std::lock_guard lock(mutex_);
      if (stopped_) return;
      stopped_ = true;
      condition_.notify_all();
    }
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
      thread_.join();
    else if (thread_.joinable())
      thread_.detach();
  }
  double framesPerSecond() const override { return framesPerSecond_; }

 private:
  void run(const std::string& name) {
    ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
    HostTime next = monotonicNanos() + period_;
    std::unique_lock lock(mutex_);
    while (!stopped_) {
      if (paused_) {
        condition_.wait(lock, [&] { return stopped_ || !paused_; });
        // Frames missed while paused are not made up.
        next = monotonicNanos() + period_;
        continue;
      }
      const auto deadline =
          std::chrono::steady_clock::time_point(std::chrono::nanoseconds(static_cast<std::int64_t>(next)));
      if (condition_.wait_until(lock, deadline, [&] { return stopped_ || paused_; })) continue;
      const HostTime now = monotonicNanos();
      // A late frame skips the ticks it missed.
      while (next <= now) next += period_;
      const DisplayLinkFrame frame{next - period_, next, 1.0 / framesPerSecond_};
      lock.unlock();
      if (callback_) callback_(frame);
      lock.lock();
    }
  }

  Callback callback_;
  double framesPerSecond_;
  HostTime period_;
  mutable std::mutex mutex_;
  std::condition_variable condition_;
  bool paused_ = false;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace

double DisplayLink::screenRefreshRate() {
  if (QGuiApplication::instance() != nullptr)
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr && screen->refreshRate() >= 1)
      return screen->refreshRate();
  return 60;
}

std::shared_ptr<DisplayLink> DisplayLink::make(std::string threadName, Callback callback,
                                               double framesPerSecond) {
  if (framesPerSecond <= 0) framesPerSecond = screenRefreshRate();
  return std::make_shared<ThreadDisplayLink>(std::move(threadName), std::move(callback), framesPerSecond);
}

ManualDisplayLink::ManualDisplayLink(Callback callback, double framesPerSecond)
    : callback_(std::move(callback)), framesPerSecond_(framesPerSecond > 0 ? framesPerSecond : 60) {}

void ManualDisplayLink::tick(HostTime targetTimestamp) {
  if (paused_ || !callback_) return;
  ++frames_;
  const auto period = static_cast<HostTime>(1e9 / framesPerSecond_);
  callback_(
      {targetTimestamp > period ? targetTimestamp - period : 0, targetTimestamp, 1.0 / framesPerSecond_});
}

}  // namespace tarnovel::platform::ui
