#include "app/playback/OutputableMetaModifiers.h"

#include "platform/notify/NotificationCenter.h"
#include "platform/undo/UndoManager.h"

#include <vector>

namespace tarnovel {

std::shared_ptr<OutputableMetaModifiers> OutputableMetaModifiers::make() {
  return std::make_shared<OutputableMetaModifiers>(Private{});
}

double OutputableMetaModifiers::value(MetaModifier metaModifier) const {
  if (auto stored = storedValue(metaModifier)) return *stored;
  return MetaModifierSpec::forMetaModifier(metaModifier).neutralValue;
}

std::optional<double> OutputableMetaModifiers::storedValue(MetaModifier metaModifier) const {
  std::lock_guard guard(metaModifiersLock_);
  auto found = metaModifiersDict_.find(metaModifier);
  if (found == metaModifiersDict_.end()) return std::nullopt;
  return found->second;
}

void OutputableMetaModifiers::setValue(std::optional<double> value, MetaModifier metaModifier) {
  const double neutral = MetaModifierSpec::forMetaModifier(metaModifier).neutralValue;
  deliver({MetaModifierChangeEvent::Kind::willChange, metaModifier});
  const bool hasEntry = value && *value != neutral;
  const double entry = hasEntry ? *value : neutral;
  bool changed = false;
  std::optional<double> old;
  {
    std::lock_guard guard(metaModifiersLock_);
    auto found = metaModifiersDict_.find(metaModifier);
    if (found != metaModifiersDict_.end()) old = found->second;
    // A stored NaN differs from everything, itself included, as a number
    // does; storing NaN over NaN therefore counts as a change.
    changed = old ? (!hasEntry || entry != *old) : hasEntry;
    if (changed) {
      if (hasEntry)
        metaModifiersDict_[metaModifier] = entry;
      else
        metaModifiersDict_.erase(metaModifier);
    }
  }
  if (changed) registerUndoAndAnnounce(metaModifier, old);
  deliver({MetaModifierChangeEvent::Kind::didChange, metaModifier});
}

void OutputableMetaModifiers::registerUndoAndAnnounce(MetaModifier metaModifier,
                                                      std::optional<double> oldValue) {
  if (!changedMetaModifiersDuringUndoCoalescing_) changedMetaModifiersDuringUndoCoalescing_.emplace();
  if (changedMetaModifiersDuringUndoCoalescing_->insert(metaModifier).second && getUndoManager_) {
    if (platform::UndoManager* undo = getUndoManager_()) {
      std::weak_ptr<OutputableMetaModifiers> weakSelf = weak_from_this();
      undo->registerUndo(this, [weakSelf, oldValue, metaModifier] {
        if (auto self = weakSelf.lock()) self->setValue(oldValue, metaModifier);
      });
      undo->setActionName(MetaModifierSpec::forMetaModifier(metaModifier).localizedName);
    }
  }
  platform::NotificationCenter::defaultCenter().post(
      std::string(kOutputableMetaModifiersDidChangeNotification), shared_from_this(),
      {{std::string(kMetaModifierUserInfoKey), std::string(stringValue(metaModifier))}});
}

OutputableMetaModifiers::NamedValues OutputableMetaModifiers::namedValues() const {
  NamedValues values;
  std::lock_guard guard(metaModifiersLock_);
  for (const auto& [metaModifier, value] : metaModifiersDict_)
    values.emplace(stringValue(metaModifier), value);
  return values;
}

void OutputableMetaModifiers::setNamedValues(const NamedValues& values) {
  std::unordered_map<MetaModifier, double> dict;
  for (const auto& [name, value] : values) {
    auto metaModifier = metaModifierFromName(name);
    if (!metaModifier) continue;
    if (value == MetaModifierSpec::forMetaModifier(*metaModifier).neutralValue) continue;
    dict[*metaModifier] = value;
  }
  std::lock_guard guard(metaModifiersLock_);
  metaModifiersDict_.swap(dict);
}

OutputableMetaModifiers::ObserverID OutputableMetaModifiers::addObserver(Observer observer) {
  std::lock_guard guard(observersMutex_);
  const ObserverID id = ++lastObserverID_;
  observers_.emplace(id, std::make_shared<Observer>(std::move(observer)));
  return id;
}

void OutputableMetaModifiers::removeObserver(ObserverID id) {
  std::lock_guard guard(observersMutex_);
  observers_.erase(id);
}

void OutputableMetaModifiers::deliver(const MetaModifierChangeEvent& event) {
  // A copy: observers may add or remove observers while they run.
  std::vector<std::shared_ptr<Observer>> observers;
  {
    std::lock_guard guard(observersMutex_);
    for (const auto& [id, observer] : observers_) observers.push_back(observer);
  }
  for (const auto& observer : observers) (*observer)(event);
}

platform::ArchiveValue archiveValueOfNamedValues(const OutputableMetaModifiers::NamedValues& values) {
  platform::ArchiveValue::Dictionary dictionary;
  for (const auto& [name, value] : values) dictionary.emplace(name, value);
  return platform::ArchiveValue(std::move(dictionary));
}

OutputableMetaModifiers::NamedValues namedValuesFromArchiveValue(const platform::ArchiveValue& value) {
  OutputableMetaModifiers::NamedValues values;
  if (const auto* dictionary = value.dictionaryValue()) {
    for (const auto& [key, entry] : *dictionary) {
      const auto* name = std::get_if<std::string>(&key);
      const auto number = entry.doubleValue();
      if (name && number) values.emplace(*name, *number);
    }
  }
  return values;
}

}  // namespace tarnovel
