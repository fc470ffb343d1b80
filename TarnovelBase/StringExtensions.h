#pragma once

// Text helpers of the model and the user interface: identifier case
// conversion, fuzzy matching, leading counters and trailing numbers of names,
// first-letter case, character removal and literal replacement.
//
// Texts are UTF-8; ranges and locations count bytes.

#include "platform/strings/CharacterSet.h"
#include "platform/strings/StringFormat.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

// "fixtureID" -> "fixture_id", "DMXValue" -> "dmx_value": an underscore goes
// before an upper-case letter that follows a lower-case one, or that follows
// an upper-case one and precedes a lower-case one; every letter is lowered.
std::string camelCaseToSnakeCase(std::string_view text);

// Whether every character of `search` occurs in `text` in the same order (not
// necessarily adjacent), ignoring case and diacritics. An empty search matches.
bool fuzzyMatchWithString(std::string_view text, std::string_view search);

// A range of bytes [location, location + length).
struct TextRange {
  std::size_t location = 0;
  std::size_t length = 0;
  std::size_t end() const { return location + length; }
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The parts of a text that starts with a counter, as in "12  Red".
struct LeadingCounterRanges {
  TextRange counter;    // the number, from 0
  TextRange separator;  // the white space after it (empty at the end of the text)
  TextRange remainder;  // from the end of that white space to the end
  friend bool operator==(const LeadingCounterRanges&, const LeadingCounterRanges&) = default;
};

// The ranges when the text starts, at its very first character, with a number
// as a floating-point scan reads it (sign, digits, fraction, exponent) that is
// followed by white space or by the end; otherwise none.
std::optional<LeadingCounterRanges> findRangeOfLeadingCounter(std::string_view text);

struct LeadingCounter {
  std::string counter;
  // Everything after the number, the separating white space included.
  std::string remainder;
  friend bool operator==(const LeadingCounter&, const LeadingCounter&) = default;
};
std::optional<LeadingCounter> findLeadingCounter(std::string_view text);

struct TrailingNumber {
  // The value of the trailing digits (0 when there are none; digits beyond
  // the 64-bit range give the largest value).
  std::int64_t number = 0;
  // The text before the digits; none when the text does not end in a digit.
  std::optional<TextRange> prefixRange;
  friend bool operator==(const TrailingNumber&, const TrailingNumber&) = default;
};
// "Par 12" -> 12 and (0, 4); "123" -> 123 and (0, 0); "Par" or "" -> 0 and none.
TrailingNumber findTrailingNumber(std::string_view text);

// A name no existing name equals (case ignored): the name itself when it is
// free; otherwise, for a name ending in a number n of at least 1, the text
// before the digits followed by n, n + 1, ... ("Light 2" taken with
// "Light 3" gives "Light 4"); else the name, a space and 2, 3, ...
std::string uniqueNameAmongNames(std::string_view name, const std::vector<std::string>& names);

// The text with its first character lower- or upper-cased.
std::string stringWithLowercaseBeginning(std::string_view text);
std::string stringWithUppercaseBeginning(std::string_view text);

// The text followed by the localised ellipsis ("EllipsisSuffix").
std::string stringByAppendingEllipsis(std::string_view text);

// The text without the characters of the set. The text is read in pieces
// between runs of the set's characters; white space and line breaks at the
// start of each piece are dropped, and a text whose only characters of the
// set come before its first other character is returned unchanged.
std::string stringByRemovingCharactersInSet(std::string_view text, const platform::CharacterSet& set);

// The text with its line breaks removed (see stringByRemovingCharactersInSet).
std::string singleLineString(std::string_view text);

// Replaces every occurrence of `target` (literally, case-sensitively, left to
// right without overlaps) and gives the number of replacements. An empty
// target replaces nothing.
std::size_t replaceOccurrences(std::string& text, std::string_view target, std::string_view replacement);
// The same with a replacement made by formatString.
std::size_t replaceOccurrencesWithFormat(std::string& text, std::string_view target, std::string_view format,
                                         std::initializer_list<platform::FormatArgument> arguments);

}  // namespace tarnovel
