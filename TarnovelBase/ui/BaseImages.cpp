#include "TarnovelBase/ui/BaseImages.h"

#include "TarnovelBase/EffectClass.h"
#include "TarnovelBase/Feature.h"
#include "TarnovelBase/IconNames.h"

#include <map>

namespace tarnovel {

using platform::ui::Image;

Image capabilityIcon(const Feature& feature) {
  const std::optional<std::string> name = capabilityIconName(feature);
  return name ? Image::named(*name) : Image();
}

Image templateImage(EffectClass effectClass) {
  const std::optional<std::string_view> name = templateImageName(effectClass);
  return name ? Image::named(*name) : Image();
}

Image fixtureImageForType(std::int64_t fixtureType) {
  static std::map<std::int64_t, Image> cache;
  if (auto found = cache.find(fixtureType); found != cache.end()) return found->second;
  Image image = Image::named(fixtureImageNameForType(fixtureType));
  if (!image.isNull()) cache.emplace(fixtureType, image);
  return image;
}

Image imageForPrismType(std::int64_t prismType) {
  return Image::named(imageNameForPrismType(prismType));
}

Image imageForRotationMode(std::int64_t rotationMode) {
  return Image::named(imageNameForRotationMode(rotationMode));
}

Image imageForTransformation(std::int64_t transformation) {
  const std::optional<std::string_view> name = imageNameForTransformation(transformation);
  return name ? Image::named(*name) : Image();
}

}  // namespace tarnovel
