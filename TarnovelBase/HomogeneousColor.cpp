#include "TarnovelBase/HomogeneousColor.h"

#include "TarnovelBase/Color.h"
#include "platform/coding/Coding.h"

#include <array>
#include <ostream>

namespace tarnovel {

std::string_view description(BuiltInColor) {
  return "Ultraviolet";
}

// ---- Gel colours

std::string_view name(IndexedColor::Manufacturer manufacturer) {
  switch (manufacturer) {
    case IndexedColor::Manufacturer::lee:
      return "Lee Filters";
    case IndexedColor::Manufacturer::gam:
      return "GamColor";
    case IndexedColor::Manufacturer::rosco:
      return "Roscolux";
  }
  return "";
}

std::optional<IndexedColor::Manufacturer> IndexedColor::manufacturerFromName(std::string_view text) {
  for (Manufacturer manufacturer : allCases<Manufacturer>())
    if (text == name(manufacturer)) return manufacturer;
  return std::nullopt;
}

std::string IndexedColor::description() const {
  return std::string(name(manufacturer)) + " " + std::to_string(index);
}

void IndexedColor::encode(platform::Encoder& encoder) const {
  platform::encodeFields(encoder, "manufacturer", manufacturer, "index", index);
}

IndexedColor IndexedColor::decode(platform::Decoder& decoder) {
  IndexedColor color;
  platform::decodeFields(decoder, "manufacturer", color.manufacturer, "index", color.index);
  return color;
}

std::size_t IndexedColor::hashValue() const {
  return color_detail::combineHash(static_cast<std::size_t>(manufacturer), std::hash<std::int64_t>{}(index));
}

std::ostream& operator<<(std::ostream& stream, const IndexedColor& color) {
  return stream << color.description();
}

// ---- Single colours

std::optional<HomogeneousColor> HomogeneousColor::initFromColor(const Color& color) {
  switch (color.kind()) {
    case Color::Kind::builtIn:
      return HomogeneousColor(*color.builtInColor());
    case Color::Kind::component:
      return HomogeneousColor(*color.componentColor());
    case Color::Kind::correction:
      return HomogeneousColor(*color.correctionColor());
    case Color::Kind::indexed:
      return HomogeneousColor(*color.indexedColor());
    case Color::Kind::dynamic:
    case Color::Kind::numeric:
    case Color::Kind::split:
      break;
  }
  return std::nullopt;
}

bool HomogeneousColor::isWhite() const {
  const ComponentColor* component = componentColor();
  return component && component->isWhite();
}

std::string HomogeneousColor::description() const {
  return std::visit([](const auto& color) { return detail::colorCaseDescription(color); }, storage_);
}

namespace {
// The coded case names, in the order of Storage's alternatives.
constexpr std::array<std::string_view, 4> kHomogeneousColorCaseNames{"builtIn", "component", "correction",
                                                                     "indexed"};
}  // namespace

void HomogeneousColor::encode(platform::Encoder& encoder) const {
  platform::encodeVariantCase(encoder, storage_, kHomogeneousColorCaseNames);
}

HomogeneousColor HomogeneousColor::decode(platform::Decoder& decoder) {
  return platform::decodeVariantCase<HomogeneousColor, Storage>(decoder, kHomogeneousColorCaseNames);
}

std::size_t HomogeneousColor::hashValue() const {
  std::size_t hash = storage_.index();
  switch (kind()) {
    case Kind::builtIn:
      return color_detail::combineHash(hash, static_cast<std::size_t>(*builtInColor()));
    case Kind::component:
      return color_detail::combineHash(hash, componentColor()->hashValue());
    case Kind::correction:
      return color_detail::combineHash(hash, correctionColor()->hashValue());
    case Kind::indexed:
      return color_detail::combineHash(hash, indexedColor()->hashValue());
  }
  return hash;
}

std::ostream& operator<<(std::ostream& stream, const HomogeneousColor& color) {
  return stream << color.description();
}

}  // namespace tarnovel

namespace tarnovel::platform {

void CodingTraits<BuiltInColor>::encode(Encoder& encoder, BuiltInColor) {
  encodeEnumCase(encoder, "ultraviolet");
}

BuiltInColor CodingTraits<BuiltInColor>::decode(Decoder& decoder) {
  decodeEnumCase<BuiltInColor>(decoder, {"ultraviolet"});
  return BuiltInColor::ultraviolet;
}

void CodingTraits<IndexedColor::Manufacturer>::encode(Encoder& encoder,
                                                      IndexedColor::Manufacturer manufacturer) {
  static constexpr std::array<std::string_view, 3> names{"lee", "gam", "rosco"};
  encodeEnumCase(encoder, names[static_cast<std::size_t>(manufacturer)]);
}

IndexedColor::Manufacturer CodingTraits<IndexedColor::Manufacturer>::decode(Decoder& decoder) {
  EnumCase found = decodeEnumCase<IndexedColor::Manufacturer>(decoder, {"lee", "gam", "rosco"});
  return allCases<IndexedColor::Manufacturer>()[found.index()];
}

}  // namespace tarnovel::platform
