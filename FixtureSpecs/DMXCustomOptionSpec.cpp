#include "FixtureSpecs/DMXCustomOptionSpec.h"

#include "TarnovelBase/StringExtensions.h"
#include "platform/core/UTF8.h"
#include "platform/strings/StringFormat.h"
#include "platform/strings/Unicode.h"

#include <locale.h>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace tarnovel {

namespace {

constexpr std::string_view kThinSpace = "\u2009";
constexpr std::string_view kMinusSign = "\u2212";

// A letter of any script, as far as unit names go: the cased letters that
// the case mapping knows, and the letter blocks of the common scripts
// without case.
bool isLetter(char32_t c) {
  if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return true;
  if (c < 0x80) return false;
  if (c == 0xAA || c == 0xB5 || c == 0xBA) return true;
  if (c == 0xD7 || c == 0xF7) return false;
  if (c >= 0xC0 && c <= 0x24F) return true;
  if (platform::lowercaseCodePoint(c) != platform::uppercaseCodePoint(c)) return true;
  struct Block {
    char32_t first, last;
  };
  static constexpr Block blocks[] = {{0x0250, 0x02AF}, {0x0370, 0x03FF}, {0x0400, 0x052F}, {0x0531, 0x0587},
                                     {0x05D0, 0x05EA}, {0x0620, 0x064A}, {0x0671, 0x06D3}, {0x0904, 0x0939},
                                     {0x0E01, 0x0E30}, {0x10A0, 0x10FF}, {0x1E00, 0x1FFF}, {0x2126, 0x2126},
                                     {0x212A, 0x212B}, {0x3041, 0x3096}, {0x30A1, 0x30FA}, {0x3400, 0x4DBF},
                                     {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}};
  for (const Block& block : blocks) {
    if (c >= block.first && c <= block.last) return true;
  }
  return false;
}

bool isUnitCharacter(char32_t c) {
  return c == U'°' || c == U'%' || isLetter(c);
}

bool isNumberCharacter(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == ',';
}

// A decimal number with "." as its decimal separator and "," grouping the
// integer digits, read leniently: an optional sign, at least one digit,
// commas anywhere after the first integer digit, at most one ".".
std::optional<double> parseGroupedDecimal(std::string_view text) {
  std::string digits;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') digits += '-';
    ++i;
  }
  bool sawDigit = false;
  bool sawPoint = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      digits += c;
      sawDigit = true;
    } else if (c == ',' && sawDigit && !sawPoint) {
      continue;
    } else if (c == '.' && !sawPoint) {
      digits += c;
      sawPoint = true;
    } else {
      return std::nullopt;
    }
  }
  if (!sawDigit) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// What the C library's strtod reads in the C locale, but the whole text must
// be the number: no white space before it, nothing after it.
std::optional<double> parseWholeDouble(std::string_view text) {
  if (text.empty()) return std::nullopt;
  unsigned char first = static_cast<unsigned char>(text.front());
  if (first == ' ' || (first >= '\t' && first <= '\r')) return std::nullopt;
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  std::string copy(text);
  char* end = nullptr;
  double value = strtod_l(copy.c_str(), &end, cLocale);
  if (end == copy.c_str() || end != copy.c_str() + copy.size()) return std::nullopt;
  return value;
}

// A whole decimal integer with an optional sign and nothing else around it;
// values beyond 64 bits are clamped (they lie outside every DMX range anyway).
std::optional<std::int64_t> parseWholeInteger(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 10 - 1;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    if (value < limit) value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// The code points of a text, as byte offsets of their starts.
std::vector<std::size_t> codePointStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size();) {
    starts.push_back(i);
    platform::decodeUTF8(text, i);
  }
  return starts;
}

bool containsLineBreak(std::string_view text) {
  return text.find_first_of("\n\r") != std::string_view::npos ||
         text.find("\u2028") != std::string_view::npos || text.find("\u2029") != std::string_view::npos ||
         text.find("\u0085") != std::string_view::npos;
}

