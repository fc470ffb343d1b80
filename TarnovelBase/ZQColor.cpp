#include "TarnovelBase/ZQColor.h"

#include "TarnovelBase/ComponentColor.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Assert.h"
#include "platform/strings/StringFormat.h"

#include <fmt/core.h>
#include <QColor>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <mutex>
#include <typeinfo>

namespace tarnovel {

namespace {

constexpr std::string_view kRGBOrHSBOnly =
    "ZQBadColorSpaceException: This method must only be invoked on RGB or HSB colors!";
constexpr std::string_view kCMYOnly =
    "ZQBadColorSpaceException: This method must only be invoked on CMY colors!";

double clampComponent(double value) {
  if (std::isnan(value)) return 0;
  return std::clamp(value, 0.0, 1.0);
}

void reportNotAComponentColor(std::string_view method) {
  platform::softAssert(false,
                       fmt::format("{} must only sent to a concrete subclass of ZQComponentColor.", method));
}

// The same class, exactly (a gel is never equal to an RGB colour).
bool sameClass(const ZQColor& a, const ZQColor& b) {
  return typeid(a) == typeid(b);
}

std::size_t hashQuantised(const std::array<double, 3>& q) {
  std::size_t hash = 0;
  for (double component : q) hash = color_detail::combineHash(hash, color_detail::hashDouble(component));
  return hash;
}

// Quantised components compare as ComponentColor's do: a NaN equals a NaN.
bool sameQuantised(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  for (std::size_t i = 0; i < 3; ++i)
    if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
  return true;
}

// 3 x hue + 2 x saturation + (1 - brightness).
double ordinalOfHSB(const ZQVector3& hsb) {
  return 3 * hsb[0] + 2 * hsb[1] + (1 - hsb[2]);
}

}  // namespace

namespace zq_color_detail {

// "%2x%2x%2x": three fields of one or two hexadecimal digits, white space
// before each skipped, anything after the third ignored.
std::optional<ZQVector3> componentsOfHexString(std::string_view text) {
  if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return std::nullopt;
  auto hexValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  auto isSpace = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  };
  ZQVector3 components{};
  std::size_t position = 0;
  for (double& component : components) {
    while (position < text.size() && isSpace(text[position])) ++position;
    int value = 0;
    int digits = 0;
    while (digits < 2 && position < text.size() && hexValue(text[position]) >= 0) {
      value = value * 16 + hexValue(text[position]);
      ++position;
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    component = value / 255.0;
  }
  return components;
}

std::optional<ZQVector3> componentsOfBytes(const std::uint8_t* bytes) {
  if (!platform::softAssert(bytes != nullptr, "No byte components were given")) return std::nullopt;
  return ZQVector3{bytes[0] / 255.0, bytes[1] / 255.0, bytes[2] / 255.0};
}

std::optional<ZQVector3> componentsOfDoubles(const double* components) {
  if (!platform::softAssert(components != nullptr, "No components were given")) return std::nullopt;
  return ZQVector3{components[0], components[1], components[2]};
}

}  // namespace zq_color_detail

// ---- ZQColor

ZQColor::~ZQColor() = default;

double ZQColor::hue() const {
  return hsbComponents()[0];
}

double ZQColor::saturation() const {
  return hsbComponents()[1];
}

double ZQColor::brightness() const {
  return hsbComponents()[2];
}

ZQVector3 ZQColor::rgbComponents() const {
  reportNotAComponentColor("ZQColor::rgbComponents");
  return {};
}
ZQVector3 ZQColor::hsbComponents() const {
  reportNotAComponentColor("ZQColor::hsbComponents");
  return {};
}
ZQVector3 ZQColor::cmyComponents() const {
  reportNotAComponentColor("ZQColor::cmyComponents");
  return {};
}

QColor ZQColor::qColor() const {
  return QColor();
}

bool ZQColor::isBlack() const {
  return false;
}
bool ZQColor::isWhite() const {
  return false;
}
bool ZQColor::isRainbowColor() const {
  return false;
}

double ZQColor::ordinalForSorting() const {
  return 0;
}

int ZQColor::compare(const ZQColor& other) const {
  const double mine = ordinalForSorting();
  const double theirs = other.ordinalForSorting();
  if (mine < theirs) return -1;
  if (mine > theirs) return 1;
  return 0;
}

bool ZQColorsEqual(const std::shared_ptr<const ZQColor>& a, const std::shared_ptr<const ZQColor>& b) {
  if (!a || !b) return !a && !b;
  return a->isEqual(*b);
}

// ---- Factories

std::shared_ptr<const ZQRGBColor> ZQColor::colorWithRed(double red, double green, double blue) {
  return std::make_shared<ZQRGBColor>(ZQVector3{red, green, blue});
}

std::shared_ptr<const ZQHSBColor> ZQColor::colorWithHue(double hue, double saturation, double brightness) {
  return std::make_shared<ZQHSBColor>(ZQVector3{hue, saturation, brightness});
}

std::shared_ptr<const ZQCMYColor> ZQColor::colorWithCyan(double cyan, double magenta, double yellow) {
  return std::make_shared<ZQCMYColor>(ZQVector3{cyan, magenta, yellow});
}

std::shared_ptr<const ZQComponentColor> ZQColor::colorWithQColor(const QColor& color) {
  if (!color.isValid()) return nullptr;
  if (color.spec() == QColor::Cmyk) {
    float c = 0, m = 0, y = 0, k = 0;
    color.getCmykF(&c, &m, &y, &k);
    return std::make_shared<ZQCMYColor>(ZQCMYKToCMY({c, m, y, k}));
  }
  const QColor rgb = color.toRgb();
  if (!rgb.isValid()) return nullptr;
  return std::make_shared<ZQRGBColor>(ZQVector3{rgb.redF(), rgb.greenF(), rgb.blueF()});
}

std::shared_ptr<const ZQSplitColor> ZQColor::splitColorWithColor1(
    std::shared_ptr<const ZQHomogeneousColor> color1, std::shared_ptr<const ZQHomogeneousColor> color2) {
  return std::make_shared<ZQSplitColor>(std::move(color1), std::move(color2));
}

std::shared_ptr<const ZQCorrectionColor> ZQColor::correctionColorWithType(std::int64_t type,
                                                                          double temperature) {
  return std::make_shared<ZQCorrectionColor>(type, temperature);
}

std::shared_ptr<const ZQNumericColor> ZQColor::numericColorWithNumber(std::int64_t number) {
  return std::make_shared<ZQNumericColor>(number);
}

std::shared_ptr<const ZQBuiltInColor> ZQColor::builtInColorWithName(std::string_view name) {
  static const auto ultraviolet = std::make_shared<ZQBuiltInColor>(std::string(ZQBuiltInColor::kUltraviolet));
  if (name == ZQBuiltInColor::kUltraviolet) return ultraviolet;
  return nullptr;
}

std::shared_ptr<const ZQSpecialColor> ZQColor::specialColorWithName(std::string_view name) {
  static const std::array<std::shared_ptr<const ZQSpecialColor>, 6> shared{
      std::make_shared<ZQSpecialColor>(std::string(ZQSpecialColor::kRandom1)),
      std::make_shared<ZQSpecialColor>(std::string(ZQSpecialColor::kRandom2)),
      std::make_shared<ZQSpecialColor>(std::string(ZQSpecialColor::kRandom)),
      std::make_shared<ZQSpecialColor>(std::string(ZQSpecialColor::kSoundControlled)),
      std::make_shared<ZQSpecialColor>(std::string(ZQSpecialColor::kRainbowCW)),
      std::make_shared<ZQSpecialColor>(std::string(ZQSpecialColor::kRainbowCCW)),
  };
  for (const auto& color : shared)
    if (color->name() == name) return color;
  return nullptr;
}

std::shared_ptr<const ZQRGBColor> ZQColor::fixtureFallbackColor() {
  static const std::shared_ptr<const ZQRGBColor> color = colorWithHue(220.0 / 360.0, 1, 1)->RGBColor();
  return color;
}

// ---- ZQComponentColor

ZQComponentColor::ZQComponentColor(const ZQVector3& components)
    : components_{clampComponent(components[0]), clampComponent(components[1]),
                  clampComponent(components[2])} {}

std::array<std::uint8_t, 3> ZQComponentColor::byteComponents() const {
  std::array<std::uint8_t, 3> bytes{};
  for (std::size_t i = 0; i < 3; ++i)
    bytes[i] = static_cast<std::uint8_t>(std::clamp(std::nearbyint(components_[i] * 255), 0.0, 255.0));
  return bytes;
}

std::string ZQComponentColor::hexString() const {
  const auto bytes = byteComponents();
  return fmt::format("{:02x}{:02x}{:02x}", bytes[0], bytes[1], bytes[2]);
}

std::array<double, 3> ZQComponentColor::quantisedComponents() const {
  std::array<double, 3> q{};
  for (std::size_t i = 0; i < 3; ++i) q[i] = color_detail::quantum(components_[i]);
  return q;
}

bool ZQComponentColor::isEqual(const ZQColor& other) const {
  if (this == &other) return true;
  if (!sameClass(*this, other)) return false;
  return sameQuantised(quantisedComponents(),
                       static_cast<const ZQComponentColor&>(other).quantisedComponents());
}

std::size_t ZQComponentColor::hash() const {
  return hashQuantised(quantisedComponents());
}

double ZQComponentColor::ordinalForSorting() const {
  switch (colorModel()) {
    case ZQColorModel::rgb:
      return ordinalOfHSB(ZQRGBToHSB(components_));
    case ZQColorModel::hsb:
      return ordinalOfHSB(components_);
    case ZQColorModel::cmy:
      return ordinalOfHSB(ZQRGBToHSB(ZQCMYToRGB(components_)));
  }
  return 0;
}

std::shared_ptr<const ZQColor> ZQComponentColor::blendedColorWithFraction(
    double fraction, const std::shared_ptr<const ZQColor>& other) const {
  if (fraction <= 0) return shared_from_this();
  if (fraction >= 1) return other;
  const auto* theirs = dynamic_cast<const ZQComponentColor*>(other.get());
  if (!theirs) return nullptr;
  ZQVector3 converted{};
  switch (colorModel()) {
    case ZQColorModel::rgb:
      converted = theirs->RGBColor()->components();
      break;
    case ZQColorModel::hsb:
      converted = theirs->HSBColor()->components();
      break;
    case ZQColorModel::cmy:
      converted = theirs->CMYColor()->components();
      break;
  }
  ZQVector3 mixed{};
  for (std::size_t i = 0; i < 3; ++i) mixed[i] = components_[i] * (1 - fraction) + converted[i] * fraction;
  return colorWithComponents(mixed);
}

std::shared_ptr<const ZQColor> ZQComponentColor::screenBlendWithColor(
    const std::shared_ptr<const ZQColor>& other) const {
  if (!other) return shared_from_this();
  const auto* theirs = dynamic_cast<const ZQComponentColor*>(other.get());
  if (!theirs) return nullptr;
  const ZQVector3 a = RGBColor()->components();
  const ZQVector3 b = theirs->RGBColor()->components();
  ZQVector3 screened{};
  for (std::size_t i = 0; i < 3; ++i) screened[i] = 1 - (1 - a[i]) * (1 - b[i]);
  return std::make_shared<ZQRGBColor>(screened);
}

double ZQComponentColor::proximityToColor(const ZQColor& other) const {
  const auto [h1, s1, b1] = hsbComponents();
  const auto [h2, s2, b2] = other.hsbComponents();
  const double d = std::abs(h1 - h2);
  const double dh = std::min(d, 1 - d);
  return std::abs(b1 - b2) + (dh * 5 * s1 * s2 * b1 * b2 + std::abs(s1 - s2));
}

std::int64_t ZQComponentColor::indexOfClosestColor(
    std::span<const std::shared_ptr<const ZQColor>> colors) const {
  std::int64_t best = kNotFound;
  double bestProximity = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const ZQColor* candidate = colors[i].get();
    if (!dynamic_cast<const ZQRGBColor*>(candidate) && !dynamic_cast<const ZQHSBColor*>(candidate)) continue;
    const double proximity = proximityToColor(*candidate);
    if (proximity < bestProximity) {
      bestProximity = proximity;
      best = static_cast<std::int64_t>(i);
    }
  }
  return best;
}

