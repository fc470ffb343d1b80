#include "platform/notify/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tarnovel::platform;

namespace {

struct Base {
  virtual ~Base() = default;
  int a = 0;
};
struct Other {
  virtual ~Other() = default;
  int b = 0;
};
struct Derived : Other, Base {};

}  // namespace

TEST(NotificationCenter, FiltersByNameAndSenderAndDeliversInRegistrationOrder) {
  NotificationCenter center;
  Derived one, two;
  std::vector<std::string> log;
  auto byName =
      center.addObserver("changed", nullptr, [&](const Notification& n) { log.push_back("name:" + n.name); });
  // Registered through a base pointer, posted through the derived one: same sender.
  auto bySender = center.addObserver("", static_cast<const Base*>(&one),
                                     [&](const Notification& n) { log.push_back("one:" + n.name); });
  auto byBoth =
      center.addObserver("changed", &two, [&](const Notification& n) { log.push_back("two:" + n.name); });
  auto everything =
      center.addObserver("", nullptr, [&](const Notification& n) { log.push_back("all:" + n.name); });

  center.post("changed", &one);
  center.post("other", &one);
  center.post("changed", &two);
  center.post("other");
  EXPECT_EQ(log,
            (std::vector<std::string>{"name:changed", "one:changed", "all:changed", "one:other", "all:other",
                                      "name:changed", "two:changed", "all:changed", "all:other"}));
}

TEST(NotificationCenter, UserInfoAndSenderObject) {
  NotificationCenter center;
  auto sender = std::make_shared<Derived>();
  std::weak_ptr<Derived> weakSender = sender;
  const UUID id = UUID::random();
  int delivered = 0;
  auto observer = center.addObserver("ping", sender, [&](const Notification& n) {
    ++delivered;
    EXPECT_EQ(n.senderAs<Derived>(), sender);
    EXPECT_EQ(n.senderAs<Base>(), nullptr);  // posted as Derived, not Base
    EXPECT_EQ(n.value<std::int64_t>("count"), 3);
    EXPECT_EQ(n.value<double>("count"), 3.0);
    EXPECT_EQ(n.value<std::string>("count"), std::nullopt);
    EXPECT_EQ(n.value<UUID>("id"), id);
    EXPECT_EQ(n.value<std::vector<std::string>>("names"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(n.value<bool>("missing"), std::nullopt);
  });
  center.post("ping", sender,
              {{"count", 3}, {"id", id}, {"names", PropertyValue::from(std::vector<std::string>{"a", "b"})}});
  EXPECT_EQ(delivered, 1);

  // The observer's sender filter does not keep the sender alive.
  sender.reset();
  EXPECT_TRUE(weakSender.expired());
}

TEST(NotificationCenter, ObserverTokensUnregisterAndOutliveTheirCentre) {
  auto center = std::make_unique<NotificationCenter>();
  int count = 0;
  NotificationObserver kept = center->addObserver("n", nullptr, [&](const Notification&) { ++count; });
  {
    auto scoped = center->addObserver("n", nullptr, [&](const Notification&) { count += 100; });
    center->post("n");
  }
  center->post("n");
  EXPECT_EQ(count, 102);
  EXPECT_EQ(center->observerCount(), 1u);

  NotificationObserver moved = std::move(kept);
  EXPECT_FALSE(kept.isRegistered());
  center->post("n");
  EXPECT_EQ(count, 103);

  center.reset();
  moved.remove();  // after the centre: nothing happens
  EXPECT_FALSE(moved.isRegistered());
}

TEST(NotificationCenter, ObserversChangingDuringDelivery) {
  NotificationCenter center;
  std::vector<std::string> log;
  NotificationObserver first, third, added;
  first = center.addObserver("n", nullptr, [&](const Notification&) {
    log.push_back("first");
    first.remove();  // itself
    third.remove();  // a later one of the same delivery
    added = center.addObserver("n", nullptr, [&](const Notification&) { log.push_back("added"); });
  });
  auto second = center.addObserver("n", nullptr, [&](const Notification& n) {
    log.push_back("second");
    if (n.userInfo.empty()) center.post("n", nullptr, {{"nested", true}});
  });
  third = center.addObserver("n", nullptr, [&](const Notification&) { log.push_back("third"); });

  center.post("n");
  // The nested post reaches the observers registered by then, the new one included.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "second", "added"}));
  log.clear();
  center.post("n");
  EXPECT_EQ(log, (std::vector<std::string>{"second", "second", "added", "added"}));
}

TEST(NotificationCenter, PostingAndRegisteringFromSeveralThreads) {
  NotificationCenter center;
  constexpr int kThreads = 4;
  constexpr int kPosts = 2000;
  std::atomic<int> received{0};
  std::atomic<int> churned{0};
  auto steady = center.addObserver("tick", nullptr, [&](const Notification&) { received.fetch_add(1); });

  std::atomic<bool> done{false};
  std::thread churner([&] {
    // Observers come and go while the others post.
    while (!done.load()) {
      auto transient =
          center.addObserver("tick", nullptr, [&](const Notification&) { churned.fetch_add(1); });
      auto other = center.addObserver("tock", nullptr, [](const Notification&) {});
    }
  });
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t)
    posters.emplace_back([&] {
      for (int i = 0; i < kPosts; ++i) center.post("tick", nullptr, {{"i", i}});
    });
  for (auto& poster : posters) poster.join();
  done.store(true);
  churner.join();

  EXPECT_EQ(received.load(), kThreads * kPosts);
  EXPECT_EQ(center.observerCount(), 1u);
}
