#pragma once

// The value transformers of the shared support: a model value in the form a
// bound control shows it, and back where the binding writes.
//
//   ZQChannelNumberValueTransformer               channel 0 <-> 1 (no clamping)
//   ZQFloatToDMXValueTransformer                  0.5 -> 128, 1.2 -> 306; 128 -> 0.50196
//   ZQFloatToPercentValueTransformer              0.125 -> 13; 50 -> 0.5
//   ZQFootprintStringValueTransformer             12 -> "12 channels"   (one way)
//   ZQAbbrevFootprintStringValueTransformer       12 -> "12 ch"         (one way)
//   ZQCueInspectorColorMenuValueTransformer       none <-> "###Automatic###"
//   BeatMultiplierToSliderValueValueTransformer   multiplier 24 <-> slider position 7
//   ColorToggleToggleValueTransformer             0.01 -> true; true -> 1.0
//   StrokeWidthToggleValueTransformer             the same for stroke widths
//   StrokeWidthSliderValueTransformer             0.5 -> 0 (below 1 shows 0); 0 -> 0.5
//   ZQArtNetNodeToolTipValueTransformer           an Art-Net node -> its tooltip (one way)
//
// Numbers are read as a platform number value (integers, doubles and
// Booleans; integers from doubles by cutting the fraction) and a transformer
// that expects a number answers none for anything else, unless it says
// otherwise. The colour-temperature slider and translation-function
// transformers have their own headers.
//
// registerSharedValueTransformers() puts one of each under its runtime name
// (the "ZQ" name where it has one) in the framework's registry, for bindings
// that name them. Main thread.

#include "platform/ui/ValueTransformer.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tarnovel {

// The text the cue inspector's colour menu shows for "no colour".
inline constexpr std::string_view kAutomaticColorMenuMarker = "###Automatic###";

// Beat multipliers (24ths of a beat) at the slider positions 1 ... 13.
inline constexpr std::array<std::uint64_t, 13> kBeatMultiplierSliderPositions{2,  3,  4,  6,   8,   12, 24,
                                                                              48, 72, 96, 144, 192, 288};

class ZQChannelNumberValueTransformer final : public platform::ui::ValueTransformer {
 public:
  platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
  platform::PropertyValue reverseTransformedValue(const platform::PropertyValue& value) const override;
  bool allowsReverseTransformation() const override { return true; }
};

// A fraction as a whole number of `scale` steps (255 for DMX values, 100
// for percentages), rounded in single precision with halves away from zero,
// and back as the number over the scale.
class ScaledFractionValueTransformer : public platform::ui::ValueTransformer {
 public:
  explicit ScaledFractionValueTransformer(std::int64_t scale) : scale_(scale) {}
  platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
  platform::PropertyValue reverseTransformedValue(const platform::PropertyValue& value) const override;
  bool allowsReverseTransformation() const override { return true; }

 private:
  std::int64_t scale_;
};

class ZQFloatToDMXValueTransformer final : public ScaledFractionValueTransformer {
 public:
  ZQFloatToDMXValueTransformer() : ScaledFractionValueTransformer(255) {}
};

class ZQFloatToPercentValueTransformer final : public ScaledFractionValueTransformer {
 public:
  ZQFloatToPercentValueTransformer() : ScaledFractionValueTransformer(100) {}
};

class ZQFootprintStringValueTransformer final : public platform::ui::ValueTransformer {
 public:
  platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
};

class ZQAbbrevFootprintStringValueTransformer final : public platform::ui::ValueTransformer {
 public:
  platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
};

// Any value passes unchanged, except none and the marker.
class ZQCueInspectorColorMenuValueTransformer final : public platform::ui::ValueTransformer {
 public:
  platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
  platform::PropertyValue reverseTransformedValue(const platform::PropertyValue& value) const override;
  bool allowsReverseTransformation() const override { return true; }
};

// Forward: a valid multiplier's position, -1 for anything else. Reverse:
// the position rounded (halves away from zero; a value that is no number
// counts as 0); one outside 1 ... 13 gives 24, one beat.
class BeatMultiplierToSliderValueValueTransformer final : public platform::ui::ValueTransformer {
 public:
  platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
  platform::PropertyValue reverseTransformedValue(const platform::PropertyValue& value) const override;
  bool allowsReverseTransformation() const override { return true; }
};

// Forward: whether a number is above 0 (false for anything else). Reverse:
// 1.0 for true, 0.0 for false and anything else.
class PositiveToggleValueTransformer : public platform::ui::ValueTransformer {
 public:
  platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
  platform::PropertyValue reverseTransformedValue(const platform::PropertyValue& value) const override;
  bool allowsReverseTransformation() const override { return true; }
};

class ColorToggleToggleValueTransformer final : public PositiveToggleValueTransformer {};
class StrokeWidthToggleValueTransformer final : public PositiveToggleValueTransformer {};

// Forward: true shows the image "Toolbar/Ungroup", false "Toolbar/Group"
// (an Image in an AnyValue); anything else, or an image the catalogue does
// not have, shows nothing. One-way.
class GroupUngroupIconValueTransformer final : public platform::ui::ValueTransformer {
 public:
  platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
};

// Forward: a width below 1 shows as 0 (anything else that is no number as
// 0). Reverse: 0 writes 0.5, the thinnest line; anything else that is no
// number writes 1.0.
class StrokeWidthSliderValueTransformer final : public platform::ui::ValueTransformer {
 public:
  platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
  platform::PropertyValue reverseTransformedValue(const platform::PropertyValue& value) const override;
  bool allowsReverseTransformation() const override { return true; }
};

// Forward: a ZQArtNetNodeInfo (in an AnyValue) as the tooltip of its row in
// the node list: address, hardware address, net and subnet, port counts, a
// line each; anything else shows nothing. One-way.
class ZQArtNetNodeToolTipValueTransformer final : public platform::ui::ValueTransformer {
 public:
  platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
};

void registerSharedValueTransformers();

}  // namespace tarnovel