void ZQComponentColor::encodeWithCoder(platform::KeyedArchiver& coder) const {
  const auto bytes = byteComponents();
  coder.encodeData(bytes, "Cmps");
}

bool ZQComponentColor::initWithCoder(platform::KeyedUnarchiver& coder) {
  components_ = {};
  if (auto bytes = coder.decodeData("Cmps")) {
    // A short byte string gives what it has; the rest stays 0.
    const std::size_t count = std::min<std::size_t>(bytes->size(), 3);
    for (std::size_t i = 0; i < count; ++i) components_[i] = (*bytes)[i] / 255.0;
  }
  return true;
}

// ---- ZQRGBColor

ZQVector3 ZQRGBColor::rgbComponents() const {
  return components_;
}

ZQVector3 ZQRGBColor::hsbComponents() const {
  return ZQRGBToHSB(components_);
}

ZQVector3 ZQRGBColor::cmyComponents() const {
  platform::fatal(kCMYOnly);
}

QColor ZQRGBColor::qColor() const {
  return QColor::fromRgbF(static_cast<float>(components_[0]), static_cast<float>(components_[1]),
                          static_cast<float>(components_[2]), 1.0f);
}

bool ZQRGBColor::isBlack() const {
  return components_[0] == 0 && components_[1] == 0 && components_[2] == 0;
}
bool ZQRGBColor::isWhite() const {
  return components_[0] == 1 && components_[1] == 1 && components_[2] == 1;
}

