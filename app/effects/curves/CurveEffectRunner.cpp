#include "app/effects/curves/CurveEffectRunner.h"

#include "TarnovelBase/BaseFunctions.h"
#include "TarnovelBase/WrappedCurve.h"
#include "app/effects/runtime/EffectParameterDefaults.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tarnovel {

CurveEffectRunner::CurveEffectRunner(std::shared_ptr<Effect> effect, std::uint64_t sessionID,
                                     EffectRunnerEnvironment environment)
    : EffectRunnerBase(effect, sessionID, std::move(environment)), feature_(effect->feature()) {}

bool CurveEffectRunner::changeRestartsClock(std::string_view key) {
  if (key.starts_with("wrappedCurve") || key.starts_with("shift")) return false;
  return key != "colorModel" && key != "duration" && key != "mirrorPan" && key != "mirrorTilt" &&
         key != "relative";
}

// ---- Changes

void CurveEffectRunner::applyChanges(const std::vector<Change>& changes, double frameTime) {
  bool rebuild = false;
  bool restart = false;
  for (const auto& change : changes) applyChange(change, frameTime, rebuild, restart);
  if (rebuild) rebuildApplier();
  if (restart) setClockTime(frameTime);
}

void CurveEffectRunner::readTiming() {
  const double duration = patternDoubleParameter(*effect(), "duration");
  if (patternBoolParameter(*effect(), "beatControlled")) {
    if (!std::holds_alternative<BeatTiming>(timing_)) timing_ = BeatTiming{0, 0, 0, 0, 0};
    std::get<BeatTiming>(timing_).effectiveBeatMultiplier =
        effectiveBeatMultiplier(*effect(), modifierValue(Modifier::beatMultiplier, 0));
    return;
  }
  if (!std::holds_alternative<ClockTiming>(timing_))
    timing_ = ClockTiming{0, modifierValue(Modifier::effectSpeed, 1.0), duration, 0};
  std::get<ClockTiming>(timing_).duration = duration;
}

void CurveEffectRunner::applyChange(const Change& change, double frameTime, bool& rebuild, bool& restart) {
  const bool isBeat = std::holds_alternative<BeatTiming>(timing_);
  switch (change.kind) {
    case Change::Kind::parameter:
      if (change.key == "duration") {
        if (!isBeat) changeTimingDuration(timing_, patternDoubleParameter(*effect(), "duration"), frameTime);
        return;
      }
      readTiming();
      rebuild = true;
      if (changeRestartsClock(change.key)) restart = true;
      return;
    case Change::Kind::initialization:
      readTiming();
      rebuild = true;
      return;
    case Change::Kind::modifier:
      if (change.modifier == MetaModifier::speed) {
        if (!isBeat) changeClockSpeed(std::get<ClockTiming>(timing_), change.time);
      } else if (change.modifier == MetaModifier::beatMultiplier) {
        if (isBeat)
          std::get<BeatTiming>(timing_).effectiveBeatMultiplier =
              effectiveBeatMultiplier(*effect(), modifierValue(Modifier::beatMultiplier, 0));
      } else if (change.modifier == MetaModifier::timeOffset) {
        rebuild = true;
      }
      return;
    case Change::Kind::fixturesOrPixelOrder:
    case Change::Kind::movementPath:
      return;
  }
}

void CurveEffectRunner::rebuildApplier() {
  applier_.reset();
  const Effect& effect = *this->effect();
  const auto colorModel = effectColorModelFromRawValue(patternIntegerParameter(effect, "colorModel"));
  const std::size_t count = subfeatureCount(feature_);
  const double timeOffset = modifierValue(Modifier::timeOffset, 0);
  std::vector<Curve> curves;
  std::vector<double> offsets;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string index = std::to_string(i);
    // A stored value that is not a curve plays the subfeature's default.
    std::shared_ptr<WrappedCurve> wrapped;
    if (auto value = effectParameterValue(effect, "wrappedCurve" + index))
      wrapped = value->objectAs<WrappedCurve>();
    if (!wrapped) {
      if (auto fallback = effectDefaultParameterValue("wrappedCurve" + index, feature_, EffectClass::curve))
        wrapped = fallback->template objectAs<WrappedCurve>();
      logErrorOnce("reading the curve of",
                   fmt::format("\"wrappedCurve{}\" is not a curve; the default curve plays instead.", index));
    }
    curves.push_back(wrapped ? wrapped->curve() : Curve());
    offsets.push_back(patternDoubleParameter(effect, "shift" + index) + timeOffset);
  }
  auto applier = CurveApplier::make(feature_, colorModel, std::move(curves), std::move(offsets),
                                    patternBoolParameter(effect, "mirrorPan"),
                                    patternBoolParameter(effect, "mirrorTilt"));
  if (!applier) return;
  applier_ = std::move(*applier);
  ++applierBuildCount_;
}

// ---- Frames

void CurveEffectRunner::prepare(std::int64_t mixingTreeID, std::uint64_t sessionID, double frameTime) {
  EffectRunnerBase::prepare(mixingTreeID, sessionID, frameTime);
  updateTiming(timing_, clock().time(frameTime), clock().baseTime, lastPeriodCounter_, lastPhase_,
               environment());
  auto& flag = outputFlags_[static_cast<std::size_t>(mixingTreeID - 1)];
  if (!(flag && standsStill(timing_))) needsUpdate_ = true;
  flag = true;
}

void CurveEffectRunner::applyToFixture(const FixtureSpec& spec, IntermediateFPContainer& container) {
  if (!applier_) return;
  EffectRunnerBase::applyToFixture(spec, container);
}

void CurveEffectRunner::applyToNode(const FixtureSpec& spec, FPCNodeSelector, IntermediateFPCNode& node,
                                    double location) {
  if (!applier_ || !std::isfinite(location)) return;
  applier_->apply(node, timing_, spec, location);
}

// ---- Copies

std::shared_ptr<EffectRunnerBase> CurveEffectRunner::makeSimilarRunner(std::shared_ptr<Effect> effect,
                                                                       std::uint64_t sessionID) const {
  return make<CurveEffectRunner>(std::move(effect), sessionID, environment());
}

std::shared_ptr<EffectRunner> CurveEffectRunner::copyForSession(
    std::optional<std::uint64_t> sessionID) const {
  auto copy = std::static_pointer_cast<CurveEffectRunner>(EffectRunnerBase::copyForSession(sessionID));
  copy->timing_ = timing_;
  copy->speedHasBeenInitialized_ = speedHasBeenInitialized_;
  return copy;
}

std::shared_ptr<EffectRunnerBase> CurveEffectRunner::copyForUpdatedEffect(
    std::shared_ptr<Effect> updatedEffect, std::uint64_t sessionID) const {
  auto copy = std::static_pointer_cast<CurveEffectRunner>(
      EffectRunnerBase::copyForUpdatedEffect(std::move(updatedEffect), sessionID));
  copy->timing_ = timing_;
  copy->speedHasBeenInitialized_ = speedHasBeenInitialized_;
  return copy;
}

}  // namespace tarnovel
