#pragma once

// Color: any colour the application can send to a fixture or show: a
// component colour, a correction filter, a gel colour, a dynamic colour of a
// colour wheel, a bare wheel-slot number, a split of two single colours, or
// the built-in ultraviolet. It is a trivially copyable fixed-size value (the
// payload containers keep it at fixed offsets in byte buffers): no case holds
// text; a dynamic colour is a small enumeration whose archived name is
// derived from the case, and a gel colour is its maker and number.

#include "TarnovelBase/ComponentColor.h"
#include "TarnovelBase/EnumerationSupport.h"
#include "TarnovelBase/HomogeneousColor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace tarnovel {

class ZQColor;
class ZQSpecialColor;
class ZQNumericColor;
class ZQSplitColor;

// A colour that changes by itself, as a colour wheel produces it.
enum class DynamicColor : std::uint8_t { random1, random2, random3, soundControlled, rainbowCW, rainbowCCW };

template <>
struct EnumCases<DynamicColor> {
  static constexpr std::array values{DynamicColor::random1,   DynamicColor::random2,
                                     DynamicColor::random3,   DynamicColor::soundControlled,
                                     DynamicColor::rainbowCW, DynamicColor::rainbowCCW};
};

// "Random1", "Random2", "Random3", "Sound-Controlled", "Rainbow CW", "Rainbow CCW".
std::string_view description(DynamicColor color);
// The name of the archived special colour: as the description, except that
// random3 is "Random".
std::string_view specialColorName(DynamicColor color);
// The case of a special colour name, compared exactly; nothing for other names.
std::optional<DynamicColor> dynamicColorFromSpecialColorName(std::string_view name);
// The shared archived special colour of the case.
std::shared_ptr<const ZQSpecialColor> makeZQSpecialColor(DynamicColor color);
// The case of the object's name; nothing (and an error logged) for other names.
std::optional<DynamicColor> dynamicColorFromZQSpecialColor(const ZQSpecialColor& object);

// A colour known only by a number, such as a wheel slot whose colour the
// profile does not give.
struct NumericColor {
  std::int64_t number = 0;

  std::shared_ptr<const ZQNumericColor> makeZQNumericColor() const;
  static NumericColor initFromZQNumericColor(const ZQNumericColor& object);

  // The number in decimal.
  std::string description() const;

  // The bare integer.
  void encode(platform::Encoder& encoder) const;
  static NumericColor decode(platform::Decoder& decoder);

  friend bool operator==(const NumericColor&, const NumericColor&) = default;
  std::size_t hashValue() const;
};

// Two single colours side by side; color0 is the left half. A split and its
// mirror image are different colours.
struct SplitColor {
  HomogeneousColor color0;
  HomogeneousColor color1;

  // A new split object of both halves' objects (color0 as color 1);
  // nothing when either half has none.
  std::shared_ptr<const ZQSplitColor> makeZQSplitColor() const;
  // Nothing when either half is missing or has no single colour.
  static std::optional<SplitColor> initFromZQSplitColor(const ZQSplitColor& object);

  // "(CTO 3200.0K / Ultraviolet)".
  std::string description() const;

  // [color0, color1]; reading ignores elements after the second.
  void encode(platform::Encoder& encoder) const;
  static SplitColor decode(platform::Decoder& decoder);

  friend bool operator==(const SplitColor&, const SplitColor&) = default;
  std::size_t hashValue() const;
};

class Color {
 public:
  // The cases in declaration order; the order is part of the hash.
  enum class Kind : std::uint8_t { builtIn, component, correction, indexed, dynamic, numeric, split };
  using Storage = std::variant<BuiltInColor, ComponentColor, CorrectionColor, IndexedColor, DynamicColor,
                               NumericColor, SplitColor>;

  // The swatch description of a colour (ColorDisplayInfo.h).
  struct DisplayInfo;

  // White: the initial value of payload containers.
  constexpr Color() : storage_(ComponentColor::white()) {}
  constexpr Color(BuiltInColor color) : storage_(color) {}
  constexpr Color(ComponentColor color) : storage_(color) {}
  constexpr Color(CorrectionColor color) : storage_(color) {}
  constexpr Color(IndexedColor color) : storage_(color) {}
  constexpr Color(DynamicColor color) : storage_(color) {}
  constexpr Color(NumericColor color) : storage_(color) {}
  constexpr Color(SplitColor color) : storage_(color) {}
  // The case of the same name with the same value.
  Color(const HomogeneousColor& color);

  static constexpr Color rgb(double red, double green, double blue) {
    return ComponentColor::rgb(red, green, blue);
  }
  static constexpr Color hsb(double hue, double saturation, double brightness) {
    return ComponentColor::hsb(hue, saturation, brightness);
  }
  static constexpr Color cmy(double cyan, double magenta, double yellow) {
    return ComponentColor::cmy(cyan, magenta, yellow);
  }

