#include "app/effects/movement/MovementEffectRunner.h"

#include "app/document/UserMovementPathsStore.h"
#include "app/effects/BuiltInMovementPathsStore.h"
#include "app/effects/runtime/EffectParameterDefaults.h"
#include "platform/dispatch/Queue.h"
#include "platform/log/Assert.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnovel {

namespace {

std::optional<std::string> textParameter(const Effect& effect, std::string_view key) {
  auto value = effectParameterValue(effect, key);
  if (!value) return std::nullopt;
  const std::string* text = value->stringValue();
  if (!text) return std::nullopt;
  return *text;
}

double finiteOrZero(double value) {
  return std::isfinite(value) ? value : 0;
}

}  // namespace

MovementEffectRunner::MovementEffectRunner(std::shared_ptr<Effect> effect, std::uint64_t sessionID,
                                           EffectRunnerEnvironment environment)
    : EffectRunnerBase(std::move(effect), sessionID, std::move(environment)) {}

bool MovementEffectRunner::changeRestartsClock(std::string_view key) {
  static constexpr std::array<std::string_view, 7> kKeepsRunning = {
      "duration", "phasing", "panOffset", "tiltOffset", "mirrorPan", "mirrorTilt", "relative"};
  return std::find(kKeepsRunning.begin(), kKeepsRunning.end(), key) == kKeepsRunning.end();
}

void MovementEffectRunner::didMake() {
  std::weak_ptr<EffectRunnerBase> weak = weak_from_this();
  auto queue = environment().mixingQueue;
  std::weak_ptr<Effect> weakEffect = effect();
  // Runs on the posting thread: it reads only the notification and the
  // effect's parameter, and hands the change to the mixing queue.
  movementPathsObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      std::string(kDocumentMovementPathsDidChangeNotification), nullptr,
      [weak, queue, weakEffect](const platform::Notification& notification) {
        auto identifier = notification.value<MovementPath::Identifier>(kMovementPathIdentifierKey);
        if (!identifier || !queue) return;
        auto effect = weakEffect.lock();
        if (!effect) return;
        auto text = textParameter(*effect, "movementPathIdentifier");
        if (!text || *text != identifier->stringValue()) return;
        queue->async([weak] {
          if (auto self = weak.lock()) self->enqueueMovementPathChange();
        });
      });
}

// ---- Changes

void MovementEffectRunner::applyChanges(const std::vector<Change>& changes, double frameTime) {
  bool restart = false;
  for (const auto& change : changes) applyChange(change, frameTime, restart);
  if (restart) setClockTime(frameTime);
}

void MovementEffectRunner::applyChange(const Change& change, double frameTime, bool& restart) {
  switch (change.kind) {
    case Change::Kind::parameter:
      if (change.key == "duration") {
        Timing timing = timing_;
        changeTimingDuration(timing, patternDoubleParameter(*effect(), "duration"), frameTime);
        timing_ = std::get<ClockTiming>(timing);
        return;
      }
      readParameters();
      if (changeRestartsClock(change.key)) restart = true;
      return;
    case Change::Kind::modifier:
      if (change.modifier == MetaModifier::speed) changeClockSpeed(timing_, change.time);
      return;
    case Change::Kind::fixturesOrPixelOrder:
      return;
    case Change::Kind::initialization:
    case Change::Kind::movementPath:
      readParameters();
      return;
  }
}

void MovementEffectRunner::readParameters() {
  const Effect& effect = *this->effect();
  timing_.duration = patternDoubleParameter(effect, "duration");
  phasing_ = patternDoubleParameter(effect, "phasing");
  panOffset_ = patternDoubleParameter(effect, "panOffset") * std::numbers::pi / 180;
  tiltOffset_ = patternDoubleParameter(effect, "tiltOffset") * std::numbers::pi / 180;
  mirrorPan_ = patternBoolParameter(effect, "mirrorPan");
  mirrorTilt_ = patternBoolParameter(effect, "mirrorTilt");
  // An identifier that names nothing (or a deleted user path) keeps the
  // path found before, if any.
  auto text = textParameter(effect, "movementPathIdentifier");
  if (!text) return;
  auto identifier = MovementPath::Identifier::fromString(*text);
  if (!identifier) return;
  std::shared_ptr<Document> document;
  if (environment().currentSessionDocument) document = environment().currentSessionDocument();
  auto path = pathForIdentifier(*identifier, document.get());
  if (!path || path->keyPositions.size() < 2) return;
  movementPathInterpolator_.emplace(std::move(*path));
}

