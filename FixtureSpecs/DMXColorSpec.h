#pragma once

// The colour mixing of a DMX fixture: additive red, green and blue or
// subtractive cyan, magenta and yellow, five additional emitters (cool
// white, warm white, amber, lime, ultraviolet), a colour-temperature filter,
// a green-saturation channel and a crossfade-to-colour channel. Colour can
// differ per beam group: each group has its own channels, and a master group
// (a colour section over the others) is driven full or zero by the
// profile's colour merge mode. The colour spec is the first spec built for a
// fixture, so that the intensity spec can dim through it.

#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/WrappedCapability.h"
#include "TarnovelBase/SharedEnumerations.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnovel {

class DMXColorSpec final : public DMXFeatureSpec, public ColorSpec {
 public:
  static constexpr std::string_view className = "DMXColorSpec";

  // A value 0 ... 1 onto 0 ... 255 of one component channel.
  struct ColorComponentSpec {
    ChannelHandlesPair chH;
    ScalarValueTransformer intensity;
  };
  struct TemperatureSpec {
    ChannelHandlesPair chH;
    // The filter's off setting (its middle value is sent for temperature 0).
    std::optional<ScalarValueTransformer> off;
    // Kelvin onto the linear setting's range.
    std::optional<ScalarValueTransformer> linear;
  };
  struct GreenSatSpec {
    ChannelHandlesPair chH;
    std::optional<ScalarValueTransformer> neutral;   // only its output range counts
    std::optional<ScalarValueTransformer> negative;  // -1 ... 0
    std::optional<ScalarValueTransformer> positive;  // 0 ... 1
  };
  struct XfadeSpec {
    ChannelHandlesPair chH;
    ScalarValueTransformer xfade;
  };

  class BeamGroupSpec final : public ColorBeamGroupSpec {
   public:
    BeamGroupDesignation designation = BeamGroupDesignation::segments(0);
    bool rgb = false;
    bool cmy = false;
    // Red, green, blue or cyan, magenta, yellow.
    std::optional<std::array<ColorComponentSpec, 3>> main;
    std::optional<ColorComponentSpec> coolWhite;
    std::optional<ColorComponentSpec> warmWhite;
    std::optional<ColorComponentSpec> amber;
    std::optional<ColorComponentSpec> lime;
    std::optional<ColorComponentSpec> ultraviolet;
    std::optional<TemperatureSpec> temperature;
    std::optional<GreenSatSpec> greenSat;
    std::optional<XfadeSpec> xfade;

    bool supportsRGB() const override { return rgb; }
    bool supportsCMY() const override { return cmy; }
    bool supportsCoolWhite() const override { return coolWhite.has_value(); }
    bool supportsWarmWhite() const override { return warmWhite.has_value(); }
    bool supportsAmber() const override { return amber.has_value(); }
    bool supportsLime() const override { return lime.has_value(); }
    bool supportsUltraviolet() const override { return ultraviolet.has_value(); }
  };

  // Throws FixtureSpecError (see the class comment of DMXFeatureSpec).
  explicit DMXColorSpec(const DMXFeatureSpecInputs& inputs);

  // The mode's colour component, colour filter, green saturation and
  // crossfade capabilities grouped into beam groups whose leading components
  // are complete (makeColorPrecursorBeamGroups).
  static std::optional<PrecursorBeamGroups> precursorBeamGroups(const ZQPersonality& personality,
                                                                std::int64_t numberOfBeams);
  // Colour beam groups: the capabilities of the first leading component
  // ("Red" of red, green and blue; "Cyan" of cyan, magenta and yellow; else
  // the first present of the emitters, the filter, green saturation and the
  // crossfade) are partitioned; each group keeps the capabilities with
  // exactly its beams, when they complete the leading components. The
  // capabilities left on beams no group took are grouped again, and
  // filter, green saturation and crossfade capabilities on all beams that
  // are still left form a last master group.
  static PrecursorBeamGroups makeColorPrecursorBeamGroups(const std::vector<WrappedCapability>& capabilities,
                                                          std::int64_t numberOfBeams,
                                                          bool allowsMasterGroups);
  // Whether a group can dim: it has red, green and blue, or an emitter.
  static bool colorCanSimulateIntensity(
      const std::optional<std::vector<PrecursorBeamGroup>>& precursorBeamGroups);
  // White.
  static void writeDefaultPayload(FPCNode& node);

  void writeChannelValues(FixtureStateInterface& fixtureState) const override;
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeZeroPayload(FPCNode& node) const override;
  // The colour in the fixture's model (RGB, else CMY, else white), the
  // amounts clamped; never fails.
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const override;

  // ---- ColorSpec
  bool supportsRGB() const override { return supportsRGB_; }
  bool supportsCMY() const override { return supportsCMY_; }
  bool supportsAdditionalColors() const override { return supportsAdditionalColors_; }
  bool supportsCoolWhite() const override { return supportsCoolWhite_; }
  bool supportsWarmWhite() const override { return supportsWarmWhite_; }
  bool supportsAmber() const override { return supportsAmber_; }
  bool supportsLime() const override { return supportsLime_; }
  bool supportsUltraviolet() const override { return supportsUltraviolet_; }
  bool supportsColorTemperature() const override { return supportsColorTemperature_; }
  bool supportsColorTemperatureOff() const override { return supportsColorTemperatureOff_; }
  ClosedRange<double> colorTemperatureRange() const override { return colorTemperatureRange_; }
  bool supportsGreenSaturation() const override { return supportsGreenSaturation_; }
  bool supportsXfadeToColor() const override { return supportsXfadeToColor_; }
  // An index outside the ordinary groups stops the program.
  const ColorBeamGroupSpec& beamGroupSpec(std::uint16_t groupIndex) const override;

  // Every group, the master included, in the order of the precursor groups.
  const std::vector<BeamGroupSpec>& beamGroupSpecs() const { return bgSpecs_; }
  ZQMergeMode mergeMode() const { return mergeMode_; }
  bool simulatesIntensityViaColor() const { return simulatesIntensityViaColor_; }

 private:
  BeamGroupSpec makeBeamGroupSpec(const PrecursorBeamGroup& group, const ZQPersonality& personality,
                                  std::int64_t numberOfBeams, const DMXFeatureSpecsCreationContext& context,
                                  ChannelBuilder& builder) const;
  void writeGroupExtras(const BeamGroupSpec& spec, const ColorPayload& payload) const;

  bool supportsRGB_ = false;
  bool supportsCMY_ = false;
  bool supportsAdditionalColors_ = false;
  bool supportsCoolWhite_ = false;
  bool supportsWarmWhite_ = false;
  bool supportsAmber_ = false;
  bool supportsLime_ = false;
  bool supportsUltraviolet_ = false;
  bool supportsColorTemperature_ = false;
  bool supportsColorTemperatureOff_ = false;
  ClosedRange<double> colorTemperatureRange_{0, 0};
  bool supportsGreenSaturation_ = false;
  bool supportsXfadeToColor_ = false;
  std::vector<BeamGroupSpec> bgSpecs_;
  // Positions in bgSpecs_ of the ordinary groups, by beam group index.
  std::vector<std::size_t> bgSpecsByGroupIndex_;
  ZQMergeMode mergeMode_ = ZQMergeMode::standard;
  bool simulatesIntensityViaColor_ = false;
};

}  // namespace tarnovel