// Clamped into 0 ... 1; NaN counts as 0.
double unitValue(double value) {
  if (!(value > 0)) return 0;
  return value < 1 ? value : 1;
}

}  // namespace

DMXCustomOptionSpec::DMXCustomOptionSpec(std::string name, DMXRange range, bool isContinuous,
                                         bool showsDMXValues, double defaultValue)
    : name_(std::move(name)), range_(range), isContinuous_(isContinuous), defaultValue_(defaultValue) {
  std::string primary = name_;
  std::string secondary;
  if (isContinuous_) {
    std::optional<NameParts> parts = matchNamePattern(name_);
    if (parts) {
      primary = std::string(parts->primary);
      secondary = std::string(parts->secondary);
    } else {
      secondary = name_;
    }
    std::optional<ExtractValuesResult> result = extractValues(name_);
    if (!result) result = extractValues(secondary);
    if (result) {
      primaryName_ = std::move(primary);
      setUpRangeFormatting(*result);
      return;
    }
  }
  primaryName_ = std::move(primary);
  secondaryName_ = std::move(secondary);
  if (showsDMXValues) {
    setUpDMXValueFormatting();
  } else {
    setUpPercentageFormatting();
  }
}

void DMXCustomOptionSpec::setUpRangeFormatting(const ExtractValuesResult& result) {
  normalStride_ = result.normalStride;
  fineStride_ = result.fineStride;
  coarseStride_ = result.coarseStride;
  std::string format = "%";
  if (result.leftBound < 0 || result.rightBound < 0) format += "+";
  format += "." + std::to_string(result.decimalPlaces) + "f%@";
  double left = result.leftBound;
  double right = result.rightBound;
  displayValueFormatter_ = [format, left, right, suffix = result.suffix](double value) {
    std::string text = platform::formatString(format, {(right - left) * value + left, suffix});
    replaceOccurrences(text, "-", kMinusSign);
    return text;
  };
  userInputTranslation_ = [left, right](std::string_view text) -> double {
    std::optional<double> number = parseWholeDouble(text);
    if (!number || std::isnan(*number)) return -1;
    if (left < right) return (std::clamp(*number, left, right) - left) / (right - left);
    return 1 - (std::clamp(*number, right, left) - right) / (left - right);
  };
}

void DMXCustomOptionSpec::setUpDMXValueFormatting() {
  int min = range_.min;
  int max = range_.max;
  int count = max >= min ? max - min + 1 : 0;
  double infinity = std::numeric_limits<double>::infinity();
  normalStride_ = count > 0 ? 1.0 / count : infinity;
  fineStride_ = normalStride_;
  coarseStride_ = count > 0 ? 10.0 / count : infinity;
  displayValueFormatter_ = [min, max](double value) {
    double x = unitValue(value);
    // A reversed range holds no value; its first value stands for it.
    if (max < min) return std::to_string(min);
    if (min == 0 && max == 255) return std::to_string(static_cast<std::int64_t>(x * 65535) >> 8);
    return std::to_string(min + static_cast<std::int64_t>(x * (max - min)));
  };
  userInputTranslation_ = [min, max](std::string_view text) -> double {
    std::optional<std::int64_t> number = parseWholeInteger(text);
    if (!number || max < min) return -1;
    if (max == min) return 0;
    return double(std::clamp<std::int64_t>(*number, min, max) - min) / (max - min);
  };
}

void DMXCustomOptionSpec::setUpPercentageFormatting() {
  normalStride_ = fineStride_ = coarseStride_ = 0;
  displayValueFormatter_ = [](double value) { return percentageText(value); };
  userInputTranslation_ = [](std::string_view text) { return percentageFromText(text); };
}

