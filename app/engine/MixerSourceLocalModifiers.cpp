#include "app/engine/MixerSourceLocalModifiers.h"

#include "TarnovelBase/WallClock.h"
#include "platform/log/Log.h"

#include <cmath>
#include <limits>
#include <mutex>

namespace tarnovel {

std::array<double, 28> MixerSourceLocalModifiers::emptyValues() {
  std::array<double, 28> values;
  values.fill(std::numeric_limits<double>::quiet_NaN());
  return values;
}

std::uint64_t MixerSourceLocalModifiers::addObserver(Observer observer) {
  auto id = nextObserverID_++;
  observers_.emplace(id, std::move(observer));
  return id;
}

void MixerSourceLocalModifiers::removeObserver(std::uint64_t observerID) {
  observers_.erase(observerID);
}

void MixerSourceLocalModifiers::post(ModifierChangeEvent::Kind kind, Modifier modifier,
                                     WallClockTime time) const {
  for (const auto& [id, observer] : observers_) observer({kind, modifier, time});
}

void MixerSourceLocalModifiers::setValue(std::optional<double> value, Modifier modifier) {
  double neutral = MetaModifierSpec::forModifier(modifier).neutralValue;
  if (value && !std::isfinite(*value)) {
    platform::Logger::main().error("*** WARNING: The {} modifier value {} is not a number; it counts as {}.",
                                   stringValue(modifier), *value, neutral);
    value.reset();
  }
  double stored = std::numeric_limits<double>::quiet_NaN();
  if (value && *value != neutral) stored = *value;
  WallClockTime time(WallClock::now());
  post(ModifierChangeEvent::Kind::willChange, modifier, time);
  {
    std::lock_guard guard(_modifiersLock);
    values_[static_cast<std::size_t>(modifier)] = stored;
  }
  post(ModifierChangeEvent::Kind::didChange, modifier, time);
}

void MixerSourceLocalModifiers::resetValues(const std::optional<std::set<MetaModifier>>& metaModifiers,
                                            const std::optional<std::set<Modifier>>& modifiers) {
  if ((metaModifiers && metaModifiers->empty()) || (modifiers && modifiers->empty())) return;
  auto resetOne = [&](Modifier modifier) {
    WallClockTime time(WallClock::now());
    post(ModifierChangeEvent::Kind::willChange, modifier, time);
    {
      std::lock_guard guard(_modifiersLock);
      values_[static_cast<std::size_t>(modifier)] = std::numeric_limits<double>::quiet_NaN();
    }
    post(ModifierChangeEvent::Kind::didChange, modifier, time);
  };
  auto resetMeta = [&](MetaModifier metaModifier) {
    for (auto modifier : MetaModifierSpec::forMetaModifier(metaModifier).modifiers)
      if (!modifiers || modifiers->contains(modifier)) resetOne(modifier);
  };
  if (metaModifiers) {
    for (auto metaModifier : *metaModifiers) resetMeta(metaModifier);
  } else {
    for (auto metaModifier : allMetaModifiers()) resetMeta(metaModifier);
  }
}

std::optional<double> MixerSourceLocalModifiers::value(Modifier modifier) const {
  double stored;
  {
    std::lock_guard guard(_modifiersLock);
    stored = values_[static_cast<std::size_t>(modifier)];
  }
  if (std::isnan(stored)) return std::nullopt;
  return stored;
}

bool MixerSourceLocalModifiers::hasValues() const {
  std::lock_guard guard(_modifiersLock);
  for (double stored : values_)
    if (!std::isnan(stored)) return true;
  return false;
}

}  // namespace tarnovel
