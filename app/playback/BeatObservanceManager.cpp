#include "app/playback/BeatObservanceManager.h"

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/SerialExecutor.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarnovel {

namespace {

struct OnceObservance {
  std::shared_ptr<const BeatObservanceManager::OnceCallback> callback;
  std::int64_t tickCount = 0;
};

struct RepeatingObservance {
  std::shared_ptr<const BeatObservanceManager::RepeatingCallback> callback;
  std::int64_t multiplier = 1;
};

// The observances of one kind, touched only on the store's own executor.
template <typename Entry>
struct BeatObservancesStore {
  explicit BeatObservancesStore(std::string label, platform::Scheduler& scheduler)
      : executor(platform::queueLabel(label), scheduler) {}
  platform::SerialExecutor executor;
  std::unordered_map<std::uint64_t, Entry> observances;
};

}  // namespace

struct BeatObservanceManager::Stores {
  explicit Stores(platform::Scheduler& scheduler)
      : callbackQueue(scheduler.globalQueue()),
        onceObservances(".BeatObservancesStore.once", scheduler),
        repeatingObservances(".BeatObservancesStore.repeating", scheduler) {}

  std::shared_ptr<platform::Queue> callbackQueue;
  BeatObservancesStore<OnceObservance> onceObservances;
  BeatObservancesStore<RepeatingObservance> repeatingObservances;
  std::atomic<std::uint64_t> maxObservanceID{0};
};

BeatObservanceManager::BeatObservanceManager(platform::Scheduler& scheduler)
    : stores_(std::make_shared<Stores>(scheduler)) {}

BeatObservanceManager::~BeatObservanceManager() = default;

std::uint64_t BeatObservanceManager::issueObservanceID() {
  return stores_->maxObservanceID.fetch_add(1, std::memory_order_relaxed) + 1;
}

void BeatObservanceManager::addRepeatingObservance(std::uint64_t id, RepeatingCallback callback,
                                                   std::int64_t multiplier) {
  RepeatingObservance entry{std::make_shared<const RepeatingCallback>(std::move(callback)),
                            std::max<std::int64_t>(multiplier, 1)};
  stores_->repeatingObservances.executor.enqueue([stores = stores_, id, entry = std::move(entry)]() mutable {
    stores->repeatingObservances.observances.insert_or_assign(id, std::move(entry));
  });
}

void BeatObservanceManager::removeRepeatingObservance(std::uint64_t id) {
  stores_->repeatingObservances.executor.enqueue(
      [stores = stores_, id] { stores->repeatingObservances.observances.erase(id); });
}

void BeatObservanceManager::addOnceObservance(std::uint64_t id, OnceCallback callback,
                                              std::int64_t tickCount) {
  OnceObservance entry{std::make_shared<const OnceCallback>(std::move(callback)), tickCount};
  stores_->onceObservances.executor.enqueue([stores = stores_, id, entry = std::move(entry)]() mutable {
    stores->onceObservances.observances.insert_or_assign(id, std::move(entry));
  });
}

void BeatObservanceManager::dispatchTick(std::int64_t tickCount) {
  // A due once observance leaves its store in the same step that selects it,
  // so that a second dispatch or a cancellation that reaches the store before
  // the callbacks have run cannot call it a second time.
  stores_->onceObservances.executor.enqueue([stores = stores_, tickCount] {
    std::vector<std::shared_ptr<const OnceCallback>> due;
    auto& observances = stores->onceObservances.observances;
    for (auto it = observances.begin(); it != observances.end();) {
      if (it->second.tickCount <= tickCount) {
        due.push_back(std::move(it->second.callback));
        it = observances.erase(it);
      } else {
        ++it;
      }
    }
    if (due.empty()) return;
    stores->callbackQueue->async([due = std::move(due)] {
      for (const auto& callback : due)
        if (*callback) (*callback)(false);
    });
  });
  stores_->repeatingObservances.executor.enqueue([stores = stores_, tickCount] {
    std::vector<std::shared_ptr<const RepeatingCallback>> listed;
    for (const auto& [id, entry] : stores->repeatingObservances.observances)
      if (tickCount % entry.multiplier == 0) listed.push_back(entry.callback);
    if (listed.empty()) return;
    stores->callbackQueue->async([listed = std::move(listed), tickCount] {
      for (const auto& callback : listed)
        if (*callback) (*callback)(tickCount);
    });
  });
}

void BeatObservanceManager::cancelOnceObservances() {
  stores_->onceObservances.executor.enqueue([stores = stores_] {
    auto taken = std::exchange(stores->onceObservances.observances, {});
    if (taken.empty()) return;
    stores->callbackQueue->async([taken = std::move(taken)] {
      for (const auto& [id, entry] : taken)
        if (*entry.callback) (*entry.callback)(true);
    });
  });
}

}  // namespace tarnovel
