#include "app/document/Fixture.h"

#include "FPStorage/LiveFixtureState.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "TarnovelBase/Feature.h"
#include "app/document/DetachedPresetsStore.h"
#include "app/document/Document.h"
#include "app/document/FixturesStore.h"
#include "app/document/PatchingDescriptors.h"
#include "app/document/PresetInterfaces.h"
#include "app/document/StageInterfaces.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <numbers>

namespace tarnovel {

namespace {
constexpr double kNoLimit = std::numeric_limits<double>::quiet_NaN();
}

Fixture::Fixture()
    : panLowerLimit_(kNoLimit),
      panUpperLimit_(kNoLimit),
      tiltLowerLimit_(kNoLimit),
      tiltUpperLimit_(kNoLimit),
      specLock_(std::make_unique<platform::UnfairLock>()) {}

Fixture::~Fixture() {
  if (auto state = outputState()) state->cancelTimers();
  if (auto state = previewState()) state->cancelTimers();
}

void Fixture::takeDescriptor(const FixturePatchingDescriptor& descriptor) {
  uuid_ = descriptor.fixtureID;
  shortName_.setValue(descriptor.shortName);
  instanceCount_ = std::max<std::int64_t>(descriptor.instanceCount, 1);
  comments_ = descriptor.comments;
  isDisabled_.setValue(descriptor.isDisabled);
}

void Fixture::setShortName(std::string name) {
  willChangeValueForKey("shortName");
  shortName_.setValue(std::move(name));
  didChangeValueForKey("shortName");
}

void Fixture::setInstanceCount(std::int64_t count) {
  changeProperty("instanceCount", instanceCount_, count);
}

void Fixture::setLimit(std::string_view key, Atomic<double>& limit, double degrees) {
  willChangeValueForKey(key);
  limit.setValue(degrees);
  didChangeValueForKey(key);
}

void Fixture::setIgnoresMasterIntensity(bool ignores) {
  willChangeValueForKey("ignoresMasterIntensity");
  ignoresMasterIntensity_.setValue(ignores);
  didChangeValueForKey("ignoresMasterIntensity");
}

std::shared_ptr<const FixtureSpec> Fixture::spec() const {
  std::lock_guard guard(*specLock_);
  return spec_.lock();
}

void Fixture::setSpec(const std::shared_ptr<const FixtureSpec>& spec) {
  std::weak_ptr<const FixtureSpec> weak = spec;
  std::lock_guard guard(*specLock_);
  spec_.swap(weak);
}

void Fixture::setFixturesStore(const std::shared_ptr<FixturesStore>& store, GetUndoManager getUndoManager) {
  fixturesStore_ = store;
  getUndoManager_ = std::move(getUndoManager);
}

platform::UndoManager* Fixture::undoManager() const {
  return getUndoManager_ ? getUndoManager_() : nullptr;
}

std::shared_ptr<const Fixture> Fixture::fixtureOfSpec(const FixtureSpec& spec) {
  const auto* fixture = dynamic_cast<const Fixture*>(spec.fixtureIfc());
  if (!fixture) return nullptr;
  return std::static_pointer_cast<const Fixture>(fixture->shared_from_this());
}

std::shared_ptr<Document> Fixture::document() const {
  auto store = fixturesStore();
  return store ? store->document() : nullptr;
}

ClosedRange<double> Fixture::rangeInRadians(ClosedRange<double> range, double lower, double upper) const {
  double low = range.lowerBound;
  double high = range.upperBound;
  if (!std::isnan(lower)) low = std::max(low, lower);
  if (!std::isnan(upper)) high = std::min(high, upper);
  // A limit beyond the opposite end of the physical range would turn the
  // range inside out; it collapses onto that end instead.
  if (low > high) {
    if (!std::isnan(lower) && lower > range.upperBound)
      low = high;
    else
      high = low;
  }
  constexpr double kRadiansPerDegree = std::numbers::pi / 180;
  return {low * kRadiansPerDegree, high * kRadiansPerDegree};
}

ClosedRange<double> Fixture::panRangeInRadians() const {
  return rangeInRadians(panRange(), panLowerLimit(), panUpperLimit());
}

ClosedRange<double> Fixture::tiltRangeInRadians() const {
  return rangeInRadians(tiltRange(), tiltLowerLimit(), tiltUpperLimit());
}

bool Fixture::supportsFeature(std::string_view featureName) const {
  auto feature = Feature::initFromString(featureName);
  if (!feature) return false;
  auto spec = this->spec();
  return spec && spec->featureSpecForFeature(*feature) != nullptr;
}

bool Fixture::supportsColorTemperature() const {
  auto spec = this->spec();
  const ColorSpec* color = spec ? spec->color() : nullptr;
  return color && color->supportsColorTemperature();
}

bool Fixture::supportsColorTemperatureOff() const {
  auto spec = this->spec();
  const ColorSpec* color = spec ? spec->color() : nullptr;
  return color && color->supportsColorTemperatureOff();
}

double Fixture::minColorTemperature() const {
  auto spec = this->spec();
  const ColorSpec* color = spec ? spec->color() : nullptr;
  return color ? color->colorTemperatureRange().lowerBound : 0;
}

double Fixture::maxColorTemperature() const {
  auto spec = this->spec();
  const ColorSpec* color = spec ? spec->color() : nullptr;
  return color ? color->colorTemperatureRange().upperBound : 0;
}

void Fixture::clearFromOverridesInForce() {
  auto document = this->document();
  if (!document) return;
  auto overrides = document->detachedPresets()->overridesPresetInForce();
  if (auto store = overrides ? overrides->fpStore() : nullptr; store && store->isMutable())
    store->clear(uuid_);
}

void Fixture::updateIsDisabled() {
  auto document = this->document();
  if (document && document->stage()) {
    updateIsDisabled(document->stage()->fixtureItemsMap());
  } else {
    updateIsDisabled({});
  }
}

void Fixture::updateIsDisabled(const std::map<platform::UUID, FixtureStageItems>& items) {
  bool disabled = false;
  if (auto entry = items.find(uuid_); entry != items.end())
    disabled = std::all_of(entry->second.begin(), entry->second.end(),
                           [](const auto& item) { return !item || item->isDisabled(); });
  if (disabled == isDisabled()) return;
  isDisabled_.setValue(disabled);
  // No override keeps lighting a disabled fixture.
  if (disabled) clearFromOverridesInForce();
  if (auto state = previewState()) state->markAllFeaturesNeedingUpdate();
}

void Fixture::setIsDisabled(bool disabled) {
  if (disabled == isDisabled()) return;
  auto document = this->document();
  if (!document || !document->stage()) return;
  const auto items = document->stage()->fixtureItemsMap();
  auto entry = items.find(uuid_);
  if (entry == items.end()) return;
  platform::UndoManager* undo = undoManager();
  if (undo) undo->disableUndoRegistration();
  for (const auto& item : entry->second)
    if (item) item->setIsDisabled(disabled);
  if (undo) undo->enableUndoRegistration();
  if (isDisabled()) clearFromOverridesInForce();
}

std::vector<std::string> Fixture::keysToObserveForUndo() const {
  return {"panLowerLimit", "panUpperLimit", "tiltLowerLimit", "tiltUpperLimit", "ignoresMasterIntensity"};
}

std::optional<std::string> Fixture::localizedUndoActionNameForKey(std::string_view keyPath) const {
  if (keyPath == "panLowerLimit" || keyPath == "panUpperLimit" || keyPath == "tiltLowerLimit" ||
      keyPath == "tiltUpperLimit")
    return platform::localizedString("Fixture-UndoAction-PanTiltLimits");
  if (keyPath == "ignoresMasterIntensity") return platform::localizedString("Action-IgnoreMasterDimmer");
  return std::nullopt;
}

void Fixture::encodeFixtureKeys(platform::KeyedArchiver& coder) const {
  coder.encodeUUID(uuid_, "UUID");
  coder.encodeString(shortName(), "shortName");
  coder.encodeInt64(instanceCount_, "instanceCount");
  coder.encodeString(comments_, "comments");
  coder.encodeDouble(panLowerLimit(), "panLowerLimit");
  coder.encodeDouble(panUpperLimit(), "panUpperLimit");
  coder.encodeDouble(tiltLowerLimit(), "tiltLowerLimit");
  coder.encodeDouble(tiltUpperLimit(), "tiltUpperLimit");
  coder.encodeBool(ignoresMasterIntensity(), "ignoresMasterIntensity");
}

bool Fixture::decodeFixtureKeys(platform::KeyedUnarchiver& coder) {
  auto uuid = coder.decodeUUID("UUID");
  auto name = coder.decodeString("shortName");
  if (!uuid || !name) return false;
  uuid_ = *uuid;
  shortName_.setValue(std::move(*name));
  instanceCount_ = std::max<std::int64_t>(coder.decodeInt64("instanceCount"), 1);
  comments_ = coder.decodeString("comments").value_or("");
  if (coder.containsValueForKey("panLowerLimit")) {
    setPanLowerLimit(coder.decodeDouble("panLowerLimit"));
    setPanUpperLimit(coder.decodeDouble("panUpperLimit"));
    setTiltLowerLimit(coder.decodeDouble("tiltLowerLimit"));
    setTiltUpperLimit(coder.decodeDouble("tiltUpperLimit"));
  }
  ignoresMasterIntensity_.setValue(coder.decodeBool("ignoresMasterIntensity"));
  return true;
}

const platform::ObservableClass& Fixture::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<Fixture>("ZQFixture")
          .property<std::string>(
              "shortName", [](const Fixture& fixture) { return fixture.shortName(); },
              [](Fixture& fixture, std::string name) { fixture.setShortName(std::move(name)); })
          .property("instanceCount", &Fixture::instanceCount, &Fixture::setInstanceCount)
          .property<std::string>(
              "comments", [](const Fixture& fixture) { return fixture.comments(); },
              [](Fixture& fixture, std::string comments) { fixture.setComments(std::move(comments)); })
          .property("panLowerLimit", &Fixture::panLowerLimit, &Fixture::setPanLowerLimit)
          .property("panUpperLimit", &Fixture::panUpperLimit, &Fixture::setPanUpperLimit)
          .property("tiltLowerLimit", &Fixture::tiltLowerLimit, &Fixture::setTiltLowerLimit)
          .property("tiltUpperLimit", &Fixture::tiltUpperLimit, &Fixture::setTiltUpperLimit)
          .property("ignoresMasterIntensity", &Fixture::ignoresMasterIntensity,
                    &Fixture::setIgnoresMasterIntensity)
          .readOnly("isDisabled", &Fixture::isDisabled);
  return description;
}

}  // namespace tarnovel
