// Readers on other threads while one thread writes: a locked storage never
// lets a reader see a half-written payload, and a buffer that another storage
// value shares is never written in place. Meant to run under the
// ThreadSanitizer preset as well.

#include "FPStorage/LockedMultiLevelStorage.h"
#include "FPStorage/PconMultiLevelStorage.h"
#include "FPStorage/PconSingleLevelStorage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace tarnovel {
namespace storage_concurrency_tests {

constexpr int kWrites = 2000;
constexpr int kReaders = 3;

// Every field of the payload carries the same number, so a torn read shows.
ColorPayload uniformColor(double value) {
  ColorPayload payload;
  payload.color = ComponentColor::rgb(value, value, value);
  payload.coolWhite = payload.warmWhite = payload.amber = payload.lime = payload.ultraviolet = value;
  payload.colorTemperature = payload.greenSaturation = payload.xfadeToColor = value;
  return payload;
}
bool isUniform(const ColorPayload& payload) {
  const double value = payload.coolWhite;
  return payload == uniformColor(value);
}
double step(int index) {
  return (index % 100) / 100.0;
}

// Runs `reader` on kReaders threads until the writer is done.
template <class Writer, class Reader>
void runConcurrently(Writer writer, Reader reader) {
  std::atomic<bool> done{false};
  std::latch started(kReaders + 1);
  std::vector<std::thread> readers;
  for (int index = 0; index < kReaders; ++index)
    readers.emplace_back([&] {
      started.arrive_and_wait();
      do reader();
      while (!done.load(std::memory_order_acquire));
    });
  started.arrive_and_wait();
  writer();
  done.store(true, std::memory_order_release);
  for (std::thread& thread : readers) thread.join();
}

TEST(StorageConcurrencyTests, ReadersOfALockedMultiLevelStorageSeeWholePayloads) {
  const SessionFeature color = SessionFeature::standard(StandardFeature::color);
  const auto layout = *PconFixtureLayout<SessionFeature>::init({{FPLevel::segment, {color}}}, 4);
  LockedMultiLevelStorage<SessionFeature, OSAllocatedUnfairLock> storage(
      PconMultiLevelStorage<SessionFeature>(PconMultiLevelStorageBuffer<SessionFeature>::make(layout, true)));
  std::atomic<int> changes{0};
  storage.withStorage([&](PconMultiLevelStorage<SessionFeature>& inner) {
    inner.setOnChange([&](SessionFeature, const auto&) { changes.fetch_add(1, std::memory_order_relaxed); });
  });
  std::atomic<int> torn{0};
  runConcurrently(
      [&] {
        for (int index = 1; index <= kWrites; ++index)
          ASSERT_TRUE(storage.writePayload(uniformColor(step(index)), color,
                                           FPCNodeSelector::segment(static_cast<std::uint16_t>(index % 4))));
      },
      [&] {
        for (std::uint16_t segment = 0; segment < 4; ++segment) {
          PconResult<ColorPayload> read =
              storage.readPayload<ColorPayload>(color, FPCNodeSelector::segment(segment));
          if (!read || !isUniform(*read)) torn.fetch_add(1);
        }
      });
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(changes.load(), 0);
}

TEST(StorageConcurrencyTests, ReadersOfALockedSingleLevelStorageSeeWholePayloads) {
  PconSingleLevelStorage<Feature> storage(
      true,
      PconSingleLevelStorageBuffer<Feature>::make(*PconNodeLayout<Feature>::init({Feature::color}), true),
      OSAllocatedUnfairLock());
  // Readers read the storage value itself and copies of it, which share the lock.
  const PconSingleLevelStorage<Feature> copy = storage;
  std::atomic<int> torn{0};
  runConcurrently(
      [&] {
        for (int index = 1; index <= kWrites; ++index)
          ASSERT_TRUE(storage.setPayload(uniformColor(step(index)), Feature::color));
      },
      [&] {
        PconResult<ColorPayload> current = storage.payload<ColorPayload>(Feature::color);
        PconResult<ColorPayload> old = copy.payload<ColorPayload>(Feature::color);
        if (!current || !isUniform(*current) || !old || *old != ColorPayload::zero) torn.fetch_add(1);
      });
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(storage.payload<ColorPayload>(Feature::color).value(), uniformColor(step(kWrites)));
}

// Unlocked storages that share a buffer, each used by its own thread: the
// writer copies before its first write, the reader keeps the old bytes.
TEST(StorageConcurrencyTests, ASharedBufferIsNeverWrittenInPlace) {
  const SessionFeature intensity = SessionFeature::standard(StandardFeature::intensity);
  const auto layout = *PconFixtureLayout<SessionFeature>::init({{FPLevel::segment, {intensity}}}, 2);
  PconMultiLevelStorage<SessionFeature> writer(
      PconMultiLevelStorageBuffer<SessionFeature>::make(layout, true));
  ASSERT_TRUE(writer.setPayload(IntensityPayload{0.5}, intensity, FPCNodeSelector::segment(1)));

  std::vector<PconMultiLevelStorage<SessionFeature>> snapshots(kReaders, writer);
  std::atomic<int> wrong{0};
  std::latch started(kReaders + 1);
  std::vector<std::thread> readers;
  for (PconMultiLevelStorage<SessionFeature>& snapshot : snapshots)
    readers.emplace_back([&] {
      started.arrive_and_wait();
      for (int index = 0; index < kWrites / 4; ++index)
        if (snapshot.payload<IntensityPayload>(intensity, FPCNodeSelector::segment(1))->intensity != 0.5)
          wrong.fetch_add(1);
    });
  started.arrive_and_wait();
  for (int index = 1; index <= kWrites; ++index)
    ASSERT_TRUE(writer.setPayload(IntensityPayload{step(index) + 1}, intensity, FPCNodeSelector::segment(1)));
  for (std::thread& thread : readers) thread.join();
  EXPECT_EQ(wrong.load(), 0);

  // Once the snapshots are gone the writer owns its buffer again.
  snapshots.clear();
  EXPECT_TRUE(writer.buffer().isUniquelyReferenced());
}

}  // namespace storage_concurrency_tests
}  // namespace tarnovel