std::shared_ptr<const ZQRGBColor> ZQRGBColor::RGBColor() const {
  return std::static_pointer_cast<const ZQRGBColor>(shared_from_this());
}

std::shared_ptr<const ZQHSBColor> ZQRGBColor::HSBColor() const {
  return std::make_shared<ZQHSBColor>(ZQRGBToHSB(components_));
}

std::shared_ptr<const ZQCMYColor> ZQRGBColor::CMYColor() const {
  return std::make_shared<ZQCMYColor>(ZQRGBToCMY(components_));
}

std::shared_ptr<const ZQComponentColor> ZQRGBColor::colorWithComponents(const ZQVector3& components) const {
  return std::make_shared<ZQRGBColor>(components);
}

// ---- ZQIndexedColor

ZQIndexedColor::ZQIndexedColor(std::string manufacturer, std::int64_t index, const ZQVector3& components,
                               std::string name)
    : ZQRGBColor(components), manufacturer_(std::move(manufacturer)), index_(index), name_(std::move(name)) {}

double ZQIndexedColor::ordinalForSorting() const {
  return 200 + static_cast<double>(index_) / 100;
}

bool ZQIndexedColor::isEqual(const ZQColor& other) const {
  if (this == &other) return true;
  if (!sameClass(*this, other)) return false;
  const auto& gel = static_cast<const ZQIndexedColor&>(other);
  return manufacturer_ == gel.manufacturer_ && index_ == gel.index_;
}

