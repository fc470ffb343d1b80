#pragma once

// A duration in words, as menus and labels show intervals: "5 seconds",
// "1 minute, 30 seconds", "0.5 seconds", "2 hours". Units run from hours
// down to seconds; a unit that is 0 is left out (a zero duration reads
// "0 seconds"). Fractions are kept in the smallest unit shown
// (allowsFractionalUnits), with up to three digits.
//
//   DurationTextFormatter words;
//   words.stringFromDuration(5);     // "5 seconds"
//   words.stringFromDuration(90);    // "1 minute, 30 seconds"
//
// The words are localisation keys ("DurationText-Seconds" = "%@ seconds", ...).

#include "TarnovelBase/Formatter.h"

namespace tarnovel {

class DurationTextFormatter : public Formatter {
 public:
  bool allowsFractionalUnits = true;
  bool includesHours = true;
  bool includesMinutes = true;

  // None for NaN, infinities and negative durations.
  std::optional<std::string> stringFromDuration(double seconds) const;

  std::optional<std::string> stringForObjectValue(const platform::PropertyValue& object) const override;
  // Durations are only shown, never typed: every text is refused.
  std::optional<platform::PropertyValue> objectValueForString(
      std::optional<std::string_view> text) const override;
};

}  // namespace tarnovel
