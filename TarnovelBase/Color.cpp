#include "TarnovelBase/Color.h"

#include "platform/coding/Coding.h"

#include <array>
#include <ostream>

namespace tarnovel {

// ---- Dynamic colours

namespace {
constexpr std::array<std::string_view, 6> kDynamicDescriptions{
    "Random1", "Random2", "Random3", "Sound-Controlled", "Rainbow CW", "Rainbow CCW"};
constexpr std::array<std::string_view, 6> kSpecialColorNames{"Random1",          "Random2",    "Random",
                                                             "Sound-Controlled", "Rainbow CW", "Rainbow CCW"};
}  // namespace

std::string_view description(DynamicColor color) {
  return kDynamicDescriptions[static_cast<std::size_t>(color)];
}

std::string_view specialColorName(DynamicColor color) {
  return kSpecialColorNames[static_cast<std::size_t>(color)];
}

std::optional<DynamicColor> dynamicColorFromSpecialColorName(std::string_view name) {
  for (DynamicColor color : allCases<DynamicColor>())
    if (name == specialColorName(color)) return color;
  return std::nullopt;
}

// ---- Numbered colours

std::string NumericColor::description() const {
  return std::to_string(number);
}

void NumericColor::encode(platform::Encoder& encoder) const {
  encoder.singleValueContainer().encode(number);
}

NumericColor NumericColor::decode(platform::Decoder& decoder) {
  return NumericColor{decoder.singleValueContainer().decode<std::int64_t>()};
}

std::size_t NumericColor::hashValue() const {
  return std::hash<std::int64_t>{}(number);
}

// ---- Split colours

std::string SplitColor::description() const {
  return "(" + color0.description() + " / " + color1.description() + ")";
}

void SplitColor::encode(platform::Encoder& encoder) const {
  platform::UnkeyedEncodingContainer container = encoder.unkeyedContainer();
  container.encode(color0);
  container.encode(color1);
}

SplitColor SplitColor::decode(platform::Decoder& decoder) {
  platform::UnkeyedDecodingContainer container = decoder.unkeyedContainer();
  HomogeneousColor first = container.decode<HomogeneousColor>();
  HomogeneousColor second = container.decode<HomogeneousColor>();
  return SplitColor{first, second};
}

std::size_t SplitColor::hashValue() const {
  return color_detail::combineHash(color0.hashValue(), color1.hashValue());
}

// ---- Colours

Color::Color(const HomogeneousColor& color)
    : storage_(std::visit([](const auto& value) -> Storage { return value; }, color.storage())) {}

const Color& Color::amber() {
  static const Color color = ComponentColor::hsb(0.111, 0.859, 0.984).convertedToRGB();
  return color;
}

const Color& Color::lime() {
  static const Color color = ComponentColor::hsb(78.0 / 360, 0.8, 0.984).convertedToRGB();
  return color;
}

bool Color::isWhite() const {
  const ComponentColor* component = componentColor();
  return component && component->isWhite();
}

bool Color::isBlack() const {
  const ComponentColor* component = componentColor();
  return component && component->isBlack();
}

bool Color::isRainbowColor() const {
  const DynamicColor* dynamic = dynamicColor();
  return dynamic && (*dynamic == DynamicColor::rainbowCW || *dynamic == DynamicColor::rainbowCCW);
}

bool Color::isSingleColor() const {
  return kind() != Kind::dynamic && kind() != Kind::split;
}

bool Color::isStatic() const {
  return kind() != Kind::dynamic;
}

std::string Color::description() const {
  return std::visit([](const auto& color) { return detail::colorCaseDescription(color); }, storage_);
}

namespace {
// The coded case names, in the order of Storage's alternatives.
constexpr std::array<std::string_view, 7> kColorCaseNames{"builtIn", "component", "correction", "indexed",
                                                          "dynamic", "numeric",   "split"};
}  // namespace

void Color::encode(platform::Encoder& encoder) const {
  platform::encodeVariantCase(encoder, storage_, kColorCaseNames);
}

Color Color::decode(platform::Decoder& decoder) {
  return platform::decodeVariantCase<Color, Storage>(decoder, kColorCaseNames);
}

std::size_t Color::hashValue() const {
  std::size_t hash = storage_.index();
  std::size_t value = 0;
  switch (kind()) {
    case Kind::builtIn:
      value = static_cast<std::size_t>(*builtInColor());
      break;
    case Kind::component:
      value = componentColor()->hashValue();
      break;
    case Kind::correction:
      value = correctionColor()->hashValue();
      break;
    case Kind::indexed:
      value = indexedColor()->hashValue();
      break;
    case Kind::dynamic:
      value = static_cast<std::size_t>(*dynamicColor());
      break;
    case Kind::numeric:
      value = numericColor()->hashValue();
      break;
    case Kind::split:
      value = splitColor()->hashValue();
      break;
  }
  return color_detail::combineHash(hash, value);
}

std::ostream& operator<<(std::ostream& stream, const Color& color) {
  return stream << color.description();
}

}  // namespace tarnovel

namespace tarnovel::platform {

void CodingTraits<DynamicColor>::encode(Encoder& encoder, DynamicColor color) {
  static constexpr std::array<std::string_view, 6> names{"random1",         "random2",   "random3",
                                                         "soundControlled", "rainbowCW", "rainbowCCW"};
  encodeEnumCase(encoder, names[static_cast<std::size_t>(color)]);
}

DynamicColor CodingTraits<DynamicColor>::decode(Decoder& decoder) {
  EnumCase found = decodeEnumCase<DynamicColor>(
      decoder, {"random1", "random2", "random3", "soundControlled", "rainbowCW", "rainbowCCW"});
  return allCases<DynamicColor>()[found.index()];
}

}  // namespace tarnovel::platform
