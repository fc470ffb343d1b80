#include "TarnovelBase/NamedColors.h"

#include "TarnovelBase/StringExtensions.h"
#include "TarnovelBase/ZQColor.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/Unicode.h"

#include <array>
#include <utility>

namespace tarnovel {

namespace {

std::shared_ptr<const ZQColor> rgbOfHSB(double hue, double saturation, double brightness) {
  return ZQColor::colorWithHue(hue, saturation, brightness)->RGBColor();
}

ZQColor::NamedColorsTable makeNamedColorsTable() {
  ZQColor::NamedColorsTable table;
  table.emplace("white", ZQColor::colorWithRed(1, 1, 1));
  table.emplace("black", ZQColor::colorWithRed(0, 0, 0));
  constexpr std::array<std::pair<std::string_view, double>, 8> hues{{
      {"red", 0},
      {"orange", 30.0 / 360},
      {"yellow", 60.0 / 360},
      {"green", 110.0 / 360},
      {"turquoise", 170.0 / 360},
      {"blue", 220.0 / 360},
      {"violet", 280.0 / 360},
      {"pink", 320.0 / 360},
  }};
  for (const auto& [name, hue] : hues) {
    table.emplace(std::string(name), rgbOfHSB(hue, 1, 1));
    table.emplace("light-" + std::string(name), rgbOfHSB(hue, 0.5, 1));
  }
  table.emplace("amber", rgbOfHSB(0.111, 0.859, 0.984));
  // Kept in HSB, unlike the others.
  table.emplace("lime", ZQColor::colorWithHue(78.0 / 360, 0.8, 1));
  table.emplace("cyan", rgbOfHSB(0.556, 0.914, 0.821));
  table.emplace("magenta", rgbOfHSB(0.913, 1, 0.801));
  table.emplace("purple", rgbOfHSB(280.0 / 360, 1, 1));
  table.emplace("cto", ZQColor::correctionColorWithType(ZQCorrectionColor::kCTO, 0));
  table.emplace("ctb", ZQColor::correctionColorWithType(ZQCorrectionColor::kCTB, 0));
  table.emplace("random", ZQColor::specialColorWithName(ZQSpecialColor::kRandom));
  table.emplace("soundcontrol", ZQColor::specialColorWithName(ZQSpecialColor::kSoundControlled));
  table.emplace("rainbow-cw", ZQColor::specialColorWithName(ZQSpecialColor::kRainbowCW));
  table.emplace("rainbow-ccw", ZQColor::specialColorWithName(ZQSpecialColor::kRainbowCCW));
  table.emplace("ultraviolet", ZQColor::builtInColorWithName(ZQBuiltInColor::kUltraviolet));
  return table;
}

}  // namespace

std::string namedColorLocalizationKey(std::string_view key) {
  constexpr std::array<std::pair<std::string_view, std::string_view>, 6> exceptions{{
      {"light-violet", "Lavender"},
      {"cto", "CTO"},
      {"ctb", "CTB"},
      {"rainbow-cw", "RainbowCW"},
      {"rainbow-ccw", "RainbowCCW"},
      {"soundcontrol", "SoundControlled"},
  }};
  std::string result = "ColorName-";
  for (const auto& [name, suffix] : exceptions) {
    if (key == name) return result + std::string(suffix);
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t dash = key.find('-', start);
    result +=
        stringWithUppercaseBeginning(key.substr(start, dash == std::string_view::npos ? dash : dash - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  return result;
}

const ZQColor::NamedColorsTable& ZQColor::namedColorsTable() {
  static const NamedColorsTable table = makeNamedColorsTable();
  return table;
}

std::shared_ptr<const ZQColor> ZQColor::colorNamed(std::string_view name) {
  const auto& table = namedColorsTable();
  auto found = table.find(platform::lowercased(name));
  if (found == table.end()) {
    platform::Logger::main().error("*** ERROR: Invalid color name \"{}\".", name);
    return nullptr;
  }
  return found->second;
}

std::optional<std::string> ZQColor::localizedColorName(std::string_view key) {
  const std::string localizationKey = namedColorLocalizationKey(key);
  auto text = platform::localizedStringIfPresent(localizationKey);
  if (!text || *text == localizationKey) {
    platform::Logger::main().error("*** ERROR: Invalid color name \"{}\".", key);
    return std::nullopt;
  }
  return text;
}

}  // namespace tarnovel
