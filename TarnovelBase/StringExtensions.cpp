#include "TarnovelBase/StringExtensions.h"

#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/Scanner.h"
#include "platform/strings/StringCompare.h"
#include "platform/strings/Unicode.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace tarnovel {

using platform::CharacterSet;

namespace {

// One code point of a text and the bytes it came from.
struct Scalar {
  char32_t value;
  std::size_t start;
  std::size_t length;
  // A byte that is not well-formed UTF-8; copied through unchanged.
  bool malformed;
};

std::vector<Scalar> scalarsOf(std::string_view text) {
  std::vector<Scalar> scalars;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    char32_t c = platform::decodeUTF8(text, i);
    scalars.push_back({c, start, i - start, c == platform::kReplacementCharacter && i == start + 1});
  }
  return scalars;
}

bool isUppercaseLetter(char32_t c) {
  return platform::lowercaseCodePoint(c) != c;
}
bool isLowercaseLetter(char32_t c) {
  return platform::uppercaseCodePoint(c) != c || c == U'\u00DF';
}

// The text with the case mapping applied to its first code point only.
std::string withFirstCharacter(std::string_view text, std::string (*map)(std::string_view)) {
  if (text.empty()) return {};
  std::size_t end = 0;
  platform::decodeUTF8(text, end);
  return map(text.substr(0, end)) + std::string(text.substr(end));
}

}  // namespace

std::string camelCaseToSnakeCase(std::string_view text) {
  if (text.empty()) return std::string(text);
  const std::vector<Scalar> scalars = scalarsOf(text);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (std::size_t i = 0; i < scalars.size(); ++i) {
    const Scalar& s = scalars[i];
    if (s.malformed) {
      out += text[s.start];
      continue;
    }
    if (isUppercaseLetter(s.value) && i > 0) {
      char32_t previous = scalars[i - 1].value;
      bool nextIsLower = i + 1 < scalars.size() && isLowercaseLetter(scalars[i + 1].value);
      if (isLowercaseLetter(previous) || (isUppercaseLetter(previous) && nextIsLower)) out += '_';
    }
    platform::appendUTF8(out, platform::lowercaseCodePoint(s.value));
  }
  return out;
}

bool fuzzyMatchWithString(std::string_view text, std::string_view search) {
  std::u32string folded;
  for (const Scalar& s : scalarsOf(text)) platform::appendFolded(folded, s.value, true, true);
  std::size_t position = 0;
  for (const Scalar& s : scalarsOf(search)) {
    std::u32string character;
    platform::appendFolded(character, s.value, true, true);
    if (character.empty()) continue;  // a combining mark: diacritics do not count
    std::size_t found = folded.find(character, position);
    if (found == std::u32string::npos) return false;
    position = found + character.size();
  }
  return true;
}

std::optional<LeadingCounterRanges> findRangeOfLeadingCounter(std::string_view text) {
  platform::Scanner scanner{std::string(text)};
  scanner.setCharactersToBeSkipped(CharacterSet());
  if (!scanner.scanDouble()) return std::nullopt;
  const std::size_t numberEnd = scanner.scanLocation();
  const CharacterSet whitespace = CharacterSet::whitespace();
  std::size_t separatorEnd = numberEnd;
  while (separatorEnd < text.size()) {
    std::size_t next = separatorEnd;
    if (!whitespace.contains(platform::decodeUTF8(text, next))) break;
    separatorEnd = next;
  }
  if (separatorEnd == numberEnd && numberEnd < text.size()) return std::nullopt;
  return LeadingCounterRanges{
      {0, numberEnd}, {numberEnd, separatorEnd - numberEnd}, {separatorEnd, text.size() - separatorEnd}};
}

std::optional<LeadingCounter> findLeadingCounter(std::string_view text) {
  auto ranges = findRangeOfLeadingCounter(text);
  if (!ranges) return std::nullopt;
  return LeadingCounter{std::string(text.substr(0, ranges->counter.end())),
                        std::string(text.substr(ranges->counter.end()))};
}

TrailingNumber findTrailingNumber(std::string_view text) {
  if (text.empty() || !platform::isASCIIDigit(text.back())) return {};
  std::size_t digitsStart = text.size();
  while (digitsStart > 0 && platform::isASCIIDigit(text[digitsStart - 1])) --digitsStart;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t number = 0;
  for (std::size_t i = digitsStart; i < text.size(); ++i) {
    int digit = text[i] - '0';
    number = number > (kMax - digit) / 10 ? kMax : number * 10 + digit;
  }
  return {number, TextRange{0, digitsStart}};
}

std::string uniqueNameAmongNames(std::string_view name, const std::vector<std::string>& names) {
  auto taken = [&](std::string_view candidate) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& existing) {
      return platform::compareStrings(existing, candidate, platform::CompareOptions::caseInsensitive) == 0;
    });
  };
  if (!taken(name)) return std::string(name);
  const TrailingNumber trailing = findTrailingNumber(name);
  std::string base;
  std::uint64_t counter = 0;
  if (trailing.number >= 1 && trailing.prefixRange) {
    base = std::string(name.substr(0, trailing.prefixRange->length));
    counter = static_cast<std::uint64_t>(trailing.number);
  } else {
    base = std::string(name) + " ";
    counter = 2;
  }
  // At most one candidate per existing name is taken, so this ends.
  for (;; ++counter) {
    std::string candidate = base + std::to_string(counter);
    if (!taken(candidate)) return candidate;
  }
}

std::string stringWithLowercaseBeginning(std::string_view text) {
  return withFirstCharacter(text, &platform::lowercased);
}

std::string stringWithUppercaseBeginning(std::string_view text) {
  return withFirstCharacter(text, &platform::uppercased);
}

std::string stringByAppendingEllipsis(std::string_view text) {
  return std::string(text) + platform::localizedString("EllipsisSuffix");
}

std::string stringByRemovingCharactersInSet(std::string_view text, const CharacterSet& set) {
  platform::Scanner scanner{std::string(text)};  // skips white space and line breaks before each read
  std::optional<std::string> result;
  while (true) {
    const std::size_t before = scanner.scanLocation();
    if (auto piece = scanner.scanUpToCharacters(set)) {
      if (!result && scanner.isAtEnd()) return std::string(text);
      if (!result) result.emplace();
      *result += *piece;
    }
    scanner.scanCharacters(set);
    if (scanner.isAtEnd() || scanner.scanLocation() == before) break;
  }
  return result.value_or(std::string());
}

std::string singleLineString(std::string_view text) {
  return stringByRemovingCharactersInSet(text, CharacterSet::newlines());
}

std::size_t replaceOccurrences(std::string& text, std::string_view target, std::string_view replacement) {
  if (target.empty()) return 0;
  std::size_t count = 0;
  std::string out;
  std::size_t position = 0;
  for (std::size_t found; (found = text.find(target, position)) != std::string::npos;
       position = found + target.size()) {
    out.append(text, position, found - position);
    out += replacement;
    ++count;
  }
  if (count == 0) return 0;
  out.append(text, position);
  text = std::move(out);
  return count;
}

std::size_t replaceOccurrencesWithFormat(std::string& text, std::string_view target, std::string_view format,
                                         std::initializer_list<platform::FormatArgument> arguments) {
  return replaceOccurrences(text, target, platform::formatString(format, arguments));
}

}  // namespace tarnovel
