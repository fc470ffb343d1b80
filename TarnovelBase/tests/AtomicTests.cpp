#include "TarnovelBase/Atomic.h"
#include "TarnovelBase/AtomicChangeFlags.h"
#include "TarnovelBase/SendableWrapper.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

using namespace tarnovel;

namespace {

enum class Changes : std::uint64_t { none = 0, color = 1, position = 2, beams = 4, label = 1ull << 63 };
constexpr Changes operator|(Changes a, Changes b) {
  return static_cast<Changes>(static_cast<std::uint64_t>(a) | static_cast<std::uint64_t>(b));
}

struct Dirty {
  std::uint64_t rawValue = 0;
};

static_assert(LockFreeAtomicValue<bool> && LockFreeAtomicValue<Changes> && LockFreeAtomicValue<Dirty>);
static_assert(!LockFreeAtomicValue<std::string> && !OptionSet64<std::uint64_t>);

// A value whose halves a torn read would show disagreeing.
struct Pair {
  std::string text;
  std::size_t length = 0;
};

}  // namespace

TEST(AtomicTest, ReadsNeverSeeAHalfWrittenValueAndChangesRunOutsideTheLock) {
  Atomic<Pair> box(Pair{"", 0});
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < 3; ++w) {
    threads.emplace_back([&, w] {
      for (int i = 0; i < 20000; ++i) {
        std::size_t n = static_cast<std::size_t>((i * 7 + w) % 40);
        box.setValue(Pair{std::string(n, static_cast<char>('a' + w)), n});
      }
    });
  }
  for (int r = 0; r < 3; ++r) {
    threads.emplace_back([&] {
      while (!stop.load()) {
        Pair seen = box.value();
        bool whole = seen.text.size() == seen.length &&
                     (seen.text.empty() || seen.text.find_first_not_of(seen.text[0]) == std::string::npos);
        if (!whole) ++torn;
      }
    });
  }
  // A change that reads the same box: it would deadlock if the lock were held
  // while the caller's change runs.
  threads.emplace_back([&] {
    for (int i = 0; i < 2000; ++i)
      box.modify([&](Pair& pair) {
        Pair again = box.value();
        pair.text = again.text;
        pair.length = again.text.size();
      });
  });
  for (std::size_t i = 0; i < 3; ++i) threads[i].join();
  threads.back().join();
  stop = true;
  for (std::size_t i = 3; i + 1 < threads.size(); ++i) threads[i].join();
  EXPECT_EQ(torn.load(), 0);

  Atomic<std::vector<int>> list;
  list.modify([](std::vector<int>& v) { v.push_back(4); });
  list.modify([](std::vector<int>& v) { v.push_back(5); });
  EXPECT_EQ(list.value(), (std::vector<int>{4, 5}));
}

TEST(AtomicTest, WeakBoxReadsNoneOnceTheObjectIsGone) {
  auto object = std::make_shared<std::string>("state");
  AtomicWeak<std::string> box(object);
  ASSERT_EQ(box.value(), object);
  object.reset();
  EXPECT_EQ(box.value(), nullptr);

  auto other = std::make_shared<std::string>("other");
  box.modify([&](std::shared_ptr<std::string>& current) {
    EXPECT_EQ(current, nullptr);
    current = other;
  });
  EXPECT_EQ(box.value(), other);
  EXPECT_EQ(other.use_count(), 1);  // held weakly

  WeakSendableWrapper<std::string> wrapper(other);
  EXPECT_EQ(wrapper.unwrapped(), other);
  other.reset();
  EXPECT_EQ(wrapper.unwrapped(), nullptr);
  SendableWrapper sendable{std::string("x")};
  sendable.unwrapped += "y";
  EXPECT_EQ(sendable.unwrapped, "xy");
}

TEST(AtomicTest, LockFreeBoxHoldsFlagsCountersAndOptionSets) {
  AtomicWithAtomics<bool> disabled(false);
  disabled.setValue(true);
  EXPECT_TRUE(disabled.value());
  AtomicWithAtomics<int> counter(40);
  counter.modify([](int& v) { v += 2; });
  EXPECT_EQ(counter.value(), 42);
  AtomicWithAtomics<Changes> changes(Changes::color);
  changes.modify([](Changes& c) { c = c | Changes::label; });
  EXPECT_EQ(changes.value(), Changes::color | Changes::label);
  AtomicWithAtomics<Dirty> dirty(Dirty{3});
  EXPECT_EQ(dirty.value().rawValue, 3u);
}

