#pragma once

// The two-part text that slider tags and some formatters show: a small bold
// label in capitals, an em space, then the value in digits of equal width,
// right-aligned.
//
//   labelAndValueText("Rainbow", "0.50 r/s")   // "RAINBOW" (10 pt bold) + U+2003 + "0.50 r/s"
//
// The label is upper-cased as the user's language writes it. Either part
// may be empty or missing: an empty label drops the em space, two empty
// parts give empty text.

#include "TarnovelBase/Formatter.h"

#include <QtCore/QString>

#include <optional>
#include <string_view>

namespace tarnovel {

// The looks of the two parts (shared constants).
const TextAttributes& labelTextAttributes();
const TextAttributes& valueTextAttributes();

RichText labelAndValueText(std::optional<std::string_view> label, std::optional<std::string_view> value);

// A formatter that shows values only as label-and-value rich text: its
// plain text is the rich text's, and it reads no text.
class LabelAndValueFormatter : public Formatter {
 public:
  std::optional<std::string> stringForObjectValue(const platform::PropertyValue& object) const final;
  std::optional<platform::PropertyValue> objectValueForString(
      std::optional<std::string_view> text) const final;
};

// Rich text as Qt's rich text (the HTML subset that labels, tool tips and
// text documents take), with each run's size, weight and colour and the
// alignment of the first run that sets one.
QString qtRichText(const RichText& text);

}  // namespace tarnovel
