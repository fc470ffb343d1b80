#include "platform/notify/ObservableObject.h"

#include "platform/log/Assert.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace tarnovel::platform {

namespace detail {

// Dependencies of dependencies are followed this deep; deeper means a cycle.
constexpr int kMaxObservationLevel = 32;

Error keyValueCodingError(KeyValueCodingError code, std::string description) {
  return Error(kKeyValueCodingErrorDomain, static_cast<std::int64_t>(code), std::move(description));
}

struct ChangeInfo {
  KeyValueChangeKind kind = KeyValueChangeKind::setting;
  std::optional<IndexSet> indexes;
  // Set mutations: the elements actually added or removed, found when the
  // change is announced.
  std::optional<PropertyValue::Array> setObjects;
};

struct ObservationNode {
  virtual ~ObservationNode() = default;
  // Ends the observation; safe to call more than once and from a handler.
  virtual void cancel() = 0;

  std::atomic<bool> active{true};
  // Run once when the observed object dies (for the observations built on this one).
  std::function<void()> onTargetDeath;
};

struct ObserverRegistry {
  struct Pending {
    std::string key;
    std::thread::id thread;
    std::vector<std::shared_ptr<KeyObserver>> observers;
  };

  std::mutex mutex;
  std::map<std::string, std::vector<std::shared_ptr<KeyObserver>>, std::less<>> observers;
  // Announced changes whose did… has not come yet, innermost last.
  std::vector<Pending> pending;
  bool dead = false;
};

namespace {

PropertyValue elementsAt(const PropertyValue& value, const IndexSet& indexes) {
  PropertyValue::Array elements;
  if (const auto* array = value.array())
    indexes.forEach([&](std::uint64_t index) {
      if (index < array->size()) elements.push_back((*array)[index]);
      return true;
    });
  return elements;
}

}  // namespace

// An observation of one key of one object.
struct KeyObserver final : ObservationNode, std::enable_shared_from_this<KeyObserver> {
  ObservableObject* target = nullptr;  // valid while active
  std::weak_ptr<ObserverRegistry> registry;
  std::string key;
  ObservingOptions options = ObservingOptions::none;
  ObservationHandler handler;
  // The observations of the key paths this key depends on.
  std::vector<Observation> dependencies;

  // A change under way; nested announcements (a key and what it depends on
  // changing together) make one notification.
  int depth = 0;
  ChangeInfo change;
  PropertyValue oldValue;

  void cancel() override {
    if (!active.exchange(false)) return;
    if (auto strong = registry.lock()) {
      std::lock_guard lock(strong->mutex);
      if (auto it = strong->observers.find(key); it != strong->observers.end()) {
        std::erase(it->second, shared_from_this());
        if (it->second.empty()) strong->observers.erase(it);
      }
    }
    auto ended = std::move(dependencies);
    ended.clear();
  }

  void targetDied() {
    if (!active.exchange(false)) return;
    auto ended = std::move(dependencies);
    ended.clear();
    if (auto notify = std::move(onTargetDeath)) notify();
  }

  PropertyValue currentValue() const { return target->valueForKey(key).value_or(PropertyValue()); }

  void begin(const ChangeInfo& info) {
    if (!active.load()) return;
    if (depth++ > 0) return;
    change = info;
    oldValue = PropertyValue();
    if (contains(options, ObservingOptions::oldValue)) {
      switch (change.kind) {
        case KeyValueChangeKind::setting:
          oldValue = currentValue();
          break;
        case KeyValueChangeKind::removal:
        case KeyValueChangeKind::replacement:
          if (change.setObjects)
            oldValue = *change.setObjects;
          else if (change.indexes)
            oldValue = elementsAt(currentValue(), *change.indexes);
          break;
        case KeyValueChangeKind::insertion:
          break;
      }
    }
    if (contains(options, ObservingOptions::prior)) {
      KeyValueChange prior{change.kind, oldValue, PropertyValue(), change.indexes, true, target, key};
      handler(prior);
    }
  }

