#include "app/effects/patterns/PatternEffectRunner.h"

#include "TarnovelBase/BaseFunctions.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace tarnovel {

PatternEffectRunner::PatternEffectRunner(std::shared_ptr<Effect> effect, std::uint64_t sessionID,
                                         EffectRunnerEnvironment environment)
    : EffectRunnerBase(effect, sessionID, std::move(environment)),
      feature_(effect->feature()),
      timing_(makeTiming(*effect, nullptr)) {}

EffectRunnerBase::Timing PatternEffectRunner::makeTiming(const Effect& effect,
                                                         const EffectRunnerBase* modifiers) {
  if (patternBoolParameter(effect, "beatControlled")) {
    BeatTiming beat;
    beat.effectiveBeatMultiplier = 0;
    beat.effectiveBeatMultiplier = EffectRunnerBase::effectiveBeatMultiplier(
        effect, modifiers ? modifiers->modifierValue(Modifier::beatMultiplier, 0) : 0);
    return beat;
  }
  ClockTiming clock;
  clock.speed = modifiers ? modifiers->modifierValue(Modifier::effectSpeed, 1.0) : 1.0;
  clock.duration = patternDoubleParameter(effect, "duration");
  return clock;
}

std::uint64_t PatternEffectRunner::effectiveBeatMultiplier() const {
  return EffectRunnerBase::effectiveBeatMultiplier(*effect(), modifierValue(Modifier::beatMultiplier, 0));
}

bool PatternEffectRunner::parameterChangeRestarts(std::string_view key) {
  static constexpr std::array<std::string_view, 25> kKeepsRunning{
      "duration",          "phase",           "values",
      "chaseShift",        "chaseDelay",      "chaseSmoothness",
      "scannerSmoothness", "scannerNoise",    "yoYoCenter",
      "yoYoSteepness",     "rainLength",      "rainDistance",
      "rainSmoothness",    "rainNoise",       "meteorLength",
      "meteorDistance",    "meteorTrail",     "meteorUseValuesAsPalette",
      "snakesMinLength",   "snakesMaxLength", "snakesMinDistance",
      "snakesMaxDistance", "snakesSpeed",     "snakesSmoothness",
      "snakesNoise"};
  return std::find(kKeepsRunning.begin(), kKeepsRunning.end(), key) == kKeepsRunning.end();
}

// ---- Changes

void PatternEffectRunner::applyChanges(const std::vector<Change>& changes, double frameTime) {
  bool rebuild = false;
  bool restart = false;
  for (const auto& change : changes) handleChange(change, frameTime, rebuild, restart);
  if (rebuild) rebuildApplier();
  if (restart) setClockTime(frameTime);
}

void PatternEffectRunner::rebuildApplier() {
  applier_.reset();
  const auto& cache = pixelCache();
  if (effect()->extent().isEmpty() || !cache || cache->pixelCount() < 1 || !hasModifierFunction()) return;
  auto type = patternApplierType(feature_);
  if (!type) return;
  // Setup errors are not reported: the effect writes nothing until a later
  // change builds an applier.
  auto applier = makePatternApplier(
      *type, cache->pixelCount(), *effect(), [this](Modifier modifier) { return modifierValue(modifier, 0); },
      random_.next());
  if (!applier) return;
  applier_ = std::move(*applier);
  ++applierBuildCount_;
}

