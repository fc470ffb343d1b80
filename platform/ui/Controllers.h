#pragma once

// The controllers that bindings go through: an array controller with its
// selection, the selection proxy that shows many objects as one, and the
// user-defaults controller.
//
//   auto cues = std::make_shared<ArrayController>();
//   cues->setContent({cue1, cue2, cue3});
//   cues->setSelectionIndexes(IndexSet(IndexRange{0, 3}));
//   bindings.bind("value", cues, "selection.name");
//   // equal names show as the name, different ones as the multiple-values
//   // marker, no selection as the no-selection marker; a write sets the key
//   // on every selected object, as one undo group.
//
//   bindings.bind("value", DefaultsController::shared(), "values.ScrollingChangesSliders");
//   // reads the user default (stored, else registered), writes store it;
//   // writing none removes the stored value, so the registered one shows.
//
// Main thread only.

#include "platform/core/IndexSet.h"
#include "platform/defaults/Defaults.h"
#include "platform/notify/ObservableObject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarnovel::platform {
class UndoManager;
}

namespace tarnovel::platform::ui {

// Many objects as one: each key reads as the common value of the objects,
// the multiple-values marker when they differ, the no-selection marker when
// there are none. Setting a key sets it on every object, inside one undo
// group of the undo manager when there is one.
class SelectionProxy final : public ObservableObject {
 public:
  SelectionProxy();
  ~SelectionProxy() override;

  const std::vector<std::shared_ptr<ObservableObject>>& objects() const { return objects_; }
  // Announces a change of every key read so far.
  void setObjects(std::vector<std::shared_ptr<ObservableObject>> objects);
  void setUndoManager(UndoManager* undoManager) { undoManager_ = undoManager; }

  std::expected<PropertyValue, Error> valueForKey(std::string_view key) const override;
  std::expected<void, Error> setValueForKey(std::string_view key, const PropertyValue& value) override;

  static const ObservableClass& staticClass();
  const ObservableClass& observableClass() const override { return staticClass(); }

 private:
  void watch(const std::string& key) const;

  std::vector<std::shared_ptr<ObservableObject>> objects_;
  UndoManager* undoManager_ = nullptr;
  // The keys read so far and the observations of them on every object.
  mutable std::map<std::string, std::vector<Observation>, std::less<>> watched_;
};

class ArrayController final : public ObservableObject {
 public:
  ArrayController();

  const std::vector<std::shared_ptr<ObservableObject>>& content() const { return content_; }
  // Keeps the selection of the objects that stay.
  void setContent(std::vector<std::shared_ptr<ObservableObject>> content);
  const IndexSet& selectionIndexes() const { return selection_; }
  // Indexes beyond the content are dropped.
  void setSelectionIndexes(IndexSet indexes);
  std::vector<std::shared_ptr<ObservableObject>> selectedObjects() const;
  void setSelectedObjects(const std::vector<std::shared_ptr<ObservableObject>>& objects);
  const std::shared_ptr<SelectionProxy>& selection() const { return proxy_; }
  // For the writes through the selection.
  void setUndoManager(UndoManager* undoManager) { proxy_->setUndoManager(undoManager); }

  static const ObservableClass& staticClass();
  const ObservableClass& observableClass() const override { return staticClass(); }

 private:
  void updateProxy();

  std::vector<std::shared_ptr<ObservableObject>> content_;
  IndexSet selection_;
  std::shared_ptr<SelectionProxy> proxy_;
};

// The user defaults as an observable object: "values.<Key>".
class DefaultsValues final : public ObservableObject {
 public:
  explicit DefaultsValues(Defaults& defaults);

  // A key's value as a property value: booleans, numbers, texts and
  // arrays as they are; data, dates and dictionaries as AnyValues.
  std::expected<PropertyValue, Error> valueForKey(std::string_view key) const override;
  // None removes the stored value; a value of no property-list kind is refused.
  std::expected<void, Error> setValueForKey(std::string_view key, const PropertyValue& value) override;
  std::expected<void, Error> setNilValueForKey(std::string_view key) override;

  static const ObservableClass& staticClass();
  const ObservableClass& observableClass() const override { return staticClass(); }

 private:
  void watch(const std::string& key) const;

  Defaults& defaults_;
  mutable std::map<std::string, DefaultsObservation, std::less<>> watched_;
};

class DefaultsController final : public ObservableObject {
 public:
  explicit DefaultsController(Defaults& defaults);
  // The controller of the UI services' defaults (made when first asked,
  // again when the services change their defaults).
  static const std::shared_ptr<DefaultsController>& shared();

  const std::shared_ptr<DefaultsValues>& values() const { return values_; }
  Defaults& defaults() const { return defaults_; }

  static const ObservableClass& staticClass();
  const ObservableClass& observableClass() const override { return staticClass(); }

 private:
  Defaults& defaults_;
  std::shared_ptr<DefaultsValues> values_;
};

// Property values and user-default values, both ways (nullopt: no such kind).
std::optional<PropertyValue> propertyValueFromDefaults(const DefaultsValue& value);
std::optional<DefaultsValue> defaultsValueFromProperty(const PropertyValue& value);

}  // namespace tarnovel::platform::ui
