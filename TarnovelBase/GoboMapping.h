#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace tarnovel {

// Translation between today's gobo identifiers and the legacy identifiers
// that stored forms of gobos carry. Stored forms write the legacy identifier
// and map it back when read, so a gobo that is renamed keeps opening in old
// files. The table is the resource "Built-in Gobo Mapping.strings" (legacy
// identifier = current identifier); identifiers it does not list map to
// themselves. Both lookups are safe from any thread; the tables are built once,
// on first use.
namespace GoboMapping {

using Table = std::map<std::string, std::string, std::less<>>;

// The current identifier of a legacy one, or the text itself.
std::string identifierForLegacyIdentifier(std::string_view identifier);
// The legacy identifier of a current one, or the text itself.
std::string legacyIdentifierForIdentifier(std::string_view identifier);

// The legacy table (legacy -> current) of a strings file. A missing file gives
// an empty table; a file that cannot be read or parsed as a strings table is
// logged and also gives an empty table, so that no identifier is half-mapped.
Table loadLegacyTable(const std::filesystem::path& stringsFile);

// The reverse table (current -> legacy). Two legacy identifiers for one
// current identifier stop the program: old files could not be told apart.
Table makeReverseTable(const Table& legacyTable);

// The resource's name (extension "strings").
inline constexpr std::string_view kResourceName = "Built-in Gobo Mapping";

}  // namespace GoboMapping

// The same lookups under their archived-class names.
class ZQGoboMapping {
 public:
  static std::string goboIdentifierForLegacyIdentifier(std::string_view identifier) {
    return GoboMapping::identifierForLegacyIdentifier(identifier);
  }
  static std::string legacyGoboIdentifierForIdentifier(std::string_view identifier) {
    return GoboMapping::legacyIdentifierForIdentifier(identifier);
  }
};

}  // namespace tarnovel
