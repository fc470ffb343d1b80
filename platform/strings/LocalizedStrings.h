#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel::platform {

// The default strings table ("Localizable.strings").
inline constexpr std::string_view kDefaultStringsTable = "Localizable";

// The text of a key in a strings table: resources/en.lproj/<table>.strings in
// resourcesDirectory() (TARNOVEL_RESOURCES overrides the folder). A key the
// table does not have yields the key itself. Each table file is read once,
// on first use, from any thread; a missing or damaged file is logged once on
// the main log and its readable entries are used.
std::string localizedString(std::string_view key, std::string_view table = kDefaultStringsTable);

// The text of a key, or nothing when the table does not have it (for callers
// that show an empty text or a fallback of their own instead of the key).
std::optional<std::string> localizedStringIfPresent(std::string_view key,
                                                    std::string_view table = kDefaultStringsTable);

bool hasLocalizedString(std::string_view key, std::string_view table = kDefaultStringsTable);

// The contents of a strings file:
//   /* comment */  // comment to the end of the line
//   "key" = "text";
//   "key";                      (the text is the key)
//   key = text;                 (unquoted: letters, digits and _ . : / $ + -)
// In quoted strings \" \\ \' \n \t \r \a \b \f \v and \UXXXX / \uXXXX (four
// hexadecimal digits; a surrogate pair makes one character, a lone
// surrogate U+FFFD) are escapes; any other character after a backslash
// stands for itself. A UTF-8 byte-order mark at the start is skipped. A later
// entry for a key replaces an earlier one.
struct StringsFile {
  std::map<std::string, std::string, std::less<>> entries;
  // Where the text stops making sense: the entries before it are kept, the
  // rest is ignored.
  struct Damage {
    std::size_t line;  // counted from 1
    std::string reason;
  };
  std::optional<Damage> damage;
};
StringsFile parseStringsFile(std::string_view text);

}  // namespace tarnovel::platform
