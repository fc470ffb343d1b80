#include "app/ui/values/ActionParameterMigration.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace tarnovel {

namespace {

// Property names of stored actions from older versions and their current names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kLegacyFixturePropertyNames{{
    {"colorWheel", "color0"},
    {"frostPulseDecreasingSpeed", "frostPulseSpeed"},
    {"frostPulseIncreasingSpeed", "frostPulseSpeed"},
    {"gobo", "gobo0"},
    {"goboAngle", "goboAngle0"},
    {"goboCycleSpeed", "goboCycleSpeed0"},
    {"goboRotationMode", "goboRotationMode0"},
    {"goboRotationSpeed", "goboRotationSpeed0"},
    {"goboShakeSpeed", "goboShakeSpeed0"},
    {"goboShakes", "goboShakeMode0"},
    {"prismAngle", "prismAngle0"},
    {"prismRotationMode", "prismRotationMode0"},
    {"prismRotationSpeed", "prismRotationSpeed0"},
    {"prismType", "prismType0"},
    {"rainbowSpeed", "rainbowSpeed0"},
    {"randomStrobeSpeed", "strobeSpeed"},
    {"shutterBurstPulseSpeed", "shutterPulseSpeed"},
    {"shutterPulseAlternatingSpeed", "shutterPulseSpeed"},
    {"shutterPulseClosingSpeed", "shutterPulseSpeed"},
    {"shutterPulseOpeningSpeed", "shutterPulseSpeed"},
    {"shutterRandomPulseSpeed", "shutterPulseSpeed"},
}};

std::optional<std::string> stringParameter(const ActionParameters& parameters, std::string_view key) {
  auto found = parameters.find(key);
  if (found == parameters.end()) return std::nullopt;
  return found->second.as<std::string>();
}

}  // namespace

ActionParameters ZQMigratedActionParameters(const ActionParameters& parameters) {
  const auto type = stringParameter(parameters, "type");
  if (type == "ChangeFixtureProperty") {
    const auto property = stringParameter(parameters, "property");
    for (const auto& [old, current] : kLegacyFixturePropertyNames) {
      if (property != old) continue;
      ActionParameters upgraded = parameters;
      upgraded.insert_or_assign("property", std::string(current));
      return upgraded;
    }
  } else if (type == "ChangeCueSpeed") {
    ActionParameters upgraded = parameters;
    upgraded.insert_or_assign("type", std::string("ChangeCueModifier"));
    upgraded.insert_or_assign("metaModifier", std::string("speed"));
    return upgraded;
  }
  return parameters;
}

}  // namespace tarnovel
