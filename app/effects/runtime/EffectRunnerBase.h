#pragma once

// What every effect runner shares, whatever its effect class: the effect's
// clock and timing, the queue of changes waiting for the next frame, the
// effect's pixels in their pixel order with their pixel cache, and the walk
// over the payload nodes that an effect covers in a fixture. Runner classes
// (pattern, fanning, movement, curve) derive from it and override
// applyChanges, prepare (calling processPendingChanges first), applyToNode
// and makeSimilarRunner.
//
//   auto runner = EffectRunnerBase::make<MyRunner>(effect, sessionID, environment);
//   runner->prepare(treeID, sessionID, frameTime);         // every frame, mixing queue
//   runner->applyToFixture(*spec, *container);             // every fixture of the preset
//
// Threads: every operation runs on the mixing queue, without locks. The one
// exception is the observation of an editable effect: it runs on the thread
// that changed the effect, reads only the notification and the effect's
// changed parameter, and hands the work to the mixing queue, so changes
// arrive in the order of the notifications. The run state hears of clock
// base times on the main queue (PresetRunState::setBaseTime).

#include "FPStorage/Effect.h"
#include "FPStorage/MixingSessionStore.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "TarnovelBase/Clock.h"
#include "app/effects/runtime/EffectPixelCache.h"
#include "app/effects/runtime/PixelOrdering.h"
#include "app/engine/EffectRunnerFactory.h"
#include "app/engine/MixingSession.h"
#include "app/engine/values/MetaModifier.h"
#include "app/playback/BeatGrid.h"
#include "app/playback/PresetRunState.h"
#include "platform/notify/ObservableObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarnovel {

class Document;
class Fixture;
class OutputEngine;

namespace platform {
class Queue;
class Scheduler;
}  // namespace platform

// Where a runner finds what lies outside it. The factory fills it from the
// output engine (forEngine); tests fill it from their own parts.
struct EffectRunnerEnvironment {
  // Where observation hands its work; the runner's queue.
  std::shared_ptr<platform::Queue> mixingQueue;
  // The clocks: wall time for the effect's clock, host time for the beat.
  platform::Scheduler* scheduler = nullptr;
  // The document of the current output session; none while no session
  // exists.
  std::function<std::shared_ptr<Document>()> currentSessionDocument;
  // The current beat grid (no tempo when absent).
  std::function<BeatGrid()> beatGrid;
  // The random orders draw from it.
  EffectRandomSource random = systemEffectRandomSource();

  // The engine's mixing queue and scheduler, the current output session's
  // document and the given beat grid.
  static EffectRunnerEnvironment forEngine(const OutputEngine& engine, std::function<BeatGrid()> beatGrid);

  double wallNow() const;
};

