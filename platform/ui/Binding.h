#pragma once

// Bindings: a control's named value ("value", "doubleValue", "state",
// "selectedTag", "enabled", ...) kept in step with a key path of an
// observed model object (platform/notify). The model's changes show in the
// control; the user's edits go back to the model, through a value
// transformer when the binding has one.
//
// A control keeps a Bindings object and says how a value shows in it:
//
//   Bindings bindings([this](const std::string& binding, const BoundValue& value) {
//     if (binding == "doubleValue") setDoubleValue(value.value.as<double>().value_or(0));
//   });
//   bindings.bind("doubleValue", cue, "intensity", {.valueTransformerName =
//   "ZQFloatToPercentValueTransformer"});
//   // the user moved the slider:
//   bindings.setModelValue("doubleValue", PropertyValue(doubleValue()));
//
// Plain Qt widgets (line edits, check boxes, sliders, spin boxes, combo
// boxes) are bound through WidgetBindings.h. infoForBinding tells what a
// binding is tied to, so that code writing back by itself can do it.
//
// Markers stand for what is not one value: several selected objects with
// different values (multipleValues), no selected object (noSelection), a key
// the object does not have (notApplicable). A binding shows the option's
// placeholder for them (and for none, the null placeholder) and tells the
// control which marker it is.
//
// Main thread only.

#include "platform/core/Error.h"
#include "platform/notify/ObservableObject.h"

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel::platform::ui {

class ValueTransformer;

enum class SelectionMarker { multipleValues, noSelection, notApplicable };

PropertyValue markerValue(SelectionMarker marker);
// The marker a value is, if it is one.
std::optional<SelectionMarker> markerOf(const PropertyValue& value);
inline bool isMarker(const PropertyValue& value) {
  return markerOf(value).has_value();
}

// Binding names used by the framework's adapters (and the controls' own).
inline constexpr const char* kValueBinding = "value";
inline constexpr const char* kDoubleValueBinding = "doubleValue";
inline constexpr const char* kStateBinding = "state";
inline constexpr const char* kSelectedTagBinding = "selectedTag";
inline constexpr const char* kSelectedIndexBinding = "selectedIndex";
inline constexpr const char* kSelectedObjectBinding = "selectedObject";
inline constexpr const char* kEnabledBinding = "enabled";
inline constexpr const char* kHiddenBinding = "hidden";
inline constexpr const char* kToolTipBinding = "toolTip";

struct BindingOptions {
  // The transformer itself, or its name in the registry (ValueTransformer.h).
  std::shared_ptr<ValueTransformer> valueTransformer;
  std::string valueTransformerName;
  // Shown instead of none and of the markers (none: the control's own way).
  PropertyValue nullPlaceholder;
  PropertyValue multipleValuesPlaceholder;
  PropertyValue noSelectionPlaceholder;
  PropertyValue notApplicablePlaceholder;
  // Edits go to the model as they are made (every keystroke), not when the
  // editing ends.
  bool continuouslyUpdatesValue = false;

  // The transformer in force (the object, else the name's).
  std::shared_ptr<ValueTransformer> transformer() const;
};

struct BindingInfo {
  std::shared_ptr<ObservableObject> observedObject;
  std::string keyPath;
  BindingOptions options;
};

// What a binding shows: the transformed value or a placeholder, and the
// marker when the model value was one.
struct BoundValue {
  PropertyValue value;
  std::optional<SelectionMarker> marker;
  bool isNull = false;
};

class Bindings {
 public:
  using Apply = std::function<void(const std::string& binding, const BoundValue& value)>;

  explicit Bindings(Apply apply);
  ~Bindings();
  Bindings(const Bindings&) = delete;
  Bindings& operator=(const Bindings&) = delete;

  // Ties the binding to the key path and shows the current value at once.
  // A binding of the same name is replaced.
  void bind(std::string binding, std::shared_ptr<ObservableObject> object, std::string keyPath,
            BindingOptions options = {});
  void unbind(std::string_view binding);
  void unbindAll();
  const BindingInfo* infoForBinding(std::string_view binding) const;
  bool isBound(std::string_view binding) const { return infoForBinding(binding) != nullptr; }

  // What the binding shows now (read from the model).
  BoundValue currentValue(std::string_view binding) const;
  // Shows the model's value again.
  void refresh(std::string_view binding);

  // Writes the control's value to the model: reverse-transformed when the
  // transformer allows it (else as it is), set at the key path. The error
  // of the model (a wrong type, a read-only key) is returned; an unbound
  // name does nothing.
  std::expected<void, Error> setModelValue(std::string_view binding, const PropertyValue& controlValue);

 private:
  struct Entry;
  void show(const std::string& binding, const Entry& entry);

  Apply apply_;
  std::map<std::string, std::unique_ptr<Entry>, std::less<>> entries_;
  // Set while writing to the model, so that the echo does not reach the control twice.
  std::string writing_;
};

}  // namespace tarnovel::platform::ui
