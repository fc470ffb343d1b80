#pragma once

// The archetypes a Hue device may have ("classic_bulb", "hue_lightstrip",
// ...), in display order with their display names, for the archetype menu
// of the Hue light inspector. Built once from the strings table
// "Hue Archetypes" (resources/en.lproj/Hue Archetypes.strings), whose
// camel-case keys become snake-case identifiers; a missing table gives no
// archetypes.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnovel {

struct HueArchetypes {
  static constexpr std::string_view unknownArchetype = "unknown_archetype";

  // Sorted by display name, "unknown_archetype" last.
  static const std::vector<std::string>& orderedArchetypes();
  static std::optional<std::string> localizedName(std::string_view identifier);

  // The table's processing: identifiers from keys, sorted, the unknown
  // archetype moved last, runs of equal names numbered " (1)", " (2)", ...
  static std::vector<std::pair<std::string, std::string>> orderedEntries(
      const std::vector<std::pair<std::string, std::string>>& table);
};

}  // namespace tarnovel
