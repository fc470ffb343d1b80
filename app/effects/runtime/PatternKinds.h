#pragma once

// The ten pattern kinds of pattern effects and the curve kinds of curve
// effects, by the raw values that stored effects keep in their parameters
// ("pattern", "curve0" ...): their order, the localisation keys of their
// names and the names of the pattern icons. The two enumerations share raw
// values (5000 is snakes and sine): never look one up in the other's table.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel {

enum class ZQPattern : std::int64_t {
  chase = 1000,
  scanner = 1050,
  yoYo = 1070,
  fill = 1100,
  rain = 3000,
  meteor = 3005,
  sparkle = 3010,
  fire = 4000,
  jellyfish = 4500,
  snakes = 5000,
};

enum class ZQCurve : std::int64_t {
  constant = 1000,
  ramp = 1100,
  trapezoid = 1102,
  square = 1400,
  rampUp = 2000,
  rampDown = 2100,
  curveUp = 2200,
  curveDown = 2300,
  bathtub = 2501,
  bathtubAngled = 2510,
  sine = 5000,
  tangent = 5005,
  bump = 6001,
  twoBumps = 6002,
  threeBumps = 6003,
  fourBumps = 6004,
  oscillation = 7000,
};

// In ascending raw value.
const std::array<ZQPattern, 10>& allPatterns();
const std::array<ZQCurve, 17>& allCurves();

// The kind of a stored raw value; none for a value outside the table (the
// gaps between the families included).
std::optional<ZQPattern> patternFromRawValue(std::int64_t rawValue);
std::optional<ZQCurve> curveFromRawValue(std::int64_t rawValue);

// "PatternName-Chase" ... and "CurveName-Constant" ...
std::string_view localizationKey(ZQPattern pattern);
std::string_view localizationKey(ZQCurve curve);
// "Effects/Chase" ...: the image the user interface shows for the kind.
std::string_view imageName(ZQPattern pattern);

// The localised name from the application's strings table (the key itself
// when the table lacks it); none for a raw value outside the table.
std::optional<std::string> patternLocalizedName(std::int64_t rawValue);
std::optional<std::string> curveLocalizedName(std::int64_t rawValue);
// The icon's image name; none outside the table.
std::optional<std::string_view> patternImageName(std::int64_t rawValue);

}  // namespace tarnovel
