#pragma once

// Two leaf sources not driven by stored looks. The fallback source gives
// every fixture a value for every feature it has but pan/tilt, lamp and
// command, so that a feature no other source defines still has one; the
// mixer treats it as the fallback layer. The calibration source lights the
// fixture being calibrated (pointed by the calibration mode) and darkens
// every other; in the rotation mode the lit fixture sweeps its pan range
// after a short blackout, over and over (23 s: 3 s dark, a 20 s sweep).
//
//   auto fallback = std::make_shared<FallbackMixerSource>();   // priority (10, 0)
//   auto calibration = std::make_shared<CalibrationMixerSource>();   // priority (90, 0)
//   calibration->setSelectedFixture(fixture);
//   calibration->setMode(CalibrationMode::rotationDirection, now);
//
// Threads: the selected fixture and the angles are atomic boxes written by
// the calibration display; the mode and the rotation start sit behind
// `_modeLock`; everything else runs on the mixing queue.

#include "FPStorage/MixingSessionStore.h"
#include "TarnovelBase/Atomic.h"
#include "app/engine/MixerSource.h"
#include "platform/dispatch/Locks.h"

#include <memory>
#include <optional>

namespace tarnovel {

class FixtureInterface;

class FallbackMixerSource final : public MixerSource {
 public:
  FallbackMixerSource() : MixerSource({10, 0}) {}

  void prepareForSession(const MixingSession& session) override;
  MixerInput mixerInput(const FixtureSpec& spec, const MixerContext& context) override;

 private:
  std::unique_ptr<IntermediateFPStore> fpStore_;
};

enum class CalibrationMode : std::int64_t { homeAngle = 0, rotationDirection = 1, limits = 2 };

class CalibrationMixerSource final : public MixerSource {
 public:
  CalibrationMixerSource() : MixerSource({90, 0}) {}

  void setSelectedFixture(std::shared_ptr<const FixtureInterface> fixture) {
    selectedFixture_.setValue(std::move(fixture));
  }
  // Switching to the rotation mode restarts the rotation cycle at `time`.
  void setMode(CalibrationMode mode, double time);
  CalibrationMode mode() const;
  // Radians, for the limits mode.
  void setAngles(double pan, double tilt) {
    panAngle_.setValue(pan);
    tiltAngle_.setValue(tilt);
  }
  bool isBlackout() const { return blackout_; }
  double relativePanPhase() const { return relPanPhase_; }

  void prepareForSession(const MixingSession& session) override;
  void prepareOutput(const MixingTree& tree, const MixerContext& context) override;
  MixerInput mixerInput(const FixtureSpec& spec, const MixerContext& context) override;

 private:
  Atomic<std::shared_ptr<const FixtureInterface>> selectedFixture_{nullptr};
  Atomic<double> panAngle_{0.0};
  Atomic<double> tiltAngle_{0.0};
  CalibrationMode internalMode_ = CalibrationMode::homeAngle;
  double internalRotationStartTime_ = 0;
  mutable platform::UnfairLock _modeLock;
  bool blackout_ = false;
  double relPanPhase_ = 0;
  std::unique_ptr<IntermediateFPStore> fpStore_;
};

}  // namespace tarnovel
