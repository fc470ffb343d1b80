#include "TarnovelBase/ZQDMXRangeFormatter.h"

#include "platform/strings/Scanner.h"

#include <string>

namespace tarnovel {

namespace {
bool isDMXValue(std::int64_t value) {
  return value >= 0 && value <= 255;
}
std::uint8_t byte(std::int64_t value) {
  return static_cast<std::uint8_t>(value);
}
}  // namespace

std::string ZQDMXRangeFormatter::stringFromDMXRange(DMXRange range) const {
  if (!range.isValid()) return {};
  if (returnsEmptyStringForDefaultRange && range == defaultRange()) return {};
  if (range.min == range.max) return std::to_string(range.min);
  return std::to_string(range.min) + " - " + std::to_string(range.max);
}

void ZQDMXRangeFormatter::tryJoinPrecedingRange(DMXRange& range) const {
  auto precedingSource = delegate.lock();
  if (!precedingSource) return;
  std::optional<DMXRange> preceding = precedingSource->precedingRangeForDMXRangeFormatter(*this);
  if (preceding && preceding->isValid() && preceding->max < range.max) range.min = byte(preceding->max + 1);
}

std::optional<DMXRange> ZQDMXRangeFormatter::getDMXRangeFromString(
    std::optional<std::string_view> text) const {
  if (!text) return std::nullopt;
  platform::Scanner scanner{std::string(*text)};
  DMXRange range = defaultRange();

  auto finish = [this](DMXRange result) -> std::optional<DMXRange> {
    // Narrowing applies to real ranges only: the "no range" marker of an
    // accepted empty text must stay the marker, not become the value 255.
    if (acceptsOnlySingleValueRanges && result.isValid()) result.max = result.min;
    return result;
  };

  if (scanner.scanString("-")) {
    if (scanner.isAtEnd()) {
      range = DMXRange::full();
    } else {
      std::optional<std::int64_t> upper = scanner.scanInteger();
      if (!upper || !isDMXValue(*upper) || !scanner.isAtEnd()) return std::nullopt;
      range = {0, byte(*upper)};
    }
    tryJoinPrecedingRange(range);
    return finish(range);
  }

  std::optional<std::int64_t> lower = scanner.scanInteger();
  if (!lower) {
    if (scanner.isAtEnd() && acceptsEmptyString) return finish(range);
    return std::nullopt;
  }
  if (!isDMXValue(*lower)) return std::nullopt;

  if (scanner.scanString("-")) {
    if (scanner.isAtEnd()) return finish({byte(*lower), 255});
    std::optional<std::int64_t> upper = scanner.scanInteger();
    if (!upper || *upper < *lower || *upper > 255 || !scanner.isAtEnd()) return std::nullopt;
    return finish({byte(*lower), byte(*upper)});
  }
  if (!scanner.isAtEnd()) return std::nullopt;
  return finish({byte(*lower), byte(*lower)});
}

std::optional<std::string> ZQDMXRangeFormatter::stringForObjectValue(
    const platform::PropertyValue& object) const {
  if (std::optional<DMXRange> range = DMXRangeValue(object)) return stringFromDMXRange(*range);
  return std::nullopt;
}

std::optional<platform::PropertyValue> ZQDMXRangeFormatter::objectValueForString(
    std::optional<std::string_view> text) const {
  if (std::optional<DMXRange> range = getDMXRangeFromString(text)) return valueWithDMXRange(*range);
  return std::nullopt;
}

}  // namespace tarnovel
