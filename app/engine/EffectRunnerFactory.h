#pragma once

// What the preset mixer source needs of the effect runtime: a runner per
// effect that writes the effect's output for a fixture into a mixing
// container. The effect runtime installs the real factory; until it does,
// every effect is unsupported: the source logs it once and the effect
// contributes nothing, so the preset's stored payloads still play.
//
//   auto factory = ServiceSlot<EffectRunnerFactory>::current();
//   auto runner = factory ? factory->makeRunner(effect, sessionID) : unsupported("no effect runtime");
//
// Threads: runners are made and run on the mixing queue.

#include "TarnovelBase/Feature.h"
#include "app/document/ServiceSlot.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarnovel {

class Effect;
class FixtureSpec;
class IntermediateFPContainer;
class PresetRunState;

class EffectRunner {
 public:
  virtual ~EffectRunner() = default;
  virtual const std::shared_ptr<Effect>& effect() const = 0;
  virtual bool isPaused() const = 0;
  // The effect's clock is paused (the whole preset is): the runner is not
  // advanced, but its frozen output still plays.
  virtual bool clockIsPaused() const = 0;
  virtual bool needsUpdate() const = 0;
  virtual void clearNeedsUpdate() = 0;
  // Its output is an offset for the level above, not an absolute value.
  virtual bool appliesRelatively() const = 0;
  // The runner asks for the effective modifier values through this; none
  // makes it use the neutral values.
  virtual void setGetModifierValue(std::function<double(std::int32_t modifier)> getModifierValue) = 0;
  // Queues a re-read of the speed, time offset and beat multiplier.
  virtual void enqueueModifierChange(std::int32_t metaModifier, double time) = 0;
  virtual void restart(double time) = 0;
  // Pauses the effect's clock at `time`, or resumes it there with its base
  // time moved on by the paused span, so the effect goes on where it stood.
  virtual void setClockPaused(bool paused, double time) = 0;
  // Once per frame for the mixing tree (1...32) being prepared, before any
  // output is written: takes in the queued changes and advances the timing.
  virtual void prepare(std::int64_t mixingTreeID, std::uint64_t sessionID, double frameTime) = 0;
  virtual void applyToFixture(const FixtureSpec& spec, IntermediateFPContainer& container) = 0;
  // The same runner for another session, continuing in phase.
  virtual std::shared_ptr<EffectRunner> copyForSession(std::optional<std::uint64_t> sessionID) const = 0;
  // The run state of the preset playing the runner, which hears of its base
  // times (none: nobody is told). Attaching tells it the current base time.
  virtual void setRunState(const std::shared_ptr<PresetRunState>&) {}
};

class EffectRunnerFactory {
 public:
  virtual ~EffectRunnerFactory() = default;
  // The reason when the effect cannot run here.
  virtual std::expected<std::shared_ptr<EffectRunner>, std::string> makeRunner(
      const std::shared_ptr<Effect>& effect, std::optional<std::uint64_t> sessionID) = 0;
};

}  // namespace tarnovel
