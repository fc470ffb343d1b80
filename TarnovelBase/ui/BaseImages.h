#pragma once

// The pictures of the model's values, as images of the image catalogue: the
// icon of a feature's capability, the template of an effect kind, the
// pictures of fixture types, and the icons of prism types, rotation modes
// and value transformations. Each is the named image of the name the base
// layer gives (IconNames.h, EffectClass.h); none where the name is none.
//
//   button->setImage(capabilityIcon(Feature::goboWheel1));     // "Capabilities/GoboWheel"
//   cell->setImage(fixtureImageForType(fixtureType));          // "Fixtures/MovingHead", ...
//
// Main thread (the catalogue reads its drawings there).

#include "platform/ui/Image.h"

#include <cstdint>

namespace tarnovel {

class Feature;
enum class EffectClass : std::int64_t;

platform::ui::Image capabilityIcon(const Feature& feature);
platform::ui::Image templateImage(EffectClass effectClass);
// Kept per type once found.
platform::ui::Image fixtureImageForType(std::int64_t fixtureType);
platform::ui::Image imageForPrismType(std::int64_t prismType);
platform::ui::Image imageForRotationMode(std::int64_t rotationMode);
platform::ui::Image imageForTransformation(std::int64_t transformation);

}  // namespace tarnovel
