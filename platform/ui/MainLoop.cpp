#include "platform/ui/MainLoop.h"

#include "platform/dispatch/Queue.h"
#include "platform/ui/UiServices.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

namespace tarnovel::platform::ui {

namespace {

const QEvent::Type kWakeUpEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

bool isVirtual(Scheduler& scheduler) {
  return dynamic_cast<VirtualScheduler*>(&scheduler) != nullptr;
}

}  // namespace

// Posts one wake-up event per burst of work; the event services the run loop.
class QtMainLoopDriver final : public MainLoopDriver {
 public:
  QtMainLoopDriver(RunLoop& runLoop, Scheduler& scheduler)
      : runLoop_(&runLoop), scheduler_(&scheduler), virtual_(isVirtual(scheduler)) {
    receiver_ = new Receiver(this);
  }

  ~QtMainLoopDriver() override { detach(); }

  void detach() {
    std::lock_guard lock(mutex_);
    if (receiver_ != nullptr) {
      receiver_->driver = nullptr;
      receiver_->deleteLater();
      receiver_ = nullptr;
    }
  }

  void wakeUp() override {
    if (pending_.exchange(true)) return;
    std::lock_guard lock(mutex_);
    if (receiver_ == nullptr) return;
    posted_.fetch_add(1);
    QCoreApplication::postEvent(receiver_, new QEvent(kWakeUpEvent));
  }

  bool waitForEvents(std::string_view, HostTime deadline) override {
    // Virtual time moves only when the test moves it; the run loop waits on
    // its own clock then.
    if (virtual_) return false;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr) return false;
    const HostTime now = scheduler_->now();
    if (deadline <= now) return true;
    QTimer timer;
    timer.setSingleShot(true);
    const HostTime millis = (deadline - now + 999'999) / 1'000'000;
    timer.start(static_cast<int>(std::min<HostTime>(millis, std::numeric_limits<int>::max())));
    // Posted events, timers and painting, but no user input.
    dispatcher->processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    return true;
  }

  void service() {
    pending_.store(false);
    runLoop_->serviceFromDriver();
  }

  RunLoop& runLoop() const { return *runLoop_; }
  std::uint64_t posted() const { return posted_.load(); }

 private:
  struct Receiver final : QObject {
    explicit Receiver(QtMainLoopDriver* d) : driver(d) {}
    bool event(QEvent* event) override {
      if (event->type() != kWakeUpEvent) return QObject::event(event);
      if (driver != nullptr) driver->service();
      return true;
    }
    QtMainLoopDriver* driver;
  };