  void end() {
    if (!active.load() || depth == 0) return;
    if (--depth > 0) return;
    PropertyValue newValue;
    if (contains(options, ObservingOptions::newValue)) {
      switch (change.kind) {
        case KeyValueChangeKind::setting:
          newValue = currentValue();
          break;
        case KeyValueChangeKind::insertion:
        case KeyValueChangeKind::replacement:
          if (change.setObjects)
            newValue = *change.setObjects;
          else if (change.indexes)
            newValue = elementsAt(currentValue(), *change.indexes);
          break;
        case KeyValueChangeKind::removal:
          break;
      }
    }
    KeyValueChange after{change.kind, std::move(oldValue), std::move(newValue), change.indexes, false, target,
                         key};
    oldValue = PropertyValue();
    handler(after);
  }
};

// An observation of a key path: the first key on the root object, the rest of
// the path on the object that the first key holds, rebound when that changes.
struct PathObserver final : ObservationNode, std::enable_shared_from_this<PathObserver> {
  ObservableObject* root = nullptr;  // valid while active
  std::string keyPath;
  std::string first;
  std::string rest;
  ObservingOptions options = ObservingOptions::none;
  ObservationHandler handler;
  int level = 0;

  Observation head;
  Observation tail;

  int depth = 0;
  PropertyValue oldValue;

  void cancel() override {
    if (!active.exchange(false)) return;
    head.invalidate();
    tail.invalidate();
  }

  void rootDied() {
    cancel();
    if (auto notify = std::move(onTargetDeath)) notify();
  }

  // Read from the root, so that a class reading key paths its own way
  // (valueForKeyPath overridden) is followed.
  PropertyValue currentValue() const { return root->valueForKeyPath(keyPath).value_or(PropertyValue()); }

  void bindTail(const PropertyValue& headValue) {
    tail.invalidate();
    const auto* object = headValue.objectRef();
    if (object == nullptr || !*object) return;
    const auto tailOptions = static_cast<ObservingOptions>(static_cast<unsigned>(options) &
                                                           ~static_cast<unsigned>(ObservingOptions::initial));
    std::weak_ptr<PathObserver> weak = shared_from_this();
    tail = (*object)->observe(
        rest, tailOptions,
        [weak](const KeyValueChange& change) {
          if (auto self = weak.lock()) self->tailChanged(change);
        },
        level + 1);
  }

  void headChanged(const KeyValueChange& change) {
    if (!active.load()) return;
    if (change.isPrior) {
      if (depth++ > 0) return;
      oldValue = contains(options, ObservingOptions::oldValue) ? currentValue() : PropertyValue();
      if (contains(options, ObservingOptions::prior)) {
        KeyValueChange prior{
            KeyValueChangeKind::setting, oldValue, PropertyValue(), std::nullopt, true, root, keyPath};
        handler(prior);
      }
      return;
    }
    if (depth == 0 || --depth > 0) return;
    bindTail(change.newValue);
    PropertyValue newValue = contains(options, ObservingOptions::newValue) ? currentValue() : PropertyValue();
    KeyValueChange after{KeyValueChangeKind::setting,
                         std::move(oldValue),
                         std::move(newValue),
                         std::nullopt,
                         false,
                         root,
                         keyPath};
    oldValue = PropertyValue();
    handler(after);
  }

  void tailChanged(const KeyValueChange& change) {
    // While the first key is changing, its own notification covers this one.
    if (!active.load() || depth > 0) return;
    KeyValueChange forwarded = change;
    forwarded.object = root;
    forwarded.keyPath = keyPath;
    handler(forwarded);
  }
};

}  // namespace detail

using detail::ChangeInfo;
using detail::KeyObserver;
using detail::keyValueCodingError;
using detail::PathObserver;

// Observation

