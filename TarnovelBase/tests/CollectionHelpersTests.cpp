#include "TarnovelBase/CollectionHelpers.h"

#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <numeric>
#include <string>
#include <thread>

using namespace tarnovel;
using platform::Error;
using platform::IndexSet;

namespace {

// Equality only, no hash: takes the other counting path.
struct Plain {
  int value;
  friend bool operator==(const Plain&, const Plain&) = default;
};

}  // namespace

TEST(MostFrequentElement, FirstToReachTheBestCountWins) {
  using V = std::vector<std::string>;
  EXPECT_EQ(mostFrequentElement(V{}), std::nullopt);
  EXPECT_EQ(mostFrequentElement(V{"a"}), "a");
  EXPECT_EQ(mostFrequentElement(V{"a", "b"}), "a");
  EXPECT_EQ(mostFrequentElement(V{"a", "b", "b", "a"}), "b");
  EXPECT_EQ(mostFrequentElement(V{"a", "b", "b", "a", "a"}), "a");
  EXPECT_EQ(mostFrequentElement(V{"c", "a", "b", "a", "b", "c"}), "a");

  using P = std::vector<Plain>;
  EXPECT_EQ(mostFrequentElement(P{{1}, {2}, {2}, {1}})->value, 2);
  EXPECT_EQ(mostFrequentElement(P{{3}, {1}, {2}, {1}, {2}, {3}})->value, 1);
  EXPECT_EQ(mostFrequentElement(P{}), std::nullopt);
}

TEST(CollectionHelpers, FilteringByTestAndByValue) {
  const std::vector<int> numbers{1, 4, 6, 7, 8};
  auto even = [](int n) { return n % 2 == 0; };
  EXPECT_EQ(objectPassingTest(numbers, even), 4);
  EXPECT_EQ(objectPassingTest(numbers, [](int n) { return n > 10; }), std::nullopt);
  EXPECT_EQ(objectsPassingTest(numbers, even), (std::vector<int>{4, 6, 8}));

  struct Item {
    std::string name;
    std::optional<bool> enabled;
    const int* link;
  };
  const int target = 1;
  const std::vector<Item> items{{"a", true, nullptr}, {"b", false, &target}, {"c", std::nullopt, &target}};
  auto names = [](const std::vector<Item>& list) {
    std::string out;
    for (const Item& item : list) out += item.name;
    return out;
  };
  EXPECT_EQ(names(objectsFilteredBy(items, [](const Item& i) { return i.enabled; })), "a");
  EXPECT_EQ(names(objectsFilteredBy(items, [](const Item& i) { return i.link; })), "bc");
}

TEST(CollectionHelpers, ShuffleIsAPermutationAndUnbiased) {
  std::mt19937_64 engine(12345);
  EXPECT_EQ(shuffled(std::vector<int>{}, engine), std::vector<int>{});
  EXPECT_EQ(shuffled(std::vector<int>{7}, engine), std::vector<int>{7});

  std::vector<int> many(50);
  std::iota(many.begin(), many.end(), 0);
  std::vector<int> mixed = shuffled(many, engine);
  EXPECT_NE(mixed, many);
  std::ranges::sort(mixed);
  EXPECT_EQ(mixed, many);

  // Each of the six orders of three elements comes up a sixth of the time; a
  // biased draw (for example from the whole range at every position) puts
  // some orders near 8900 and others near 11100 of 60000.
  std::map<std::vector<int>, int> counts;
  for (int i = 0; i < 60000; ++i) ++counts[shuffled(std::vector<int>{0, 1, 2}, engine)];
  ASSERT_EQ(counts.size(), 6u);
  for (const auto& [order, count] : counts) {
    EXPECT_GT(count, 9500);
    EXPECT_LT(count, 10500);
  }
  EXPECT_EQ(shuffled(std::vector<int>{1, 2}).size(), 2u);
}

