#pragma once

// Sequence helpers (most frequent element, filtering, shuffling, mapping with
// asynchronous transforms), the observer registry, and index-set arithmetic.

#include "platform/core/Error.h"
#include "platform/core/IndexSet.h"
#include "platform/log/Assert.h"

#include <algorithm>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <expected>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarnovel {

// ---------------------------------------------------------------------------
// Most frequent element

// The element that occurs most often; on equal counts the one that reached
// that count first (counting in order, the best is replaced only on a
// strictly higher count). None for an empty sequence.
template <typename T>
requires std::equality_comparable<T> std::optional<T> mostFrequentElement(std::span<const T> elements) {
  if (elements.empty()) return std::nullopt;
  if (elements.size() == 1) return elements.front();
  std::size_t bestIndex = 0;
  std::size_t bestCount = 0;
  auto consider = [&](std::size_t index, std::size_t count) {
    if (count > bestCount) {
      bestCount = count;
      bestIndex = index;
    }
  };
  if constexpr (requires(const T& t) { std::hash<T>{}(t); }) {
    std::unordered_map<T, std::size_t> counts;
    for (std::size_t i = 0; i < elements.size(); ++i) consider(i, ++counts[elements[i]]);
  } else {
    // Without hashing: counts of the distinct elements seen so far.
    std::vector<std::pair<std::size_t, std::size_t>> counts;  // (first index, count)
    for (std::size_t i = 0; i < elements.size(); ++i) {
      auto it = std::ranges::find_if(counts,
                                     [&](const auto& entry) { return elements[entry.first] == elements[i]; });
      if (it == counts.end()) it = counts.insert(counts.end(), {i, 0});
      consider(i, ++it->second);
    }
  }
  return elements[bestIndex];
}

template <typename T>
std::optional<T> mostFrequentElement(const std::vector<T>& elements) {
  return mostFrequentElement(std::span<const T>(elements));
}

// ---------------------------------------------------------------------------
// Filtering and shuffling

// The first element for which the test answers true, or none.
template <typename T, typename Test>
std::optional<T> objectPassingTest(const std::vector<T>& elements, Test&& test) {
  auto it = std::ranges::find_if(elements, test);
  if (it == elements.end()) return std::nullopt;
  return *it;
}

// The elements for which the test answers true, in order.
template <typename T, typename Test>
std::vector<T> objectsPassingTest(const std::vector<T>& elements, Test&& test) {
  std::vector<T> result;
  for (const T& element : elements)
    if (test(element)) result.push_back(element);
  return result;
}

// The elements whose value (given by `value`, often a key of the element) is
// true; a missing value (an empty optional, a null pointer) counts as false.
template <typename T, typename Value>
std::vector<T> objectsFilteredBy(const std::vector<T>& elements, Value&& value) {
  return objectsPassingTest(elements, [&](const T& element) {
    const auto v = value(element);
    if constexpr (requires { v.has_value(); })
      return v.has_value() && static_cast<bool>(*v);
    else
      return static_cast<bool>(v);
  });
}

// A shuffled copy (forward Fisher-Yates with an unbiased draw from the engine).
template <typename T, std::uniform_random_bit_generator Engine>
std::vector<T> shuffled(std::vector<T> elements, Engine& engine) {
  if (elements.size() < 2) return elements;
  for (std::size_t i = 0; i + 1 < elements.size(); ++i) {
    std::uniform_int_distribution<std::size_t> offset(0, elements.size() - i - 1);
    std::swap(elements[i], elements[i + offset(engine)]);
  }
  return elements;
}

// The same with a per-thread engine seeded from the system's random source.
std::mt19937_64& shuffleEngine();
template <typename T>
std::vector<T> shuffled(std::vector<T> elements) {
  return shuffled(std::move(elements), shuffleEngine());
}

// ---------------------------------------------------------------------------
// Mapping with asynchronous transforms
//
// A transform receives an element and a completion that it calls once, now or
// later and on any thread, with its result or an error. The elements are
// transformed one after the other, each only after the previous one has
// completed; the first error ends the mapping and goes to the completion.
// The completion is called exactly once. Transforms that complete at once do
// not deepen the stack, however long the sequence.

template <typename U>
using AsyncCompletion = std::function<void(std::expected<U, platform::Error>)>;

namespace detail {

// Drives a sequential asynchronous mapping; R is a transform's result type and
// `collect` adds one result to the output.
template <typename T, typename R, typename Output>
class AsyncMapping : public std::enable_shared_from_this<AsyncMapping<T, R, Output>> {
 public:
  using Transform = std::function<void(const T&, AsyncCompletion<R>)>;
  using Collect = std::function<void(Output&, R&&)>;

  AsyncMapping(std::vector<T> elements, Transform transform, Collect collect,
               AsyncCompletion<Output> completion)
      : elements_(std::move(elements)),
        transform_(std::move(transform)),
        collect_(std::move(collect)),
        completion_(std::move(completion)) {}

