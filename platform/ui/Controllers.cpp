#include "platform/ui/Controllers.h"

#include "platform/ui/Binding.h"
#include "platform/ui/UiServices.h"
#include "platform/undo/UndoManager.h"

#include <algorithm>

namespace tarnovel::platform::ui {

namespace {
Error keyError(KeyValueCodingError code, std::string text) {
  return Error(kKeyValueCodingErrorDomain, static_cast<std::int64_t>(code), std::move(text));
}
}  // namespace

// -- SelectionProxy

SelectionProxy::SelectionProxy() = default;
SelectionProxy::~SelectionProxy() = default;

const ObservableClass& SelectionProxy::staticClass() {
  static const ObservableClass description = ObservableClass::describe<SelectionProxy>("SelectionProxy");
  return description;
}

void SelectionProxy::watch(const std::string& key) const {
  if (watched_.count(key) != 0) return;
  auto& observations = watched_[key];
  auto* self = const_cast<SelectionProxy*>(this);
  for (const auto& object : objects_)
    observations.push_back(object->observe(key, ObservingOptions::none, [self, key](const KeyValueChange&) {
      self->willChangeValueForKey(key);
      self->didChangeValueForKey(key);
    }));
}

std::expected<PropertyValue, Error> SelectionProxy::valueForKey(std::string_view key) const {
  watch(std::string(key));
  if (objects_.empty()) return markerValue(SelectionMarker::noSelection);
  std::optional<PropertyValue> common;
  for (const auto& object : objects_) {
    auto value = object->valueForKey(key);
    if (!value) {
      if (value.error().code == static_cast<std::int64_t>(KeyValueCodingError::undefinedKey))
        return markerValue(SelectionMarker::notApplicable);
      return value;
    }
    if (!common)
      common = std::move(*value);
    else if (!(*common == *value))
      return markerValue(SelectionMarker::multipleValues);
  }
  return *common;
}

std::expected<void, Error> SelectionProxy::setValueForKey(std::string_view key, const PropertyValue& value) {
  if (isMarker(value))
    return std::unexpected(
        keyError(KeyValueCodingError::typeMismatch, "A selection marker is no value to set"));
  if (objects_.empty())
    return std::unexpected(keyError(KeyValueCodingError::undefinedKey, "Nothing is selected"));
  // One edit of the user, one step of undo.
  if (undoManager_ != nullptr) undoManager_->beginUndoGrouping();
  std::expected<void, Error> result;
  const auto objects = objects_;
  for (const auto& object : objects)
    if (auto written = object->setValueForKey(key, value); !written && result) result = std::move(written);
  if (undoManager_ != nullptr) undoManager_->endUndoGrouping();
  return result;
}

void SelectionProxy::setObjects(std::vector<std::shared_ptr<ObservableObject>> objects) {
  std::vector<std::string> keys;
  for (const auto& [key, observations] : watched_) keys.push_back(key);
  for (const auto& key : keys) willChangeValueForKey(key);
  objects_ = std::move(objects);
  watched_.clear();
  for (const auto& key : keys) watch(key);
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) didChangeValueForKey(*it);
}

// -- ArrayController

ArrayController::ArrayController() : proxy_(std::make_shared<SelectionProxy>()) {}

const ObservableClass& ArrayController::staticClass() {
  static const ObservableClass description =
      ObservableClass::describe<ArrayController>("ArrayController")
          .readOnly("content", &ArrayController::content)
          .readOnly("arrangedObjects", &ArrayController::content)
          .property("selectionIndexes", &ArrayController::selectionIndexes,
                    &ArrayController::setSelectionIndexes)
          .readOnly("selectedObjects", &ArrayController::selectedObjects)
          .readOnly("selection", &ArrayController::selection)
          .dependsOn("arrangedObjects", {"content"})
          .dependsOn("selectedObjects", {"selectionIndexes", "content"});
  return description;
}

void ArrayController::setContent(std::vector<std::shared_ptr<ObservableObject>> content) {
  const auto keep = selectedObjects();
  changeProperty("content", content_, std::move(content));
  setSelectedObjects(keep);
}

void ArrayController::setSelectionIndexes(IndexSet indexes) {
  IndexSet valid;
  for (auto index : indexes.indexes())
    if (index < content_.size()) valid.insert(index);
  changeProperty("selectionIndexes", selection_, std::move(valid));
  updateProxy();
}

std::vector<std::shared_ptr<ObservableObject>> ArrayController::selectedObjects() const {
  std::vector<std::shared_ptr<ObservableObject>> selected;
  for (auto index : selection_.indexes())
    if (index < content_.size()) selected.push_back(content_[index]);
  return selected;
}

