// Bridging between the colour values and the archived colour objects.

#include "TarnovelBase/Color.h"
#include "TarnovelBase/ComponentColor.h"
#include "TarnovelBase/ExtendedComponentColor.h"
#include "TarnovelBase/HomogeneousColor.h"
#include "TarnovelBase/TarnovelError.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQColorConversions.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "platform/log/Log.h"

#include <QColor>

namespace tarnovel {

namespace {

template <typename T>
const T* as(const ZQColor& object) {
  return dynamic_cast<const T*>(&object);
}

std::optional<BuiltInColor> builtInColorFromName(const std::string& name) {
  if (name == ZQBuiltInColor::kUltraviolet) return BuiltInColor::ultraviolet;
  platform::Logger::main().error("*** ERROR: Unknown built-in colour \"{}\".", name);
  return std::nullopt;
}

std::optional<CorrectionColor::Kind> correctionKind(std::int64_t type) {
  if (type == ZQCorrectionColor::kCTO) return CorrectionColor::Kind::cto;
  if (type == ZQCorrectionColor::kCTB) return CorrectionColor::Kind::ctb;
  return std::nullopt;
}

}  // namespace

// ---- Component and correction colours

std::optional<ComponentColor> ComponentColor::initFromZQColor(const ZQColor& object) {
  if (as<ZQRGBColor>(object)) {
    const auto [red, green, blue] = object.rgbComponents();
    return rgb(red, green, blue);
  }
  if (as<ZQHSBColor>(object)) {
    const auto [hue, saturation, brightness] = object.hsbComponents();
    return hsb(hue, saturation, brightness);
  }
  if (as<ZQCMYColor>(object)) {
    const auto [cyan, magenta, yellow] = object.cmyComponents();
    return cmy(cyan, magenta, yellow);
  }
  return std::nullopt;
}

std::shared_ptr<const ZQComponentColor> ComponentColor::makeZQColor() const {
  const auto& c = components_;
  switch (model_) {
    case ColorModel::rgb:
      return ZQColor::colorWithRed(c[0], c[1], c[2]);
    case ColorModel::hsb:
      return ZQColor::colorWithHue(c[0], c[1], c[2]);
    case ColorModel::cmy:
      break;
  }
  return ZQColor::colorWithCyan(c[0], c[1], c[2]);
}

std::optional<ComponentColor> ComponentColor::initFromQColor(const QColor& color) {
  if (!color.isValid()) return std::nullopt;
  if (color.spec() == QColor::Cmyk) {
    const auto [cyan, magenta, yellow] =
        ZQCMYKToCMY({color.cyanF(), color.magentaF(), color.yellowF(), color.blackF()});
    return cmy(cyan, magenta, yellow);
  }
  QColor rgbColor = color.toRgb();
  return rgb(rgbColor.redF(), rgbColor.greenF(), rgbColor.blueF());
}

QColor makeGenericRGBColor(double red, double green, double blue) {
  return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue), 1);
}

std::optional<CorrectionColor> CorrectionColor::initFromZQColor(const ZQCorrectionColor& object) {
  std::optional<Kind> kind = correctionKind(object.type());
  if (!kind) return std::nullopt;
  return CorrectionColor{*kind, object.temperature()};
}

std::shared_ptr<const ZQCorrectionColor> CorrectionColor::makeZQColor() const {
  return ZQColor::correctionColorWithType(
      kind == Kind::cto ? ZQCorrectionColor::kCTO : ZQCorrectionColor::kCTB, temperature);
}

// ---- Dynamic, gel, numbered and split colours

std::shared_ptr<const ZQSpecialColor> makeZQSpecialColor(DynamicColor color) {
  return ZQColor::specialColorWithName(specialColorName(color));
}

std::optional<DynamicColor> dynamicColorFromZQSpecialColor(const ZQSpecialColor& object) {
  std::optional<DynamicColor> color = dynamicColorFromSpecialColorName(object.name());
  if (!color) platform::Logger::main().error("*** ERROR: Unknown special colour \"{}\".", object.name());
  return color;
}

std::shared_ptr<const ZQIndexedColor> IndexedColor::makeZQIndexedColor() const {
  std::shared_ptr<const ZQIndexedColor> object =
      ZQColor::indexedColorWithManufacturer(name(manufacturer), index);
  if (!object) platform::Logger::main().error("*** ERROR: The gel table has no gel \"{}\".", description());
  return object;
}

