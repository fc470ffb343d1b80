#pragma once

#include "HueOutput/values/HueGamut.h"
#include "TarnovelBase/EnumerationSupport.h"

#include <array>
#include <string_view>

namespace tarnovel {

// The gamut family a light announces ("gamut_type" of its colour object).
enum class HueGamutType { gamutA, gamutB, gamutC, other };

template <>
struct EnumCases<HueGamutType> {
  static constexpr std::array values{HueGamutType::gamutA, HueGamutType::gamutB, HueGamutType::gamutC,
                                     HueGamutType::other};
};

// "A", "B" and "C" (exactly, case-sensitive) give their types; any other text
// gives `other`.
HueGamutType initHueGamutTypeFromString(std::string_view text);

// The triangle of a gamut type, for a light that names its type but not its
// corners; `other` gives HueGamut::full.
HueGamut standardGamut(HueGamutType type);

}  // namespace tarnovel