namespace {

// Completions handed out by a transform, run later by the test.
struct PendingWork {
  std::deque<std::function<void()>> work;
  void drain() {
    while (!work.empty()) {
      auto next = std::move(work.front());
      work.pop_front();
      next();
    }
  }
};

}  // namespace

TEST(AsyncMap, TransformsOneAfterTheOtherInOrder) {
  PendingWork pending;
  std::vector<int> started;
  std::optional<std::expected<std::vector<std::string>, Error>> result;
  asyncMap<std::string>(std::vector<int>{1, 2, 3},
                        std::function<void(const int&, AsyncCompletion<std::string>)>(
                            [&](const int& n, AsyncCompletion<std::string> done) {
                              started.push_back(n);
                              pending.work.push_back([n, done] { done(std::to_string(n * 10)); });
                            }),
                        [&](std::expected<std::vector<std::string>, Error> r) { result = std::move(r); });
  // Only the first element has started: the next waits for its completion.
  EXPECT_EQ(started, std::vector<int>{1});
  EXPECT_FALSE(result);
  pending.drain();
  EXPECT_EQ(started, (std::vector<int>{1, 2, 3}));
  ASSERT_TRUE(result && result->has_value());
  EXPECT_EQ(**result, (std::vector<std::string>{"10", "20", "30"}));
}

TEST(AsyncMap, ImmediateCompletionsDoNotDeepenTheStack) {
  std::vector<int> many(200000, 1);
  std::optional<std::size_t> count;
  asyncMap<int>(
      many,
      std::function<void(const int&, AsyncCompletion<int>)>(
          [](const int& n, AsyncCompletion<int> done) { done(n); }),
      [&](std::expected<std::vector<int>, Error> r) { count = r.value_or(std::vector<int>{}).size(); });
  EXPECT_EQ(count, many.size());

  std::optional<std::size_t> empty;
  asyncMap<int>(
      std::vector<int>{},
      std::function<void(const int&, AsyncCompletion<int>)>(
          [](const int&, AsyncCompletion<int>) { FAIL() << "no element to transform"; }),
      [&](std::expected<std::vector<int>, Error> r) { empty = r.value_or(std::vector<int>{}).size(); });
  EXPECT_EQ(empty, 0u);
}

TEST(AsyncMap, TheFirstErrorEndsTheMapping) {
  std::vector<int> transformed;
  int completions = 0;
  std::optional<Error> error;
  asyncMap<int>(
      std::vector<int>{1, 2, 3, 4},
      std::function<void(const int&, AsyncCompletion<int>)>([&](const int& n, AsyncCompletion<int> done) {
        transformed.push_back(n);
        if (n == 2)
          done(std::unexpected(Error("Test", 2)));
        else
          done(n);
      }),
      [&](std::expected<std::vector<int>, Error> r) {
        ++completions;
        if (!r) error = r.error();
      });
  EXPECT_EQ(transformed, (std::vector<int>{1, 2}));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(error, Error("Test", 2));
}

TEST(AsyncMap, CompactAndFlatMapOnAnotherThread) {
  // The completions run on a worker thread, as a loading queue would run them.
  PendingWork pending;
  std::optional<std::vector<int>> compact, flat;
  asyncCompactMap<int>(
      std::vector<int>{1, 2, 3, 4},
      std::function<void(const int&, AsyncCompletion<std::optional<int>>)>(
          [&](const int& n, AsyncCompletion<std::optional<int>> done) {
            pending.work.push_back([n, done] { done(n % 2 == 0 ? std::optional<int>(n) : std::nullopt); });
          }),
      [&](std::expected<std::vector<int>, Error> r) { compact = *r; });
  std::thread([&] { pending.drain(); }).join();
  EXPECT_EQ(compact, (std::vector<int>{2, 4}));

  asyncFlatMap<int>(std::vector<int>{1, 2, 3},
                    std::function<void(const int&, AsyncCompletion<std::vector<int>>)>(
                        [&](const int& n, AsyncCompletion<std::vector<int>> done) {
                          pending.work.push_back([n, done] { done(std::vector<int>(n, n)); });
                        }),
                    [&](std::expected<std::vector<int>, Error> r) { flat = *r; });
  std::thread([&] { pending.drain(); }).join();
  EXPECT_EQ(flat, (std::vector<int>{1, 2, 2, 3, 3, 3}));
}