std::optional<IndexedColor> IndexedColor::initFromZQIndexedColor(const ZQIndexedColor& object) {
  std::optional<Manufacturer> maker = manufacturerFromName(object.manufacturer());
  if (!maker) {
    platform::Logger::main().error("*** ERROR: Unknown gel manufacturer \"{}\".", object.manufacturer());
    return std::nullopt;
  }
  return IndexedColor{*maker, object.index()};
}

std::shared_ptr<const ZQNumericColor> NumericColor::makeZQNumericColor() const {
  return ZQColor::numericColorWithNumber(number);
}

NumericColor NumericColor::initFromZQNumericColor(const ZQNumericColor& object) {
  return NumericColor{object.number()};
}

std::shared_ptr<const ZQSplitColor> SplitColor::makeZQSplitColor() const {
  std::shared_ptr<const ZQHomogeneousColor> first = color0.makeZQColor();
  std::shared_ptr<const ZQHomogeneousColor> second = color1.makeZQColor();
  if (!first || !second) return nullptr;
  return std::make_shared<const ZQSplitColor>(std::move(first), std::move(second));
}

std::optional<SplitColor> SplitColor::initFromZQSplitColor(const ZQSplitColor& object) {
  if (!object.color1() || !object.color2()) return std::nullopt;
  std::optional<HomogeneousColor> first = HomogeneousColor::initFromZQColor(*object.color1());
  std::optional<HomogeneousColor> second = HomogeneousColor::initFromZQColor(*object.color2());
  if (!first || !second) return std::nullopt;
  return SplitColor{*first, *second};
}

// ---- Single colours

namespace {

// A colour of the archived classes that both colour models hold (built-in,
// gel, component, correction): none when the object is of another class; an
// empty inner value when it is of one of them but does not convert.
std::optional<std::optional<HomogeneousColor>> singleColorFromZQColor(const ZQColor& object) {
  if (const auto* builtIn = as<ZQBuiltInColor>(object)) {
    std::optional<BuiltInColor> color = builtInColorFromName(builtIn->name());
    if (!color) return std::optional<HomogeneousColor>();
    return HomogeneousColor(*color);
  }
  if (const auto* gel = as<ZQIndexedColor>(object)) {
    std::optional<IndexedColor> color = IndexedColor::initFromZQIndexedColor(*gel);
    if (!color) return std::optional<HomogeneousColor>();
    return HomogeneousColor(*color);
  }
  if (as<ZQComponentColor>(object)) {
    std::optional<ComponentColor> color = ComponentColor::initFromZQColor(object);
    if (!color) return std::optional<HomogeneousColor>();
    return HomogeneousColor(*color);
  }
  if (const auto* correction = as<ZQCorrectionColor>(object)) {
    std::optional<CorrectionColor> color = CorrectionColor::initFromZQColor(*correction);
    if (!color) return std::optional<HomogeneousColor>();
    return HomogeneousColor(*color);
  }
  return std::nullopt;
}

// The archived object of each case of the colour models.
std::shared_ptr<const ZQHomogeneousColor> makeZQColorOf(BuiltInColor) {
  return ZQColor::builtInColorWithName(ZQBuiltInColor::kUltraviolet);
}
std::shared_ptr<const ZQHomogeneousColor> makeZQColorOf(const ComponentColor& color) {
  return color.makeZQColor();
}
std::shared_ptr<const ZQHomogeneousColor> makeZQColorOf(const CorrectionColor& color) {
  return color.makeZQColor();
}
std::shared_ptr<const ZQHomogeneousColor> makeZQColorOf(const IndexedColor& color) {
  return color.makeZQIndexedColor();
}
std::shared_ptr<const ZQColor> makeZQColorOf(DynamicColor color) {
  return makeZQSpecialColor(color);
}
std::shared_ptr<const ZQColor> makeZQColorOf(const NumericColor& color) {
  return color.makeZQNumericColor();
}
std::shared_ptr<const ZQColor> makeZQColorOf(const SplitColor& color) {
  return color.makeZQSplitColor();
}

}  // namespace

