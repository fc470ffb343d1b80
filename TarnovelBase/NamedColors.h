#pragma once

// The named colours: thirty colours known by short lower-case keys ("red",
// "light-blue", "amber", "cto", "rainbow-cw", "ultraviolet", ...), which
// colour-wheel capabilities, importers, effects and the user interface look
// up with ZQColor::colorNamed. Their display names are strings-table
// entries "ColorName-..." (ZQColor::localizedColorName).

#include <string>
#include <string_view>

namespace tarnovel {

// The strings-table key of a named colour's display name: "ColorName-"
// followed by the key's pieces between "-" each with an upper-case first
// letter ("light-red" -> "ColorName-LightRed"), except "light-violet"
// ("Lavender"), "cto", "ctb", "rainbow-cw", "rainbow-ccw" and "soundcontrol"
// ("CTO", "CTB", "RainbowCW", "RainbowCCW", "SoundControlled").
std::string namedColorLocalizationKey(std::string_view key);

}  // namespace tarnovel
