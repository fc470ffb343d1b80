#pragma once

// The runner of movement effects: every pixel of the effect follows the
// effect's movement path in pan and tilt, one cycle per "duration" seconds
// at speed 1, shifted by "phasing" cycles per place in the pixel order, with
// "panOffset" / "tiltOffset" degrees added per place and the mirrored side
// of a mirrored order optionally negated. The position is added to the pan/
// tilt payload each node already holds.
//
//   auto runner = EffectRunnerBase::make<MovementEffectRunner>(effect, sessionID, environment);
//
// Threads: changes, frames and pixels run on the mixing queue. Edits of the
// project's user paths are heard on the posting (main) thread, which only
// reads the effect's path identifier and hands a path change to the mixing
// queue; the next frame rebuilds the interpolator from the edited path.

#include "app/effects/movement/MovementPathInterpolator.h"
#include "app/effects/runtime/EffectRunnerBase.h"
#include "platform/notify/NotificationCenter.h"

#include <array>
#include <optional>
#include <string_view>

namespace tarnovel {

class MovementEffectRunner final : public EffectRunnerBase {
 public:
  MovementEffectRunner(std::shared_ptr<Effect> effect, std::uint64_t sessionID,
                       EffectRunnerEnvironment environment);

  // Whether a change of the parameter starts the cycle again.
  static bool changeRestartsClock(std::string_view key);

  void prepare(std::int64_t mixingTreeID, std::uint64_t sessionID, double frameTime) override;
  std::shared_ptr<EffectRunner> copyForSession(std::optional<std::uint64_t> sessionID) const override;
  std::shared_ptr<EffectRunnerBase> copyForUpdatedEffect(std::shared_ptr<Effect> updatedEffect,
                                                         std::uint64_t sessionID) const override;

  const ClockTiming& timing() const { return timing_; }
  double effectivePhasing() const { return effectivePhasing_; }
  const std::optional<MovementPathInterpolator>& movementPathInterpolator() const {
    return movementPathInterpolator_;
  }
  // The offset (radians) that the pixel at location L gets before the
  // payload: path position at its phase, offsets per place, mirroring.
  FixturePosition pixelOffset(double location) const;

 protected:
  void applyChanges(const std::vector<Change>& changes, double frameTime) override;
  void applyToNode(const FixtureSpec& spec, FPCNodeSelector selector, IntermediateFPCNode& node,
                   double location) override;
  std::shared_ptr<EffectRunnerBase> makeSimilarRunner(std::shared_ptr<Effect> effect,
                                                      std::uint64_t sessionID) const override;
  std::string_view className() const override { return "MovementEffectRunner"; }
  void didMake() override;

 private:
  void applyChange(const Change& change, double frameTime, bool& restart);
  void readParameters();
  void takeOverStateOf(const MovementEffectRunner& original);

  ClockTiming timing_{0, 0, 0, 0};
  double phasing_ = 0;
  double effectivePhasing_ = 0;
  std::optional<MovementPathInterpolator> movementPathInterpolator_;
  double panOffset_ = 0;
  double tiltOffset_ = 0;
  bool mirrorPan_ = false;
  bool mirrorTilt_ = false;
  std::array<bool, 32> outputFlags_{};
  platform::NotificationObserver movementPathsObserver_;
};

}  // namespace tarnovel
