#pragma once

// A numeric entry field for the declarative screens (inspectors, editors):
// it keeps its own text, reads it through a formatter, holds the number in a
// closed range and writes it to the caller's value at once. Typing never
// fails: a number out of range is replaced by the nearest bound while
// typing; text that reads as no number leaves the value alone until the
// field loses focus, which beeps and shows the value again.
//
//   NumericTextField<std::uint8_t>::ValueBinding dmx{
//       [&] { return patch.startChannel(); }, [&](std::optional<std::uint8_t> v) { patch.setStartChannel(v);
//       }};
//   auto* field = new NumericTextField<std::uint8_t>("Start", dmx, channelFormatter, {1, 255});
//
// When the caller's value changes from elsewhere, tell the field
// (valueDidChange) and it shows the new value.
//
// Main thread only.

#include "TarnovelBase/Formatter.h"
#include "platform/ui/UiServices.h"

#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tarnovel {

// What the field makes of a text: the value (clamped into the range) and
// whether the text was valid as it stands.
template <std::integral V>
struct NumericFieldParse {
  std::optional<V> value;
  bool valid = false;
  friend bool operator==(const NumericFieldParse&, const NumericFieldParse&) = default;
};

// The formatter's text of the value ("" for none or a value it cannot show).
template <std::integral V>
std::string numericFieldText(const Formatter& formatter, std::optional<V> value) {
  if (!value) return {};
  return formatter.stringForObjectValue(platform::PropertyValue(static_cast<std::int64_t>(*value)))
      .value_or("");
}

// Text that reads as no number, or as a whole number V cannot hold exactly,
// is invalid without a value; a number outside the range gives the nearer
// bound, invalid; anything else is the value, valid.
template <std::integral V>
NumericFieldParse<V> parseNumericFieldText(const Formatter& formatter, std::string_view text, V low, V high) {
  const std::optional<platform::PropertyValue> object = formatter.objectValueForString(text);
  if (!object) return {};
  const std::optional<std::int64_t> number = formatterNumberAsInteger(*object);
  if (!number || !std::in_range<V>(*number)) return {};
  const V value = static_cast<V>(*number);
  if (value < low) return {low, false};
  if (value > high) return {high, false};
  return {value, true};
}

template <std::integral V>
class NumericTextField : public QLineEdit {
 public:
  struct ValueBinding {
    std::function<std::optional<V>()> get;
    std::function<void(std::optional<V>)> set;
  };

  NumericTextField(std::string label, ValueBinding value, std::shared_ptr<const Formatter> formatter,
                   std::pair<V, V> valueRange, Qt::Alignment alignment = Qt::AlignLeft,
                   QWidget* parent = nullptr)
      : QLineEdit(parent),
        value_(std::move(value)),
        formatter_(std::move(formatter)),
        low_(std::min(valueRange.first, valueRange.second)),
        high_(std::max(valueRange.first, valueRange.second)) {
    setPlaceholderText(QString::fromStdString(label));
    setAccessibleName(QString::fromStdString(label));
    setAlignment(alignment);
    showValue();
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { textDidChange(text); });
  }

  // The caller's value changed elsewhere.
  void valueDidChange() { showValue(); }

 protected:
  void focusOutEvent(QFocusEvent* event) override {
    QLineEdit::focusOutEvent(event);
    if (!parse(text().toStdString()).valid) platform::ui::uiServices().beep();
    showValue();
  }

 private:
  NumericFieldParse<V> parse(const std::string& text) const {
    if (!formatter_) return {};
    return parseNumericFieldText<V>(*formatter_, text, low_, high_);
  }
  void showValue() {
    const std::optional<V> value = value_.get ? value_.get() : std::nullopt;
    setText(formatter_ ? QString::fromStdString(numericFieldText<V>(*formatter_, value)) : QString());
  }
  void textDidChange(const QString& text) {
    if (!hasFocus()) return;
    const NumericFieldParse<V> parsed = parse(text.toStdString());
    if (!parsed.value) return;
    if (value_.set) value_.set(parsed.value);
    // The field shows the value it holds now (a clamped number at once).
    const QString shown =
        QString::fromStdString(numericFieldText<V>(*formatter_, value_.get ? value_.get() : parsed.value));
    if (shown != text) setText(shown);
  }

  ValueBinding value_;
  std::shared_ptr<const Formatter> formatter_;
  V low_;
  V high_;
};

}  // namespace tarnovel
