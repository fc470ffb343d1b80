#pragma once

// Colours given by three components (RGB, HSB or CMY) and colour-correction
// filters (CTO, CTB). Both are small trivially copyable values: payload
// containers keep them at fixed offsets in byte buffers.
//
// Component colours compare and hash their components quantised to
// multiples of 1/65535 (round half away from zero), so equality is
// transitive and agrees with the hash; a NaN component equals a NaN
// component. Their stored form is one 64-bit word per colour (model and
// three 16-bit fields); components outside 0...1 and NaN are clamped into
// 0...1 before they are packed.

#include "TarnovelBase/EnumerationSupport.h"

#include "platform/core/Data.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

class QColor;

namespace tarnovel::platform {
class Encoder;
class Decoder;
struct CodingError;
template <class T>
struct CodingTraits;
}  // namespace tarnovel::platform

namespace tarnovel {

class ZQColor;
class ZQComponentColor;
class ZQCorrectionColor;
class TarnovelError;

namespace color_detail {
// Mixes a value into a running hash (64-bit golden-ratio mixing).
constexpr std::size_t combineHash(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
// A double's hash in which both zeros are one value and every NaN is one value.
std::size_t hashDouble(double value);
// round(value × 65535), halves away from zero; both zeros give +0 and every
// NaN the same NaN. Equal quanta (NaN equal to NaN) mean equal components.
double quantum(double value);
bool sameQuantum(double a, double b);
}  // namespace color_detail

// The colour model of a component colour; the number is the model field of
// the stored word.
enum class ColorModel : std::uint8_t { rgb = 0, hsb = 1, cmy = 2 };

template <>
struct EnumCases<ColorModel> {
  static constexpr std::array values{ColorModel::rgb, ColorModel::hsb, ColorModel::cmy};
};

class ComponentColor {
 public:
  // RGB black.
  constexpr ComponentColor() = default;
  constexpr ComponentColor(ColorModel model, double first, double second, double third)
      : model_(model), components_{first, second, third} {}

  static constexpr ComponentColor rgb(double red, double green, double blue) {
    return {ColorModel::rgb, red, green, blue};
  }
  static constexpr ComponentColor hsb(double hue, double saturation, double brightness) {
    return {ColorModel::hsb, hue, saturation, brightness};
  }
  static constexpr ComponentColor cmy(double cyan, double magenta, double yellow) {
    return {ColorModel::cmy, cyan, magenta, yellow};
  }

  // RGB (1, 1, 1) and (0, 0, 0).
  static constexpr ComponentColor white() { return rgb(1, 1, 1); }
  static constexpr ComponentColor black() { return rgb(0, 0, 0); }
  // The eight hue colours: HSB (hue, 1, 1) stored as RGB, made once. A new
  // document's colour favourites are white followed by these, in this order.
  static const ComponentColor& red();
  static const ComponentColor& orange();
  static const ComponentColor& yellow();
  static const ComponentColor& green();
  static const ComponentColor& turquoise();
  static const ComponentColor& blue();
  static const ComponentColor& violet();
  static const ComponentColor& pink();
  // What colour specs, aggregators and external control fall back to when no
  // colour is set (the same value as blue()).
  static const ComponentColor& defaultBlue();

  constexpr ColorModel model() const { return model_; }
  constexpr const std::array<double, 3>& components() const { return components_; }
  // Component 0, 1 or 2 of whatever model; any other index stops the program
  // ("Bad index 3!").
  double operator[](int index) const;

  // The same colour in the named model (unchanged when already in it).
  ComponentColor convertedToRGB() const;
  ComponentColor convertedToHSB() const;
  ComponentColor convertedToCMY() const;
  ComponentColor convertedTo(ColorModel model) const;

  // At fraction ≤ 0 this colour, at ≥ 1 the other colour, both unchanged;
  // otherwise the other colour converted into this one's model and each
  // component mixed linearly (hues too, without wrapping round).
  ComponentColor blended(double fraction, const ComponentColor& other) const;
  // The light of both colours added: 1 − (1 − a)(1 − b) per RGB channel.
  ComponentColor screenBlend(const ComponentColor& other) const;
  // A distance in HSB: 0 for identical HSB values; the hue difference (round
  // the circle) weighs only as far as both colours are saturated and bright.
  double proximity(const ComponentColor& other) const;

  // Exact comparisons in the colour's own model: RGB all 1 / all 0, HSB
  // saturation 0 and brightness 1 / brightness 0, CMY all 0 / all 1.
  bool isWhite() const;
  bool isBlack() const;
  // White as a light shows it, whatever its brightness: RGB all 1, HSB
  // saturation 0, CMY all 0 (the sign of a zero does not matter).
  bool isUntintedWhite() const;

  // "rgb(ff8000)", "hsb(...)", "cmy(...)": each component in its own model as
  // two lowercase hexadecimal digits of round(component × 255), "00" when that
  // is outside 0...255.
  std::string description() const;
  // The six digits of description() alone.
  std::string hexString() const;
  // Exactly six characters read as one hexadecimal number (nothing skipped),
  // giving RGB from its bits 23-16, 15-8 and 7-0 divided by 255; anything
  // else gives nothing.
  static std::optional<ComponentColor> initFromHexString(std::string_view text);

