#include "platform/graphics/RGBAColor.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace tarnovel::platform {

namespace {
double clampComponent(double value) {
  if (std::isnan(value)) return 0;
  return std::clamp(value, 0.0, 1.0);
}
}  // namespace

RGBAColor RGBAColor::clamped() const {
  return {clampComponent(red), clampComponent(green), clampComponent(blue), clampComponent(alpha)};
}

QColor RGBAColor::qColor() const {
  const RGBAColor color = clamped();
  return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                          static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

RGBAColor RGBAColor::fromQColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  // The 16-bit components divided exactly, so a value read back converts to
  // the same QColor.
  return {rgb.rgba64().red() / 65535.0, rgb.rgba64().green() / 65535.0, rgb.rgba64().blue() / 65535.0,
          rgb.rgba64().alpha() / 65535.0};
}

std::shared_ptr<ArchivedColor> ArchivedColor::make(RGBAColor color) {
  auto archived = std::make_shared<ArchivedColor>();
  archived->color_ = color;
  return archived;
}

void ArchivedColor::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeDouble(color_.red, "red");
  coder.encodeDouble(color_.green, "green");
  coder.encodeDouble(color_.blue, "blue");
  coder.encodeDouble(color_.alpha, "alpha");
}

bool ArchivedColor::initWithCoder(KeyedUnarchiver& coder) {
  RGBAColor color;
  color.red = coder.decodeDouble("red", OnRefusal::readAsMissing);
  color.green = coder.decodeDouble("green", OnRefusal::readAsMissing);
  color.blue = coder.decodeDouble("blue", OnRefusal::readAsMissing);
  color.alpha =
      coder.containsValueForKey("alpha") ? coder.decodeDouble("alpha", OnRefusal::readAsMissing) : 1.0;
  color_ = color.clamped();
  return true;
}

void encodeColor(KeyedArchiver& coder, const RGBAColor& color, std::string_view key) {
  coder.encodeObject(ArchivedColor::make(color), key);
}

std::optional<RGBAColor> decodeColor(KeyedUnarchiver& coder, std::string_view key) {
  if (auto archived = coder.decodeObjectOfClass<ArchivedColor>(key, OnRefusal::readAsMissing))
    return archived->color();
  return std::nullopt;
}

}  // namespace tarnovel::platform