  RunLoop* runLoop_;
  Scheduler* scheduler_;
  bool virtual_;
  std::mutex mutex_;
  Receiver* receiver_ = nullptr;
  std::atomic<bool> pending_{false};
  std::atomic<std::uint64_t> posted_{0};
};

namespace {

struct Registry {
  std::vector<std::weak_ptr<QtMainLoopDriver>> drivers;
  int trackingDepth = 0;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

void applyMode() {
  const std::string_view mode =
      registry().trackingDepth > 0 ? kEventTrackingRunLoopMode : kDefaultRunLoopMode;
  std::erase_if(registry().drivers, [](const auto& weak) { return weak.expired(); });
  for (const auto& weak : registry().drivers)
    if (auto driver = weak.lock()) driver->runLoop().setDriverMode(mode);
}

}  // namespace

MainLoopAttachment::MainLoopAttachment(RunLoop& runLoop, Scheduler& scheduler)
    : runLoop_(runLoop), driver_(std::make_shared<QtMainLoopDriver>(runLoop, scheduler)) {
  registry().drivers.push_back(driver_);
  runLoop_.setDriverMode(registry().trackingDepth > 0 ? kEventTrackingRunLoopMode : kDefaultRunLoopMode);
  runLoop_.setDriver(driver_);
}

MainLoopAttachment::~MainLoopAttachment() {
  driver_->detach();
  runLoop_.setDriver(nullptr);
  runLoop_.setDriverMode(kDefaultRunLoopMode);
  std::erase_if(registry().drivers, [&](const auto& weak) {
    auto strong = weak.lock();
    return !strong || strong == driver_;
  });
}

std::uint64_t MainLoopAttachment::wakeUpsPosted() const {
  return driver_->posted();
}

EventTrackingScope::EventTrackingScope() {
  if (registry().trackingDepth++ == 0) applyMode();
}

EventTrackingScope::~EventTrackingScope() {
  if (--registry().trackingDepth == 0) applyMode();
}

bool EventTrackingScope::isTracking() {
  return registry().trackingDepth > 0;
}

// -- end of turn

namespace {

struct TurnState {
  std::vector<std::weak_ptr<std::function<void()>>> observers;
  std::vector<std::pair<const void*, std::function<void()>>> coalesced;
  bool running = false;
};

TurnState& turnState() {
  static TurnState state;
  return state;
}

}  // namespace

void EndOfTurn::coalesce(const void* key, std::function<void()> work) {
  auto& pending = turnState().coalesced;
  if (key != nullptr &&
      std::any_of(pending.begin(), pending.end(), [&](const auto& entry) { return entry.first == key; }))
    return;
  pending.emplace_back(key, std::move(work));
}

std::shared_ptr<void> EndOfTurn::observe(std::function<void()> handler) {
  auto token = std::make_shared<std::function<void()>>(std::move(handler));
  turnState().observers.push_back(token);
  return token;
}

void EndOfTurn::run() {
  TurnState& state = turnState();
  if (state.running) return;
  state.running = true;
  // Work requested by the end-of-turn work itself still belongs to this
  // turn; a few rounds settle it.
  for (int round = 0; round < 8 && !state.coalesced.empty(); ++round) {
    auto work = std::move(state.coalesced);
    state.coalesced.clear();
    for (auto& [key, item] : work)
      if (item) item();
  }
  std::erase_if(state.observers, [](const auto& weak) { return weak.expired(); });
  const auto observers = state.observers;
  for (const auto& weak : observers)
    if (auto handler = weak.lock()) (*handler)();
  state.running = false;
}

// -- delayed performs

namespace {

struct PendingPerform {
  std::string name;
  std::shared_ptr<RunLoopTimer> timer;
};

std::map<const void*, std::vector<PendingPerform>>& pendingPerforms() {
  static std::map<const void*, std::vector<PendingPerform>> performs;
  return performs;
}

void forget(const void* owner, const RunLoopTimer* timer) {
  auto& all = pendingPerforms();
  auto it = all.find(owner);
  if (it == all.end()) return;
  std::erase_if(it->second, [&](const PendingPerform& p) { return p.timer.get() == timer; });
  if (it->second.empty()) all.erase(it);
}

}  // namespace

void DelayedPerforms::perform(const void* owner, std::string name, double delaySeconds,
                              std::function<void()> work, std::initializer_list<std::string_view> modes) {
  Scheduler& scheduler = uiServices().mainScheduler();
  const HostTime fire = scheduler.now() + nanosFromSeconds(delaySeconds);
  auto timer =
      scheduler.mainRunLoop().addTimer(fire, 0, modes, [owner, work = std::move(work)](RunLoopTimer& t) {
        forget(owner, &t);
        if (work) work();
      });
  pendingPerforms()[owner].push_back({std::move(name), std::move(timer)});
}

void DelayedPerforms::cancel(const void* owner, std::string_view name) {
  auto& all = pendingPerforms();
  auto it = all.find(owner);
  if (it == all.end()) return;
  std::vector<std::shared_ptr<RunLoopTimer>> cancelled;
  std::erase_if(it->second, [&](const PendingPerform& p) {
    if (p.name != name) return false;
    cancelled.push_back(p.timer);
    return true;
  });
  if (it->second.empty()) all.erase(it);
  for (auto& timer : cancelled) timer->invalidate();
}

void DelayedPerforms::cancelAll(const void* owner) {
  auto& all = pendingPerforms();
  auto it = all.find(owner);
  if (it == all.end()) return;
  auto cancelled = std::move(it->second);
  all.erase(it);
  for (auto& p : cancelled) p.timer->invalidate();
}

std::size_t DelayedPerforms::pendingCount(const void* owner) {
  auto it = pendingPerforms().find(owner);
  return it == pendingPerforms().end() ? 0 : it->second.size();
}

}  // namespace tarnovel::platform::ui
