#pragma once

// The colour-gel table: the filter ranges of three gel makers, read once from
// the resource "Color Gels.tsv". Gel colours are looked up through
// ZQColor::indexedColorWithManufacturer and ZQColor::indexedColorsForManufacturer;
// this header holds the maker keys and the reader of the file.
//
// The file is UTF-8 without a header line; each line is one gel of six
// fields separated by single tabs, nothing skipped anywhere:
//   maker key <TAB> gel number <TAB> gel name <TAB> red% <TAB> green% <TAB> blue% <LF>
// The number is a decimal integer with an optional sign; the three
// percentages are decimal integers, each followed by "%"; every line, the
// last one included, ends with a line feed. A percentage p gives the
// component p / 100 (clamped to 0...1).

#include "TarnovelBase/ZQColor.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

// The maker keys that gel colours, archives, pasteboards and the file carry.
inline constexpr std::string_view kGelManufacturerLee = "Lee Filters";
inline constexpr std::string_view kGelManufacturerGam = "GamColor";
inline constexpr std::string_view kGelManufacturerRosco = "Roscolux";

// The name of the resource.
inline constexpr std::string_view kColorGelsResourceName = "Color Gels.tsv";

struct ColorGelTable {
  // maker key -> gel number -> gel colour
  std::map<std::string, std::map<std::int64_t, std::shared_ptr<const ZQIndexedColor>>, std::less<>>
      byManufacturer;
  // maker key -> the maker's gels in ascending number
  std::map<std::string, std::vector<std::shared_ptr<const ZQIndexedColor>>, std::less<>> lists;
};

// Reads the rows of a gel file. A damaged row is skipped and logged
// ("ERROR: Could not parse Color Gels.tsv! ..." with its line number) and
// reading goes on with the next line; a last line without its line feed is
// damaged too. A later row with the same maker and number replaces the
// earlier one.
ColorGelTable parseColorGelTable(std::string_view text);

// Reads a gel file; a file that cannot be read (missing, not UTF-8) gives
// none and logs "ERROR: Could not read Color Gels.tsv!".
std::optional<ColorGelTable> loadColorGelTable(const std::filesystem::path& path);

}  // namespace tarnovel