Observation& Observation::operator=(Observation&& other) noexcept {
  if (this != &other) {
    invalidate();
    node_ = std::move(other.node_);
  }
  return *this;
}

void Observation::invalidate() {
  if (auto node = std::move(node_)) node->cancel();
}

// ObservableClass

const ObservableClass::Property* ObservableClass::property(std::string_view key) const {
  for (const ObservableClass* c = this; c != nullptr; c = c->superclass_)
    if (auto it = c->properties_.find(key); it != c->properties_.end()) return &it->second;
  return nullptr;
}

std::vector<std::string> ObservableClass::propertyKeys() const {
  std::set<std::string> keys;
  for (const ObservableClass* c = this; c != nullptr; c = c->superclass_)
    for (const auto& [key, property] : c->properties_) keys.insert(key);
  return {keys.begin(), keys.end()};
}

std::vector<std::string> ObservableClass::keyPathsAffectingValueForKey(std::string_view key) const {
  std::vector<std::string> keyPaths;
  for (const ObservableClass* c = this; c != nullptr; c = c->superclass_)
    if (auto it = c->dependencies_.find(key); it != c->dependencies_.end())
      for (const auto& keyPath : it->second)
        if (std::find(keyPaths.begin(), keyPaths.end(), keyPath) == keyPaths.end())
          keyPaths.push_back(keyPath);
  return keyPaths;
}

// ObservableObject

ObservableObject::ObservableObject() : registry_(std::make_shared<detail::ObserverRegistry>()) {}

ObservableObject::ObservableObject(const ObservableObject& /*other*/)
    : std::enable_shared_from_this<ObservableObject>(),
      registry_(std::make_shared<detail::ObserverRegistry>()) {}

ObservableObject::~ObservableObject() {
  std::vector<std::shared_ptr<KeyObserver>> observers;
  {
    std::lock_guard lock(registry_->mutex);
    registry_->dead = true;
    for (auto& [key, list] : registry_->observers)
      observers.insert(observers.end(), list.begin(), list.end());
    registry_->observers.clear();
    registry_->pending.clear();
  }
  // The observations go quiet; their tokens may live on safely.
  for (const auto& observer : observers) observer->targetDied();
}

const ObservableClass& ObservableObject::staticClass() {
  static const ObservableClass description("ObservableObject");
  return description;
}

std::expected<PropertyValue, Error> ObservableObject::valueForKey(std::string_view key) const {
  if (const auto* property = observableClass().property(key)) return property->get(*this);
  return std::unexpected(keyValueCodingError(
      KeyValueCodingError::undefinedKey, fmt::format("{} has no key \"{}\"", observableClass().name(), key)));
}

std::expected<void, Error> ObservableObject::setValueForKey(std::string_view key,
                                                            const PropertyValue& value) {
  const auto* property = observableClass().property(key);
  if (property == nullptr)
    return std::unexpected(
        keyValueCodingError(KeyValueCodingError::undefinedKey,
                            fmt::format("{} has no key \"{}\"", observableClass().name(), key)));
  if (!property->set)
    return std::unexpected(
        keyValueCodingError(KeyValueCodingError::readOnlyKey,
                            fmt::format("The key \"{}\" of {} is read-only", key, observableClass().name())));
  if (property->set(*this, value)) return {};
  if (value.isNone()) return setNilValueForKey(key);
  return std::unexpected(keyValueCodingError(
      KeyValueCodingError::typeMismatch, fmt::format("The value {} does not fit the key \"{}\" of {}",
                                                     value.description(), key, observableClass().name())));
}

std::expected<void, Error> ObservableObject::setNilValueForKey(std::string_view key) {
  return std::unexpected(
      keyValueCodingError(KeyValueCodingError::noneValue,
                          fmt::format("The key \"{}\" of {} needs a value", key, observableClass().name())));
}