void PatternEffectRunner::handleChange(const Change& change, double frameTime, bool& rebuild, bool& restart) {
  const bool isBeat = std::holds_alternative<BeatTiming>(timing_);
  switch (change.kind) {
    case Change::Kind::parameter: {
      if (change.key == "duration") {
        if (isBeat) return;
        changeTimingDuration(timing_, patternDoubleParameter(*effect(), "duration"), frameTime);
        return;
      }
      const bool beatControlled = patternBoolParameter(*effect(), "beatControlled");
      if (beatControlled != isBeat) timing_ = makeTiming(*effect(), this);
      if (auto* beat = std::get_if<BeatTiming>(&timing_))
        beat->effectiveBeatMultiplier = effectiveBeatMultiplier();
      else
        std::get<ClockTiming>(timing_).duration = patternDoubleParameter(*effect(), "duration");
      rebuild = true;
      if (parameterChangeRestarts(change.key)) restart = true;
      return;
    }
    case Change::Kind::modifier:
      if (change.modifier == MetaModifier::speed) {
        if (!isBeat) changeClockSpeed(std::get<ClockTiming>(timing_), change.time);
      } else if (change.modifier == MetaModifier::beatMultiplier) {
        if (isBeat) std::get<BeatTiming>(timing_).effectiveBeatMultiplier = effectiveBeatMultiplier();
      } else if (applier_ && applier_->needsRebuild(change.modifier)) {
        rebuild = true;
      }
      return;
    case Change::Kind::initialization:
      rebuild = true;
      return;
    case Change::Kind::fixturesOrPixelOrder: {
      const std::int64_t count = pixelCache() ? pixelCache()->pixelCount() : 0;
      if (applier_ ? applier_->pixelCount() != count : count != 0) rebuild = true;
      return;
    }
    case Change::Kind::movementPath:
      return;
  }
}

// ---- Frames

void PatternEffectRunner::prepare(std::int64_t mixingTreeID, std::uint64_t sessionID, double frameTime) {
  EffectRunnerBase::prepare(mixingTreeID, sessionID, frameTime);
  if (!applier_ || applier_->pixelCount() == 0) return;
  const double effectTime = clock().time(frameTime);
  updateTiming(timing_, effectTime, clock().baseTime, lastPeriodCounter_, lastPhase_, environment());
  if (auto prepared = applier_->prepare(timing_); !prepared)
    logErrorOnce("preparing", prepared.error().description());
  auto& flag = outputFlags_[static_cast<std::size_t>(mixingTreeID - 1)];
  if (!(flag && standsStill(timing_))) needsUpdate_ = true;
  flag = true;
}

void PatternEffectRunner::applyToFixture(const FixtureSpec& spec, IntermediateFPContainer& container) {
  if (!applier_ || applier_->pixelCount() == 0) return;
  EffectRunnerBase::applyToFixture(spec, container);
}

void PatternEffectRunner::applyToNode(const FixtureSpec& spec, FPCNodeSelector, IntermediateFPCNode& node,
                                      double location) {
  if (!applier_) return;
  if (!(location >= 0) || location >= static_cast<double>(applier_->pixelCount())) return;
  const auto pixel = static_cast<std::int64_t>(location);
  if (auto applied = applier_->apply(pixel, node, timing_, spec); !applied)
    logErrorOnce("calculating pixel value for", applied.error().description());
}

// ---- Copies

std::shared_ptr<EffectRunnerBase> PatternEffectRunner::makeSimilarRunner(std::shared_ptr<Effect> effect,
                                                                         std::uint64_t sessionID) const {
  return make<PatternEffectRunner>(std::move(effect), sessionID, environment());
}

void PatternEffectRunner::takeOverStateOf(const PatternEffectRunner& original) {
  timing_ = original.timing_;
  applier_ = original.applier_;
  random_ = original.random_;
  removePendingChanges(Change::Kind::initialization);
}

std::shared_ptr<EffectRunner> PatternEffectRunner::copyForSession(
    std::optional<std::uint64_t> sessionID) const {
  auto copy = EffectRunnerBase::copyForSession(sessionID);
  std::static_pointer_cast<PatternEffectRunner>(copy)->takeOverStateOf(*this);
  return copy;
}

std::shared_ptr<EffectRunnerBase> PatternEffectRunner::copyForUpdatedEffect(
    std::shared_ptr<Effect> updatedEffect, std::uint64_t sessionID) const {
  auto copy = EffectRunnerBase::copyForUpdatedEffect(std::move(updatedEffect), sessionID);
  std::static_pointer_cast<PatternEffectRunner>(copy)->takeOverStateOf(*this);
  return copy;
}

}  // namespace tarnovel