std::size_t ZQIndexedColor::hash() const {
  return std::hash<std::string>{}(manufacturer_) ^ static_cast<std::size_t>(index_);
}

std::string ZQIndexedColor::description() const {
  return fmt::format("{} {}", manufacturer_, index_);
}

void ZQIndexedColor::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeString(manufacturer_, "manufacturer");
  coder.encodeInt64(index_, "index");
}

bool ZQIndexedColor::initWithCoder(platform::KeyedUnarchiver& coder) {
  auto manufacturer = coder.decodeString("manufacturer");
  if (!manufacturer) return false;
  manufacturer_ = std::move(*manufacturer);
  index_ = coder.decodeInt64("index");
  return true;
}

std::shared_ptr<platform::Archivable> ZQIndexedColor::awakeAfterDecoding(
    std::shared_ptr<platform::Archivable>, platform::KeyedUnarchiver&) {
  // Name and components come from today's gel table; a gel it no longer
  // has reads as none.
  return std::const_pointer_cast<ZQIndexedColor>(indexedColorWithManufacturer(manufacturer_, index_));
}

// ---- ZQHSBColor

ZQVector3 ZQHSBColor::rgbComponents() const {
  return ZQHSBToRGB(components_);
}

ZQVector3 ZQHSBColor::hsbComponents() const {
  return components_;
}

ZQVector3 ZQHSBColor::cmyComponents() const {
  platform::fatal(kCMYOnly);
}