// ---- Frames

void MovementEffectRunner::prepare(std::int64_t mixingTreeID, std::uint64_t sessionID, double frameTime) {
  const double speedBefore = timing_.speed;
  EffectRunnerBase::prepare(mixingTreeID, sessionID, frameTime);
  Timing timing = timing_;
  updateTiming(timing, clock().time(frameTime), clock().baseTime, lastPeriodCounter_, lastPhase_,
               environment());
  timing_ = std::get<ClockTiming>(timing);
  // Without a usable duration the effect stands at the start of its path.
  if (!(timing_.duration > 0) || !std::isfinite(timing_.duration)) timing_.period = 0;
  // A phasing and offset that sum below 0 count from the end of the cycle.
  double phasing = std::fmod(finiteOrZero(phasing_ + modifierValue(Modifier::timeOffset, 0)), 1.0);
  if (phasing < 0) phasing += 1;
  effectivePhasing_ = phasing < 1 ? phasing : 0;
  auto& flag = outputFlags_[static_cast<std::size_t>(mixingTreeID - 1)];
  if (!flag || speedBefore > 0) needsUpdate_ = true;
  flag = true;
}

FixturePosition MovementEffectRunner::pixelOffset(double location) const {
  const double place = std::abs(location);
  const double period = timing_.period;
  double phase = 0;
  if (period > 0 && std::isfinite(period)) {
    double remainder = std::fmod(effectivePhasing_ * place * period + timing_.effectTime, period);
    if (remainder < 0) remainder += period;
    phase = std::isfinite(remainder) ? remainder / period : 0;
  }
  FixturePosition result;
  if (movementPathInterpolator_) {
    result = movementPathInterpolator_->position(phase);
    // A degenerate path must not carry a NaN into the output.
    result.panAngle = finiteOrZero(result.panAngle);
    result.tiltAngle = finiteOrZero(result.tiltAngle);
  }
  result.panAngle += panOffset_ * place;
  result.tiltAngle += tiltOffset_ * place;
  if (location < 0) {
    if (mirrorPan_) result.panAngle = -result.panAngle;
    if (mirrorTilt_) result.tiltAngle = -result.tiltAngle;
  }
  return result;
}

void MovementEffectRunner::applyToNode(const FixtureSpec&, FPCNodeSelector, IntermediateFPCNode& node,
                                       double location) {
  if (!std::isfinite(location)) return;
  const FixturePosition offset = pixelOffset(location);
  // A level without pan/tilt reads as the default and refuses the write, so
  // such a node is not given one.
  PanTiltPayload payload = node.panTiltPayload();
  payload.panAngle += offset.panAngle;
  payload.tiltAngle += offset.tiltAngle;
  node.setPanTiltPayload(payload);
}

// ---- Copies

std::shared_ptr<EffectRunnerBase> MovementEffectRunner::makeSimilarRunner(std::shared_ptr<Effect> effect,
                                                                          std::uint64_t sessionID) const {
  return make<MovementEffectRunner>(std::move(effect), sessionID, environment());
}

void MovementEffectRunner::takeOverStateOf(const MovementEffectRunner& original) {
  timing_ = original.timing_;
  phasing_ = original.phasing_;
  effectivePhasing_ = original.effectivePhasing_;
  movementPathInterpolator_ = original.movementPathInterpolator_;
  panOffset_ = original.panOffset_;
  tiltOffset_ = original.tiltOffset_;
  mirrorPan_ = original.mirrorPan_;
  mirrorTilt_ = original.mirrorTilt_;
  speedHasBeenInitialized_ = original.speedHasBeenInitialized_;
  lastPeriodCounter_ = original.lastPeriodCounter_;
  lastPhase_ = original.lastPhase_;
}

std::shared_ptr<EffectRunner> MovementEffectRunner::copyForSession(
    std::optional<std::uint64_t> sessionID) const {
  auto copy = EffectRunnerBase::copyForSession(sessionID);
  std::static_pointer_cast<MovementEffectRunner>(copy)->takeOverStateOf(*this);
  return copy;
}

std::shared_ptr<EffectRunnerBase> MovementEffectRunner::copyForUpdatedEffect(
    std::shared_ptr<Effect> updatedEffect, std::uint64_t sessionID) const {
  auto copy = EffectRunnerBase::copyForUpdatedEffect(std::move(updatedEffect), sessionID);
  std::static_pointer_cast<MovementEffectRunner>(copy)->takeOverStateOf(*this);
  return copy;
}

}  // namespace tarnovel