  static constexpr Color white() { return ComponentColor::white(); }
  static constexpr Color black() { return ComponentColor::black(); }
  // The bare filters, temperature 0.
  static constexpr Color cto() { return CorrectionColor{CorrectionColor::Kind::cto, 0}; }
  static constexpr Color ctb() { return CorrectionColor{CorrectionColor::Kind::ctb, 0}; }
  static constexpr Color random1() { return DynamicColor::random1; }
  static constexpr Color random2() { return DynamicColor::random2; }
  static constexpr Color random3() { return DynamicColor::random3; }
  static constexpr Color soundControlled() { return DynamicColor::soundControlled; }
  static constexpr Color rainbowCW() { return DynamicColor::rainbowCW; }
  static constexpr Color rainbowCCW() { return DynamicColor::rainbowCCW; }
  static constexpr Color ultraviolet() { return BuiltInColor::ultraviolet; }
  // The colours of the amber and lime emitters: HSB (0.111, 0.859, 0.984) and
  // (78/360, 0.8, 0.984), stored as RGB component colours; made once.
  static const Color& amber();
  static const Color& lime();
  // What payload containers start with: white.
  static constexpr Color initialValue() { return white(); }

  Kind kind() const { return static_cast<Kind>(storage_.index()); }
  const Storage& storage() const { return storage_; }
  // The associated value, or null for another case.
  const BuiltInColor* builtInColor() const { return std::get_if<BuiltInColor>(&storage_); }
  const ComponentColor* componentColor() const { return std::get_if<ComponentColor>(&storage_); }
  const CorrectionColor* correctionColor() const { return std::get_if<CorrectionColor>(&storage_); }
  const IndexedColor* indexedColor() const { return std::get_if<IndexedColor>(&storage_); }
  const DynamicColor* dynamicColor() const { return std::get_if<DynamicColor>(&storage_); }
  const NumericColor* numericColor() const { return std::get_if<NumericColor>(&storage_); }
  const SplitColor* splitColor() const { return std::get_if<SplitColor>(&storage_); }

  // White and black component colours (ComponentColor's rules); false for
  // every other case.
  bool isWhite() const;
  bool isBlack() const;
  // The two rainbow dynamic colours.
  bool isRainbowColor() const;
  // Neither dynamic nor split.
  bool isSingleColor() const;
  // Not dynamic.
  bool isStatic() const;

  // For logs and debugging: "rgb(ff8000)", "CTO 3200.0K", "Lee Filters 106",
  // "Random3", "7", "(... / ...)", "Ultraviolet".
  std::string description() const;

  // The equivalent archived colour object, or nothing (a gel the gel table
  // does not know, or a split with such a half). Payload stores archive a
  // colour as this object.
  std::shared_ptr<const ZQColor> makeZQColor() const;
  // The colour of an archived object, or nothing when the object has no
  // counterpart (an unknown built-in or special name, gel maker or
  // correction type, a split with such a half). Classes are tested in a
  // fixed order: built-in, gel (before RGB, from which it derives),
  // component, correction, special, numbered, split.
  static std::optional<Color> initFromZQColor(const ZQColor& object);

  // The swatch to draw for this colour (ColorDisplayInfo.h).
  DisplayInfo displayInfo() const;

  // {"<case>": {"_0": <value>}} with the case names "builtIn", "component",
  // "correction", "indexed", "dynamic", "numeric" and "split".
  void encode(platform::Encoder& encoder) const;
  static Color decode(platform::Decoder& decoder);

  friend bool operator==(const Color&, const Color&) = default;
  std::size_t hashValue() const;

 private:
  Storage storage_;
};

std::ostream& operator<<(std::ostream& stream, const Color& color);

static_assert(std::is_trivially_copyable_v<SplitColor>);
static_assert(std::is_trivially_copyable_v<Color>);

}  // namespace tarnovel

namespace tarnovel::platform {
// {"random1": {}} ... {"rainbowCCW": {}}.
template <>
struct CodingTraits<DynamicColor> {
  static void encode(Encoder& encoder, DynamicColor color);
  static DynamicColor decode(Decoder& decoder);
};
}  // namespace tarnovel::platform

template <>
struct std::hash<tarnovel::NumericColor> {
  std::size_t operator()(const tarnovel::NumericColor& color) const noexcept { return color.hashValue(); }
};
template <>
struct std::hash<tarnovel::SplitColor> {
  std::size_t operator()(const tarnovel::SplitColor& color) const noexcept { return color.hashValue(); }
};
template <>
struct std::hash<tarnovel::Color> {
  std::size_t operator()(const tarnovel::Color& color) const noexcept { return color.hashValue(); }
};