TEST(AsyncMap, ASecondCompletionOfAStepIsIgnored) {
  platform::LogCapture log;
  std::vector<int> result;
  int completions = 0;
  asyncMap<int>(
      std::vector<int>{1, 2},
      std::function<void(const int&, AsyncCompletion<int>)>([](const int& n, AsyncCompletion<int> done) {
        done(n);
        done(n + 100);
      }),
      [&](std::expected<std::vector<int>, Error> r) {
        ++completions;
        result = *r;
      });
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(result, (std::vector<int>{1, 2}));
  EXPECT_TRUE(log.contains("completed more than once"));
}

namespace {

class Announcer : public Observable<std::string> {};

}  // namespace

TEST(Observable, RegistersNotifiesAndRemoves) {
  Announcer announcer;
  EXPECT_EQ(announcer.observerRegistry().lastIdentifier, 0u);
  std::vector<std::string> first, second;
  ObserverIdentifier a = announcer.addObserver([&](const std::string& e) { first.push_back(e); });
  ObserverIdentifier b = announcer.addObserver([&](const std::string& e) { second.push_back(e); });
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  announcer.notifyObservers("one");
  announcer.removeObserver(a);
  announcer.notifyObservers("two");
  EXPECT_EQ(first, std::vector<std::string>{"one"});
  EXPECT_EQ(second, (std::vector<std::string>{"one", "two"}));
  // Identifiers are not reused.
  EXPECT_EQ(announcer.addObserver([](const std::string&) {}), 3u);
}

TEST(Observable, ObserversMayRemoveObserversWhileNotified) {
  Announcer announcer;
  int calls = 0;
  std::vector<ObserverIdentifier> ids;
  for (int i = 0; i < 8; ++i)
    ids.push_back(announcer.addObserver([&](const std::string&) {
      ++calls;
      for (ObserverIdentifier id : ids) announcer.removeObserver(id);
    }));
  announcer.notifyObservers("x");
  EXPECT_EQ(calls, 8);  // everyone registered when the call began
  announcer.notifyObservers("y");
  EXPECT_EQ(calls, 8);
}

TEST(ObservableDeathTest, ExhaustedIdentifiersStopTheProgram) {
  Announcer announcer;
  ObserverRegistry<std::string> registry;
  registry.lastIdentifier = std::numeric_limits<ObserverIdentifier>::max();
  announcer.setObserverRegistry(registry);
  EXPECT_DEATH(announcer.addObserver([](const std::string&) {}), "Observer identifiers are exhausted!");
}

TEST(IndexSetHelpers, Arithmetic) {
  const std::uint64_t listed[] = {9, 5, 7, 5};
  const IndexSet b = indexSetWithIndexes(listed);
  EXPECT_EQ(b, (IndexSet{5, 7, 9}));
  EXPECT_EQ(firstIndexCommon(IndexSet{5, 9}, b), 5u);
  EXPECT_EQ(firstIndexCommon(IndexSet{1, 2}, b), std::nullopt);
  EXPECT_EQ(firstIndexCommon(IndexSet{}, b), std::nullopt);
  EXPECT_EQ(symmetricDifference(IndexSet{1, 2, 5}, b), (IndexSet{1, 2, 7, 9}));
  IndexSet toggled{1, 5};
  toggleIndexes(toggled, b);
  EXPECT_EQ(toggled, (IndexSet{1, 7, 9}));
  toggleIndexes(toggled, b);
  EXPECT_EQ(toggled, (IndexSet{1, 5}));
}
