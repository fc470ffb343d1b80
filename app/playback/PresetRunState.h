#pragma once

// The bridge between a preset's running effects and the views that show and
// move them: requests of the effect editors and the position HUD (move an
// effect to a base time, pause or resume it) go from the main thread to the
// mixing queue, where the preset's mixer source keeps the effect runners;
// the runners' reports (base time set, pause applied) come back to the main
// queue, are stored for the views and announced.
//
//   auto runState = PresetRunState::make(mixerSource, mixingQueue, mainQueue);
//   runState->changeBaseTime(effect, t);          // main thread
//   runState->changePausedState(true, effect);    // main thread
//   auto token = runState->observe(PresetRunState::baseTimeKey(*effect), ...);
//
// Observation keys: "baseTime-0x<address, 16 lowercase hex digits>", one
// per effect object, announced around every stored base time. Paused flags
// are not announced; views read them when they redraw.
//
// Threads: requests on the main thread, work on the mixing queue; reports
// on the mixing queue, stored on the main queue. The edited effect is read
// on the mixing queue and written on the main thread (an atomic box).

#include "FPStorage/Effect.h"
#include "TarnovelBase/Atomic.h"
#include "TarnovelBase/Feature.h"
#include "platform/core/UUID.h"
#include "platform/notify/ObservableObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace tarnovel {

class PresetRunState;

namespace platform {
class Queue;
}

// An effect's runner as the run state moves and pauses it (the effect
// runtime). Used on the mixing queue.
class RunStateEffectRunner {
 public:
  virtual ~RunStateEffectRunner() = default;
  virtual void setClockBaseTime(double wallTime) = 0;
  virtual void setPaused(bool paused) = 0;
  // The run state the runner reports to, if any.
  virtual std::shared_ptr<PresetRunState> runState() const = 0;
};

// The preset's mixer source, which holds the effect runners (the mixing
// engine). Used on the mixing queue.
class RunStateMixerSource {
 public:
  virtual ~RunStateMixerSource() = default;
  // The effect's runner for the session; made when `create` and there is none.
  virtual std::shared_ptr<RunStateEffectRunner> effectRunner(const std::shared_ptr<const Effect>& effect,
                                                             const platform::UUID& sessionID,
                                                             bool create) = 0;
  // The next mix recomputes the feature of the fixture (by its spec's index).
  virtual void markFeatureDirty(std::int64_t fixtureIndex, const Feature& feature) = 0;
};

class PresetRunState final : public platform::ObservableObject {
  struct Private {};

 public:
  using EffectPointer = std::shared_ptr<const Effect>;

  static std::shared_ptr<PresetRunState> make(std::shared_ptr<RunStateMixerSource> mixerSource,
                                              std::shared_ptr<platform::Queue> mixingQueue,
                                              std::shared_ptr<platform::Queue> mainQueue);
  PresetRunState(Private, std::shared_ptr<RunStateMixerSource> mixerSource,
                 std::shared_ptr<platform::Queue> mixingQueue, std::shared_ptr<platform::Queue> mainQueue);

  // ---- Requests (main thread; the work runs on the mixing queue)

  // Dropped while no output session exists; makes the runner when missing.
  void changeBaseTime(const EffectPointer& effect, double time);
  // Pauses an existing runner, and marks the effect's feature dirty for the
  // fixtures of its extent, runner or not.
  void changePausedState(bool paused, const EffectPointer& effect);

  // ---- Reports (mixing queue; stored on the main queue)

  void setBaseTime(const EffectPointer& effect, double time);
  void setPausedFlag(bool paused, const EffectPointer& effect);

  // ---- For the views (main thread)

  const std::unordered_map<EffectPointer, double>& baseTimesByEffect() const { return baseTimesByEffect_; }
  // An effect is present only while paused.
  const std::unordered_map<EffectPointer, bool>& pausedFlagsByEffect() const { return pausedFlagsByEffect_; }
  static std::string baseTimeKey(const Effect& effect);

  // The effect being edited, if it belongs to this preset.
  EffectPointer editedEffect() const { return editedEffect_.value(); }
  void setEditedEffect(EffectPointer effect) { editedEffect_.setValue(std::move(effect)); }
  const std::shared_ptr<RunStateMixerSource>& mixerSource() const { return mixerSource_; }

 private:
  Atomic<EffectPointer> editedEffect_;
  const std::shared_ptr<RunStateMixerSource> mixerSource_;
  std::shared_ptr<platform::Queue> mixingQueue_;
  std::shared_ptr<platform::Queue> mainQueue_;
  std::unordered_map<EffectPointer, double> baseTimesByEffect_;
  std::unordered_map<EffectPointer, bool> pausedFlagsByEffect_;
};

}  // namespace tarnovel
