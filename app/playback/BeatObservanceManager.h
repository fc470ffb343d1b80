#pragma once

// The parties that want to hear about ticks: views and controller feedback
// that flash every beat or every n-th tick (repeating observances), and
// one-shot waiters for a given tick (once observances).
//
//   auto& observances = beatClock->observances();
//   std::uint64_t id = observances.issueObservanceID();           // keep it as the token
//   observances.addRepeatingObservance(id, [](std::int64_t tick) { flash(tick); }, kTicksPerBeat);
//   ...
//   observances.removeRepeatingObservance(id);
//
// Threads: every operation may be called from any thread and returns at
// once; the work runs one step at a time on the store of its kind (each store
// has its own serial executor). Callbacks are called after leaving the store,
// on the scheduler's global queue, never on the main queue: a callback that
// touches the user interface hands its work to the main queue itself. Ids
// start at 1 and are never reused while the clock lives; 0 stands for "no
// observance".

#include <cstdint>
#include <functional>
#include <memory>

namespace tarnovel {

namespace platform {
class Scheduler;
}

class BeatObservanceManager {
 public:
  // Called with the number of the tick; the number is a multiple of the
  // observance's multiplier.
  using RepeatingCallback = std::function<void(std::int64_t tickCount)>;
  // Called once: with false when the tick was reached, with true when the
  // continuity of the beat broke first.
  using OnceCallback = std::function<void(bool cancelled)>;

  explicit BeatObservanceManager(platform::Scheduler& scheduler);
  ~BeatObservanceManager();
  BeatObservanceManager(const BeatObservanceManager&) = delete;
  BeatObservanceManager& operator=(const BeatObservanceManager&) = delete;

  // A new id, one atomic step.
  std::uint64_t issueObservanceID();

  // Calls back on every tick whose number is a multiple of `multiplier` (24:
  // every beat). A multiplier below 1 counts as 1. An entry under the same id
  // is replaced.
  void addRepeatingObservance(std::uint64_t id, RepeatingCallback callback, std::int64_t multiplier);
  // An id that is not registered is ignored.
  void removeRepeatingObservance(std::uint64_t id);
  // Calls back at the first dispatched tick at or after `tickCount`, or at the
  // next break of beat continuity, whichever comes first.
  void addOnceObservance(std::uint64_t id, OnceCallback callback, std::int64_t tickCount);

  // Tells the observances about a tick (the tick timer does this).
  void dispatchTick(std::int64_t tickCount);
  // Calls every pending once observance with true and forgets it (at each
  // break of beat continuity).
  void cancelOnceObservances();

 private:
  struct Stores;
  std::shared_ptr<Stores> stores_;
};

}  // namespace tarnovel
