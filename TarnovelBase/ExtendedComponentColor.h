#pragma once

// The colour of a multi-emitter fixture as one value: a component colour for
// the red-green-blue part, the levels of the extra emitters (cool white, warm
// white, amber, lime, ultraviolet), colour temperature, green saturation and
// the crossfade towards the colour. The colour payload carries the same nine
// values; the effect engines blend it as a sample value.
//
// Nothing here clamps a level. Equality looks at every double quantised to a
// multiple of 1/65535 (round half away from zero; NaN equals NaN), and the
// hash hashes the same quanta, so the two always agree.

#include "TarnovelBase/ComponentColor.h"

#include "platform/core/Data.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

namespace tarnovel {

class ZQExtendedColor;
class ZQMutableExtendedColor;

struct ExtendedComponentColor {
  ComponentColor componentColor;
  double coolWhite = 0;
  double warmWhite = 0;
  double amber = 0;
  double lime = 0;
  double ultraviolet = 0;
  double colorTemperature = 0;
  double greenSaturation = 0;
  // 1 is the colour itself, 0 is white.
  double xfadeToColor = 1;

  // RGB black with every level 0 and the crossfade 1 (neutralBlack()).
  constexpr ExtendedComponentColor() = default;
  // Levels not given are 0, the crossfade 1.
  constexpr explicit ExtendedComponentColor(ComponentColor color, double coolWhite = 0, double warmWhite = 0,
                                            double amber = 0, double lime = 0, double ultraviolet = 0,
                                            double colorTemperature = 0, double greenSaturation = 0,
                                            double xfadeToColor = 1)
      : componentColor(color),
        coolWhite(coolWhite),
        warmWhite(warmWhite),
        amber(amber),
        lime(lime),
        ultraviolet(ultraviolet),
        colorTemperature(colorTemperature),
        greenSaturation(greenSaturation),
        xfadeToColor(xfadeToColor) {}

  // RGB white, and RGB black (what pattern effects use in place of an absent
  // sample); both with every level 0 and the crossfade 1.
  static constexpr ExtendedComponentColor white() { return ExtendedComponentColor(ComponentColor::white()); }
  static constexpr ExtendedComponentColor neutralBlack() {
    return ExtendedComponentColor(ComponentColor::black());
  }

  // At fraction ≤ 0 this colour, at ≥ 1 the other, both unchanged; otherwise
  // the component colours blended (the other converted into this one's
  // model) and each double mixed linearly.
  ExtendedComponentColor blended(const ExtendedComponentColor& other, double fraction) const;

  // A colour that the component colour alone shows: the base is not black,
  // no emitter level is above 0 and the crossfade is not below 1 (colour
  // temperature and green saturation are not looked at).
  bool isPureComponentColor() const;

  // One RGB colour that stands for the whole colour on screen.
  ComponentColor approximateRGB() const;
  // The same for values of which any may be absent (emitters a fixture lacks
  // or values the caller does not know): the base weighted by its own
  // brightness and each present level by itself, averaged over a total
  // weight of at least 1, then crossfaded towards white. With no base and no
  // level the colour is white.
  static ComponentColor approximateRGB(std::optional<ComponentColor> base, std::optional<double> coolWhite,
                                       std::optional<double> warmWhite, std::optional<double> amber,
                                       std::optional<double> lime, std::optional<double> ultraviolet,
                                       std::optional<double> xfadeToColor);

  // Nine keys, always all written and all required: "componentColor" (the
  // component colour's stored form), then the eight doubles by field name.
  void encode(platform::Encoder& encoder) const;
  static ExtendedComponentColor decode(platform::Decoder& decoder);

  // The pasteboard and drag type of the application's own form, and that
  // form: the keyed serialised form as JSON bytes (JSON has no NaN or
  // infinities, so such a colour fails to encode with invalidValue).
  static std::string pasteboardType();
  std::expected<platform::Data, platform::CodingError> pasteboardData() const;
  static std::expected<ExtendedComponentColor, platform::CodingError> initFromPasteboardData(
      std::span<const std::uint8_t> data);

  // The component colour alone as the desktop's plain colour (RGB; the extra
  // levels are not exported), and back: that colour with the default levels.
  // Reading fails with TarnovelError::notPossible when the data holds no
  // usable colour.
  std::expected<platform::Data, TarnovelError> systemColorPasteboardData() const;
  static std::expected<ExtendedComponentColor, TarnovelError> initFromSystemColorPasteboardData(
      std::span<const std::uint8_t> data);

  // Nothing when the object's colour is absent or not an RGB, HSB or CMY
  // colour (a gel colour gives its RGB components).
  static std::optional<ExtendedComponentColor> initFromZQExtendedColor(const ZQExtendedColor& object);
  // A new mutable object with the component colour's object and the eight levels.
  std::shared_ptr<ZQMutableExtendedColor> makeZQExtendedColor() const;

  friend bool operator==(const ExtendedComponentColor& a, const ExtendedComponentColor& b);
  std::size_t hashValue() const;
};

std::ostream& operator<<(std::ostream& stream, const ExtendedComponentColor& color);

static_assert(std::is_trivially_copyable_v<ExtendedComponentColor>);

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::ExtendedComponentColor> {
  std::size_t operator()(const tarnovel::ExtendedComponentColor& color) const noexcept {
    return color.hashValue();
  }
};
