#include "TarnovelBase/ComponentColor.h"

#include "TarnovelBase/TarnovelError.h"
#include "TarnovelBase/ZQColorConversions.h"
#include "platform/coding/Coding.h"
#include "platform/core/Version.h"
#include "platform/log/Assert.h"
#include "platform/strings/NumberFormatting.h"
#include "platform/strings/Scanner.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

namespace tarnovel {

namespace color_detail {

std::size_t hashDouble(double value) {
  if (std::isnan(value)) return 0x7ff8000000000001ULL;
  if (value == 0) return 0;
  return std::hash<double>{}(value);
}

double quantum(double value) {
  if (std::isnan(value)) return std::numeric_limits<double>::quiet_NaN();
  double rounded = std::round(value * 65535.0);
  return rounded == 0 ? 0.0 : rounded;
}

bool sameQuantum(double a, double b) {
  // Outputs compare every mixed colour with the stored one each frame; most
  // pairs are identical or far apart, and rounding both costs two libm calls.
  if (a == b) return true;
  if (std::abs(a - b) > 2.0 / 65535.0) return false;
  double qa = quantum(a);
  double qb = quantum(b);
  return qa == qb || (std::isnan(qa) && std::isnan(qb));
}

}  // namespace color_detail

namespace {

using Triple = std::array<double, 3>;

// 0...1, with NaN as 0.
double clampUnit(double value) {
  if (!(value > 0)) return 0;
  return value > 1 ? 1 : value;
}

Triple rgbComponents(const ComponentColor& color) {
  const Triple& c = color.components();
  switch (color.model()) {
    case ColorModel::rgb:
      return c;
    case ColorModel::hsb:
      return ZQHSBToRGB(c);
    case ColorModel::cmy:
      return ZQCMYToRGB(c);
  }
  return c;
}

std::string hexDigits(const Triple& components) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (double component : components) {
    double rounded = std::round(component * 255);
    int byte = rounded >= 0 && rounded <= 255 ? static_cast<int>(rounded) : 0;
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

std::uint64_t storedField(double component) {
  return static_cast<std::uint64_t>(clampUnit(component) * 65535.0);
}

ComponentColor fullHue(double hue) {
  return ComponentColor::hsb(hue, 1, 1).convertedToRGB();
}

}  // namespace

const ComponentColor& ComponentColor::red() {
  static const ComponentColor color = fullHue(0);
  return color;
}
const ComponentColor& ComponentColor::orange() {
  static const ComponentColor color = fullHue(30.0 / 360);
  return color;
}
const ComponentColor& ComponentColor::yellow() {
  static const ComponentColor color = fullHue(60.0 / 360);
  return color;
}
const ComponentColor& ComponentColor::green() {
  static const ComponentColor color = fullHue(110.0 / 360);
  return color;
}
const ComponentColor& ComponentColor::turquoise() {
  static const ComponentColor color = fullHue(170.0 / 360);
  return color;
}
const ComponentColor& ComponentColor::blue() {
  static const ComponentColor color = fullHue(220.0 / 360);
  return color;
}
const ComponentColor& ComponentColor::violet() {
  static const ComponentColor color = fullHue(280.0 / 360);
  return color;
}
const ComponentColor& ComponentColor::pink() {
  static const ComponentColor color = fullHue(320.0 / 360);
  return color;
}
const ComponentColor& ComponentColor::defaultBlue() {
  static const ComponentColor color = fullHue(220.0 / 360);
  return color;
}

double ComponentColor::operator[](int index) const {
  if (index < 0 || index > 2) platform::fatal("Bad index " + std::to_string(index) + "!");
  return components_[static_cast<std::size_t>(index)];
}

ComponentColor ComponentColor::convertedToRGB() const {
  if (model_ == ColorModel::rgb) return *this;
  Triple c = rgbComponents(*this);
  return rgb(c[0], c[1], c[2]);
}

ComponentColor ComponentColor::convertedToHSB() const {
  if (model_ == ColorModel::hsb) return *this;
  Triple h = ZQRGBToHSB(rgbComponents(*this));
  return hsb(h[0], h[1], h[2]);
}

ComponentColor ComponentColor::convertedToCMY() const {
  if (model_ == ColorModel::cmy) return *this;
  Triple c = ZQRGBToCMY(rgbComponents(*this));
  return cmy(c[0], c[1], c[2]);
}

ComponentColor ComponentColor::convertedTo(ColorModel model) const {
  switch (model) {
    case ColorModel::rgb:
      return convertedToRGB();
    case ColorModel::hsb:
      return convertedToHSB();
    case ColorModel::cmy:
      return convertedToCMY();
  }
  return *this;
}

ComponentColor ComponentColor::blended(double fraction, const ComponentColor& other) const {
  if (fraction <= 0) return *this;
  if (fraction >= 1) return other;
  // A NaN fraction passes both tests above and mixes into NaN components,
  // which the stored form clamps to 0.
  const Triple& a = components_;
  Triple b = other.convertedTo(model_).components_;
  return {model_, a[0] * (1 - fraction) + b[0] * fraction, a[1] * (1 - fraction) + b[1] * fraction,
          a[2] * (1 - fraction) + b[2] * fraction};
}

ComponentColor ComponentColor::screenBlend(const ComponentColor& other) const {
  Triple a = rgbComponents(*this);
  Triple b = rgbComponents(other);
  return rgb(1 - (1 - a[0]) * (1 - b[0]), 1 - (1 - a[1]) * (1 - b[1]), 1 - (1 - a[2]) * (1 - b[2]));
}

double ComponentColor::proximity(const ComponentColor& other) const {
  Triple a = convertedToHSB().components_;
  Triple b = other.convertedToHSB().components_;
  double dh = std::fabs(a[0] - b[0]);
  return 5 * a[1] * b[1] * a[2] * b[2] * std::min(dh, 1 - dh) + std::fabs(a[1] - b[1]) +
         std::fabs(a[2] - b[2]);
}

bool ComponentColor::isWhite() const {
  const Triple& c = components_;
  switch (model_) {
    case ColorModel::rgb:
      return c[0] == 1 && c[1] == 1 && c[2] == 1;
    case ColorModel::hsb:
      return c[1] == 0 && c[2] == 1;
    case ColorModel::cmy:
      return c[0] == 0 && c[1] == 0 && c[2] == 0;
  }
  return false;
}

bool ComponentColor::isUntintedWhite() const {
  const Triple& c = components_;
  switch (model_) {
    case ColorModel::rgb:
      return c[0] == 1 && c[1] == 1 && c[2] == 1;
    case ColorModel::hsb:
      return c[1] == 0;
    case ColorModel::cmy:
      return c[0] == 0 && c[1] == 0 && c[2] == 0;
  }
  return false;
}

bool ComponentColor::isBlack() const {
  const Triple& c = components_;
  switch (model_) {
    case ColorModel::rgb:
      return c[0] == 0 && c[1] == 0 && c[2] == 0;
    case ColorModel::hsb:
      return c[2] == 0;
    case ColorModel::cmy:
      return c[0] == 1 && c[1] == 1 && c[2] == 1;
  }
  return false;
}

std::string ComponentColor::description() const {
  std::string_view prefix = model_ == ColorModel::rgb ? "rgb(" : model_ == ColorModel::hsb ? "hsb(" : "cmy(";
  return std::string(prefix) + hexDigits(components_) + ")";
}

std::string ComponentColor::hexString() const {
  return hexDigits(components_);
}

std::optional<ComponentColor> ComponentColor::initFromHexString(std::string_view text) {
  if (text.size() != 6) return std::nullopt;
  platform::Scanner scanner{std::string(text)};
  scanner.setCharactersToBeSkipped(platform::CharacterSet());
  std::optional<std::uint64_t> number = scanner.scanHexLongLong();
  if (!number || !scanner.isAtEnd()) return std::nullopt;
  return rgb(static_cast<double>((*number >> 16) & 0xff) / 255,
             static_cast<double>((*number >> 8) & 0xff) / 255, static_cast<double>(*number & 0xff) / 255);
}

std::uint64_t ComponentColor::storedWord() const {
  return (static_cast<std::uint64_t>(model_) << 48) | (storedField(components_[0]) << 32) |
         (storedField(components_[1]) << 16) | storedField(components_[2]);
}

std::optional<ComponentColor> ComponentColor::initFromStoredWord(std::uint64_t word) {
  std::uint64_t model = word >> 48;
  if (model > 2) return std::nullopt;
  auto field = [&](int shift) { return static_cast<double>((word >> shift) & 0xffff) / 65535.0; };
  return ComponentColor(static_cast<ColorModel>(model), field(32), field(16), field(0));
}

void ComponentColor::encode(platform::Encoder& encoder) const {
  encoder.unkeyedContainer().encode(storedWord());
}

ComponentColor ComponentColor::decode(platform::Decoder& decoder) {
  platform::UnkeyedDecodingContainer container = decoder.unkeyedContainer();
  std::uint64_t word = container.decode<std::uint64_t>();
  std::optional<ComponentColor> color = initFromStoredWord(word);
  if (!color) {
    static constexpr const char* message = "Unknown ComponentColor type.";
    decoder.failWithCustomError(TarnovelError::decodingError(message), message);
  }
  return *color;
}

std::string ComponentColor::pasteboardType() {
  return std::string(platform::kReverseDomainIdentifier) + ".tarnovel.componentcolor";
}

std::expected<platform::Data, platform::CodingError> ComponentColor::pasteboardData() const {
  return platform::JSONEncoder().encode(*this);
}

std::expected<ComponentColor, platform::CodingError> ComponentColor::initFromPasteboardData(
    std::span<const std::uint8_t> data) {
  return platform::JSONDecoder().decode<ComponentColor>(data);
}

QColor ComponentColor::displayColor() const {
  const Triple& c = components_;
  switch (model_) {
    case ColorModel::rgb:
      return QColor::fromRgbF(static_cast<float>(clampUnit(c[0])), static_cast<float>(clampUnit(c[1])),
                              static_cast<float>(clampUnit(c[2])));
    case ColorModel::hsb:
      return QColor::fromHsvF(static_cast<float>(clampUnit(c[0])), static_cast<float>(clampUnit(c[1])),
                              static_cast<float>(clampUnit(c[2])));
    case ColorModel::cmy:
      return convertedToRGB().displayColor();
  }
  return QColor(Qt::black);
}

bool operator==(const ComponentColor& a, const ComponentColor& b) {
  return a.model_ == b.model_ && color_detail::sameQuantum(a.components_[0], b.components_[0]) &&
         color_detail::sameQuantum(a.components_[1], b.components_[1]) &&
         color_detail::sameQuantum(a.components_[2], b.components_[2]);
}

std::size_t ComponentColor::hashValue() const {
  std::size_t hash = static_cast<std::size_t>(model_);
  for (double component : components_)
    hash = color_detail::combineHash(hash, color_detail::hashDouble(color_detail::quantum(component)));
  return hash;
}

std::ostream& operator<<(std::ostream& stream, const ComponentColor& color) {
  return stream << color.description();
}

// ---- Correction colours

std::string_view description(CorrectionColor::Kind kind) {
  return kind == CorrectionColor::Kind::cto ? "CTO" : "CTB";
}

std::string CorrectionColor::description() const {
  return std::string(tarnovel::description(kind)) + " " + platform::doubleDescription(temperature) + "K";
}

void CorrectionColor::encode(platform::Encoder& encoder) const {
  platform::encodeFields(encoder, "kind", kind, "temperature", temperature);
}

CorrectionColor CorrectionColor::decode(platform::Decoder& decoder) {
  CorrectionColor color;
  platform::decodeFields(decoder, "kind", color.kind, "temperature", color.temperature);
  return color;
}

bool operator==(const CorrectionColor& a, const CorrectionColor& b) {
  return a.kind == b.kind &&
         (a.temperature == b.temperature || (std::isnan(a.temperature) && std::isnan(b.temperature)));
}

std::size_t CorrectionColor::hashValue() const {
  return color_detail::combineHash(static_cast<std::size_t>(kind), color_detail::hashDouble(temperature));
}

std::ostream& operator<<(std::ostream& stream, const CorrectionColor& color) {
  return stream << color.description();
}

}  // namespace tarnovel

namespace tarnovel::platform {

void CodingTraits<CorrectionColor::Kind>::encode(Encoder& encoder, CorrectionColor::Kind kind) {
  encodeEnumCase(encoder, kind == CorrectionColor::Kind::cto ? "cto" : "ctb");
}

CorrectionColor::Kind CodingTraits<CorrectionColor::Kind>::decode(Decoder& decoder) {
  EnumCase found = decodeEnumCase<CorrectionColor::Kind>(decoder, {"cto", "ctb"});
  return allCases<CorrectionColor::Kind>()[found.index()];
}

}  // namespace tarnovel::platform