QColor ZQHSBColor::qColor() const {
  return RGBColor()->qColor();
}

bool ZQHSBColor::isBlack() const {
  return components_[2] == 0;
}
bool ZQHSBColor::isWhite() const {
  return components_[1] == 0 && components_[2] == 1;
}

std::shared_ptr<const ZQRGBColor> ZQHSBColor::RGBColor() const {
  return std::make_shared<ZQRGBColor>(ZQHSBToRGB(components_));
}

std::shared_ptr<const ZQHSBColor> ZQHSBColor::HSBColor() const {
  return std::static_pointer_cast<const ZQHSBColor>(shared_from_this());
}

std::shared_ptr<const ZQCMYColor> ZQHSBColor::CMYColor() const {
  return std::make_shared<ZQCMYColor>(ZQRGBToCMY(ZQHSBToRGB(components_)));
}

std::shared_ptr<const ZQComponentColor> ZQHSBColor::colorWithComponents(const ZQVector3& components) const {
  return std::make_shared<ZQHSBColor>(components);
}

ZQHSBColor::Kind ZQHSBColor::quantisedKind() const {
  const auto q = quantisedComponents();
  if (q[2] == 0) return Kind::black;
  if (q[1] == 0 && q[2] == 65535) return Kind::white;
  return Kind::other;
}

bool ZQHSBColor::isEqual(const ZQColor& other) const {
  if (this == &other) return true;
  if (!sameClass(*this, other)) return false;
  const auto& theirs = static_cast<const ZQHSBColor&>(other);
  const Kind mine = quantisedKind();
  if (mine != theirs.quantisedKind()) return false;
  if (mine != Kind::other) return true;
  return sameQuantised(quantisedComponents(), theirs.quantisedComponents());
}

std::size_t ZQHSBColor::hash() const {
  switch (quantisedKind()) {
    case Kind::black:
      return 0x424c41434bULL;  // every black
    case Kind::white:
      return 0x5748495445ULL;  // every white
    case Kind::other:
      break;
  }
  return hashQuantised(quantisedComponents());
}

// ---- ZQCMYColor

ZQVector3 ZQCMYColor::rgbComponents() const {
  platform::fatal(kRGBOrHSBOnly);
}
ZQVector3 ZQCMYColor::hsbComponents() const {
  platform::fatal(kRGBOrHSBOnly);
}

ZQVector3 ZQCMYColor::cmyComponents() const {
  return components_;
}

QColor ZQCMYColor::qColor() const {
  const ZQCMYKComponents cmyk = ZQCMYToCMYK(components_);
  return QColor::fromCmykF(static_cast<float>(cmyk.cyan), static_cast<float>(cmyk.magenta),
                           static_cast<float>(cmyk.yellow), static_cast<float>(cmyk.black), 1.0f);
}

bool ZQCMYColor::isBlack() const {
  return components_[0] == 1 && components_[1] == 1 && components_[2] == 1;
}
bool ZQCMYColor::isWhite() const {
  return components_[0] == 0 && components_[1] == 0 && components_[2] == 0;
}

std::shared_ptr<const ZQRGBColor> ZQCMYColor::RGBColor() const {
  return std::make_shared<ZQRGBColor>(ZQCMYToRGB(components_));
}

std::shared_ptr<const ZQHSBColor> ZQCMYColor::HSBColor() const {
  return std::make_shared<ZQHSBColor>(ZQRGBToHSB(ZQCMYToRGB(components_)));
}

std::shared_ptr<const ZQCMYColor> ZQCMYColor::CMYColor() const {
  return std::static_pointer_cast<const ZQCMYColor>(shared_from_this());
}

std::shared_ptr<const ZQComponentColor> ZQCMYColor::colorWithComponents(const ZQVector3& components) const {
  return std::make_shared<ZQCMYColor>(components);
}

// ---- ZQCorrectionColor

double ZQCorrectionColor::ordinalForSorting() const {
  return 300 + temperature_ / 10000;
}

bool ZQCorrectionColor::isEqual(const ZQColor& other) const {
  if (this == &other) return true;
  if (!sameClass(*this, other)) return false;
  const auto& theirs = static_cast<const ZQCorrectionColor&>(other);
  return type_ == theirs.type_ && temperature_ == theirs.temperature_;
}

