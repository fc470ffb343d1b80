#pragma once

// A colour wheel of a DMX fixture (wheels 0 ... 2 share the class): one
// channel whose settings select slots, each a fixed colour or a continuous
// rainbow rotation, clockwise or counter-clockwise, with a speed.
// Fixture-wide. The output compares the payload's colour with the slots'
// colours prepared when the spec is built, so a frame makes no colour
// objects.

#include "FixtureSpecs/DMXFeatureSpec.h"
#include "TarnovelBase/Color.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

class ZQColor;

class DMXColorWheelSpec final : public DMXFeatureSpec, public ColorWheelSpec {
 public:
  static constexpr std::string_view className = "DMXColorWheelSpec";

  // Throws FixtureSpecError::featureNotSupported when the mode has no colour
  // wheel capability for the feature's wheel (the wheels are the mode's
  // colour wheel capabilities in order) or when it yields no slot.
  explicit DMXColorWheelSpec(const DMXFeatureSpecInputs& inputs);

  void writeChannelValues(FixtureStateInterface& fixtureState) const override;
  // Both write the neutral slot's colour, without rainbow speed.
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  // The colour of a slot that shows it (the closest slot for an RGB or CMY
  // colour) and the rainbow speed within its range; badParameter for a
  // colour no slot shows.
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const override;

  // Whether some slot shows the colour; an RGB colour (or the RGB form of a
  // CMY colour) is replaced by the closest slot's colour.
  bool findSlot(std::shared_ptr<const ZQColor>& color) const;

  // ---- ColorWheelSpec
  int wheelIndex() const override { return wheelIndex_; }
  const std::vector<std::shared_ptr<const ZQColor>>& colors() const override { return colors_; }
  const std::vector<std::string>& colorNames() const override { return colorNames_; }
  std::size_t neutralSlotIndex() const override { return neutralSlotIndex_; }
  bool supportsRainbowCW() const override { return rainbowCW_.has_value(); }
  bool supportsRainbowCCW() const override { return rainbowCCW_.has_value(); }
  ClosedRange<double> rainbowSpeedRange() const override { return rainbowSpeedRange_; }

  const std::vector<DMXRange>& dmxRanges() const { return dmxRanges_; }

 private:
  // The slot the output shows for a payload colour.
  std::size_t slotForColor(const Color& color) const;

  int wheelIndex_ = 0;
  std::vector<std::shared_ptr<const ZQColor>> colors_;
  std::vector<std::string> colorNames_;
  std::size_t neutralSlotIndex_ = 0;
  ClosedRange<double> rainbowSpeedRange_{0, 0};
  ChannelHandlesPair chH_;
  std::vector<DMXRange> dmxRanges_;
  std::optional<ScalarValueTransformer> rainbowCW_;
  std::optional<ScalarValueTransformer> rainbowCCW_;
  // The slots' colours as values (none where a slot's colour has no value
  // form), for the output's comparisons.
  std::vector<std::optional<Color>> slotValues_;
};

}  // namespace tarnovel
