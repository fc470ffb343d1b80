#pragma once

// Observable model objects: properties reached by key name (typed get and set
// through PropertyValue) and observation of their changes by key or key path.
//
// A model class derives from ObservableObject, announces every change of an
// observable property from its setter (changeProperty does the announcing),
// and describes its keys once, in a static class description:
//
//   class Cue : public platform::ObservableObject {
//    public:
//     const std::string& name() const { return name_; }
//     void setName(std::string name) { changeProperty("name", name_, std::move(name)); }
//     double intensity() const { return intensity_; }
//     void setIntensity(double value) { changeProperty("intensity", intensity_, value); }
//     std::string displayName() const { return "Cue " + name_; }
//
//     static const platform::ObservableClass& staticClass() {
//       static const platform::ObservableClass description =
//           platform::ObservableClass::describe<Cue>("Cue")  // describe<Cue, Base> for a subclass
//               .property("name", &Cue::name, &Cue::setName)
//               .property("intensity", &Cue::intensity, &Cue::setIntensity)
//               .readOnly("displayName", &Cue::displayName)
//               .dependsOn("displayName", {"name"});
//       return description;
//     }
//     const platform::ObservableClass& observableClass() const override { return staticClass(); }
//
//    private:
//     std::string name_;
//     double intensity_ = 1;
//   };
//
//   auto token = cue->observe("name", ObservingOptions::oldValue | ObservingOptions::newValue,
//                             [](const KeyValueChange& change) { ... });
//   cue->setValueForKey("intensity", 0.5);   // typed: a text here is refused with an error
//
// Rules of the house:
// - Setters announce every assignment, also of an equal value (observers such
//   as the undo helper decide what an equal value means to them).
// - Ordered to-many properties (std::vector) announce insertions, removals and
//   replacements with their indexes: insertIntoArray, removeFromArray,
//   replaceInArray. Unordered ones use willChangeSet/didChangeSet.
// - A class that announces a key itself (several keys at once, computed
//   values) calls willChangeValueForKey/didChangeValueForKey in pairs.
// - Observations end when their Observation token goes; observing an object
//   that dies is safe (the observation just goes quiet). Handlers may end
//   observations, their own included, while being called.
// - Changes of one object are announced from one thread at a time (model
//   objects change on the main thread); registering and ending observations
//   is thread-safe.

#include "platform/core/Error.h"
#include "platform/core/IndexSet.h"
#include "platform/notify/PropertyValue.h"

#include <cstddef>
#include <expected>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tarnovel::platform {

class ObservableObject;
template <typename C>
class ObservableClassBuilder;

enum class KeyValueChangeKind { setting = 1, insertion = 2, removal = 3, replacement = 4 };

// The mutations of an unordered to-many property (willChangeSet).
enum class SetMutationKind { unionSet, minusSet, intersectSet, setSet };