std::expected<PropertyValue, Error> ObservableObject::valueForKeyPath(std::string_view keyPath) const {
  const auto dot = keyPath.find('.');
  if (dot == std::string_view::npos) return valueForKey(keyPath);
  auto head = valueForKey(keyPath.substr(0, dot));
  if (!head || head->isNone()) return head;
  const auto* object = head->objectRef();
  if (object == nullptr)
    return std::unexpected(keyValueCodingError(
        KeyValueCodingError::notAnObject,
        fmt::format("\"{}\" of {} is not an object", keyPath.substr(0, dot), observableClass().name())));
  return (*object)->valueForKeyPath(keyPath.substr(dot + 1));
}

std::expected<void, Error> ObservableObject::setValueForKeyPath(std::string_view keyPath,
                                                                const PropertyValue& value) {
  const auto dot = keyPath.find('.');
  if (dot == std::string_view::npos) return setValueForKey(keyPath, value);
  auto head = valueForKey(keyPath.substr(0, dot));
  if (!head) return std::unexpected(head.error());
  const auto* object = head->objectRef();
  if (object == nullptr)
    return std::unexpected(keyValueCodingError(
        KeyValueCodingError::notAnObject,
        fmt::format("\"{}\" of {} holds no object", keyPath.substr(0, dot), observableClass().name())));
  return (*object)->setValueForKeyPath(keyPath.substr(dot + 1), value);
}

Observation ObservableObject::observe(std::string_view keyPath, ObservingOptions options,
                                      ObservationHandler handler) const {
  return observe(keyPath, options, std::move(handler), 0);
}

Observation ObservableObject::observe(std::string_view keyPath, ObservingOptions options,
                                      ObservationHandler handler, int level) const {
  if (level > detail::kMaxObservationLevel)
    fatal(fmt::format("The key dependencies of {} form a cycle (at \"{}\")", observableClass().name(),
                      keyPath));
  auto* self = const_cast<ObservableObject*>(this);
  const bool initial = contains(options, ObservingOptions::initial);
  const bool wantsNew = contains(options, ObservingOptions::newValue);

  const auto dot = keyPath.find('.');
  if (dot != std::string_view::npos) {
    auto path = std::make_shared<PathObserver>();
    path->root = self;
    path->keyPath = std::string(keyPath);
    path->first = std::string(keyPath.substr(0, dot));
    path->rest = std::string(keyPath.substr(dot + 1));
    path->options = options;
    path->handler = std::move(handler);
    path->level = level;
    std::weak_ptr<PathObserver> weak = path;
    path->head = observe(
        path->first, ObservingOptions::prior | ObservingOptions::newValue,
        [weak](const KeyValueChange& change) {
          if (auto strong = weak.lock()) strong->headChanged(change);
        },
        level + 1);
    path->head.node_->onTargetDeath = [weak] {
      if (auto strong = weak.lock()) strong->rootDied();
    };
    path->bindTail(valueForKey(path->first).value_or(PropertyValue()));
    if (initial) {
      KeyValueChange change{KeyValueChangeKind::setting,
                            PropertyValue(),
                            wantsNew ? path->currentValue() : PropertyValue(),
                            std::nullopt,
                            false,
                            self,
                            keyPath};
      path->handler(change);
    }
    return Observation(std::move(path));
  }

  auto observer = std::make_shared<KeyObserver>();
  observer->target = self;
  observer->registry = registry_;
  observer->key = std::string(keyPath);
  observer->options = options;
  observer->handler = std::move(handler);
  std::weak_ptr<KeyObserver> weak = observer;
  for (const auto& affecting : observableClass().keyPathsAffectingValueForKey(keyPath)) {
    observer->dependencies.push_back(observe(
        affecting, ObservingOptions::prior,
        [weak](const KeyValueChange& change) {
          auto strong = weak.lock();
          if (!strong) return;
          if (change.isPrior)
            strong->begin(ChangeInfo{});
          else
            strong->end();
        },
        level + 1));
  }
  {
    std::lock_guard lock(registry_->mutex);
    if (!registry_->dead) registry_->observers[observer->key].push_back(observer);
  }
  if (initial) {
    KeyValueChange change{KeyValueChangeKind::setting,
                          PropertyValue(),
                          wantsNew ? observer->currentValue() : PropertyValue(),
                          std::nullopt,
                          false,
                          self,
                          keyPath};
    observer->handler(change);
  }
  return Observation(std::move(observer));
}

