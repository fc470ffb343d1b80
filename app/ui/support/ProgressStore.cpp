#include "app/ui/support/ProgressStore.h"

#include "app/document/ServiceSlot.h"

#include <cmath>
#include <limits>

namespace tarnovel {

namespace {

constexpr double kNotSet = std::numeric_limits<double>::quiet_NaN();

}  // namespace

std::expected<platform::PropertyValue, platform::Error> ZQProgressStore::Proxy::valueForKey(
    std::string_view key) const {
  const std::optional<platform::UUID> uuid = platform::UUID::fromString(key);
  if (!uuid) return ObservableObject::valueForKey(key);
  const auto store = progressStore_.lock();
  if (!store) return platform::PropertyValue();
  const Container* container = store->containerForUUID(*uuid);
  if (container == nullptr) return platform::PropertyValue();
  return platform::PropertyValue(platform::AnyValue(*container));
}

ZQProgressStore::ZQProgressStore()
    : progressProxy_(std::make_shared<Proxy>()),
      holdDurationProxy_(std::make_shared<Proxy>()),
      fadeDurationProxy_(std::make_shared<Proxy>()) {}

std::shared_ptr<ZQProgressStore> ZQProgressStore::make() {
  std::shared_ptr<ZQProgressStore> store(new ZQProgressStore());
  // The proxies learn their store once it exists as a shared object.
  for (const auto& proxy : {store->progressProxy_, store->holdDurationProxy_, store->fadeDurationProxy_})
    proxy->progressStore_ = store;
  return store;
}

std::shared_ptr<ZQProgressStore> ZQProgressStore::makeWithContainersOf(const ZQProgressStore& other) {
  auto store = make();
  store->containers_ = other.containers_;
  return store;
}

std::shared_ptr<ProgressStoreInterface> ZQProgressStoreFactory::makeProgressStoreSharingContainers(
    const ProgressStoreInterface& other) {
  if (const auto* store = dynamic_cast<const ZQProgressStore*>(&other))
    return ZQProgressStore::makeWithContainersOf(*store);
  return ZQProgressStore::make();
}

void installProgressStoreFactory() {
  ServiceSlot<ProgressStoreFactory>::install(std::make_shared<ZQProgressStoreFactory>());
}

const platform::ObservableClass& ZQProgressStore::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ZQProgressStore>("ZQProgressStore")
          .property("overallProgress", &ZQProgressStore::overallProgress,
                    &ZQProgressStore::setOverallProgress)
          .property("overallElapsedDuration", &ZQProgressStore::overallElapsedDuration,
                    &ZQProgressStore::setOverallElapsedDuration);
  return description;
}

std::expected<platform::PropertyValue, platform::Error> ZQProgressStore::valueForKey(
    std::string_view key) const {
  if (key == kProgressStoreObjectProgressKey) return platform::PropertyValue(progressProxy_);
  if (key == kProgressStoreElapsedHoldDurationKey) return platform::PropertyValue(holdDurationProxy_);
  if (key == kProgressStoreElapsedFadeDurationKey) return platform::PropertyValue(fadeDurationProxy_);
  return ObservableObject::valueForKey(key);
}

void ZQProgressStore::setOverallProgress(double progress) {
  changeProperty("overallProgress", overallProgress_, progress);
}

void ZQProgressStore::setOverallElapsedDuration(double seconds) {
  changeProperty("overallElapsedDuration", overallElapsedDuration_, seconds);
}

const ZQProgressStore::Container* ZQProgressStore::containerForUUID(const platform::UUID& uuid) const {
  const auto found = containers_.find(uuid);
  return found == containers_.end() ? nullptr : &found->second;
}

double ZQProgressStore::progressForObject(const ProgressObject& object) const {
  const Container* container = containerForUUID(object.uuid());
  return container != nullptr ? container->progress : 0;
}

double ZQProgressStore::elapsedHoldDurationForObject(const ProgressObject& object) const {
  const Container* container = containerForUUID(object.uuid());
  if (container != nullptr && std::isfinite(container->elapsedHoldDuration))
    return container->elapsedHoldDuration;
  return object.holdDuration();
}

double ZQProgressStore::elapsedFadeDurationForObject(const ProgressObject& object) const {
  const Container* container = containerForUUID(object.uuid());
  if (container != nullptr && std::isfinite(container->elapsedFadeDuration))
    return container->elapsedFadeDuration;
  return object.fadeDuration();
}

ZQProgressStore::Container& ZQProgressStore::containerFor(const platform::UUID& uuid,
                                                          const Container& fresh) {
  return containers_.try_emplace(uuid, fresh).first->second;
}

void ZQProgressStore::setProgress(double progress, const platform::UUID& object) {
  const std::string key = object.uuidString();
  progressProxy_->willChangeValueForKey(key);
  containerFor(object, {0, kNotSet, kNotSet}).progress = progress;
  progressProxy_->didChangeValueForKey(key);
}

void ZQProgressStore::setElapsedHoldDuration(double seconds, const platform::UUID& object) {
  if (const Container* container = containerForUUID(object);
      container != nullptr && container->elapsedHoldDuration == seconds)
    return;
  const std::string key = object.uuidString();
  holdDurationProxy_->willChangeValueForKey(key);
  containerFor(object, {0, kNotSet, kNotSet}).elapsedHoldDuration = seconds;
  holdDurationProxy_->didChangeValueForKey(key);
}

void ZQProgressStore::setElapsedFadeDuration(double seconds, const platform::UUID& object) {
  const std::string key = object.uuidString();
  fadeDurationProxy_->willChangeValueForKey(key);
  containerFor(object, {0, kNotSet, kNotSet}).elapsedFadeDuration = seconds;
  fadeDurationProxy_->didChangeValueForKey(key);
}

void ZQProgressStore::reset() {
  setOverallProgress(0);
  setOverallElapsedDuration(0);
  for (const char* key : {kProgressStoreObjectProgressKey, kProgressStoreElapsedHoldDurationKey,
                          kProgressStoreElapsedFadeDurationKey})
    willChangeValueForKey(key);
  containers_.clear();
  for (const char* key : {kProgressStoreObjectProgressKey, kProgressStoreElapsedHoldDurationKey,
                          kProgressStoreElapsedFadeDurationKey})
    didChangeValueForKey(key);
}

}  // namespace tarnovel
