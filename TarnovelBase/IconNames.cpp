#include "TarnovelBase/IconNames.h"

#include "TarnovelBase/BaseFunctions.h"
#include "TarnovelBase/Feature.h"

#include <utility>

namespace tarnovel {

namespace {

template <std::size_t N>
std::string_view lookup(const std::pair<std::int64_t, std::string_view> (&table)[N], std::int64_t key,
                        std::string_view fallback) {
  for (const auto& [k, name] : table)
    if (k == key) return name;
  return fallback;
}

}  // namespace

std::optional<std::string> capabilityIconName(const Feature& feature) {
  if (feature.isCustom()) return "Capabilities/Custom";
  if (feature == Feature::shutter) return "Capabilities/Strobe";
  if (feature == Feature::color) return "Capabilities/ColorComponent";
  std::string name;
  ZQSplitTrailingNumber(feature.stringValue(), &name, nullptr);
  if (name.empty()) return std::nullopt;
  return "Capabilities/" + name;
}

std::string_view fixtureImageNameForType(std::int64_t fixtureType) {
  static constexpr std::pair<std::int64_t, std::string_view> kNames[] = {
      {1, "Fixtures/PAR"},
      {2, "Fixtures/MovingHead"},
      {3, "Fixtures/Scanner"},
      {5, "Fixtures/Bulb"},
      {6, "Fixtures/Laser"},
      {7, "Fixtures/Blinder"},
      {8, "Fixtures/Strobe"},
      {9, "Fixtures/Panel"},
      {11, "Fixtures/LEDStrip"},
      {12, "Fixtures/LEDMatrix"},
      {15, "Fixtures/LEDBar"},
      {41, "Fixtures/PARArray"},
      {42, "Fixtures/MovingHeadArray"},
      {70, "Fixtures/FogMachine"},
  };
  return lookup(kNames, fixtureType, "Fixtures/Unknown");
}

std::string_view imageNameForPrismType(std::int64_t prismType) {
  static constexpr std::pair<std::int64_t, std::string_view> kNames[] = {
      {0, "Prism-NoneTemplate"},
      {2, "Prism-TwoFacetTemplate"},
      {4, "Prism-FourFacetTemplate"},
      {5, "Prism-FiveFacetTemplate"},
      {6, "Prism-SixFacetTemplate"},
      {8, "Prism-EightFacetTemplate"},
      {10, "Prism-FiveFacetCenterTemplate"},
      {16, "Prism-SixteenFacetTemplate"},
      {103, "Prism-ThreeFacetLinearTemplate"},
      {104, "Prism-FourFacetLinearTemplate"},
      {105, "Prism-FiveFacetLinearTemplate"},
      {106, "Prism-SixFacetLinearTemplate"},
      {999, "Capabilities/Frost"},
  };
  return lookup(kNames, prismType, "Prism-ThreeFacetTemplate");
}

std::string_view imageNameForRotationMode(std::int64_t rotationMode) {
  static constexpr std::pair<std::int64_t, std::string_view> kNames[] = {
      {2, "Design/RotateCCW"}, {3, "Design/Bounce"}, {10, "Design/Indexing"}};
  return lookup(kNames, rotationMode, "Design/RotateCW");
}

std::optional<std::string_view> imageNameForTransformation(std::int64_t transformation) {
  switch (transformation) {
    case -1:
      return "FED-ConstantTemplate";
    case 0:
      return "FED-IncreasingTemplate";
    case 1:
      return "FED-DecreasingTemplate";
    default:
      return std::nullopt;
  }
}

}  // namespace tarnovel
