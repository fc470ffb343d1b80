#include "app/ui/support/NumberFormatterFactories.h"

#include <numbers>

namespace tarnovel {

namespace {

constexpr std::string_view kMinus = "\u2212";
constexpr std::string_view kDegrees = "\u00b0";

// Whole numbers without grouping: the plain style of number fields.
std::shared_ptr<NumberFormatter> plainStyle() {
  auto formatter = std::make_shared<NumberFormatter>();
  formatter->maximumFractionDigits = 0;
  return formatter;
}

// Grouped thousands and up to three fraction digits.
std::shared_ptr<NumberFormatter> decimalStyle() {
  auto formatter = std::make_shared<NumberFormatter>();
  formatter->usesGroupingSeparator = true;
  formatter->maximumFractionDigits = 3;
  return formatter;
}

std::shared_ptr<NumberFormatter> percentStyle() {
  auto formatter = std::make_shared<NumberFormatter>();
  formatter->style = NumberFormatter::Style::percent;
  formatter->usesGroupingSeparator = true;
  formatter->maximumFractionDigits = 0;
  return formatter;
}

std::shared_ptr<NumberFormatter> colorTemperatureFormatter(bool typographicNegative) {
  auto formatter = decimalStyle();
  formatter->maximumFractionDigits = 0;
  formatter->positiveSuffix = " K";
  if (typographicNegative) {
    formatter->negativePrefix = std::string(kMinus);
    formatter->negativeSuffix = " K";
  }
  return formatter;
}

std::shared_ptr<NumberFormatter> percentOfRangeFormatter() {
  auto formatter = plainStyle();
  formatter->multiplier = 100;
  formatter->positiveSuffix = "\u2009%";
  return formatter;
}

}  // namespace

std::shared_ptr<NumberFormatter> makeHueFormatter() {
  auto formatter = plainStyle();
  formatter->multiplier = 360;
  formatter->positiveSuffix = std::string(kDegrees);
  formatter->negativePrefix = std::string(kMinus);
  return formatter;
}

std::shared_ptr<NumberFormatter> makeColorTemperatureFormatter() {
  return colorTemperatureFormatter(true);
}

std::shared_ptr<NumberFormatter> makeGreenSaturationFormatter() {
  auto formatter = percentStyle();
  formatter->positivePrefix = "+";
  formatter->negativePrefix = std::string(kMinus);
  return formatter;
}

std::shared_ptr<NumberFormatter> makeAngleFormatter() {
  auto formatter = plainStyle();
  formatter->multiplier = 180 / std::numbers::pi;
  formatter->positiveSuffix = std::string(kDegrees);
  formatter->negativePrefix = std::string(kMinus);
  formatter->negativeSuffix = std::string(kDegrees);
  return formatter;
}

std::shared_ptr<NumberFormatter> makeSpeedFormatter() {
  auto formatter = decimalStyle();
  formatter->minimumFractionDigits = 1;
  formatter->maximumFractionDigits = 1;
  formatter->positiveSuffix = "\u00d7";
  return formatter;
}

std::shared_ptr<const NumberFormatter> sharedColorTemperatureFormatter() {
  static const std::shared_ptr<const NumberFormatter> formatter = colorTemperatureFormatter(false);
  return formatter;
}

std::shared_ptr<const NumberFormatter> sharedGreenSaturationFormatter() {
  static const std::shared_ptr<const NumberFormatter> formatter = makeGreenSaturationFormatter();
  return formatter;
}

std::shared_ptr<const NumberFormatter> sharedFocusFormatter() {
  static const std::shared_ptr<const NumberFormatter> formatter = percentOfRangeFormatter();
  return formatter;
}

std::shared_ptr<const NumberFormatter> sharedIrisSizeFormatter() {
  static const std::shared_ptr<const NumberFormatter> formatter = percentOfRangeFormatter();
  return formatter;
}

std::shared_ptr<const NumberFormatter> sharedZoomAngleFormatter() {
  static const std::shared_ptr<const NumberFormatter> formatter = [] {
    auto zoom = plainStyle();
    zoom->positiveSuffix = std::string(kDegrees);
    return zoom;
  }();
  return formatter;
}

}  // namespace tarnovel
