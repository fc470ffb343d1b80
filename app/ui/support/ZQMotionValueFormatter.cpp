#include "app/ui/support/ZQMotionValueFormatter.h"

#include "app/ui/support/LabelAndValueText.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"

#include <cmath>
#include <optional>

namespace tarnovel {

namespace {

enum class Unit { revolutionsPerSecond, hertz, degrees };

// One mode: the label of positive values, how a value is written, and for
// the modes with a direction the stopped text and the label of negative values.
struct Mode {
  std::string_view label;
  int fractionDigits;
  Unit unit;
  std::string_view stoppedText = {};
  std::string_view negativeLabel = {};
};

std::optional<Mode> modeFor(std::int64_t mode) {
  switch (mode) {
    case 1:
      return Mode{"ColorName-RainbowCW", 2, Unit::revolutionsPerSecond, {}, "ColorName-RainbowCCW"};
    case 2:
      return Mode{"ColorName-RainbowCW", 2, Unit::revolutionsPerSecond};
    case 3:
      return Mode{"ColorName-RainbowCCW", 2, Unit::revolutionsPerSecond};
    case 4:
      return Mode{"GoboName-gobowheelrot", 2, Unit::revolutionsPerSecond, "GoboRotation-Stopped",
                  "GoboName-gobowheelrotccw"};
    case 5:
      return Mode{"GoboRotation-CWRotation-Abbrev", 1, Unit::revolutionsPerSecond, "GoboRotation-Stopped",
                  "GoboRotation-CCWRotation-Abbrev"};
    case 6:
      return Mode{"GoboRotation-Bounce", 1, Unit::revolutionsPerSecond};
    case 7:
      return Mode{"GoboRotation-Indexing", 0, Unit::degrees};
    case 8:
      return Mode{"GoboShake-Shake", 1, Unit::hertz};
    case 9:
      return Mode{"InfinitePan-CWRotation-Abbrev", 2, Unit::revolutionsPerSecond, "InfinitePan-Stopped",
                  "InfinitePan-CCWRotation-Abbrev"};
    case 10:
      return Mode{"InfiniteTilt-CWRotation-Abbrev", 2, Unit::revolutionsPerSecond, "InfiniteTilt-Stopped",
                  "InfiniteTilt-CCWRotation-Abbrev"};
    case 11:
      return Mode{"PrismRotation-CWRotation-Abbrev", 1, Unit::revolutionsPerSecond, "PrismRotation-Stopped",
                  "PrismRotation-CCWRotation-Abbrev"};
    case 12:
      return Mode{"PrismRotation-Bounce", 1, Unit::revolutionsPerSecond};
    case 13:
      return Mode{"PrismRotation-Indexing", 0, Unit::degrees};
    default:
      return std::nullopt;
  }
}

std::string valueText(double x, const Mode& mode) {
  if (mode.unit == Unit::degrees) return platform::formatString("%.0f\u00b0", {x});
  const std::string unit = platform::localizedString(mode.unit == Unit::hertz ? "Unit-Hz" : "Unit-r/s");
  const std::string_view format = mode.fractionDigits == 1 ? "%.1f%C%@" : "%.2f%C%@";
  return platform::formatString(format, {x, std::uint32_t{0x2009}, unit});
}

}  // namespace

std::optional<RichText> ZQMotionValueFormatter::richTextForObjectValue(const platform::PropertyValue& object,
                                                                       const TextAttributes&) const {
  const auto number = formatterNumberAsDouble(object);
  if (!number) return std::nullopt;
  const auto mode = modeFor(mode_);
  if (!mode) return RichText{};
  double x = *number;
  std::string_view label = mode->label;
  std::string value;
  if (!mode->negativeLabel.empty() && x < 0) {
    label = mode->negativeLabel;
    x = -x;
  }
  if (!mode->stoppedText.empty() && x == 0)
    value = platform::localizedString(mode->stoppedText);
  else
    value = valueText(x, *mode);
  return labelAndValueText(platform::localizedString(label), value);
}

}  // namespace tarnovel
