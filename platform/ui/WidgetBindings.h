#pragma once

// Bindings of plain Qt widgets (Binding.h): line edits, check boxes and other
// checkable buttons, sliders, spin boxes, combo boxes, and the enabled,
// hidden and tool-tip state of any widget.
//
//   auto* field = new QLineEdit();
//   auto* bound = WidgetBindings::of(field);
//   bound->setTextFormat(textFormatFrom(percentFormatter));   // a tarnovel::Formatter: text <-> value,
//                                                             // and the check while typing
//   bound->bind("value", cue, "intensity");
//   WidgetBindings::of(checkBox)->bind("value", DefaultsController::shared(), "values.ShowGrid");
//
// Bindings by widget:
//   QLineEdit         "value" (the formatter's text; written when editing ends,
//                     or at each change with continuouslyUpdatesValue; a text
//                     the formatter refuses beeps and is put back)
//   QAbstractButton   "value" (a Boolean), "state" (1 on, 0 off, -1 mixed)
//   QAbstractSlider   "value" (an integer), "doubleValue"
//   QAbstractSpinBox  "value", "doubleValue"
//   QComboBox         "selectedIndex", "selectedTag" (the item's data),
//                     "selectedValue" (the item's text)
//   any widget        "enabled", "hidden", "toolTip"
// Markers show as the placeholder given in the options, else as the
// standard texts ("Multiple Values", "No Selection", "Not Applicable") in
// text fields and as the mixed state in check boxes.
//
// Main thread only.

#include "platform/ui/Binding.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace tarnovel::platform::ui {

// How a text field turns values into text and back. Formatters of the model
// (tarnovel::Formatter) become one through textFormatFrom; the platform knows
// them only through these functions.
struct TextFormat {
  std::function<std::optional<std::string>(const PropertyValue&)> text;
  // nullopt refuses the text; none is a valid missing value.
  std::function<std::optional<PropertyValue>(std::optional<std::string_view>)> value;
  // Whether a text being typed may stand; may give a replacement.
  std::function<bool(std::string_view, std::optional<std::string>& replacement)> partialIsValid;

  explicit operator bool() const { return static_cast<bool>(text); }
};

template <typename F>
TextFormat textFormatFrom(std::shared_ptr<const F> formatter) {
  if (!formatter) return {};
  TextFormat format;
  format.text = [formatter](const PropertyValue& value) { return formatter->stringForObjectValue(value); };
  format.value = [formatter](std::optional<std::string_view> text) {
    return formatter->objectValueForString(text);
  };
  format.partialIsValid = [formatter](std::string_view partial, std::optional<std::string>& replacement) {
    auto check = formatter->isPartialStringValid(partial);
    replacement = check.replacement;
    return check.valid;
  };
  return format;
}

class WidgetBindings final : public QObject {
 public:
  // The bindings of a widget, made on first use and owned by it.
  static WidgetBindings* of(QWidget* widget);

  void bind(std::string binding, std::shared_ptr<ObservableObject> object, std::string keyPath,
            BindingOptions options = {});
  void unbind(std::string_view binding);
  const BindingInfo* infoForBinding(std::string_view binding) const;
  Bindings& bindings() { return bindings_; }

  // Turns values into text and back (line edits).
  void setTextFormat(TextFormat format);
  const TextFormat& textFormat() const { return format_; }

  // The standard texts shown for the markers.
  static std::string markerText(SelectionMarker marker);

 private:
  explicit WidgetBindings(QWidget* widget);
  void apply(const std::string& binding, const BoundValue& value);
  void connectSignals();
  void write(const std::string& binding, const PropertyValue& value);
  void commitText();

  QPointer<QWidget> widget_;
  Bindings bindings_;
  TextFormat format_;
  bool applying_ = false;
  bool connected_ = false;
};

}  // namespace tarnovel::platform::ui