std::size_t ZQCorrectionColor::hash() const {
  // The sum truncated to an integer; values no integer holds (NaN, the
  // infinities, far out of range) hash by their bits instead of overflowing.
  const double sum = temperature_ + static_cast<double>(type_);
  if (sum >= 0 && sum < 18446744073709551616.0)
    return static_cast<std::size_t>(static_cast<std::uint64_t>(sum));
  if (sum < 0 && sum >= -9223372036854775808.0)
    return static_cast<std::size_t>(static_cast<std::int64_t>(sum));
  return std::hash<double>{}(sum);
}

std::string ZQCorrectionColor::description() const {
  std::string kind;
  if (type_ == kCTO)
    kind = "CTO";
  else if (type_ == kCTB)
    kind = "CTB";
  else
    kind = platform::formatString("Unknown (%ld)", {type_});
  return platform::formatString("%@ %.0fK", {kind, temperature_});
}

void ZQCorrectionColor::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeInt64(type_, "type");
  coder.encodeDouble(temperature_, "temperature");
}

bool ZQCorrectionColor::initWithCoder(platform::KeyedUnarchiver& coder) {
  type_ = coder.decodeInt64("type");
  temperature_ = coder.decodeDouble("temperature");
  return true;
}

// ---- ZQBuiltInColor

bool ZQBuiltInColor::isEqual(const ZQColor& other) const {
  if (this == &other) return true;
  return sameClass(*this, other) && name_ == static_cast<const ZQBuiltInColor&>(other).name_;
}

std::size_t ZQBuiltInColor::hash() const {
  return std::hash<std::string>{}(name_);
}

void ZQBuiltInColor::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeString(name_, "name");
}

bool ZQBuiltInColor::initWithCoder(platform::KeyedUnarchiver& coder) {
  auto name = coder.decodeString("name");
  if (!name) return false;
  name_ = std::move(*name);
  return true;
}

std::shared_ptr<platform::Archivable> ZQBuiltInColor::awakeAfterDecoding(
    std::shared_ptr<platform::Archivable>, platform::KeyedUnarchiver&) {
  return std::const_pointer_cast<ZQBuiltInColor>(builtInColorWithName(name_));
}

// ---- ZQNumericColor

bool ZQNumericColor::isEqual(const ZQColor& other) const {
  if (this == &other) return true;
  return sameClass(*this, other) && number_ == static_cast<const ZQNumericColor&>(other).number_;
}

std::string ZQNumericColor::description() const {
  return fmt::format("#{}", number_);
}

void ZQNumericColor::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeInt64(number_, "number");
}

bool ZQNumericColor::initWithCoder(platform::KeyedUnarchiver& coder) {
  number_ = coder.decodeInt64("number");
  return true;
}

// ---- ZQSpecialColor

bool ZQSpecialColor::isRainbowColor() const {
  return name_ == kRainbowCW || name_ == kRainbowCCW;
}

double ZQSpecialColor::ordinalForSorting() const {
  if (name_ == kRandom1) return 920;
  if (name_ == kRandom2) return 921;
  if (name_ == kRandom) return 922;
  if (name_ == kSoundControlled) return 923;
  if (name_ == kRainbowCW) return 930;
  if (name_ == kRainbowCCW) return 931;
  return 900;
}

bool ZQSpecialColor::isEqual(const ZQColor& other) const {
  if (this == &other) return true;
  return sameClass(*this, other) && name_ == static_cast<const ZQSpecialColor&>(other).name_;
}

std::size_t ZQSpecialColor::hash() const {
  return std::hash<std::string>{}(name_);
}

void ZQSpecialColor::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeString(name_, "name");
}

bool ZQSpecialColor::initWithCoder(platform::KeyedUnarchiver& coder) {
  auto name = coder.decodeString("name");
  if (!name) return false;
  name_ = std::move(*name);
  return true;
}

std::shared_ptr<platform::Archivable> ZQSpecialColor::awakeAfterDecoding(
    std::shared_ptr<platform::Archivable>, platform::KeyedUnarchiver&) {
  // Older data kept ultraviolet among the special colours.
  if (name_ == ZQBuiltInColor::kUltraviolet)
    return std::const_pointer_cast<ZQBuiltInColor>(builtInColorWithName(name_));
  return std::const_pointer_cast<ZQSpecialColor>(specialColorWithName(name_));
}