std::optional<HomogeneousColor> HomogeneousColor::initFromZQColor(const ZQColor& object) {
  return singleColorFromZQColor(object).value_or(std::nullopt);
}

std::shared_ptr<const ZQHomogeneousColor> HomogeneousColor::makeZQColor() const {
  return std::visit(
      [](const auto& color) -> std::shared_ptr<const ZQHomogeneousColor> { return makeZQColorOf(color); },
      storage());
}

// ---- Colours

std::optional<Color> Color::initFromZQColor(const ZQColor& object) {
  if (auto single = singleColorFromZQColor(object)) {
    if (!*single) return std::nullopt;
    return Color(**single);
  }
  if (const auto* special = as<ZQSpecialColor>(object)) {
    std::optional<DynamicColor> color = dynamicColorFromZQSpecialColor(*special);
    if (!color) return std::nullopt;
    return Color(*color);
  }
  if (const auto* numeric = as<ZQNumericColor>(object))
    return Color(NumericColor::initFromZQNumericColor(*numeric));
  if (const auto* split = as<ZQSplitColor>(object)) {
    std::optional<SplitColor> color = SplitColor::initFromZQSplitColor(*split);
    if (!color) return std::nullopt;
    return Color(*color);
  }
  return std::nullopt;
}

std::shared_ptr<const ZQColor> Color::makeZQColor() const {
  return std::visit([](const auto& color) -> std::shared_ptr<const ZQColor> { return makeZQColorOf(color); },
                    storage_);
}

// ---- Extended colours

std::optional<ExtendedComponentColor> ExtendedComponentColor::initFromZQExtendedColor(
    const ZQExtendedColor& object) {
  std::shared_ptr<const ZQColor> color = object.color();
  if (!color) return std::nullopt;
  std::optional<ComponentColor> component = ComponentColor::initFromZQColor(*color);
  if (!component) return std::nullopt;
  return ExtendedComponentColor(*component, object.coolWhite(), object.warmWhite(), object.amber(),
                                object.lime(), object.ultraviolet(), object.colorTemperature(),
                                object.greenSaturation(), object.xfadeToColor());
}

std::shared_ptr<ZQMutableExtendedColor> ExtendedComponentColor::makeZQExtendedColor() const {
  auto object = std::make_shared<ZQMutableExtendedColor>();
  object->setColor(componentColor.makeZQColor());
  object->setCoolWhite(coolWhite);
  object->setWarmWhite(warmWhite);
  object->setAmber(amber);
  object->setLime(lime);
  object->setUltraviolet(ultraviolet);
  object->setColorTemperature(colorTemperature);
  object->setGreenSaturation(greenSaturation);
  object->setXfadeToColor(xfadeToColor);
  return object;
}

// ---- The desktop's colour type

std::string_view systemColorPasteboardType() {
  return kPlatformColorPasteboardType;
}

std::expected<platform::Data, TarnovelError> ComponentColor::systemColorPasteboardData() const {
  ComponentColor rgbColor = convertedToRGB();
  std::optional<platform::Data> data = ZQColor::colorWithRed(rgbColor[0], rgbColor[1], rgbColor[2])
                                           ->pasteboardDataForType(kPlatformColorPasteboardType);
  if (!data) return std::unexpected(TarnovelError::encodingError());
  return std::move(*data);
}

std::expected<ComponentColor, TarnovelError> ComponentColor::initFromSystemColorPasteboardData(
    std::span<const std::uint8_t> data) {
  std::shared_ptr<const ZQColor> object = ZQColor::initWithPasteboardData(data, kPlatformColorPasteboardType);
  std::optional<ComponentColor> color = object ? initFromZQColor(*object) : std::nullopt;
  if (!color) return std::unexpected(TarnovelError::notPossible());
  return *color;
}

std::expected<platform::Data, TarnovelError> ExtendedComponentColor::systemColorPasteboardData() const {
  return componentColor.systemColorPasteboardData();
}

std::expected<ExtendedComponentColor, TarnovelError>
ExtendedComponentColor::initFromSystemColorPasteboardData(std::span<const std::uint8_t> data) {
  std::expected<ComponentColor, TarnovelError> color =
      ComponentColor::initFromSystemColorPasteboardData(data);
  if (!color) return std::unexpected(color.error());
  return ExtendedComponentColor(*color);
}

}  // namespace tarnovel
