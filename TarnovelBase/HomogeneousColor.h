#pragma once

// Single colours: the built-in ultraviolet, gel colours of three filter
// makers, and HomogeneousColor, the one-colour subset of Color that the two
// halves of a split colour are made of.
//
// A gel colour is only its maker and number; its name and RGB value live in
// the gel table and are looked up when needed, so the value holds no text
// and stays trivially copyable.

#include "TarnovelBase/ComponentColor.h"
#include "TarnovelBase/EnumerationSupport.h"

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

class Color;
class ZQColor;
class ZQHomogeneousColor;
class ZQIndexedColor;

// The colours the application knows by themselves; only ultraviolet.
enum class BuiltInColor : std::uint8_t { ultraviolet };

template <>
struct EnumCases<BuiltInColor> {
  static constexpr std::array values{BuiltInColor::ultraviolet};
};

// "Ultraviolet".
std::string_view description(BuiltInColor color);

namespace detail {
// The description of one case of a colour variant: the case's own, or the
// name of a named colour.
template <class Case>
std::string colorCaseDescription(const Case& color) {
  if constexpr (requires { color.description(); })
    return color.description();
  else
    return std::string(description(color));
}
}  // namespace detail

// A gel (filter) colour: the maker and the gel's number in its range.
struct IndexedColor {
  enum class Manufacturer : std::uint8_t { lee, gam, rosco };

  Manufacturer manufacturer = Manufacturer::lee;
  std::int64_t index = 0;

  // The maker of a name string ("Lee Filters", "GamColor", "Roscolux"),
  // compared exactly; nothing for any other text.
  static std::optional<Manufacturer> manufacturerFromName(std::string_view name);

  // The gel colour of the gel table; nothing (and an error logged) when the
  // table has no such gel.
  std::shared_ptr<const ZQIndexedColor> makeZQIndexedColor() const;
  // Nothing (and an error logged) for a maker name other than the three.
  static std::optional<IndexedColor> initFromZQIndexedColor(const ZQIndexedColor& object);

  // "Lee Filters 106".
  std::string description() const;

  // {"manufacturer": {"lee": {}}, "index": 106}; both keys required.
  void encode(platform::Encoder& encoder) const;
  static IndexedColor decode(platform::Decoder& decoder);

  friend bool operator==(const IndexedColor&, const IndexedColor&) = default;
  std::size_t hashValue() const;
};

template <>
struct EnumCases<IndexedColor::Manufacturer> {
  static constexpr std::array values{IndexedColor::Manufacturer::lee, IndexedColor::Manufacturer::gam,
                                     IndexedColor::Manufacturer::rosco};
};

// The maker's name string, which is also the maker key of the gel table:
// "Lee Filters", "GamColor", "Roscolux".
std::string_view name(IndexedColor::Manufacturer manufacturer);
inline std::string_view description(IndexedColor::Manufacturer manufacturer) {
  return name(manufacturer);
}

// One single colour: ultraviolet, a component colour, a correction filter or
// a gel colour (never a dynamic, numbered or split colour).
class HomogeneousColor {
 public:
  // The cases in declaration order; the order is part of the hash.
  enum class Kind : std::uint8_t { builtIn, component, correction, indexed };
  using Storage = std::variant<BuiltInColor, ComponentColor, CorrectionColor, IndexedColor>;

  constexpr HomogeneousColor(BuiltInColor color) : storage_(color) {}
  constexpr HomogeneousColor(ComponentColor color) : storage_(color) {}
  constexpr HomogeneousColor(CorrectionColor color) : storage_(color) {}
  constexpr HomogeneousColor(IndexedColor color) : storage_(color) {}

  // The component, correction, gel and built-in cases of a colour; nothing
  // for dynamic, numbered and split colours.
  static std::optional<HomogeneousColor> initFromColor(const Color& color);

  Kind kind() const { return static_cast<Kind>(storage_.index()); }
  const Storage& storage() const { return storage_; }
  // The associated value, or null for another case.
  const BuiltInColor* builtInColor() const { return std::get_if<BuiltInColor>(&storage_); }
  const ComponentColor* componentColor() const { return std::get_if<ComponentColor>(&storage_); }
  const CorrectionColor* correctionColor() const { return std::get_if<CorrectionColor>(&storage_); }
  const IndexedColor* indexedColor() const { return std::get_if<IndexedColor>(&storage_); }

  // The archived object of the same colour, or nothing (a gel the gel table
  // does not know).
  std::shared_ptr<const ZQHomogeneousColor> makeZQColor() const;
  // Built-in "Ultraviolet", gel, RGB, HSB, CMY and CTO/CTB objects; nothing
  // for any other object, name, maker or correction type.
  static std::optional<HomogeneousColor> initFromZQColor(const ZQColor& object);

  // A white component colour; a gel colour is never white here, whatever
  // its RGB value.
  bool isWhite() const;

  // "rgb(ff8000)", "CTO 3200.0K", "Lee Filters 106", "Ultraviolet".
  std::string description() const;

  // {"<case>": {"_0": <value>}} with the case names "builtIn", "component",
  // "correction" and "indexed".
  void encode(platform::Encoder& encoder) const;
  static HomogeneousColor decode(platform::Decoder& decoder);

  friend bool operator==(const HomogeneousColor&, const HomogeneousColor&) = default;
  std::size_t hashValue() const;

 private:
  Storage storage_;
};

std::ostream& operator<<(std::ostream& stream, const IndexedColor& color);
std::ostream& operator<<(std::ostream& stream, const HomogeneousColor& color);

static_assert(std::is_trivially_copyable_v<IndexedColor>);
static_assert(std::is_trivially_copyable_v<HomogeneousColor>);

}  // namespace tarnovel

namespace tarnovel::platform {
// {"ultraviolet": {}}.
template <>
struct CodingTraits<BuiltInColor> {
  static void encode(Encoder& encoder, BuiltInColor color);
  static BuiltInColor decode(Decoder& decoder);
};
// {"lee": {}}, {"gam": {}} or {"rosco": {}}.
template <>
struct CodingTraits<IndexedColor::Manufacturer> {
  static void encode(Encoder& encoder, IndexedColor::Manufacturer manufacturer);
  static IndexedColor::Manufacturer decode(Decoder& decoder);
};
}  // namespace tarnovel::platform

template <>
struct std::hash<tarnovel::IndexedColor> {
  std::size_t operator()(const tarnovel::IndexedColor& color) const noexcept { return color.hashValue(); }
};
template <>
struct std::hash<tarnovel::HomogeneousColor> {
  std::size_t operator()(const tarnovel::HomogeneousColor& color) const noexcept { return color.hashValue(); }
};
