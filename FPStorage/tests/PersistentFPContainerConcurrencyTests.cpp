// Readers on other threads (as the mixing queue reads a preset) while the
// main thread writes, defines features and grows segments in a persistent
// container with an owner: readers see whole payloads, and immutable copies
// taken meanwhile never change. Meant to run under the ThreadSanitizer
// preset as well.

#include "FPStorage/PersistentFPContainer.h"
#include "FPStorage/PersistentFPStore.h"
#include "FPStorage/tests/support/PersistentTestSupport.h"
#include "platform/undo/UndoManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace tarnovel {
namespace persistent_fp_container_concurrency_tests {

constexpr int kWrites = 1500;
constexpr int kReaders = 3;

ColorPayload uniformColor(double value) {
  ColorPayload payload;
  payload.color = ComponentColor::rgb(value, value, value);
  payload.coolWhite = payload.warmWhite = payload.amber = payload.lime = payload.ultraviolet = value;
  payload.colorTemperature = payload.greenSaturation = payload.xfadeToColor = value;
  return payload;
}
bool isUniform(const ColorPayload& payload) {
  return payload == uniformColor(payload.coolWhite);
}

TEST(PersistentFPContainerConcurrencyTests, ReadersSeeWholePayloadsWhileTheMainThreadEdits) {
  auto container = PersistentFPContainer::make(std::vector{Feature::color}, true);
  container->setDefined(true, Feature::color);
  container->node(FPCNodeSelector::segment(3));
  auto owner = std::make_shared<test::RecordingOwner>();
  platform::UndoManager undo;
  owner->undo = &undo;
  container->setOwner(owner);

  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::atomic<int> changedCopies{0};
  std::latch started(kReaders + 1);
  std::vector<std::thread> readers;
  for (int index = 0; index < kReaders; ++index)
    readers.emplace_back([&] {
      started.arrive_and_wait();
      do {
        for (std::uint16_t segment = 0; segment < 4; ++segment)
          if (!isUniform(container->node(FPCNodeSelector::segment(segment)).colorPayload()))
            torn.fetch_add(1);
        auto copy = PersistentFPContainer::makeCopy(*container, false);
        const ColorPayload before = copy->node(FPCNodeSelector::segment(1)).colorPayload();
        (void)container->definedFeatures();
        (void)container->numberOfSegments();
        if (!(copy->node(FPCNodeSelector::segment(1)).colorPayload() == before)) changedCopies.fetch_add(1);
      } while (!done.load(std::memory_order_acquire));
    });
  started.arrive_and_wait();
  for (int index = 1; index <= kWrites; ++index) {
    const auto segment = static_cast<std::uint16_t>(index % 6);  // 4 and 5 grow the container
    container->node(FPCNodeSelector::segment(segment)).setColorPayload(uniformColor((index % 100) / 100.0));
    if (index % 100 == 0) {
      // New slots replace the buffer under the lock.
      container->setDefined(index % 200 == 0, Feature::custom("customFog" + std::to_string(index)));
      undo.eventLoopTurnDidEnd();
      container->breakUndoCoalescing();
    }
  }
  done.store(true, std::memory_order_release);
  for (std::thread& thread : readers) thread.join();

  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(changedCopies.load(), 0);
  EXPECT_EQ(container->numberOfSegments(), 6);
  EXPECT_GT(owner->reports.size(), static_cast<std::size_t>(kWrites / 2));
}

// The store's collections are read on other threads while the main thread
// matches fixtures, edits effects and writes payloads.
TEST(PersistentFPContainerConcurrencyTests, StoreReadersWhileTheMainThreadEdits) {
  const platform::UUID a = *platform::UUID::fromString("0F8FAD5B-D9CB-469F-A165-70867728950E");
  const platform::UUID b = *platform::UUID::fromString("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
  auto store = PersistentFPStore::make(true);
  platform::UndoManager undo;
  store->setGetUndoManager([&] { return &undo; });
  std::atomic<int> reports{0};
  store->setChangeNotifier([&](const PersistentFPStore::Change&) { reports.fetch_add(1); });
  store->matchFixtures({a, b});
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::color, {});
  store->addEffect(effect);

  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::latch started(kReaders + 1);
  std::vector<std::thread> readers;
  for (int index = 0; index < kReaders; ++index)
    readers.emplace_back([&] {
      started.arrive_and_wait();
      do {
        for (const auto& [fixtureID, container] : store->allContainers())
          if (!isUniform(container->node(FPCNodeSelector::segment(0)).colorPayload())) torn.fetch_add(1);
        for (const std::shared_ptr<Effect>& each : store->effects()) (void)each->extent().fixtureCount();
        (void)store->isEmpty();
        (void)store->estimatedMemoryFootprint();
      } while (!done.load(std::memory_order_acquire));
    });
  started.arrive_and_wait();
  for (int index = 1; index <= kWrites / 5; ++index) {
    const platform::UUID& fixture = index % 2 ? a : b;
    if (index % 10 == 0)
      store->matchFixtures(index % 20 ? PersistentFPStore::FixtureIDs{a}
                                      : PersistentFPStore::FixtureIDs{a, b});
    if (auto container = store->container(fixture))
      container->node(FPCNodeSelector::segment(0)).setColorPayload(uniformColor((index % 100) / 100.0));
    store->setExtent(EffectExtent::allBeamsOfFixtures({fixture}), effect);
    undo.eventLoopTurnDidEnd();
    store->breakUndoCoalescing();
  }
  done.store(true, std::memory_order_release);
  for (std::thread& thread : readers) thread.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(reports.load(), kWrites / 5);
}

}  // namespace persistent_fp_container_concurrency_tests
}  // namespace tarnovel
