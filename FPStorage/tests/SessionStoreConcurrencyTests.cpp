// The session stores across threads, as the output runs them: the mixing
// queue fills its containers and hands them to the live fixture states while
// the main thread writes lamp and stage values into the same states and the
// DMX output and the stage read them; and a mixing container is taken over
// from a preset's container that the editor keeps writing. Meant to run under
// the ThreadSanitizer preset as well.

#include "FPStorage/LiveFixtureState.h"
#include "FPStorage/MixingSessionStore.h"
#include "FPStorage/PersistentFPContainer.h"
#include "FPStorage/tests/support/SessionTestFixtureSpec.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

namespace tarnovel {
namespace session_store_concurrency_tests {

using test::FakeFixtureSpec;
using test::makeSessionTestSpec;
using test::SessionTestSpecOptions;

constexpr int kFrames = 1500;
constexpr int kReaders = 3;
constexpr std::uint16_t kSegments = 4;
const FPCNodeSelector kFixture = FPCNodeSelector::fixture;

// Every field carries the same number, so a torn read shows.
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
PanTiltPayload uniformPanTilt(double value) {
  return PanTiltPayload{value, value, 0, 0, value, value};
}
bool isUniform(const PanTiltPayload& payload) {
  return payload == uniformPanTilt(payload.panAngle);
}
double step(int frame) {
  return (frame % 100) / 100.0;
}

std::shared_ptr<const FakeFixtureSpec> makeSpec() {
  SessionTestSpecOptions options;
  options.features = {StandardFeature::intensity, StandardFeature::panTilt, StandardFeature::focus};
  options.color = test::FakeColorOptions{};
  options.color->groupOfSegment.assign(kSegments, 0);
  options.temporaryLamp = true;
  options.numberOfSegments = kSegments;
  return makeSessionTestSpec(std::move(options));
}

// Starts `readers` threads that loop until `done`, runs the writers each on
// its own thread, and joins everything.
template <class Reader>
void runConcurrently(std::vector<std::function<void()>> writers, Reader reader) {
  std::atomic<bool> done{false};
  std::latch started(static_cast<std::ptrdiff_t>(kReaders + writers.size()));
  std::vector<std::thread> readers;
  for (int index = 0; index < kReaders; ++index)
    readers.emplace_back([&] {
      started.arrive_and_wait();
      do reader();
      while (!done.load(std::memory_order_acquire));
    });
  std::vector<std::thread> writing;
  for (std::function<void()>& writer : writers)
    writing.emplace_back([&started, &writer] {
      started.arrive_and_wait();
      writer();
    });
  for (std::thread& thread : writing) thread.join();
  done.store(true, std::memory_order_release);
  for (std::thread& thread : readers) thread.join();
}

TEST(SessionStoreConcurrencyTests, MixingFramesReachAStateThatOtherThreadsWriteAndRead) {
  const auto spec = makeSpec();
  const auto state = FixtureState::make(OutputDesignation::output, spec);
  auto container = IntermediateFPContainer::makeForFixtureSpec(*spec);
  const FeatureMask colorBit = FeatureMask{1} << 3;
  const FeatureMask panTiltBit = FeatureMask{1} << 7;
  container->setDefinedFeatures(colorBit | panTiltBit);

  std::atomic<int> torn{0};
  std::atomic<FeatureMask> taken{0};
  runConcurrently({// The mixing queue: a frame into its container, then into the state.
                   [&] {
                     for (int frame = 1; frame <= kFrames; ++frame) {
                       container->node(kFixture).setColorPayload(uniformColor(step(frame)));
                       container->node(FPCNodeSelector::segment(frame % kSegments))
                           .setPanTiltPayload(uniformPanTilt(step(frame)));
                       ASSERT_TRUE(state->updateFromContainer(colorBit | panTiltBit, *container));
                     }
                   },
                   // The main thread: stage values and lamp commands written through nodes.
                   [&] {
                     for (int frame = 1; frame <= kFrames; ++frame) {
                       state->node(kFixture).setFocusPayload(FocusPayload{step(frame)});
                       state->node(kFixture).setLampPayload(LampPayload{static_cast<std::int8_t>(frame % 2)});
                     }
                   }},
                  // The DMX output and the stage.
                  [&] {
                    for (std::uint16_t segment = 0; segment < kSegments; ++segment) {
                      const FixtureStateNode& node = state->node(FPCNodeSelector::segment(segment));
                      if (!isUniform(node.colorPayload()) || !isUniform(node.panTiltPayload()))
                        torn.fetch_add(1);
                    }
                    (void)state->node(kFixture).resultingColor();
                    taken.fetch_or(state->takeFeaturesNeedingUpdate());
                    state->latchFeaturesForStagePulse();
                  });

  EXPECT_EQ(torn.load(), 0);
  taken.fetch_or(state->takeFeaturesNeedingUpdate());
  for (std::uint8_t bit : {3, 7, 15, 20}) EXPECT_TRUE(containsBit(taken.load(), bit)) << int(bit);
  EXPECT_EQ(state->node(FPCNodeSelector::segment(3)).colorPayload(), uniformColor(step(kFrames)));
  EXPECT_EQ(state->node(kFixture).focusPayload().focus, step(kFrames));
}

// A preset's container is written by the editor (the main thread) while
// mixing sessions take it over, under its lock, into new mixing containers.
TEST(SessionStoreConcurrencyTests, MixingContainersTakeOverAPersistentContainerWhileTheEditorWrites) {
  const auto spec = makeSpec();
  const std::vector<Feature> storable{Feature::color, Feature::intensity, Feature::focus};
  const auto persistent = PersistentFPContainer::make(storable, true);
  persistent->setDefined(true, Feature::color);
  persistent->node(FPCNodeSelector::segment(1)).setColorPayload(uniformColor(0));

  std::atomic<int> torn{0};
  runConcurrently({[&] {
                    for (int frame = 1; frame <= kFrames; ++frame) {
                      persistent->node(FPCNodeSelector::segment(static_cast<std::uint16_t>(frame % 2)))
                          .setColorPayload(uniformColor(step(frame)));
                      persistent->setDefined(frame % 3 != 0, Feature::focus);
                    }
                  }},
                  [&] {
                    auto container = IntermediateFPContainer::makeFromPersistentContainer(*persistent, *spec);
                    for (std::uint16_t segment = 0; segment < kSegments; ++segment)
                      if (!isUniform(container->node(FPCNodeSelector::segment(segment)).colorPayload()))
                        torn.fetch_add(1);
                    if (!containsBit(container->definedFeatures(), 3)) torn.fetch_add(1);
                    // The taken-over container is the reader's own: writing it leaves the preset alone.
                    container->node(kFixture).setColorPayload(uniformColor(5));
                  });
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(persistent->node(FPCNodeSelector::segment(0)).colorPayload(), uniformColor(step(kFrames)));
}

}  // namespace session_store_concurrency_tests
}  // namespace tarnovel