// ---- ZQSplitColor

ZQSplitColor::ZQSplitColor(std::shared_ptr<const ZQHomogeneousColor> color1,
                           std::shared_ptr<const ZQHomogeneousColor> color2)
    : color1_(std::move(color1)), color2_(std::move(color2)) {
  platform::softAssert(color1_ != nullptr, "A split colour is missing its first half");
  platform::softAssert(color2_ != nullptr, "A split colour is missing its second half");
}

double ZQSplitColor::ordinalForSorting() const {
  const double first = color1_ ? color1_->ordinalForSorting() : 0;
  const double second = color2_ ? color2_->ordinalForSorting() : 0;
  return 2 * first + 100 + second;
}

bool ZQSplitColor::isEqual(const ZQColor& other) const {
  if (this == &other) return true;
  if (!sameClass(*this, other)) return false;
  const auto& theirs = static_cast<const ZQSplitColor&>(other);
  return ZQColorsEqual(color1_, theirs.color1_) && ZQColorsEqual(color2_, theirs.color2_);
}

std::size_t ZQSplitColor::hash() const {
  return (color1_ ? color1_->hash() : 0) ^ (color2_ ? color2_->hash() : 0);
}

std::string ZQSplitColor::description() const {
  return fmt::format("({} / {})", color1_ ? color1_->description() : "(null)",
                     color2_ ? color2_->description() : "(null)");
}

void ZQSplitColor::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeObject(color1_, "leftColor");
  coder.encodeObject(color2_, "rightColor");
}

bool ZQSplitColor::initWithCoder(platform::KeyedUnarchiver& coder) {
  color1_ = coder.decodeObjectOfClass<ZQHomogeneousColor>("leftColor");
  color2_ = coder.decodeObjectOfClass<ZQHomogeneousColor>("rightColor");
  return color1_ && color2_;
}

// ---- Registration

namespace {

// The abstract classes are registered so that reads can name them as
// allowed classes; an archive that holds one of them itself is damaged and
// the object reads as none.
platform::ArchivableFactory abstractClass(std::string_view name) {
  return [name](platform::KeyedUnarchiver&) -> std::shared_ptr<platform::Archivable> {
    platform::softAssert(false, fmt::format("{}::initWithCoder must be implemented by subclasses!", name));
    return nullptr;
  };
}

}  // namespace

void registerColorArchivedClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& registry = platform::ClassRegistry::shared();
    registry.registerClass<ZQColor>("ZQColor", {.make = abstractClass("ZQColor")});
    registry.registerClass<ZQHomogeneousColor, ZQColor>("ZQHomogeneousColor",
                                                        {.make = abstractClass("ZQHomogeneousColor")});
    registry.registerClass<ZQComponentColor, ZQHomogeneousColor>("ZQComponentColor",
                                                                 {.make = abstractClass("ZQComponentColor")});
    registry.registerClass<ZQRGBColor, ZQComponentColor>("ZQRGBColor");
    registry.registerClass<ZQIndexedColor, ZQRGBColor>("ZQIndexedColor");
    registry.registerClass<ZQHSBColor, ZQComponentColor>("ZQHSBColor");
    registry.registerClass<ZQCMYColor, ZQComponentColor>("ZQCMYColor");
    registry.registerClass<ZQCorrectionColor, ZQHomogeneousColor>("ZQCorrectionColor");
    registry.registerClass<ZQBuiltInColor, ZQHomogeneousColor>("ZQBuiltInColor");
    registry.registerClass<ZQNumericColor, ZQColor>("ZQNumericColor");
    registry.registerClass<ZQSpecialColor, ZQColor>("ZQSpecialColor");
    registry.registerClass<ZQSplitColor, ZQColor>("ZQSplitColor");
    registry.registerClass<ZQExtendedColor>("ZQExtendedColor");
    registry.registerClass<ZQMutableExtendedColor, ZQExtendedColor>("ZQMutableExtendedColor");
  });
}

}  // namespace tarnovel