  // The stored 64-bit word: bits 63-48 the model, then the three components,
  // each clamped to 0...1 (NaN as 0) and multiplied by 65535, truncated.
  std::uint64_t storedWord() const;
  // Nothing when the model field is 3 or more.
  static std::optional<ComponentColor> initFromStoredWord(std::uint64_t word);

  // Keyed serialised form: a one-element array holding the stored word.
  // Decoding a word with an unknown model fails with the custom error
  // TarnovelError::decodingError("Unknown ComponentColor type.").
  void encode(platform::Encoder& encoder) const;
  static ComponentColor decode(platform::Decoder& decoder);

  // The pasteboard and drag type of the application's own form, and that
  // form: the keyed serialised form as JSON bytes.
  static std::string pasteboardType();
  std::expected<platform::Data, platform::CodingError> pasteboardData() const;
  static std::expected<ComponentColor, platform::CodingError> initFromPasteboardData(
      std::span<const std::uint8_t> data);

  // The desktop's colour type (a plain colour that other applications
  // exchange too), and this colour's data for it: the colour as RGB, without
  // alpha. Reading fails with TarnovelError::notPossible when the data holds
  // no usable colour.
  std::expected<platform::Data, TarnovelError> systemColorPasteboardData() const;
  static std::expected<ComponentColor, TarnovelError> initFromSystemColorPasteboardData(
      std::span<const std::uint8_t> data);

  // The archived colour object of the model (components clamped to 0...1).
  std::shared_ptr<const ZQComponentColor> makeZQColor() const;
  // RGB, HSB and CMY objects (a gel colour gives its RGB components);
  // nothing for any other object.
  static std::optional<ComponentColor> initFromZQColor(const ZQColor& object);
  // A CMYK platform colour gives CMY with black folded in, any other valid
  // colour RGB from its sRGB form; alpha is ignored. Nothing for an invalid colour.
  static std::optional<ComponentColor> initFromQColor(const QColor& color);

  // The colour for drawing, opaque: RGB as sRGB, HSB as a hue-saturation-
  // brightness colour, CMY converted to RGB; components clamped to 0...1
  // (NaN as 0).
  QColor displayColor() const;

  friend bool operator==(const ComponentColor& a, const ComponentColor& b);
  std::size_t hashValue() const;

 private:
  ColorModel model_ = ColorModel::rgb;
  std::array<double, 3> components_{};
};

std::ostream& operator<<(std::ostream& stream, const ComponentColor& color);

// A colour-correction filter: CTO or CTB with a colour temperature in kelvin
// (0 for the bare filter). Compares its temperature exactly (a NaN
// temperature equals a NaN temperature, so that the value equals itself).
struct CorrectionColor {
  enum class Kind : std::uint8_t { cto, ctb };

  Kind kind = Kind::cto;
  double temperature = 0;

  // Type 0 is CTO, 1 CTB; nothing for any other type.
  static std::optional<CorrectionColor> initFromZQColor(const ZQCorrectionColor& object);
  std::shared_ptr<const ZQCorrectionColor> makeZQColor() const;

  // "CTO 3200.0K": the temperature in its shortest decimal form.
  std::string description() const;

  // {"kind": {"cto": {}}, "temperature": 3200.0}
  void encode(platform::Encoder& encoder) const;
  static CorrectionColor decode(platform::Decoder& decoder);

  friend bool operator==(const CorrectionColor& a, const CorrectionColor& b);
  std::size_t hashValue() const;
};

template <>
struct EnumCases<CorrectionColor::Kind> {
  static constexpr std::array values{CorrectionColor::Kind::cto, CorrectionColor::Kind::ctb};
};

// "CTO" or "CTB".
std::string_view description(CorrectionColor::Kind kind);

// An opaque sRGB platform colour.
QColor makeGenericRGBColor(double red, double green, double blue);
// The pasteboard type of the desktop's own plain colours.
std::string_view systemColorPasteboardType();
std::ostream& operator<<(std::ostream& stream, const CorrectionColor& color);

static_assert(std::is_trivially_copyable_v<ComponentColor>);
static_assert(std::is_trivially_copyable_v<CorrectionColor>);

}  // namespace tarnovel

namespace tarnovel::platform {
// {"cto": {}} or {"ctb": {}}; anything but exactly one of the two keys fails
// with "Invalid number of keys found, expected one.".
template <>
struct CodingTraits<CorrectionColor::Kind> {
  static void encode(Encoder& encoder, CorrectionColor::Kind kind);
  static CorrectionColor::Kind decode(Decoder& decoder);
};
}  // namespace tarnovel::platform

template <>
struct std::hash<tarnovel::ComponentColor> {
  std::size_t operator()(const tarnovel::ComponentColor& color) const noexcept { return color.hashValue(); }
};
template <>
struct std::hash<tarnovel::CorrectionColor> {
  std::size_t operator()(const tarnovel::CorrectionColor& color) const noexcept { return color.hashValue(); }
};
