#include "TarnovelBase/ExtendedComponentColor.h"

#include "platform/coding/Coding.h"
#include "platform/core/Version.h"
#include "platform/strings/NumberFormatting.h"

#include <array>
#include <ostream>

namespace tarnovel {

namespace {

// The eight doubles in field order.
std::array<double, 8> levels(const ExtendedComponentColor& color) {
  return {color.coolWhite,   color.warmWhite,        color.amber,           color.lime,
          color.ultraviolet, color.colorTemperature, color.greenSaturation, color.xfadeToColor};
}

double mix(double a, double b, double fraction) {
  return a * (1 - fraction) + b * fraction;
}

}  // namespace

ExtendedComponentColor ExtendedComponentColor::blended(const ExtendedComponentColor& other,
                                                       double fraction) const {
  if (fraction <= 0) return *this;
  if (fraction >= 1) return other;
  return ExtendedComponentColor(
      componentColor.blended(fraction, other.componentColor), mix(coolWhite, other.coolWhite, fraction),
      mix(warmWhite, other.warmWhite, fraction), mix(amber, other.amber, fraction),
      mix(lime, other.lime, fraction), mix(ultraviolet, other.ultraviolet, fraction),
      mix(colorTemperature, other.colorTemperature, fraction),
      mix(greenSaturation, other.greenSaturation, fraction), mix(xfadeToColor, other.xfadeToColor, fraction));
}

bool ExtendedComponentColor::isPureComponentColor() const {
  return !componentColor.isBlack() && !(coolWhite > 0) && !(warmWhite > 0) && !(amber > 0) && !(lime > 0) &&
         !(ultraviolet > 0) && !(xfadeToColor < 1);
}

void ExtendedComponentColor::encode(platform::Encoder& encoder) const {
  platform::encodeFields(encoder, "componentColor", componentColor, "coolWhite", coolWhite, "warmWhite",
                         warmWhite, "amber", amber, "lime", lime, "ultraviolet", ultraviolet,
                         "colorTemperature", colorTemperature, "greenSaturation", greenSaturation,
                         "xfadeToColor", xfadeToColor);
}

ExtendedComponentColor ExtendedComponentColor::decode(platform::Decoder& decoder) {
  ExtendedComponentColor color;
  platform::decodeFields(decoder, "componentColor", color.componentColor, "coolWhite", color.coolWhite,
                         "warmWhite", color.warmWhite, "amber", color.amber, "lime", color.lime,
                         "ultraviolet", color.ultraviolet, "colorTemperature", color.colorTemperature,
                         "greenSaturation", color.greenSaturation, "xfadeToColor", color.xfadeToColor);
  return color;
}

std::string ExtendedComponentColor::pasteboardType() {
  return std::string(platform::kReverseDomainIdentifier) + ".tarnovel.extendedcomponentcolor";
}

std::expected<platform::Data, platform::CodingError> ExtendedComponentColor::pasteboardData() const {
  return platform::JSONEncoder().encode(*this);
}

std::expected<ExtendedComponentColor, platform::CodingError> ExtendedComponentColor::initFromPasteboardData(
    std::span<const std::uint8_t> data) {
  return platform::JSONDecoder().decode<ExtendedComponentColor>(data);
}

bool operator==(const ExtendedComponentColor& a, const ExtendedComponentColor& b) {
  if (a.componentColor != b.componentColor) return false;
  std::array<double, 8> x = levels(a);
  std::array<double, 8> y = levels(b);
  for (std::size_t i = 0; i < x.size(); ++i)
    if (!color_detail::sameQuantum(x[i], y[i])) return false;
  return true;
}

std::size_t ExtendedComponentColor::hashValue() const {
  std::size_t hash = componentColor.hashValue();
  for (double level : levels(*this))
    hash = color_detail::combineHash(hash, color_detail::hashDouble(color_detail::quantum(level)));
  return hash;
}

std::ostream& operator<<(std::ostream& stream, const ExtendedComponentColor& color) {
  stream << color.componentColor.description();
  for (double level : levels(color)) stream << ' ' << platform::doubleDescription(level);
  return stream;
}

}  // namespace tarnovel
