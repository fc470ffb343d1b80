#pragma once

// One option of a DMX custom feature: made from one setting of the feature's
// capabilities. Everything the user interface needs beyond the setting's
// range and flags is read from the option's name, which may announce a value
// range with a unit:
//
//   "Speed, 0% > 100%"   primary name "Speed"; shows 0% ... 100%
//   "-90° > 90°"         shows −90° ... +90° (typographic minus, explicit plus)
//   "Fan, 100 > 0"       a falling range: typing 100 gives 0, typing 0 gives 1
//   "Speed, slow > fast" no numbers: primary "Speed", secondary "slow > fast"
//
// Without a range in the name the option shows raw DMX values when its
// capability asks for them, else whole percentages typed in as on a keypad.

#include "FixtureSpecs/ZQCustomOptionSpec.h"
#include "TarnovelBase/DMXRange.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tarnovel {

class DMXCustomOptionSpec final : public ZQCustomOptionSpec {
 public:
  // A value range read from a name: the values at 0 and at 1, the unit, the
  // decimals worth showing and the editing steps that suit the span.
  struct ExtractValuesResult {
    double leftBound = 0;
    double rightBound = 0;
    std::string suffix;
    int decimalPlaces = 0;
    double normalStride = 0;
    double fineStride = 0;
    double coarseStride = 0;

    friend bool operator==(const ExtractValuesResult&, const ExtractValuesResult&) = default;
  };

  // The two parts of a name of the form "<text>, <a> > <b>" (the last ", "
  // that still leaves "<a> > <b>" behind it); none for any other name.
  struct NameParts {
    std::string_view primary;
    std::string_view secondary;
  };

  // Never fails; a name that announces no usable range falls back to raw
  // values or percentages.
  DMXCustomOptionSpec(std::string name, DMXRange range, bool isContinuous, bool showsDMXValues,
                      double defaultValue);

  std::string name() const override { return name_; }
  DMXRange range() const override { return range_; }
  bool isContinuous() const override { return isContinuous_; }
  double defaultValue() const override { return defaultValue_; }
  std::string primaryName() const override { return primaryName_; }
  std::string secondaryName() const override { return secondaryName_; }
  double normalStride() const override { return normalStride_; }
  double fineStride() const override { return fineStride_; }
  double coarseStride() const override { return coarseStride_; }
  const DisplayValueFormatter& displayValueFormatter() const override { return displayValueFormatter_; }
  const UserInputTranslation& userInputTranslation() const override { return userInputTranslation_; }

  // Matches "^(.+), (.+ > .+)$" (greedy first part, no line breaks).
  static std::optional<NameParts> matchNamePattern(std::string_view name);
  // Reads exactly "<number><unit> > <number><unit>" with equal units and
  // different numbers (U+2212 and U+2013 count as hyphens; numbers may group
  // thousands with ","); anything else gives none.
  static std::optional<ExtractValuesResult> extractValues(std::string_view text);

  // "50 %" with a thin space: the value × 100 without decimals.
  static std::string percentageText(double value);
  // Keypad entry of a percentage: "5" is 0.5, "45" and "345" are 0.45, a text
  // ending in "100" is 1; -1 for anything unreadable.
  static double percentageFromText(std::string_view text);

 private:
  void setUpRangeFormatting(const ExtractValuesResult& result);
  void setUpDMXValueFormatting();
  void setUpPercentageFormatting();

  std::string name_;
  DMXRange range_;
  bool isContinuous_;
  double defaultValue_;
  std::string primaryName_;
  std::string secondaryName_;
  double normalStride_ = 0;
  double fineStride_ = 0;
  double coarseStride_ = 0;
  DisplayValueFormatter displayValueFormatter_;
  UserInputTranslation userInputTranslation_;
};

}  // namespace tarnovel
