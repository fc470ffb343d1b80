#pragma once

// The names of the icon images (resources of the application) of fixture
// types, prism types, rotation modes and value transformations.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel {

class Feature;

// The icon of a feature's capability: "Capabilities/Custom" for a custom
// feature, "Capabilities/Strobe" for the shutter, "Capabilities/ColorComponent"
// for the colour, otherwise "Capabilities/" and the feature's text form
// without its wheel number (so the wheels of one kind share an icon).
std::optional<std::string> capabilityIconName(const Feature& feature);

// "Fixtures/PAR", "Fixtures/MovingHead", ...; "Fixtures/Unknown" for any
// other raw fixture type.
std::string_view fixtureImageNameForType(std::int64_t fixtureType);

// "Prism-TwoFacetTemplate", ...; "Prism-ThreeFacetTemplate" for any other raw prism type.
std::string_view imageNameForPrismType(std::int64_t prismType);

// "Design/RotateCCW" (2), "Design/Bounce" (3), "Design/Indexing" (10),
// otherwise "Design/RotateCW".
std::string_view imageNameForRotationMode(std::int64_t rotationMode);

// "FED-ConstantTemplate" (-1), "FED-IncreasingTemplate" (0),
// "FED-DecreasingTemplate" (1), otherwise none.
std::optional<std::string_view> imageNameForTransformation(std::int64_t transformation);

}  // namespace tarnovel
