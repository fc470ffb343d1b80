#pragma once

// Texts that count something ("1 channel", "12 channels"). A strings table
// holds one form per plural category under the key followed by the
// category in brackets:
//
//   "n channel(s)[one]" = "%ld channel";
//   "n channel(s)[other]" = "%ld channels";
//
//   localizedCountString("n channel(s)", 12);   // "12 channels"
//
// The texts are English, so there are two categories: one (a count of 1 or
// -1) and other (every other count, 0 included).

#include "platform/strings/LocalizedStrings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnovel::platform {

enum class PluralCategory { one, other };

PluralCategory pluralCategory(std::int64_t count);

// "[one]" or "[other]".
std::string_view pluralKeySuffix(PluralCategory category);

// The form of the count's category, filled with the count (formatString,
// so "%ld", "%lld", "%@" and "%1$ld" all take it). A table without that
// form falls back to the "[other]" form, then to the plain key's text, then
// to the key itself, so a missing form still shows the number where the key
// has a placeholder.
std::string localizedCountString(std::string_view key, std::int64_t count,
                                 std::string_view table = kDefaultStringsTable);

}  // namespace tarnovel::platform
