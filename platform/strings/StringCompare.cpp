#include "platform/strings/StringCompare.h"

#include "platform/strings/Unicode.h"

#include <algorithm>
#include <string>

namespace tarnovel::platform {

namespace {

std::u32string folded(std::string_view text, bool foldCase, bool foldDiacritics) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) appendFolded(out, decodeUTF8(text, i), foldCase, foldDiacritics);
  return out;
}

// Compares two runs of digits by value: without leading zeros, the shorter
// run is the smaller number, and runs of one length compare digit by digit.
std::weak_ordering compareDigitRuns(std::u32string_view a, std::u32string_view b) {
  auto significant = [](std::u32string_view run) {
    std::size_t zeros = 0;
    while (zeros < run.size() && run[zeros] == U'0') ++zeros;
    return run.substr(zeros);
  };
  a = significant(a);
  b = significant(b);
  if (a.size() != b.size()) return a.size() <=> b.size();
  return a.compare(b) <=> 0;
}

std::weak_ordering compareCodePoints(std::u32string_view a, std::u32string_view b, bool numeric) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (numeric && isASCIIDigit(a[i]) && isASCIIDigit(b[j])) {
      std::size_t iEnd = i, jEnd = j;
      while (iEnd < a.size() && isASCIIDigit(a[iEnd])) ++iEnd;
      while (jEnd < b.size() && isASCIIDigit(b[jEnd])) ++jEnd;
      if (auto order = compareDigitRuns(a.substr(i, iEnd - i), b.substr(j, jEnd - j)); order != 0)
        return order;
      i = iEnd;
      j = jEnd;
      continue;
    }
    if (a[i] != b[j]) return a[i] <=> b[j];
    ++i;
    ++j;
  }
  bool aDone = i == a.size(), bDone = j == b.size();
  if (aDone && bDone) return std::weak_ordering::equivalent;
  return aDone ? std::weak_ordering::less : std::weak_ordering::greater;
}

}  // namespace

std::weak_ordering compareStrings(std::string_view a, std::string_view b, CompareOptions options) {
  if (options == CompareOptions::none) return a <=> b;
  bool foldCase = contains(options, CompareOptions::caseInsensitive);
  bool foldDiacritics = contains(options, CompareOptions::diacriticInsensitive);
  return compareCodePoints(folded(a, foldCase, foldDiacritics), folded(b, foldCase, foldDiacritics),
                           contains(options, CompareOptions::numeric));
}

std::strong_ordering localizedStandardCompare(std::string_view a, std::string_view b) {
  auto order = compareStrings(
      a, b, CompareOptions::caseInsensitive | CompareOptions::diacriticInsensitive | CompareOptions::numeric);
  if (order < 0) return std::strong_ordering::less;
  if (order > 0) return std::strong_ordering::greater;
  return a <=> b;
}

}  // namespace tarnovel::platform
