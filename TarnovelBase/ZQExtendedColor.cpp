#include "TarnovelBase/ZQExtendedColor.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/strings/StringFormat.h"

namespace tarnovel {

ZQExtendedColor::ZQExtendedColor(std::shared_ptr<const ZQColor> color) : color_(std::move(color)) {}

ZQExtendedColor::ZQExtendedColor(const Fields& fields) {
  assign(fields);
}

ZQExtendedColor::~ZQExtendedColor() = default;

void ZQExtendedColor::assign(const Fields& fields) {
  color_.setValue(fields.color);
  coolWhite_ = fields.coolWhite;
  warmWhite_ = fields.warmWhite;
  amber_ = fields.amber;
  lime_ = fields.lime;
  ultraviolet_ = fields.ultraviolet;
  colorTemperature_ = fields.colorTemperature;
  greenSaturation_ = fields.greenSaturation;
  xfadeToColor_ = fields.xfadeToColor;
}

ZQExtendedColor::Fields ZQExtendedColor::fields() const {
  return Fields{.color = color(),
                .coolWhite = coolWhite_,
                .warmWhite = warmWhite_,
                .amber = amber_,
                .lime = lime_,
                .ultraviolet = ultraviolet_,
                .colorTemperature = colorTemperature_,
                .greenSaturation = greenSaturation_,
                .xfadeToColor = xfadeToColor_};
}

std::shared_ptr<const ZQExtendedColor> ZQExtendedColor::copy() const {
  return shared_from_this();
}

std::shared_ptr<const ZQExtendedColor> ZQMutableExtendedColor::copy() const {
  return std::make_shared<ZQExtendedColor>(fields());
}

std::shared_ptr<ZQMutableExtendedColor> ZQExtendedColor::mutableCopy() const {
  return std::make_shared<ZQMutableExtendedColor>(fields());
}

bool ZQExtendedColor::isBlack() const {
  const auto current = color();
  return current && current->isBlack() && !(coolWhite_ > 0) && !(warmWhite_ > 0) && !(amber_ > 0) &&
         !(lime_ > 0) && !(ultraviolet_ > 0) && !(xfadeToColor_ < 1);
}

std::shared_ptr<ZQMutableExtendedColor> ZQExtendedColor::blendedColorWithFraction(
    double fraction, const ZQExtendedColor& other) const {
  const Fields a = fields();
  const Fields b = other.fields();
  auto mix = [fraction](double mine, double theirs) { return theirs * fraction + mine * (1 - fraction); };

  Fields result;
  if (const auto* mine = dynamic_cast<const ZQComponentColor*>(a.color.get())) {
    std::shared_ptr<const ZQColor> theirs =
        dynamic_cast<const ZQComponentColor*>(b.color.get()) ? b.color : std::shared_ptr<const ZQColor>();
    result.color = mine->blendedColorWithFraction(fraction, theirs);
  }
  result.coolWhite = mix(a.coolWhite, b.coolWhite);
  result.warmWhite = mix(a.warmWhite, b.warmWhite);
  result.amber = mix(a.amber, b.amber);
  result.lime = mix(a.lime, b.lime);
  result.ultraviolet = mix(a.ultraviolet, b.ultraviolet);
  result.colorTemperature = mix(a.colorTemperature, b.colorTemperature);
  result.greenSaturation = mix(a.greenSaturation, b.greenSaturation);
  result.xfadeToColor = mix(a.xfadeToColor, b.xfadeToColor);
  return std::make_shared<ZQMutableExtendedColor>(result);
}

std::string ZQExtendedColor::description() const {
  const auto current = color();
  return platform::formatString("<%@: %@ %.2f %.2f %.2f %.2f %.2f>",
                                {className(), current ? current->description() : std::string("(null)"),
                                 coolWhite_, warmWhite_, amber_, lime_, ultraviolet_});
}

void ZQExtendedColor::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeObject(color(), "color");
  coder.encodeDouble(coolWhite_, "coolWhite");
  coder.encodeDouble(warmWhite_, "warmWhite");
  coder.encodeDouble(amber_, "amber");
  coder.encodeDouble(lime_, "lime");
  coder.encodeDouble(ultraviolet_, "ultraviolet");
  coder.encodeDouble(colorTemperature_, "colorTemperature");
  coder.encodeDouble(greenSaturation_, "greenSaturation");
  coder.encodeDouble(xfadeToColor_, "xfadeToColor");
}

bool ZQExtendedColor::initWithCoder(platform::KeyedUnarchiver& coder) {
  Fields read;
  read.color = coder.decodeObjectOfClass<ZQColor>("color");
  read.coolWhite = coder.decodeDouble("coolWhite");
  read.warmWhite = coder.decodeDouble("warmWhite");
  read.amber = coder.decodeDouble("amber");
  read.lime = coder.decodeDouble("lime");
  read.ultraviolet = coder.decodeDouble("ultraviolet");
  // Archives older than the colour-temperature settings have none of the
  // three; they keep their defaults then.
  if (coder.containsValueForKey("colorTemperature")) {
    read.colorTemperature = coder.decodeDouble("colorTemperature");
    read.greenSaturation = coder.decodeDouble("greenSaturation");
    read.xfadeToColor = coder.decodeDouble("xfadeToColor");
  }
  assign(read);
  return true;
}

}  // namespace tarnovel
