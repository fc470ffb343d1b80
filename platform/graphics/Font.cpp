#include "platform/graphics/Font.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/graphics/RGBAColor.h"

#include <cmath>

namespace tarnovel::platform {

FontDescriptor FontDescriptor::systemFont(double pointSize) {
  return {"Sans", pointSize};
}

FontDescriptor FontDescriptor::semiboldSystemFont(double pointSize) {
  return {"Sans Semibold", pointSize};
}

FontDescriptor FontDescriptor::boldSystemFont(double pointSize) {
  return {"Sans Bold", pointSize};
}

FontDescriptor FontDescriptor::userFont(double pointSize) {
  return {"Sans", pointSize};
}

bool FontDescriptor::isValid() const {
  return !faceName.empty() && std::isfinite(pointSize) && pointSize > 0;
}

std::shared_ptr<ArchivedFont> ArchivedFont::make(FontDescriptor font) {
  auto archived = std::make_shared<ArchivedFont>();
  archived->font_ = std::move(font);
  return archived;
}

void ArchivedFont::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeString(font_.faceName, "faceName");
  coder.encodeDouble(font_.pointSize, "pointSize");
}

bool ArchivedFont::initWithCoder(KeyedUnarchiver& coder) {
  font_.faceName = coder.decodeString("faceName", OnRefusal::readAsMissing).value_or("");
  font_.pointSize = coder.decodeDouble("pointSize", OnRefusal::readAsMissing);
  return font_.isValid();
}

void encodeFont(KeyedArchiver& coder, const std::optional<FontDescriptor>& font, std::string_view key) {
  if (font) coder.encodeObject(ArchivedFont::make(*font), key);
}

std::optional<FontDescriptor> decodeFont(KeyedUnarchiver& coder, std::string_view key) {
  if (auto archived = coder.decodeObjectOfClass<ArchivedFont>(key, OnRefusal::readAsMissing))
    return archived->font();
  return std::nullopt;
}

void registerGraphicsArchivedClasses() {
  auto& registry = ClassRegistry::shared();
  registry.registerClass<ArchivedFont>("TarnovelFont");
  registry.registerClass<ArchivedColor>("TarnovelColor");
}

}  // namespace tarnovel::platform
