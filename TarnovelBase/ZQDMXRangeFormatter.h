#pragma once

#include "TarnovelBase/Atomic.h"
#include "TarnovelBase/DMXRange.h"
#include "TarnovelBase/Formatter.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel {

class ZQDMXRangeFormatter;

// Supplies the range that precedes the one being edited (the setting before
// it in a channel), so that "-40" typed after a setting ending at 19 means 20 ... 40.
class ZQDMXRangeFormatterDelegate {
 public:
  virtual ~ZQDMXRangeFormatterDelegate() = default;
  // The optional operation: none means the delegate does not offer one.
  virtual std::optional<DMXRange> precedingRangeForDMXRangeFormatter(const ZQDMXRangeFormatter& formatter) {
    (void)formatter;
    return std::nullopt;
  }
};

// Shows a range as "12" or "12 - 40" and reads "12", "12-40", "12-" (to
// 255), "-40" (from 0, or from after the preceding range) and "-" (all).
// Used on the main thread; defaultRange may be read and written from any.
class ZQDMXRangeFormatter : public Formatter {
 public:
  ZQDMXRangeFormatter() = default;

  std::weak_ptr<ZQDMXRangeFormatterDelegate> delegate;
  // An empty text is valid and means defaultRange.
  bool acceptsEmptyString = false;
  // defaultRange is shown as the empty text.
  bool returnsEmptyStringForDefaultRange = false;
  // Every parsed range is narrowed to its first value.
  bool acceptsOnlySingleValueRanges = false;

  // The range of an empty field; by default the marker for no range.
  DMXRange defaultRange() const { return defaultRange_.value(); }
  void setDefaultRange(DMXRange range) { defaultRange_.setValue(range); }

  std::string stringFromDMXRange(DMXRange range) const;
  // The range of a text, or none when the text is not a range. A missing
  // text (none) always fails.
  std::optional<DMXRange> getDMXRangeFromString(std::optional<std::string_view> text) const;
  // Moves the start of a range typed as "-N" to just after the preceding range.
  void tryJoinPrecedingRange(DMXRange& range) const;

  // A value object holding a range (valueWithDMXRange) and back.
  std::optional<std::string> stringForObjectValue(const platform::PropertyValue& object) const override;
  std::optional<platform::PropertyValue> objectValueForString(
      std::optional<std::string_view> text) const override;

 private:
  Atomic<DMXRange> defaultRange_{DMXRange::none()};
};

}  // namespace tarnovel