TEST(AtomicChangeFlagsTest, InsertRemoveAndTakeAll) {
  AtomicChangeFlags<Changes> flags;
  EXPECT_EQ(flags.takeAll(), Changes::none);

  EXPECT_EQ(flags.insert(Changes::color), Changes::color);
  EXPECT_EQ(flags.insert(Changes::label), Changes::color | Changes::label);
  // Inserting flags that are already set returns the same flags and changes nothing.
  EXPECT_EQ(flags.insert(Changes::color), Changes::color | Changes::label);

  // Removing flags none of which is set answers false and leaves the word alone.
  EXPECT_FALSE(flags.remove(Changes::position | Changes::beams));
  // One of two set is enough for true; both are cleared.
  EXPECT_TRUE(flags.remove(Changes::color | Changes::beams));

  // Copies share the word.
  AtomicChangeFlags<Changes> copy = flags;
  copy.insert(Changes::position);
  EXPECT_EQ(flags.takeAll(), Changes::label | Changes::position);
  EXPECT_EQ(flags.takeAll(), Changes::none);
  EXPECT_EQ(copy.takeAll(), Changes::none);

  AtomicChangeFlags<Dirty> dirty;
  EXPECT_EQ(dirty.insert(Dirty{0x10}).rawValue, 0x10u);
  EXPECT_EQ(dirty.takeAll().rawValue, 0x10u);
}

// Each thread owns one bit and sets and clears it in a tight loop on the
// shared word. A word updated by load-then-store would lose another thread's
// bit, and that thread's remove would then find nothing set.
TEST(AtomicChangeFlagsTest, ConcurrentInsertsAndRemovesLoseNoBit) {
  AtomicChangeFlags<Dirty> flags;
  constexpr int kThreads = 8;
  std::array<int, kThreads> lost{};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const Dirty mine{std::uint64_t{1} << (t * 7)};
      for (int i = 0; i < 20000; ++i) {
        if ((flags.insert(mine).rawValue & mine.rawValue) == 0) ++lost[t];
        if (!flags.remove(mine)) ++lost[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(lost[t], 0) << "thread " << t;
  EXPECT_EQ(flags.takeAll().rawValue, 0u);
}

// Producers raise their own flag and wait until a collector has taken it;
// two collectors take concurrently. Every raise must be collected exactly
// once: never lost (the producer would wait for ever, so it gives up after a
// generous number of attempts) and never counted twice.
TEST(AtomicChangeFlagsTest, EveryRaisedFlagIsCollectedExactlyOnce) {
  constexpr int kProducers = 4;
  constexpr int kRounds = 2000;
  AtomicChangeFlags<Changes> flags;
  std::array<std::atomic<int>, kProducers> collected{};
  std::atomic<int> producersDone{0};
  std::atomic<bool> failed{false};

  auto collector = [&] {
    while (producersDone.load() < kProducers) {
      std::uint64_t taken = static_cast<std::uint64_t>(flags.takeAll());
      for (int p = 0; p < kProducers; ++p)
        if (taken & (std::uint64_t{1} << p)) ++collected[p];
      std::this_thread::yield();
    }
  };
  std::vector<std::thread> threads;
  for (int p = 0; p < kProducers; ++p) {
    threads.emplace_back([&, p] {
      const auto mine = static_cast<Changes>(std::uint64_t{1} << p);
      for (int round = 0; round < kRounds && !failed; ++round) {
        flags.insert(mine);
        long attempts = 0;
        while (collected[p].load() < round + 1) {
          if (++attempts > 50'000'000) {
            failed = true;
            break;
          }
          std::this_thread::yield();
        }
        if (collected[p].load() != round + 1) failed = true;
      }
      ++producersDone;
    });
  }
  threads.emplace_back(collector);
  threads.emplace_back(collector);
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(failed.load());
  for (int p = 0; p < kProducers; ++p) EXPECT_EQ(collected[p].load(), kRounds) << "producer " << p;
}