void ArrayController::setSelectedObjects(const std::vector<std::shared_ptr<ObservableObject>>& objects) {
  IndexSet indexes;
  for (const auto& object : objects) {
    auto it = std::find(content_.begin(), content_.end(), object);
    if (it != content_.end()) indexes.insert(static_cast<std::uint64_t>(it - content_.begin()));
  }
  setSelectionIndexes(std::move(indexes));
}

void ArrayController::updateProxy() {
  proxy_->setObjects(selectedObjects());
}

// -- user defaults

std::optional<PropertyValue> propertyValueFromDefaults(const DefaultsValue& value) {
  return std::visit(
      [](const auto& held) -> std::optional<PropertyValue> {
        using T = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> ||
                      std::is_same_v<T, double> || std::is_same_v<T, std::string>) {
          return PropertyValue(held);
        } else if constexpr (std::is_same_v<T, DefaultsArray>) {
          PropertyValue::Array array;
          for (const auto& element : held) {
            auto converted = propertyValueFromDefaults(element);
            if (!converted) return std::nullopt;
            array.push_back(std::move(*converted));
          }
          return PropertyValue(std::move(array));
        } else {
          return PropertyValue(AnyValue(held));
        }
      },
      value.storage());
}

std::optional<DefaultsValue> defaultsValueFromProperty(const PropertyValue& value) {
  if (const auto* b = value.getIf<bool>()) return DefaultsValue(*b);
  if (const auto* i = value.getIf<std::int64_t>()) return DefaultsValue(*i);
  if (const auto* d = value.getIf<double>()) return DefaultsValue(*d);
  if (const auto* s = value.getIf<std::string>()) return DefaultsValue(*s);
  if (const auto* array = value.array()) {
    DefaultsArray converted;
    for (const auto& element : *array) {
      auto item = defaultsValueFromProperty(element);
      if (!item) return std::nullopt;
      converted.push_back(std::move(*item));
    }
    return DefaultsValue(std::move(converted));
  }
  if (const auto* any = value.getIf<AnyValue>()) {
    if (const auto* data = any->get<Data>()) return DefaultsValue(*data);
    if (const auto* date = any->get<Date>()) return DefaultsValue(*date);
    if (const auto* dictionary = any->get<DefaultsDictionary>()) return DefaultsValue(*dictionary);
  }
  return std::nullopt;
}

DefaultsValues::DefaultsValues(Defaults& defaults) : defaults_(defaults) {}

const ObservableClass& DefaultsValues::staticClass() {
  static const ObservableClass description = ObservableClass::describe<DefaultsValues>("DefaultsValues");
  return description;
}

void DefaultsValues::watch(const std::string& key) const {
  if (watched_.count(key) != 0) return;
  auto* self = const_cast<DefaultsValues*>(this);
  watched_.emplace(key, defaults_.observe(key, [self](std::string_view changed) {
    const std::string name(changed);
    self->willChangeValueForKey(name);
    self->didChangeValueForKey(name);
  }));
}

std::expected<PropertyValue, Error> DefaultsValues::valueForKey(std::string_view key) const {
  watch(std::string(key));
  auto stored = defaults_.objectForKey(key);
  if (!stored) return PropertyValue();
  return propertyValueFromDefaults(*stored).value_or(PropertyValue());
}

std::expected<void, Error> DefaultsValues::setValueForKey(std::string_view key, const PropertyValue& value) {
  if (value.isNone()) return setNilValueForKey(key);
  auto converted = defaultsValueFromProperty(value);
  if (!converted)
    return std::unexpected(
        keyError(KeyValueCodingError::typeMismatch,
                 "The value " + value.description() + " cannot be kept in the user defaults"));
  watch(std::string(key));
  defaults_.setObject(key, std::move(*converted));
  return {};
}

std::expected<void, Error> DefaultsValues::setNilValueForKey(std::string_view key) {
  watch(std::string(key));
  defaults_.removeObjectForKey(key);
  return {};
}

DefaultsController::DefaultsController(Defaults& defaults)
    : defaults_(defaults), values_(std::make_shared<DefaultsValues>(defaults)) {}

const ObservableClass& DefaultsController::staticClass() {
  static const ObservableClass description =
      ObservableClass::describe<DefaultsController>("DefaultsController")
          .readOnly("values", &DefaultsController::values);
  return description;
}

const std::shared_ptr<DefaultsController>& DefaultsController::shared() {
  static std::shared_ptr<DefaultsController> controller;
  static std::uint64_t madeFor = 0;
  Defaults* defaults = uiServices().defaults;
  if (defaults == nullptr) defaults = &Defaults::standard();
  // New services may hold other defaults, even at the address of gone ones.
  if (!controller || &controller->defaults() != defaults || madeFor != uiServicesGeneration()) {
    controller = std::make_shared<DefaultsController>(*defaults);
    madeFor = uiServicesGeneration();
  }
  return controller;
}

}  // namespace tarnovel::platform::ui
