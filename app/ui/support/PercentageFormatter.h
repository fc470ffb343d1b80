#pragma once

// Fractions 0...1 as whole percentages: "50 %" (a thin space before the
// sign), with "Off" and "Full" for 0 and 100 when values are spelled out.
// For the three-character segment displays of the live pages the
// number stands alone and the words are "OFF" and "FUL".
//
//   usesSpelledOutValues  isForSegmentDisplay   0        0.5      1
//   true                  false                 "Off"    "50 %"   "Full"
//   false                 false                 "0 %"    "50 %"   "100 %"
//   true                  true                  "OFF"    "50"     "FUL"
//   false                 true                  "0"      "50"     "100"
//
// The percentage is the value times 100 rounded half away from zero (0.004
// shows as off, 0.996 as full). Text to value is not offered.

#include "TarnovelBase/Formatter.h"

namespace tarnovel {

class PercentageFormatter final : public Formatter {
 public:
  bool usesSpelledOutValues = true;
  bool isForSegmentDisplay = false;

  std::optional<std::string> stringForObjectValue(const platform::PropertyValue& object) const override;
  std::optional<platform::PropertyValue> objectValueForString(
      std::optional<std::string_view> text) const override;
};

}  // namespace tarnovel
