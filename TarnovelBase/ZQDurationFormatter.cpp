#include "TarnovelBase/ZQDurationFormatter.h"

#include "platform/defaults/Defaults.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/strings/Scanner.h"
#include "platform/strings/StringFormat.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace tarnovel {

namespace {

constexpr std::int64_t kMinFractionDigits = 1;
constexpr std::int64_t kMaxFractionDigits = 3;

void registerDurationDefaults() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::Defaults::standard().registerDefaults(
        {{std::string(kDurationFractionDigitsDefaultsKey), platform::DefaultsValue(std::int64_t{1})}});
  });
}

// The setting comes from a file the user may have edited: a value outside
// 1 ... 3 is held at the nearest bound, with one warning per value.
int userFractionDigits() {
  static std::atomic<std::int64_t> lastWarned{kMinFractionDigits};
  std::int64_t digits = platform::Defaults::standard().integerForKey(kDurationFractionDigitsDefaultsKey);
  if (digits >= kMinFractionDigits && digits <= kMaxFractionDigits) return static_cast<int>(digits);
  if (lastWarned.exchange(digits) != digits)
    platform::Logger::main().error("*** WARNING: Setting \"{}\" is {}, outside {} ... {}; using {}.",
                                   kDurationFractionDigitsDefaultsKey, digits, kMinFractionDigits,
                                   kMaxFractionDigits,
                                   std::clamp(digits, kMinFractionDigits, kMaxFractionDigits));
  return static_cast<int>(std::clamp(digits, kMinFractionDigits, kMaxFractionDigits));
}

}  // namespace

ZQDurationFormatter::ZQDurationFormatter() {
  registerDurationDefaults();
}

int ZQDurationFormatter::effectiveFractionDigits() const {
  if (fractionDigits < 0) return userFractionDigits();
  platform::softAssert(fractionDigits >= kMinFractionDigits && fractionDigits <= kMaxFractionDigits,
                       "Duration fraction digits", fractionDigits, "outside 1 ... 3");
  return static_cast<int>(std::clamp(fractionDigits, kMinFractionDigits, kMaxFractionDigits));
}

std::string ZQDurationFormatter::stringFromDuration(double duration) const {
  if (duration < 0 && showsNegativeValuesAsEmpty) return {};
  std::string text;
  if (showsMinutes) {
    const int digits = effectiveFractionDigits();
    double minutes = std::trunc(duration / 60.0);
    double seconds = std::fabs(duration - 60.0 * minutes);
    text = platform::formatString("%0*.*f", {digits + 3, digits, seconds});
    // 59.97 seconds rounds to "60.0": carry it into the minutes, as a clock would.
    if (std::isfinite(seconds) && text.starts_with("60")) {
      minutes += duration < 0 ? -1.0 : 1.0;
      text = platform::formatString("%0*.*f", {digits + 3, digits, 0.0});
    }
    text = platform::formatString("%02.0f:", {minutes}) + text;
  } else {
    text = platform::formatString("%.1f", {duration});
  }
  text = withDecimalSeparator(std::move(text), separator());
  if (showsSecondsSuffix) text += "s";
  return text;
}

std::optional<double> ZQDurationFormatter::getDurationFromString(std::optional<std::string_view> text) const {
  if (!text) {
    if (showsNegativeValuesAsEmpty) return -1.0;
    return std::nullopt;
  }
  auto accept = [this](double duration, bool overflowed) -> std::optional<double> {
    if (overflowed || !std::isfinite(duration) || !inRange(duration)) return std::nullopt;
    return duration;
  };

  if (showsMinutes) {
    platform::Scanner scanner{std::string(*text)};
    scanner.setDecimalSeparator(separator());
    std::optional<double> minutes = scanner.scanDouble();
    bool overflowed = scanner.lastScanOverflowed();
    if (scanner.scanString(":")) {
      std::optional<double> seconds = scanner.scanDouble();
      overflowed = overflowed || scanner.lastScanOverflowed();
      return accept(minutes.value_or(0.0) * 60.0 + seconds.value_or(0.0), overflowed);
    }
  }

  platform::Scanner scanner{std::string(*text)};
  scanner.setDecimalSeparator(separator());
  if (std::optional<double> seconds = scanner.scanDouble())
    return accept(*seconds, scanner.lastScanOverflowed());
  if (scanner.isAtEnd() && showsNegativeValuesAsEmpty) return -1.0;
  return std::nullopt;
}

std::optional<std::string> ZQDurationFormatter::stringForObjectValue(
    const platform::PropertyValue& object) const {
  if (std::optional<double> duration = formatterNumberAsDouble(object)) return stringFromDuration(*duration);
  return std::nullopt;
}

std::optional<platform::PropertyValue> ZQDurationFormatter::objectValueForString(
    std::optional<std::string_view> text) const {
  if (std::optional<double> duration = getDurationFromString(text)) return platform::PropertyValue(*duration);
  return std::nullopt;
}

}  // namespace tarnovel