class EffectRunnerBase : public EffectRunner,
                         public RunStateEffectRunner,
                         public std::enable_shared_from_this<EffectRunnerBase> {
 public:
  // A change waiting for the next frame, compared by kind and payload.
  struct Change {
    enum class Kind : std::uint8_t {
      initialization,
      fixturesOrPixelOrder,
      parameter,
      modifier,
      movementPath
    };
    Kind kind = Kind::initialization;
    // `parameter`: the key.
    std::string key;
    // `modifier`: which one, and the wall-clock time of the change.
    MetaModifier modifier = MetaModifier::speed;
    double time = 0;

    static Change initialization() { return {Kind::initialization, {}, MetaModifier::speed, 0}; }
    static Change fixturesOrPixelOrder() { return {Kind::fixturesOrPixelOrder, {}, MetaModifier::speed, 0}; }
    static Change parameter(std::string key) {
      return {Kind::parameter, std::move(key), MetaModifier::speed, 0};
    }
    static Change modifierChange(MetaModifier modifier, double time) {
      return {Kind::modifier, {}, modifier, time};
    }
    static Change movementPath() { return {Kind::movementPath, {}, MetaModifier::speed, 0}; }
    std::string description() const;
    friend bool operator==(const Change& a, const Change& b) {
      if (a.kind != b.kind) return false;
      if (a.kind == Kind::parameter) return a.key == b.key;
      if (a.kind == Kind::modifier) return a.modifier == b.modifier && a.time == b.time;
      return true;
    }
  };

  // The timing of clock-driven effects: seconds since the clock's base
  // (never negative), the speed factor, seconds per cycle at speed 1 and at
  // the current speed.
  struct ClockTiming {
    double effectTime = 0;
    double speed = 1;
    double duration = 0;
    double period = 0;
  };
  // The timing of beat-driven effects: one cycle lasts
  // effectiveBeatMultiplier 24ths of a beat.
  struct BeatTiming {
    double effectTime = 0;
    std::uint64_t effectiveBeatMultiplier = 24;
    std::uint64_t periodCounter = 0;
    double periodStartTime = 0;
    double period = 0;
  };
  using Timing = std::variant<ClockTiming, BeatTiming>;

  // Advances a timing to the effect time. Clock timing writes the number of
  // whole cycles and the phase (0 up to 1) into the outputs; with a speed
  // not above 0, or a duration that is not a positive finite number (a
  // damaged or hand-made effect plays as a static one), nothing changes.
  // Beat timing reads the grid and leaves the outputs alone. NaN speeds and
  // times count as 0.
  static void updateTiming(Timing& timing, double effectTime, double baseTime, double& cycleCount,
                           double& phase, const EffectRunnerEnvironment& environment);
  // A new duration for clock timing that keeps the cycle count and the phase
  // by moving the clock's base time (a change under a millisecond, or to a
  // duration that is not a positive finite number, leaves the clock alone).
  // Beat timing is a programming error.
  static void changeDuration(Timing& timing, double newDuration, Clock& clock, double now);
  // Clock timing that does not advance (speed not above 0), or beat timing
  // without a period.
  static bool standsStill(const Timing& timing);
  // "beatMultiplier" scaled by the modifier factor; a negative or damaged
  // multiplier or factor counts as 0 first, so the result lies in 2...288.
  static std::uint64_t effectiveBeatMultiplier(const Effect& effect, double modifierFactor);

  template <class Runner, class... Arguments>
  static std::shared_ptr<Runner> make(Arguments&&... arguments) {
    auto runner = std::make_shared<Runner>(std::forward<Arguments>(arguments)...);
    runner->startObservingEffect();
    static_cast<EffectRunnerBase&>(*runner).didMake();
    return runner;
  }

  // Sets the fields and queues the six initial changes; make() then starts
  // the observation of an editable effect.
  EffectRunnerBase(std::shared_ptr<Effect> effect, std::uint64_t sessionID,
                   EffectRunnerEnvironment environment);
  ~EffectRunnerBase() override;
  EffectRunnerBase(const EffectRunnerBase&) = delete;
  EffectRunnerBase& operator=(const EffectRunnerBase&) = delete;

  // "[<class name>: <effect description>]".
  std::string description() const;
  std::uint64_t sessionID() const { return sessionID_; }

  // ---- The mixing engine's side

  const std::shared_ptr<Effect>& effect() const override { return effect_; }
  bool isPaused() const override { return isPaused_; }
  bool clockIsPaused() const override { return clock_.isPaused(); }
  bool needsUpdate() const override { return needsUpdate_; }
  void clearNeedsUpdate() override { needsUpdate_ = false; }
  // The effect's "relative" setting, except while the effect is open in the
  // run state's effect editor: then it applies as an absolute effect.
  bool appliesRelatively() const override;
  void setGetModifierValue(std::function<double(std::int32_t modifier)> getModifierValue) override;
  void enqueueModifierChange(std::int32_t metaModifier, double time) override;
  // Restarts the effect at the time (setClockTime).
  void restart(double time) override { setClockTime(time); }
  // Validates the tree identifier and takes in the pending changes. Runner
  // classes call it first, then advance their timing.
  void prepare(std::int64_t mixingTreeID, std::uint64_t sessionID, double frameTime) override;
  void applyToFixture(const FixtureSpec& spec, IntermediateFPContainer& container) override;
  std::shared_ptr<EffectRunner> copyForSession(std::optional<std::uint64_t> sessionID) const override;
  // The same clock and pixels for an updated version of the effect, which
  // must have the same class and extent (anything else stops the program).
  virtual std::shared_ptr<EffectRunnerBase> copyForUpdatedEffect(std::shared_ptr<Effect> updatedEffect,
                                                                 std::uint64_t sessionID) const;

  // ---- The run state's side

  void setClockBaseTime(double wallTime) override;
  void setPaused(bool paused) override { isPaused_ = paused; }
  std::shared_ptr<PresetRunState> runState() const override { return runState_.lock(); }
  // Tells the new run state the clock's base time, so that it knows every
  // runner it is given (copies included) from the start.
  void setRunState(const std::shared_ptr<PresetRunState>& runState) override;

  // ---- Clock and changes

  const Clock& clock() const { return clock_; }
  // Every write tells the run state the base time.
  void setClock(const Clock& clock);
  // Pauses or resumes the clock at the time (the whole preset).
  void setClockPaused(bool paused, double time) override;
  // Restarts the effect at the wall-clock time: the effect time is 0
  // afterwards, paused or not.
  void setClockTime(double time);
  // changeDuration on the runner's own clock, so that the run state hears of
  // the moved base time.
  void changeTimingDuration(Timing& timing, double newDuration, double now);
  // A new effect speed from the modifiers (1 without them) at the time:
  // after the first one, the clock's base moves so that the effect keeps
  // its cycle and phase (from the last counters when it stood still).
  void changeClockSpeed(ClockTiming& timing, double time);
  void enqueueModifierChanges();
  void enqueueParameterChange(std::string key);
  void enqueueMovementPathChange() { pendingChanges_.push_back(Change::movementPath()); }
  // Drops the ordered pixels, queues their rebuild and restarts the effect.
  void invalidatePixels();
  const std::vector<Change>& pendingChanges() const { return pendingChanges_; }

  bool isRelative() const { return isRelative_; }
  double lastPeriodCounter() const { return lastPeriodCounter_; }
  double lastPhase() const { return lastPhase_; }
  const std::optional<OrderedEffectPixels>& orderedPixels() const { return orderedPixels_; }
  const std::optional<EffectPixelCache>& pixelCache() const { return pixelCache_; }
  const EffectRunnerEnvironment& environment() const { return environment_; }

  // The modifier's value through the installed function; `neutral` without one.
  double modifierValue(Modifier modifier, double neutral) const;

  // The live specs of the fixtures; fixtures whose spec is gone are skipped.
  static std::vector<std::shared_ptr<const FixtureSpec>> specsForFixtures(
      const std::vector<std::shared_ptr<Fixture>>& fixtures);

 protected:
  // The whole list of changes of a pass, in queue order.
  virtual void applyChanges(const std::vector<Change>& changes, double frameTime);
  virtual void applyToNode(const FixtureSpec& spec, FPCNodeSelector selector, IntermediateFPCNode& node,
                           double location);
  // A new runner of the same class for the effect and session (not yet
  // connected); copies use it.
  virtual std::shared_ptr<EffectRunnerBase> makeSimilarRunner(std::shared_ptr<Effect> effect,
                                                              std::uint64_t sessionID) const = 0;
  virtual std::string_view className() const = 0;
  // Called once the runner is owned (weak_from_this works): runners that
  // follow notifications of their own register here.
  virtual void didMake() {}

  // Takes in the pending changes: resolves "relative" again on
  // initialization and parameter changes, rebuilds the pixels on a pixel
  // change, then hands the whole list to applyChanges. A pixel change that
  // finds no output session waits in the queue for a later frame.
  void processPendingChanges(double frameTime);
  void rebuildOrderedPixels(const Document& document);
  void rebuildPixelCache(const Document& document);

  // Logs a per-frame error once per runner ("preparing" or "calculating
  // pixel value for"); later ones are dropped.
  void logErrorOnce(std::string_view stage, std::string_view error);
  // Drops the queued changes of the kind (a copy that continues its
  // original's state does not redo its setup).
  void removePendingChanges(Change::Kind kind);
  bool hasModifierFunction() const { return static_cast<bool>(getModifierValue_); }

  bool speedHasBeenInitialized_ = false;
  bool needsUpdate_ = false;
  double lastPeriodCounter_ = 0;
  double lastPhase_ = 0;

 private:
  void startObservingEffect();
  void resolveIsRelative();

  const std::shared_ptr<Effect> effect_;
  const std::uint64_t sessionID_;
  EffectRunnerEnvironment environment_;
  std::weak_ptr<PresetRunState> runState_;
  std::function<double(std::int32_t)> getModifierValue_;
  bool isRelative_ = false;
  Clock clock_;
  bool isPaused_ = false;
  std::vector<Change> pendingChanges_;
  std::optional<OrderedEffectPixels> orderedPixels_;
  std::optional<EffectPixelCache> pixelCache_;
  bool didLogError_ = false;
  std::vector<platform::Observation> observations_;
};

}  // namespace tarnovel
