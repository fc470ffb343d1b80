#pragma once

#include <compare>
#include <string_view>

namespace tarnovel::platform {

// Options of compareStrings; combine them with |.
enum class CompareOptions : unsigned {
  none = 0,
  // Letters compare by their lowercase form ("ß" as "ss").
  caseInsensitive = 1,
  // Latin letters with diacritics compare as their base letters ("é" as "e",
  // "ø" as "o", "æ" as "ae"); combining marks are ignored.
  diacriticInsensitive = 2,
  // Runs of ASCII digits compare by their value ("2" < "10", "007" ~ "7"),
  // however long they are.
  numeric = 4,
};

constexpr CompareOptions operator|(CompareOptions a, CompareOptions b) {
  return static_cast<CompareOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool contains(CompareOptions options, CompareOptions option) {
  return (static_cast<unsigned>(options) & static_cast<unsigned>(option)) != 0;
}

// Compares UTF-8 texts without a locale. With no options the comparison is
// byte-wise (the same order as code points for well-formed UTF-8, case- and
// digit-sensitive: "a10" < "a2"). Otherwise code points are compared after
// the foldings of the options. The result is a weak ordering: texts that
// differ only in what the options ignore are equivalent.
std::weak_ordering compareStrings(std::string_view a, std::string_view b,
                                  CompareOptions options = CompareOptions::none);

// The ordering of names in lists (the one a file browser uses): case- and
// diacritic-insensitive with digit runs compared by value, so "Fixture 2"
// comes before "fixture 10" and "école" sorts with "ecole". Texts equivalent
// under that rule are then ordered byte-wise, so the result is a strong
// ordering: `equal` only for identical texts, and sorting is deterministic.
std::strong_ordering localizedStandardCompare(std::string_view a, std::string_view b);

// A comparator for std::sort and ordered containers.
struct LocalizedStandardLess {
  bool operator()(std::string_view a, std::string_view b) const { return localizedStandardCompare(a, b) < 0; }
};

}  // namespace tarnovel::platform