enum class ObservingOptions : unsigned {
  none = 0,
  newValue = 1,  // the change carries the new value
  oldValue = 2,  // the change carries the old value
  initial = 4,   // one notification at once, when the observation starts
  prior = 8,     // one notification before each change as well as the one after
};
constexpr ObservingOptions operator|(ObservingOptions a, ObservingOptions b) {
  return static_cast<ObservingOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool contains(ObservingOptions options, ObservingOptions option) {
  return (static_cast<unsigned>(options) & static_cast<unsigned>(option)) != 0;
}

struct KeyValueChange {
  KeyValueChangeKind kind = KeyValueChangeKind::setting;
  // None unless asked for. For insertions and removals (and replacements)
  // the values are the arrays of the elements concerned, in index order.
  PropertyValue oldValue;
  PropertyValue newValue;
  // The indexes of an ordered to-many change; nullopt for settings and set mutations.
  std::optional<IndexSet> indexes;
  // True for the notification sent before the change (ObservingOptions::prior).
  bool isPrior = false;
  // The observed object and the observed key path, valid during the call.
  ObservableObject* object = nullptr;
  std::string_view keyPath;
};

using ObservationHandler = std::function<void(const KeyValueChange&)>;

namespace detail {
struct ObservationNode;
struct ObserverRegistry;
struct ChangeInfo;
struct KeyObserver;
struct PathObserver;
}  // namespace detail

// One observation; ends it when destroyed or invalidated. Move-only.
class Observation {
 public:
  Observation() = default;
  Observation(Observation&&) noexcept = default;
  Observation& operator=(Observation&& other) noexcept;
  Observation(const Observation&) = delete;
  Observation& operator=(const Observation&) = delete;
  ~Observation() { invalidate(); }

  void invalidate();
  bool isValid() const { return node_ != nullptr; }

 private:
  friend class ObservableObject;
  friend struct detail::PathObserver;
  explicit Observation(std::shared_ptr<detail::ObservationNode> node) : node_(std::move(node)) {}
  std::shared_ptr<detail::ObservationNode> node_;
};

// Errors of key-based access, in the domain kKeyValueCodingErrorDomain.
inline constexpr const char* kKeyValueCodingErrorDomain = "org.tarnovel.KeyValueCoding";
enum class KeyValueCodingError : std::int64_t {
  undefinedKey = 1,  // the class has no such key
  readOnlyKey = 2,   // the key cannot be set
  typeMismatch = 3,  // the value is not of the property's type
  noneValue = 4,     // none for a property that needs a value (setNilValueForKey)
  notAnObject = 5,   // a key path goes through something that is not an object
};

// The keys of an observable class: getters and setters by key, the keys whose
// values depend on others, and the superclass's description, which it extends.
class ObservableClass {
 public:
  struct Property {
    std::function<PropertyValue(const ObservableObject&)> get;
    // Empty for read-only keys; answers false for a value of the wrong type.
    std::function<bool(ObservableObject&, const PropertyValue&)> set;
  };

  explicit ObservableClass(std::string name, const ObservableClass* superclass = nullptr)
      : name_(std::move(name)), superclass_(superclass) {}

  // Starts the description of class C, a subclass of Base (Base::staticClass()).
  template <typename C, typename Base = ObservableObject>
  static ObservableClassBuilder<C> describe(std::string name);

  const std::string& name() const { return name_; }
  const ObservableClass* superclass() const { return superclass_; }
  // The property of the key, from this class or the nearest superclass; nullptr when none.
  const Property* property(std::string_view key) const;
  // Every key with a getter, of this class and its superclasses, sorted.
  std::vector<std::string> propertyKeys() const;
  // The key paths whose changes change the value of `key` (of this class and
  // its superclasses).
  std::vector<std::string> keyPathsAffectingValueForKey(std::string_view key) const;

 private:
  template <typename C>
  friend class ObservableClassBuilder;
  std::string name_;
  const ObservableClass* superclass_;
  std::map<std::string, Property, std::less<>> properties_;
  std::map<std::string, std::vector<std::string>, std::less<>> dependencies_;
};

// The base of observable model objects (see the top of this file).
// Objects that take part in undo or in key paths are owned by std::shared_ptr.
class ObservableObject : public std::enable_shared_from_this<ObservableObject> {
 public:
  ObservableObject();
  // A copy gets no observers of its own original.
  ObservableObject(const ObservableObject&);
  ObservableObject& operator=(const ObservableObject&) { return *this; }
  virtual ~ObservableObject();

  static const ObservableClass& staticClass();
  virtual const ObservableClass& observableClass() const { return staticClass(); }

  // Key-based access. Classes with computed or dynamic keys override these
  // and pass other keys on to the base.
  virtual std::expected<PropertyValue, Error> valueForKey(std::string_view key) const;
  virtual std::expected<void, Error> setValueForKey(std::string_view key, const PropertyValue& value);
  // Called when none is set for a key whose type needs a value; the default
  // refuses with KeyValueCodingError::noneValue. Override to store a default.
  virtual std::expected<void, Error> setNilValueForKey(std::string_view key);
  // Dotted paths through object-valued keys ("cue.name"); a none on the way
  // reads as none (and cannot be set through).
  virtual std::expected<PropertyValue, Error> valueForKeyPath(std::string_view keyPath) const;
  virtual std::expected<void, Error> setValueForKeyPath(std::string_view keyPath, const PropertyValue& value);

  template <typename T>
  std::expected<T, Error> value(std::string_view keyPath) const;
  template <typename T>
  std::expected<void, Error> setValue(std::string_view keyPath, const T& value) {
    return setValueForKeyPath(keyPath, PropertyValue::from(value));
  }

  // Observes a key or a key path ("button.canvas.controlPanel"); a path
  // follows the objects along it and rebinds when one on the way is replaced.
  // Changes of dependent keys (ObservableClassBuilder::dependsOn) are
  // reported as settings of the dependent key.
  [[nodiscard]] Observation observe(std::string_view keyPath, ObservingOptions options,
                                    ObservationHandler handler) const;

  // Announcements of changes; each will… is followed by the matching did…
  // after the change. Nested pairs are allowed.
  void willChangeValueForKey(std::string_view key);
  void didChangeValueForKey(std::string_view key);
  void willChange(KeyValueChangeKind kind, const IndexSet& indexes, std::string_view key);
  void didChange(KeyValueChangeKind kind, const IndexSet& indexes, std::string_view key);
  // `objects` are the elements of the mutation (to add, to remove, to keep or the new set).
  void willChangeSet(std::string_view key, SetMutationKind mutation, const PropertyValue::Array& objects);
  void didChangeSet(std::string_view key, SetMutationKind mutation, const PropertyValue::Array& objects);

 protected:
  // Assigns and announces: the usual body of a setter.
  template <typename T, typename U>
  void changeProperty(std::string_view key, T& field, U&& value) {
    willChangeValueForKey(key);
    field = std::forward<U>(value);
    didChangeValueForKey(key);
  }

  // Ordered to-many changes with their indexes. Each answers false and
  // changes nothing when an index is out of range.
  template <typename T>
  bool insertIntoArray(std::string_view key, std::vector<T>& array, std::size_t index, T value);
  // Inserts values[i] at the i-th index of `indexes` (indexes of the result).
  template <typename T>
  bool insertIntoArray(std::string_view key, std::vector<T>& array, const IndexSet& indexes,
                       std::vector<T> values);
  template <typename T>
  bool removeFromArray(std::string_view key, std::vector<T>& array, const IndexSet& indexes);
  template <typename T>
  bool replaceInArray(std::string_view key, std::vector<T>& array, std::size_t index, T value);

 private:
  friend struct detail::KeyObserver;
  friend struct detail::PathObserver;

  Observation observe(std::string_view keyPath, ObservingOptions options, ObservationHandler handler,
                      int level) const;
  void announceWill(std::string_view key, detail::ChangeInfo&& info);
  void announceDid(std::string_view key);

  std::shared_ptr<detail::ObserverRegistry> registry_;
};

// Builds an ObservableClass for class C (see ObservableClass::describe).
template <typename C>
class ObservableClassBuilder {
 public:
  ObservableClassBuilder(std::string name, const ObservableClass* superclass)
      : class_(std::move(name), superclass) {}

  // A read-write key. Getter and setter are member functions or callables
  // taking the object; the type is the getter's result unless T names it.
  template <typename T = void, typename Getter, typename Setter>
  ObservableClassBuilder& property(std::string key, Getter getter, Setter setter) {
    using Value = ValueType<T, Getter>;
    ObservableClass::Property property = readProperty<Value>(std::move(getter));
    property.set = [setter = std::move(setter)](ObservableObject& object, const PropertyValue& value) {
      auto typed = PropertyTraits<Value>::fromValue(value);
      if (!typed) return false;
      std::invoke(setter, static_cast<C&>(object), std::move(*typed));
      return true;
    };
    class_.properties_[std::move(key)] = std::move(property);
    return *this;
  }

  template <typename T = void, typename Getter>
  ObservableClassBuilder& readOnly(std::string key, Getter getter) {
    class_.properties_[std::move(key)] = readProperty<ValueType<T, Getter>>(std::move(getter));
    return *this;
  }

  // The value of `key` changes whenever one of `keyPaths` changes.
  ObservableClassBuilder& dependsOn(std::string key, std::initializer_list<std::string> keyPaths) {
    auto& list = class_.dependencies_[std::move(key)];
    list.insert(list.end(), keyPaths.begin(), keyPaths.end());
    return *this;
  }

  operator ObservableClass() { return std::move(class_); }

 private:
  template <typename T, typename Getter>
  using ValueType =
      std::conditional_t<std::is_void_v<T>, std::remove_cvref_t<std::invoke_result_t<Getter, const C&>>, T>;

  template <typename Value, typename Getter>
  static ObservableClass::Property readProperty(Getter getter) {
    static_assert(!std::is_same_v<Value, std::string_view> && !std::is_same_v<Value, const char*>,
                  "declare text properties as std::string");
    static_assert(std::is_base_of_v<ObservableObject, C>, "observable classes derive from ObservableObject");
    ObservableClass::Property property;
    property.get = [getter = std::move(getter)](const ObservableObject& object) {
      return PropertyTraits<Value>::toValue(std::invoke(getter, static_cast<const C&>(object)));
    };
    return property;
  }

  ObservableClass class_;
};

template <typename C, typename Base>
ObservableClassBuilder<C> ObservableClass::describe(std::string name) {
  return ObservableClassBuilder<C>(std::move(name), &Base::staticClass());
}

namespace detail {
Error keyValueCodingError(KeyValueCodingError code, std::string description);
}  // namespace detail

template <typename T>
std::expected<T, Error> ObservableObject::value(std::string_view keyPath) const {
  auto value = valueForKeyPath(keyPath);
  if (!value) return std::unexpected(value.error());
  if (auto typed = value->template as<T>()) return std::move(*typed);
  return std::unexpected(detail::keyValueCodingError(
      KeyValueCodingError::typeMismatch,
      "The value " + value->description() + " of \"" + std::string(keyPath) + "\" has another type"));
}

template <typename T>
bool ObservableObject::insertIntoArray(std::string_view key, std::vector<T>& array, std::size_t index,
                                       T value) {
  std::vector<T> values;
  values.push_back(std::move(value));
  return insertIntoArray(key, array, IndexSet{index}, std::move(values));
}

template <typename T>
bool ObservableObject::insertIntoArray(std::string_view key, std::vector<T>& array, const IndexSet& indexes,
                                       std::vector<T> values) {
  const auto positions = indexes.indexes();
  if (positions.size() != values.size()) return false;
  for (std::size_t i = 0; i < positions.size(); ++i)
    if (positions[i] > array.size() + i) return false;
  willChange(KeyValueChangeKind::insertion, indexes, key);
  for (std::size_t i = 0; i < positions.size(); ++i)
    array.insert(array.begin() + static_cast<std::ptrdiff_t>(positions[i]), std::move(values[i]));
  didChange(KeyValueChangeKind::insertion, indexes, key);
  return true;
}

template <typename T>
bool ObservableObject::removeFromArray(std::string_view key, std::vector<T>& array, const IndexSet& indexes) {
  if (indexes.empty()) return true;
  if (*indexes.last() >= array.size()) return false;
  willChange(KeyValueChangeKind::removal, indexes, key);
  const auto positions = indexes.indexes();
  for (auto it = positions.rbegin(); it != positions.rend(); ++it)
    array.erase(array.begin() + static_cast<std::ptrdiff_t>(*it));
  didChange(KeyValueChangeKind::removal, indexes, key);
  return true;
}

template <typename T>
bool ObservableObject::replaceInArray(std::string_view key, std::vector<T>& array, std::size_t index,
                                      T value) {
  if (index >= array.size()) return false;
  const IndexSet indexes{index};
  willChange(KeyValueChangeKind::replacement, indexes, key);
  array[index] = std::move(value);
  didChange(KeyValueChangeKind::replacement, indexes, key);
  return true;
}

}  // namespace tarnovel::platform
