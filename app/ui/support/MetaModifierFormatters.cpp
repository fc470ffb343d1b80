#include "app/ui/support/MetaModifierFormatters.h"

#include "TarnovelBase/ZQBeatMultiplierFormatter.h"
#include "app/ui/support/NumberFormatterFactories.h"
#include "platform/log/Assert.h"

#include <memory>

namespace tarnovel {

namespace {

// Factors: 1 is "×100%".
std::shared_ptr<const NumberFormatter> factorPercentFormatter() {
  static const std::shared_ptr<const NumberFormatter> formatter = [] {
    auto percent = std::make_shared<NumberFormatter>();
    percent->style = NumberFormatter::Style::percent;
    percent->usesGroupingSeparator = true;
    percent->maximumFractionDigits = 0;
    percent->positivePrefix = "\u00d7";
    return percent;
  }();
  return formatter;
}

// Shifts around 0: "+10%", "−25%", "+0%".
std::shared_ptr<const NumberFormatter> signedPercentFormatter() {
  static const std::shared_ptr<const NumberFormatter> formatter = makeGreenSaturationFormatter();
  return formatter;
}

// A whole number of the value times the multiplier, for segment displays.
std::shared_ptr<const NumberFormatter> wholeNumberTimes(double multiplier) {
  auto number = std::make_shared<NumberFormatter>();
  number->maximumFractionDigits = 0;
  number->multiplier = multiplier;
  return number;
}

std::shared_ptr<const NumberFormatter> timesHundredFormatter() {
  static const std::shared_ptr<const NumberFormatter> formatter = wholeNumberTimes(100);
  return formatter;
}

std::shared_ptr<const NumberFormatter> timesThreeHundredSixtyFormatter() {
  static const std::shared_ptr<const NumberFormatter> formatter = wholeNumberTimes(360);
  return formatter;
}

std::shared_ptr<const NumberFormatter> speedFormatter() {
  static const std::shared_ptr<const NumberFormatter> formatter = makeSpeedFormatter();
  return formatter;
}

// The control factories' forms with a "+" before positive values, so that a
// shift reads as one.
std::shared_ptr<const NumberFormatter> withPlusSign(std::shared_ptr<NumberFormatter> formatter) {
  formatter->positivePrefix = "+";
  return formatter;
}

std::shared_ptr<const NumberFormatter> colorTemperatureShiftFormatter() {
  static const std::shared_ptr<const NumberFormatter> formatter =
      withPlusSign(makeColorTemperatureFormatter());
  return formatter;
}

std::shared_ptr<const NumberFormatter> hueShiftFormatter() {
  static const std::shared_ptr<const NumberFormatter> formatter = withPlusSign(makeHueFormatter());
  return formatter;
}

std::shared_ptr<const NumberFormatter> angleShiftFormatter() {
  static const std::shared_ptr<const NumberFormatter> formatter = withPlusSign(makeAngleFormatter());
  return formatter;
}

const Formatter& beatMultiplierFormatter() {
  static const ZQBeatMultiplierFormatter formatter;
  return formatter;
}

}  // namespace

const Formatter& metaModifierValueFormatter(MetaModifier metaModifier) {
  switch (metaModifier) {
    case MetaModifier::speed:
      return *speedFormatter();
    case MetaModifier::beatMultiplier:
      return beatMultiplierFormatter();
    case MetaModifier::timeOffset:
    case MetaModifier::greenSaturation:
      return *signedPercentFormatter();
    case MetaModifier::fadeTime:
    case MetaModifier::intensity:
    case MetaModifier::xfadeToColor:
    case MetaModifier::focus:
    case MetaModifier::zoomAngle:
    case MetaModifier::irisSize:
    case MetaModifier::frostAmount:
    case MetaModifier::fogAmount:
      return *factorPercentFormatter();
    case MetaModifier::hue:
      return *hueShiftFormatter();
    case MetaModifier::colorTemperature:
      return *colorTemperatureShiftFormatter();
    case MetaModifier::panAngle:
    case MetaModifier::tiltAngle:
      return *angleShiftFormatter();
  }
  platform::fatal("Meta modifier " + std::to_string(static_cast<int>(metaModifier)) +
                  " has no value formatter");
}

const Formatter* metaModifierSegmentDisplayFormatter(MetaModifier metaModifier) {
  switch (metaModifier) {
    case MetaModifier::timeOffset:
    case MetaModifier::fadeTime:
    case MetaModifier::intensity:
    case MetaModifier::greenSaturation:
    case MetaModifier::xfadeToColor:
    case MetaModifier::zoomAngle:
    case MetaModifier::irisSize:
    case MetaModifier::frostAmount:
    case MetaModifier::fogAmount:
      return timesHundredFormatter().get();
    case MetaModifier::hue:
      return timesThreeHundredSixtyFormatter().get();
    case MetaModifier::speed:
    case MetaModifier::beatMultiplier:
    case MetaModifier::colorTemperature:
    case MetaModifier::panAngle:
    case MetaModifier::tiltAngle:
    case MetaModifier::focus:
      return nullptr;
  }
  return nullptr;
}

}  // namespace tarnovel