  void run() {
    while (index_ < elements_.size()) {
      // Phases of one step: 0 the transform runs, 1 it returned first and the
      // result comes later, 2 the result came while it ran.
      phase_.store(0);
      auto self = this->shared_from_this();
      auto called = std::make_shared<std::atomic<bool>>(false);
      transform_(elements_[index_], [self, called](std::expected<R, platform::Error> result) {
        if (called->exchange(true)) {
          platform::softAssert(false, "an asynchronous transform completed more than once");
          return;
        }
        self->deliver(std::move(result));
      });
      int running = 0;
      if (phase_.compare_exchange_strong(running, 1)) return;  // deliver() continues
      if (finished_) return;
    }
    finish();
  }

 private:
  void deliver(std::expected<R, platform::Error> result) {
    if (!result) {
      finished_ = true;
      completion_(std::unexpected(std::move(result.error())));
    } else {
      collect_(output_, std::move(*result));
      ++index_;
    }
    int running = 0;
    if (phase_.compare_exchange_strong(running, 2)) return;  // run() goes on
    if (!finished_) run();
  }

  void finish() {
    finished_ = true;
    completion_(std::move(output_));
  }

  std::vector<T> elements_;
  Transform transform_;
  Collect collect_;
  AsyncCompletion<Output> completion_;
  Output output_{};
  std::size_t index_ = 0;
  bool finished_ = false;
  std::atomic<int> phase_{0};
};

}  // namespace detail

// The results of the transform for every element, in order.
template <typename U, typename T>
void asyncMap(std::vector<T> elements, std::function<void(const T&, AsyncCompletion<U>)> transform,
              AsyncCompletion<std::vector<U>> completion) {
  auto mapping = std::make_shared<detail::AsyncMapping<T, U, std::vector<U>>>(
      std::move(elements), std::move(transform),
      [](std::vector<U>& out, U&& r) { out.push_back(std::move(r)); }, std::move(completion));
  mapping->run();
}

// The results that are not none, in order.
template <typename U, typename T>
void asyncCompactMap(std::vector<T> elements,
                     std::function<void(const T&, AsyncCompletion<std::optional<U>>)> transform,
                     AsyncCompletion<std::vector<U>> completion) {
  auto mapping = std::make_shared<detail::AsyncMapping<T, std::optional<U>, std::vector<U>>>(
      std::move(elements), std::move(transform),
      [](std::vector<U>& out, std::optional<U>&& r) {
        if (r) out.push_back(std::move(*r));
      },
      std::move(completion));
  mapping->run();
}

// The elements of every result, in order.
template <typename U, typename T>
void asyncFlatMap(std::vector<T> elements,
                  std::function<void(const T&, AsyncCompletion<std::vector<U>>)> transform,
                  AsyncCompletion<std::vector<U>> completion) {
  auto mapping = std::make_shared<detail::AsyncMapping<T, std::vector<U>, std::vector<U>>>(
      std::move(elements), std::move(transform),
      [](std::vector<U>& out, std::vector<U>&& r) { std::ranges::move(r, std::back_inserter(out)); },
      std::move(completion));
  mapping->run();
}

// ---------------------------------------------------------------------------
// Observers

using ObserverIdentifier = std::uint64_t;

// The observers of an Observable: closures by identifier, and the last
// identifier issued (0 in a fresh registry).
template <typename Event>
struct ObserverRegistry {
  std::unordered_map<ObserverIdentifier, std::function<void(const Event&)>> observers;
  ObserverIdentifier lastIdentifier = 0;
};

// A base for objects that announce events of type Event to observer closures.
// Not thread-safe: observers are added, removed and notified on one thread.
template <typename Event>
class Observable {
 public:
  const ObserverRegistry<Event>& observerRegistry() const { return registry_; }
  void setObserverRegistry(ObserverRegistry<Event> registry) { registry_ = std::move(registry); }

  // Stores the closure under a new identifier (1 for the first) and returns it.
  ObserverIdentifier addObserver(std::function<void(const Event&)> observer) {
    if (registry_.lastIdentifier == std::numeric_limits<ObserverIdentifier>::max())
      platform::fatal("Observer identifiers are exhausted!");
    ObserverIdentifier identifier = ++registry_.lastIdentifier;
    registry_.observers.emplace(identifier, std::move(observer));
    return identifier;
  }

  void removeObserver(ObserverIdentifier identifier) { registry_.observers.erase(identifier); }

  // Calls every observer registered when the call begins, in no particular
  // order; observers may add or remove observers while being called.
  void notifyObservers(const Event& event) {
    std::vector<std::function<void(const Event&)>> current;
    current.reserve(registry_.observers.size());
    for (const auto& [identifier, observer] : registry_.observers) current.push_back(observer);
    for (const auto& observer : current) observer(event);
  }

 protected:
  Observable() = default;
  ~Observable() = default;

 private:
  ObserverRegistry<Event> registry_;
};

// ---------------------------------------------------------------------------
// Index sets

// The index set of the listed indexes.
platform::IndexSet indexSetWithIndexes(std::span<const std::uint64_t> indexes);
// The smallest index both sets hold, or none.
std::optional<std::uint64_t> firstIndexCommon(const platform::IndexSet& a, const platform::IndexSet& b);
// The indexes held by exactly one of the two sets.
platform::IndexSet symmetricDifference(const platform::IndexSet& a, const platform::IndexSet& b);
// Removes every index of `indexes` that the set holds and adds every other one.
void toggleIndexes(platform::IndexSet& set, const platform::IndexSet& indexes);

}  // namespace tarnovel