std::optional<DMXCustomOptionSpec::NameParts> DMXCustomOptionSpec::matchNamePattern(std::string_view name) {
  if (containsLineBreak(name)) return std::nullopt;
  // The first part is greedy: try the last ", " first.
  std::size_t comma = name.rfind(", ");
  while (comma != std::string_view::npos && comma > 0) {
    std::string_view rest = name.substr(comma + 2);
    std::size_t arrow = rest.find(" > ", 1);
    if (arrow != std::string_view::npos && arrow + 3 < rest.size())
      return NameParts{name.substr(0, comma), rest};
    comma = name.rfind(", ", comma - 1);
  }
  return std::nullopt;
}

std::optional<DMXCustomOptionSpec::ExtractValuesResult> DMXCustomOptionSpec::extractValues(
    std::string_view text) {
  std::string normalized(text);
  replaceOccurrences(normalized, "\u2212", "-");
  replaceOccurrences(normalized, "\u2013", "-");
  std::string_view rest = normalized;

  auto scanNumber = [&rest]() -> std::optional<std::string_view> {
    std::size_t length = 0;
    while (length < rest.size() && isNumberCharacter(rest[length])) ++length;
    if (length == 0) return std::nullopt;
    std::string_view number = rest.substr(0, length);
    rest.remove_prefix(length);
    return number;
  };
  auto scanUnit = [&rest]() -> std::string_view {
    std::size_t length = 0;
    while (length < rest.size()) {
      std::size_t next = length;
      if (!isUnitCharacter(platform::decodeUTF8(rest, next))) break;
      length = next;
    }
    std::string_view unit = rest.substr(0, length);
    rest.remove_prefix(length);
    return unit;
  };

  std::optional<std::string_view> firstNumber = scanNumber();
  if (!firstNumber) return std::nullopt;
  std::string_view firstUnit = scanUnit();
  if (!rest.starts_with(" > ")) return std::nullopt;
  rest.remove_prefix(3);
  std::optional<std::string_view> secondNumber = scanNumber();
  if (!secondNumber) return std::nullopt;
  std::string_view secondUnit = scanUnit();
  if (!rest.empty()) return std::nullopt;

  std::optional<double> left = parseGroupedDecimal(*firstNumber);
  std::optional<double> right = parseGroupedDecimal(*secondNumber);
  if (!left || !right || *left == *right || firstUnit != secondUnit) return std::nullopt;

  // A span too small or too large for its decimals and steps to be numbers
  // announces no usable range.
  double span = std::abs(*right - *left);
  double decimals = std::max(0.0, std::ceil(std::log10(40 / span)));
  double m = std::pow(10.0, std::floor(std::log10(span / 10)));
  if (!std::isfinite(span) || !std::isfinite(decimals) || !std::isfinite(m) || m == 0) return std::nullopt;

  ExtractValuesResult result;
  result.leftBound = *left;
  result.rightBound = *right;
  result.suffix = std::string(firstUnit);
  result.decimalPlaces = static_cast<int>(decimals);
  result.normalStride = m / span;
  result.fineStride = (span / (m / 10) >= 50 ? m / 10 : m / 5) / span;
  result.coarseStride = (span / (10 * m) >= 5 ? 10 * m : 5 * m) / span;
  return result;
}

std::string DMXCustomOptionSpec::percentageText(double value) {
  return platform::formatString("%.0f" + std::string(kThinSpace) + "%%", {value * 100});
}

double DMXCustomOptionSpec::percentageFromText(std::string_view text) {
  std::vector<std::size_t> starts = codePointStarts(text);
  if (starts.empty()) return -1;
  if (starts.size() == 1) {
    if (text.size() != 1 || text[0] < '0' || text[0] > '9') return -1;
    return (text[0] - '0') / 10.0;
  }
  if (text.ends_with("100")) return 1;
  std::optional<std::int64_t> number = parseWholeInteger(text.substr(starts[starts.size() - 2]));
  if (!number) return -1;
  return *number / 100.0;
}

}  // namespace tarnovel
