#pragma once

// Pan and tilt of a moving light, per beam group: the angles on their coarse
// and fine channels, spread linearly over the fixture type's whole travel,
// and endless rotation of either axis in either direction at a speed. The
// fixture's limits act only by clamping the angles into the allowed ranges,
// never by rescaling. Angles are radians; rotation speeds are rotations per
// second.

#include "FixtureSpecs/BeamGroup.h"
#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/DMXFeatureSpecChannelsManager.h"
#include "FixtureSpecs/ScalarValueTransformer.h"
#include "TarnovelBase/FixturePosition.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnovel {

class DMXPanTiltSpec final : public DMXFeatureSpec, public PanTiltSpec {
 public:
  static constexpr std::string_view className = "DMXPanTiltSpec";

  enum class MovingLightDimension : std::uint8_t { pan = 0, tilt = 1 };

  // One dimension of one beam group. An empty dimension (the group lacks a
  // pan or a tilt capability) has no handles, no transformer and no modes.
  struct DimensionSpec {
    ChannelHandlesPair finiteChH;
    std::optional<ScalarValueTransformer> finite;
    // The rotation channel; never a fine one.
    ChannelHandlesPair infiniteChH;
    // Rotation speed to DMX, by InfiniteMovementMode raw value (0 stopped,
    // 1 clockwise, 2 counter-clockwise).
    std::array<std::optional<ScalarValueTransformer>, 3> infiniteModes{};
  };

  struct BeamGroupSpec {
    // The segment of the group's first beam: the node its payload is read from.
    std::uint16_t segmentIndex = 0;
    std::array<DimensionSpec, 2> dim{};

    const DimensionSpec& operator[](MovingLightDimension d) const { return dim[static_cast<std::size_t>(d)]; }
  };

  // The pan capabilities decide the groups; tilt, fine and rotation
  // capabilities are looked up per group. None without pan capabilities.
  static std::optional<PrecursorBeamGroups> precursorBeamGroups(const ZQPersonality& personality,
                                                                std::int64_t numberOfBeams);

  // Throws FixtureSpecError::featureNotSupported when no beam group has both
  // a pan and a tilt capability, and internalInconsistency for an unusable
  // group (no capabilities, a master group, no beams).
  explicit DMXPanTiltSpec(const DMXFeatureSpecInputs& inputs);

  ClosedRange<double> physicalPanRange() const override { return physicalPanRange_; }
  ClosedRange<double> allowedPanRange() const override { return allowedPanRange_; }
  ClosedRange<double> physicalTiltRange() const override { return physicalTiltRange_; }
  ClosedRange<double> allowedTiltRange() const override { return allowedTiltRange_; }
  bool supportsInfinitePan() const override { return supportsInfinitePanCW_ || supportsInfinitePanCCW_; }
  bool supportsInfinitePanCW() const override { return supportsInfinitePanCW_; }
  bool supportsInfinitePanCCW() const override { return supportsInfinitePanCCW_; }
  ClosedRange<double> infinitePanSpeedRange() const override { return infinitePanSpeedRange_; }
  bool supportsInfiniteTilt() const override { return supportsInfiniteTiltCW_ || supportsInfiniteTiltCCW_; }
  bool supportsInfiniteTiltCW() const override { return supportsInfiniteTiltCW_; }
  bool supportsInfiniteTiltCCW() const override { return supportsInfiniteTiltCCW_; }
  ClosedRange<double> infiniteTiltSpeedRange() const override { return infiniteTiltSpeedRange_; }
  const std::vector<BeamGroupSpec>& beamGroupSpecs() const { return bgSpecs_; }

  // Shared by every pan/tilt spec, false at start: while set (the moving-light
  // calibration is open) the output does not clamp the angles into the
  // allowed ranges, so that the user can move the fixture beyond its current
  // limits while setting them. constrainPayload clamps regardless.
  static bool ignoresAllowedRanges() { return ignoresAllowedRangesBox().load(std::memory_order_relaxed); }
  static void setIgnoresAllowedRanges(bool ignores) {
    ignoresAllowedRangesBox().store(ignores, std::memory_order_relaxed);
  }
  template <class Change>
  static void modifyIgnoresAllowedRanges(Change&& change) {
    bool value = ignoresAllowedRanges();
    std::forward<Change>(change)(value);
    setIgnoresAllowedRanges(value);
  }

  // The position clamped into the allowed ranges (a value at or below the
  // lower bound becomes the lower bound, then the smaller of it and the
  // upper bound is taken).
  FixturePosition clampedPosition(FixturePosition position) const;

  // Pan 0, tilt pi/2, both axes stopped.
  static void writeDefaultPayload(FPCNode& node);
  void writeChannelValues(FixtureStateInterface& fixtureState) const override;
  // Both: pan 0, tilt the smaller of pi/2 and the allowed upper bound, stopped.
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeZeroPayload(FPCNode& node) const override;
  // Clamps the angles into the allowed ranges and the speeds into the speed
  // ranges; badParameter for a rotation direction the fixture lacks.
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const override;

 private:
  static std::atomic<bool>& ignoresAllowedRangesBox();
  void writeRotation(const DimensionSpec& dimension, std::int8_t mode, double speed) const;

  ClosedRange<double> physicalPanRange_;
  ClosedRange<double> allowedPanRange_;
  ClosedRange<double> physicalTiltRange_;
  ClosedRange<double> allowedTiltRange_;
  bool supportsInfinitePanCW_ = false;
  bool supportsInfinitePanCCW_ = false;
  ClosedRange<double> infinitePanSpeedRange_;
  bool supportsInfiniteTiltCW_ = false;
  bool supportsInfiniteTiltCCW_ = false;
  ClosedRange<double> infiniteTiltSpeedRange_;
  std::vector<BeamGroupSpec> bgSpecs_;
};

// The position clamped into the spec's allowed ranges, for any pan/tilt
// spec (the pan/tilt pane, the position display and the aggregators use it).
FixturePosition clampedPosition(const PanTiltSpec& spec, FixturePosition position);

}  // namespace tarnovel
