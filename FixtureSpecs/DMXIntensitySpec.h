#pragma once

// The dimmer of a DMX fixture: one intensity channel (with an optional fine
// channel) per beam group, and possibly a master intensity channel over
// several groups, driven full or zero by the profile's intensity merge mode.
// A fixture without any dimmer can still have the feature when its colour
// channels can dim: the spec then writes nothing and the colour spec scales
// its colours by the intensity payload (on the colour spec's beam groups).

#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/WrappedCapability.h"
#include "TarnovelBase/SharedEnumerations.h"

#include <optional>
#include <string_view>
#include <vector>

namespace tarnovel {

class DMXIntensitySpec final : public DMXFeatureSpec, public IntensitySpec {
 public:
  static constexpr std::string_view className = "DMXIntensitySpec";

  struct BeamGroupSpec {
    // The segment of the group's lowest beam, or the master channel.
    BeamGroupDesignation designation = BeamGroupDesignation::segments(0);
    ChannelHandlesPair chH;
    ScalarValueTransformer intensity;
  };

  // Throws FixtureSpecError (see the class comment of DMXFeatureSpec).
  explicit DMXIntensitySpec(const DMXFeatureSpecInputs& inputs);

  // The mode's intensity capabilities by the beams they drive; a channel
  // over several finer ones is a master.
  static std::optional<PrecursorBeamGroups> precursorBeamGroups(const ZQPersonality& personality,
                                                                std::int64_t numberOfBeams);
  // Full intensity.
  static void writeDefaultPayload(FPCNode& node);

  void writeChannelValues(FixtureStateInterface& fixtureState) const override;
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeZeroPayload(FPCNode& node) const override;
  // Clamps the intensity into 0 ... 1; never fails.
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const override;

  bool simulatesIntensityViaColor() const override { return simulatesIntensityViaColor_; }

  const std::vector<BeamGroupSpec>& beamGroupSpecs() const { return bgSpecs_; }
  ZQMergeMode mergeMode() const { return mergeMode_; }

 private:
  bool simulatesIntensityViaColor_ = false;
  std::vector<BeamGroupSpec> bgSpecs_;
  ZQMergeMode mergeMode_ = ZQMergeMode::standard;
};

}  // namespace tarnovel
