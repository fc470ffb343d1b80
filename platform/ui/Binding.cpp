#include "platform/ui/Binding.h"

#include "platform/log/Log.h"
#include "platform/ui/ValueTransformer.h"

namespace tarnovel::platform::ui {

namespace {
struct MarkerBox {
  SelectionMarker marker;
  friend bool operator==(const MarkerBox&, const MarkerBox&) = default;
};
}  // namespace

PropertyValue markerValue(SelectionMarker marker) {
  return PropertyValue(AnyValue(MarkerBox{marker}));
}

std::optional<SelectionMarker> markerOf(const PropertyValue& value) {
  if (const auto* any = value.getIf<AnyValue>())
    if (const auto* box = any->get<MarkerBox>()) return box->marker;
  return std::nullopt;
}

std::shared_ptr<ValueTransformer> BindingOptions::transformer() const {
  if (valueTransformer) return valueTransformer;
  if (valueTransformerName.empty()) return nullptr;
  auto found = ValueTransformer::valueTransformerForName(valueTransformerName);
  if (!found)
    Logger::ui().error("*** ERROR: No value transformer is registered under the name \"{}\"",
                       valueTransformerName);
  return found;
}

struct Bindings::Entry {
  BindingInfo info;
  Observation observation;
};

Bindings::Bindings(Apply apply) : apply_(std::move(apply)) {}

Bindings::~Bindings() = default;

void Bindings::bind(std::string binding, std::shared_ptr<ObservableObject> object, std::string keyPath,
                    BindingOptions options) {
  unbind(binding);
  if (!object) return;
  auto entry = std::make_unique<Entry>();
  entry->info = {std::move(object), std::move(keyPath), std::move(options)};
  Entry* raw = entry.get();
  const std::string name = binding;
  entries_[binding] = std::move(entry);
  raw->observation = raw->info.observedObject->observe(
      raw->info.keyPath, ObservingOptions::none, [this, name](const KeyValueChange&) {
        // The echo of our own write shows already.
        if (writing_ == name) return;
        if (auto it = entries_.find(name); it != entries_.end()) show(name, *it->second);
      });
  show(name, *raw);
}

void Bindings::unbind(std::string_view binding) {
  if (auto it = entries_.find(binding); it != entries_.end()) entries_.erase(it);
}

void Bindings::unbindAll() {
  entries_.clear();
}

const BindingInfo* Bindings::infoForBinding(std::string_view binding) const {
  auto it = entries_.find(binding);
  return it == entries_.end() ? nullptr : &it->second->info;
}

BoundValue Bindings::currentValue(std::string_view binding) const {
  const BindingInfo* info = infoForBinding(binding);
  if (info == nullptr) return {};
  auto read = info->observedObject->valueForKeyPath(info->keyPath);
  PropertyValue model;
  if (read) {
    model = *read;
  } else if (read.error().code == static_cast<std::int64_t>(KeyValueCodingError::undefinedKey)) {
    model = markerValue(SelectionMarker::notApplicable);
  }
  BoundValue shown;
  if (auto marker = markerOf(model)) {
    shown.marker = marker;
    switch (*marker) {
      case SelectionMarker::multipleValues:
        shown.value = info->options.multipleValuesPlaceholder;
        break;
      case SelectionMarker::noSelection:
        shown.value = info->options.noSelectionPlaceholder;
        break;
      case SelectionMarker::notApplicable:
        shown.value = info->options.notApplicablePlaceholder;
        break;
    }
    return shown;
  }
  if (auto transformer = info->options.transformer()) model = transformer->transformedValue(model);
  if (model.isNone()) {
    shown.isNull = true;
    shown.value = info->options.nullPlaceholder;
    return shown;
  }
  shown.value = std::move(model);
  return shown;
}

void Bindings::show(const std::string& binding, const Entry&) {
  if (apply_) apply_(binding, currentValue(binding));
}

void Bindings::refresh(std::string_view binding) {
  auto it = entries_.find(binding);
  if (it != entries_.end()) show(it->first, *it->second);
}

std::expected<void, Error> Bindings::setModelValue(std::string_view binding,
                                                   const PropertyValue& controlValue) {
  auto it = entries_.find(binding);
  if (it == entries_.end()) return {};
  const BindingInfo& info = it->second->info;
  PropertyValue value = controlValue;
  if (auto transformer = info.options.transformer()) {
    if (transformer->allowsReverseTransformation())
      value = transformer->reverseTransformedValue(value);
    else
      Logger::ui().notice(
          "*** WARNING: The binding \"{}\" has a value transformer that cannot reverse; the value is "
          "written untransformed",
          binding);
  }
  // Keeps the entry alive even if the write makes the control unbind.
  auto object = info.observedObject;
  const std::string keyPath = info.keyPath;
  const std::string name(binding);
  writing_ = name;
  auto result = object->setValueForKeyPath(keyPath, value);
  writing_.clear();
  // What the model made of it (clamped, refused) shows in the control.
  refresh(name);
  if (!result)
    Logger::ui().error("*** ERROR: Could not write the binding \"{}\" to \"{}\": {}", name, keyPath,
                       result.error().debugDescription());
  return result;
}

}  // namespace tarnovel::platform::ui