void ObservableObject::announceWill(std::string_view key, ChangeInfo&& info) {
  std::vector<std::shared_ptr<KeyObserver>> observers;
  {
    std::lock_guard lock(registry_->mutex);
    auto it = registry_->observers.find(key);
    if (it == registry_->observers.end() || it->second.empty()) return;
    observers = it->second;
    registry_->pending.push_back({std::string(key), std::this_thread::get_id(), observers});
  }
  for (const auto& observer : observers) observer->begin(info);
}

void ObservableObject::announceDid(std::string_view key) {
  std::vector<std::shared_ptr<KeyObserver>> observers;
  {
    std::lock_guard lock(registry_->mutex);
    auto& pending = registry_->pending;
    const auto thread = std::this_thread::get_id();
    auto it = std::find_if(pending.rbegin(), pending.rend(),
                           [&](const auto& entry) { return entry.key == key && entry.thread == thread; });
    if (it == pending.rend()) return;
    observers = std::move(it->observers);
    pending.erase(std::next(it).base());
  }
  for (const auto& observer : observers) observer->end();
}

void ObservableObject::willChangeValueForKey(std::string_view key) {
  announceWill(key, ChangeInfo{});
}

void ObservableObject::didChangeValueForKey(std::string_view key) {
  announceDid(key);
}

void ObservableObject::willChange(KeyValueChangeKind kind, const IndexSet& indexes, std::string_view key) {
  ChangeInfo info;
  info.kind = kind;
  if (kind != KeyValueChangeKind::setting) info.indexes = indexes;
  announceWill(key, std::move(info));
}

void ObservableObject::didChange(KeyValueChangeKind /*kind*/, const IndexSet& /*indexes*/,
                                 std::string_view key) {
  announceDid(key);
}

void ObservableObject::willChangeSet(std::string_view key, SetMutationKind mutation,
                                     const PropertyValue::Array& objects) {
  ChangeInfo info;
  if (mutation == SetMutationKind::setSet) {
    announceWill(key, std::move(info));
    return;
  }
  const auto current = valueForKey(key).value_or(PropertyValue());
  static const PropertyValue::Array empty;
  const auto& members = current.array() != nullptr ? *current.array() : empty;
  auto isMember = [&](const PropertyValue& value) {
    return std::find(members.begin(), members.end(), value) != members.end();
  };
  auto isGiven = [&](const PropertyValue& value) {
    return std::find(objects.begin(), objects.end(), value) != objects.end();
  };
  PropertyValue::Array changed;
  switch (mutation) {
    case SetMutationKind::unionSet:
      info.kind = KeyValueChangeKind::insertion;
      for (const auto& value : objects)
        if (!isMember(value) && std::find(changed.begin(), changed.end(), value) == changed.end())
          changed.push_back(value);
      break;
    case SetMutationKind::minusSet:
      info.kind = KeyValueChangeKind::removal;
      for (const auto& value : members)
        if (isGiven(value)) changed.push_back(value);
      break;
    case SetMutationKind::intersectSet:
      info.kind = KeyValueChangeKind::removal;
      for (const auto& value : members)
        if (!isGiven(value)) changed.push_back(value);
      break;
    case SetMutationKind::setSet:
      break;
  }
  info.setObjects = std::move(changed);
  announceWill(key, std::move(info));
}

void ObservableObject::didChangeSet(std::string_view key, SetMutationKind /*mutation*/,
                                    const PropertyValue::Array& /*objects*/) {
  announceDid(key);
}

}  // namespace tarnovel::platform
