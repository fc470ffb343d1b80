#include "profiles/ZQPersonality.h"

#include "platform/archive/ArchiveError.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Assert.h"
#include "platform/undo/UndoManager.h"
#include "profiles/ZQCustomCapabilities.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQGoboCapabilities.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace tarnovel {

namespace {

constexpr std::string_view kMutabilityMismatch =
    "Capability's mutability does not match that of the containing personality.";

bool contains(const ZQPersonality::Capabilities& list, const ZQCapability* capability) {
  return std::ranges::any_of(list, [&](const ZQCapabilityPtr& entry) { return entry.get() == capability; });
}

// The settings of a change value (an array of settings, or none).
std::map<const ZQSetting*, std::shared_ptr<ZQSetting>> settingsOf(const platform::PropertyValue& value) {
  std::map<const ZQSetting*, std::shared_ptr<ZQSetting>> settings;
  if (const auto* array = value.array()) {
    for (const auto& element : *array)
      if (auto setting = element.as<std::shared_ptr<ZQSetting>>(); setting && *setting)
        settings.emplace(setting->get(), *setting);
  }
  return settings;
}

}  // namespace

struct ZQPersonalityAccess {
  static std::shared_ptr<ZQPersonality> makeImmutable() {
    return std::shared_ptr<ZQPersonality>(new ZQPersonality());
  }
  static std::shared_ptr<ZQMutablePersonality> makeMutable() {
    return std::shared_ptr<ZQMutablePersonality>(new ZQMutablePersonality());
  }
};

// ---------------------------------------------------------------------------
// ZQPersonality: creation

ZQPersonality::ZQPersonality() = default;
ZQPersonality::~ZQPersonality() = default;

std::shared_ptr<ZQPersonality> ZQPersonality::personality() {
  return ZQPersonalityAccess::makeImmutable();
}

std::shared_ptr<ZQPersonality> ZQPersonality::initWithPersonality(
    const std::shared_ptr<const ZQPersonality>& source) {
  if (!platform::softAssert(source != nullptr, "No personality was given")) return nullptr;
  // Immutable personalities are shared, never copied.
  if (!source->isMutable()) return std::const_pointer_cast<ZQPersonality>(source);
  auto copy = personality();
  copy->setFootprint(source->footprint());
  copy->setCustomName(source->customName());
  Capabilities capabilities;
  for (const auto& capability : source->orderedCapabilities())
    if (auto copied = ZQCapability::initWithCapability(capability, false))
      capabilities.push_back(std::move(copied));
  copy->setCapabilities(std::move(capabilities));
  return copy;
}

// ---------------------------------------------------------------------------
// Stored values

void ZQPersonality::setFootprint(std::uint64_t footprint) {
  willChangeValueForKey("footprint");
  footprint_.store(footprint);
  didChangeValueForKey("footprint");
}

std::optional<std::string> ZQPersonality::customName() const {
  return lock_.withLock([&] { return customName_; });
}

void ZQPersonality::setCustomName(std::optional<std::string> customName) {
  willChangeValueForKey("customName");
  lock_.withLock([&] { customName_ = std::move(customName); });
  didChangeValueForKey("customName");
}

std::size_t ZQPersonality::numberOfCapabilities() const {
  return lock_.withLock([&] { return capabilities_.size(); });
}

ZQPersonality::Capabilities ZQPersonality::storedCapabilities() const {
  return lock_.withLock([&] { return capabilities_; });
}

void ZQPersonality::setCapabilities(Capabilities capabilities) {
  storeCapabilities(std::move(capabilities));
}

void ZQPersonality::storeCapabilities(Capabilities capabilities) {
  // Each capability once; none is no capability.
  Capabilities unique;
  std::set<const ZQCapability*> seen;
  for (auto& capability : capabilities) {
    if (!capability || !seen.insert(capability.get()).second) continue;
    if (capability->isMutable() != isMutable()) platform::softAssert(false, kMutabilityMismatch);
    unique.push_back(std::move(capability));
  }

  for (const auto& capability : storedCapabilities())
    if (capability->isMutable() && !seen.contains(capability.get())) capability->setPersonality({});

  lock_.withLock([&] {
    capabilities_ = unique;
    capabilitiesTable_.clear();
    for (const auto& capability : capabilities_)
      capabilitiesTable_[capability->channel()].push_back(capability);
    orderedCache_.reset();
  });

  const auto owner = ownerForCapabilities();
  for (const auto& capability : unique)
    if (capability->isMutable()) capability->setPersonality(owner);
}

void ZQPersonality::addToCapabilitiesTable(const ZQCapabilityPtr& capability) {
  lock_.withLock([&] {
    auto& onChannel = capabilitiesTable_[capability->channel()];
    if (!contains(onChannel, capability.get())) onChannel.push_back(capability);
  });
}

void ZQPersonality::removeFromCapabilitiesTable(const ZQCapabilityPtr& capability, std::uint64_t channel) {
  lock_.withLock([&] {
    // Looked for under the given channel first, then everywhere, so that the
    // capability is in no set afterwards whatever happened to its channel.
    auto erase = [&](Capabilities& list) {
      return std::erase_if(list,
                           [&](const ZQCapabilityPtr& entry) { return entry.get() == capability.get(); }) > 0;
    };
    if (auto found = capabilitiesTable_.find(channel);
        found != capabilitiesTable_.end() && erase(found->second))
      return;
    for (auto& [number, list] : capabilitiesTable_) erase(list);
  });
}

void ZQPersonality::invalidateOrderedCapabilities() {
  lock_.withLock([&] { orderedCache_.reset(); });
}

void ZQPersonality::insertIntoStoredCapabilities(const ZQCapabilityPtr& capability) {
  lock_.withLock([&] {
    if (!contains(capabilities_, capability.get())) capabilities_.push_back(capability);
    orderedCache_.reset();
  });
}

void ZQPersonality::eraseFromStoredCapabilities(const ZQCapabilityPtr& capability) {
  lock_.withLock([&] {
    std::erase_if(capabilities_,
                  [&](const ZQCapabilityPtr& entry) { return entry.get() == capability.get(); });
    orderedCache_.reset();
  });
}

// ---------------------------------------------------------------------------
// Lookups

ZQPersonality::Capabilities ZQPersonality::orderedCapabilities() const {
  // A mutable personality's capabilities change their ranges and conditions
  // without telling it, so its order is computed at every call; an immutable
  // one's once.
  const bool caches = !isMutable();
  Capabilities list;
  {
    std::lock_guard guard(lock_);
    if (caches && orderedCache_) return *orderedCache_;
    list = capabilities_;
  }
  sortCapabilitiesInCanonicalOrder(list);
  if (caches) lock_.withLock([&] { orderedCache_ = list; });
  return list;
}

ZQPersonality::Capabilities ZQPersonality::capabilitiesForChannel(std::uint64_t channel) const {
  Capabilities list = lock_.withLock([&] {
    auto found = capabilitiesTable_.find(channel);
    return found == capabilitiesTable_.end() ? Capabilities{} : found->second;
  });
  sortCapabilitiesInCanonicalOrder(list);
  return list;
}

ZQPersonality::Capabilities ZQPersonality::capabilitiesOfClass(const ZQCapabilityClass& kind) const {
  Capabilities result;
  for (const auto& capability : orderedCapabilities())
    if (capability->isKindOfClass(kind)) result.push_back(capability);
  return result;
}

ZQPersonality::Capabilities ZQPersonality::capabilitiesOfClass(const ZQCapabilityClass& kind,
                                                               std::uint64_t beamIndex) const {
  Capabilities result;
  for (const auto& capability : orderedCapabilities())
    if (capability->isKindOfClass(kind) && capability->appliesToBeamIndex(beamIndex))
      result.push_back(capability);
  return result;
}

ZQCapabilityPtr ZQPersonality::capabilityOfClass(const ZQCapabilityClass& kind) const {
  for (const auto& capability : orderedCapabilities())
    if (capability->isKindOfClass(kind)) return capability;
  return nullptr;
}

ZQCapabilityPtr ZQPersonality::capabilityOfClass(const ZQCapabilityClass& kind,
                                                 std::uint64_t beamIndex) const {
  for (const auto& capability : orderedCapabilities())
    if (capability->isKindOfClass(kind) && capability->appliesToBeamIndex(beamIndex)) return capability;
  return nullptr;
}

ZQCapabilityPtr ZQPersonality::capabilityOfClass(const ZQCapabilityClass& kind,
                                                 const platform::IndexSet& beamIndexes,
                                                 std::uint64_t numberOfBeams) const {
  for (const auto& capability : orderedCapabilities()) {
    if (!capability->isKindOfClass(kind)) continue;
    platform::IndexSet effective;
    if (auto beams = capability->beamIndexes()) {
      effective = *beams;
      if (auto last = effective.last(); last && *last >= numberOfBeams)
        effective.remove(platform::IndexRange{numberOfBeams, *last - numberOfBeams + 1});
    } else if (numberOfBeams > 0) {
      effective.insert(platform::IndexRange{0, numberOfBeams});
    }
    if (effective == beamIndexes) return capability;
  }
  return nullptr;
}

std::optional<std::string> ZQPersonality::displayNameForCapability(const ZQCapabilityPtr& capability) const {
  if (!capability) return std::nullopt;
  std::string name = capability->displayName();
  const ZQCapabilityClass& kind = capability->capabilityClass();
  if (!kind.allowsMultipleCapabilities() || kind.allowsBeamSelection() ||
      capability->isKindOfClass(ZQCustomCapability::staticCapabilityClass()))
    return name;

  std::size_t count = 0;
  std::optional<std::size_t> index;
  for (const auto& other : orderedCapabilities()) {
    if (!other->isKindOfClass(kind)) continue;
    if (other.get() == capability.get()) index = count;
    if (other->channel() != kNoChannel) ++count;
  }
  if (count >= 2 && index) return fmt::format("{} {}", name, *index + 1);
  return name;
}

bool ZQPersonality::validateFootprint() const {
  const Capabilities list = storedCapabilities();
  if (list.empty()) return true;
  std::uint64_t highest = 0;
  for (const auto& capability : list) highest = std::max(highest, capability->channel());
  return footprint() >= highest + 1;
}

// ---------------------------------------------------------------------------
// Archiving

void ZQPersonality::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeInt64(static_cast<std::int64_t>(footprint()), "footprint");
  coder.encodeValue(platform::ArchiveValue::setOf(orderedCapabilities()), "capabilities");
  if (auto name = customName()) coder.encodeString(*name, "customName");
}

bool ZQPersonality::initWithCoder(platform::KeyedUnarchiver& coder) {
  using platform::KeyedArchiveError;
  using platform::makeArchiveError;

  const std::int64_t footprint = coder.decodeInt64("footprint");
  if (footprint < 0 || footprint > std::int64_t(kMaxFootprint))
    coder.failWithError(makeArchiveError(
        KeyedArchiveError::corruptArchive,
        fmt::format("A fixture personality has a footprint of {} channels; a DMX universe has {}.", footprint,
                    kMaxFootprint)));

  Capabilities capabilities;
  const platform::ArchiveValue value =
      coder.decodeValue("capabilities", {platform::ValueClass::set, platform::classOf<ZQCapability>()});
  if (!value.isNull()) {
    auto objects = value.setValue() ? value.objectArray<ZQCapability>() : std::nullopt;
    if (!objects)
      coder.failWithError(
          makeArchiveError(KeyedArchiveError::wrongType,
                           "The capabilities of a fixture personality are not a set of capabilities."));
    capabilities = std::move(*objects);
  }
  if (auto valid = ZQValidateCapabilityChannels(capabilities, std::uint64_t(footprint)); !valid)
    coder.failWithError(std::move(valid.error()));

  setFootprint(std::uint64_t(footprint));
  storeCapabilities(std::move(capabilities));
  setCustomName(coder.decodeString("customName"));
  migrateGoboShake();
  return true;
}

void ZQPersonality::migrateGoboShake() {
  const bool personalityIsMutable = isMutable();
  Capabilities added;
  std::vector<std::pair<ZQCapabilityPtr, ZQCapabilityPtr>> replaced;

  for (const auto& capability : capabilitiesOfClass(ZQGoboRotationCapability::staticCapabilityClass())) {
    const auto rotation = std::static_pointer_cast<ZQGoboRotationCapability>(capability);
    std::vector<std::size_t> shakeIndexes;
    const auto settings = rotation->settings();
    for (std::size_t i = 0; i < settings.size(); ++i) {
      if (settings[i]->integerForParameter(kSettingParameterMode) != 1) continue;
      shakeIndexes.push_back(i);

      auto shake = ZQGoboShakeCapability::capabilityWithChannel(rotation->channel(), true);
      shake->setGoboWheelIndex(rotation->goboWheelIndex());
      auto setting = std::static_pointer_cast<ZQMutableSetting>(shake->setting());
      setting->setRange(settings[i]->range());
      for (const char* name : {"transformation", "minSpeed", "maxSpeed"})
        if (auto parameter = settings[i]->objectForParameter(name))
          setting->setObjectForParameter(name, *parameter);
      added.push_back(personalityIsMutable ? ZQCapabilityPtr(shake)
                                           : ZQCapability::initWithCapability(shake, false));
    }
    if (shakeIndexes.empty()) continue;

    // A decoded capability is immutable: its settings are taken out of an
    // editable copy, which then takes its place.
    ZQCapabilityPtr editable =
        rotation->isMutable() ? ZQCapabilityPtr(rotation) : ZQCapability::initWithCapability(rotation, true);
    for (auto it = shakeIndexes.rbegin(); it != shakeIndexes.rend(); ++it)
      editable->removeSettingAtIndex(*it);
    if (!rotation->isMutable())
      replaced.emplace_back(rotation, ZQCapability::initWithCapability(editable, false));
  }
  if (added.empty()) return;

  Capabilities all = storedCapabilities();
  for (auto& capability : all)
    for (const auto& [old, replacement] : replaced)
      if (capability == old) capability = replacement;
  all.insert(all.end(), added.begin(), added.end());
  setCapabilities(std::move(all));
}

const platform::ObservableClass& ZQPersonality::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ZQPersonality>("ZQPersonality")
          .property("footprint", &ZQPersonality::footprint, &ZQPersonality::setFootprint)
          .property("customName", &ZQPersonality::customName, &ZQPersonality::setCustomName)
          .readOnly<Capabilities>(
              "capabilities",
              [](const ZQPersonality& personality) { return personality.orderedCapabilities(); })
          .readOnly("isMutable", &ZQPersonality::isMutable);
  return description;
}

// ---------------------------------------------------------------------------
// ZQMutablePersonality

ZQMutablePersonality::ZQMutablePersonality() = default;

ZQMutablePersonality::~ZQMutablePersonality() {
  undoSupportHelper_.stopObservingObject(*this);
  for (const auto& capability : storedCapabilities()) stopObservingCapability(capability);
}

std::shared_ptr<ZQMutablePersonality> ZQMutablePersonality::personality() {
  auto personality = ZQPersonalityAccess::makeMutable();
  personality->undoSupportHelper_.startObservingObject(*personality);
  return personality;
}

std::shared_ptr<ZQMutablePersonality> ZQMutablePersonality::initWithPersonality(
    const std::shared_ptr<const ZQPersonality>& source) {
  if (!platform::softAssert(source != nullptr, "No personality was given")) return nullptr;
  auto copy = personality();
  copy->setFootprint(source->footprint());
  copy->setCustomName(source->customName());
  Capabilities capabilities;
  for (const auto& capability : source->orderedCapabilities())
    if (auto copied = ZQCapability::initWithCapability(capability, true))
      capabilities.push_back(std::move(copied));
  copy->setCapabilities(std::move(capabilities));
  return copy;
}

std::weak_ptr<ZQCapabilityOwner> ZQMutablePersonality::ownerForCapabilities() {
  auto self = weak_from_this().lock();
  if (!self) return {};
  return std::static_pointer_cast<ZQMutablePersonality>(std::move(self));
}

platform::UndoManager* ZQMutablePersonality::undoManager() const {
  const auto profile = fixtureProfile();
  return profile ? profile->undoManager() : nullptr;
}

std::uint64_t ZQMutablePersonality::numberOfBeams() const {
  const auto profile = fixtureProfile();
  if (!profile) return 1;
  return std::uint64_t(std::max<std::int64_t>(profile->numberOfBeams(), 1));
}

std::shared_ptr<const ZQEmbeddedGoboSource> ZQMutablePersonality::embeddedGoboSource() const {
  return fixtureProfile();
}

void ZQMutablePersonality::setFootprint(std::uint64_t footprint) {
  const std::uint64_t old = this->footprint();
  if (old != footprint) {
    if (auto* undo = undoManager()) {
      auto self = std::static_pointer_cast<ZQMutablePersonality>(shared_from_this());
      undo->registerUndo(self, [old](ZQMutablePersonality& personality) { personality.setFootprint(old); });
    }
  }
  ZQPersonality::setFootprint(footprint);
}

void ZQMutablePersonality::setCapabilities(Capabilities capabilities) {
  if (capabilityBatchChangeCounter_ == 0) willChangeValueForKey("capabilities");
  const Capabilities old = storedCapabilities();
  if (auto* undo = undoManager()) {
    auto self = std::static_pointer_cast<ZQMutablePersonality>(shared_from_this());
    undo->registerUndo(self, [old](ZQMutablePersonality& personality) { personality.setCapabilities(old); });
  }
  for (const auto& capability : old) stopObservingCapability(capability);
  storeCapabilities(std::move(capabilities));
  for (const auto& capability : storedCapabilities()) startObservingCapability(capability);
  if (capabilityBatchChangeCounter_ == 0) didChangeValueForKey("capabilities");
}

void ZQMutablePersonality::addCapability(const ZQCapabilityPtr& capability) {
  if (!platform::softAssert(capability != nullptr, "No capability was given")) return;
  if (!capability->isMutable()) platform::softAssert(false, kMutabilityMismatch);
  if (contains(storedCapabilities(), capability.get())) return;

  if (auto* undo = undoManager()) {
    auto self = std::static_pointer_cast<ZQMutablePersonality>(shared_from_this());
    undo->registerUndo(
        self, [capability](ZQMutablePersonality& personality) { personality.removeCapability(capability); });
  }
  const platform::PropertyValue::Array changed{platform::PropertyValue(capability)};
  if (capabilityBatchChangeCounter_ == 0)
    willChangeSet("capabilities", platform::SetMutationKind::unionSet, changed);
  insertIntoStoredCapabilities(capability);
  if (capability->isMutable()) capability->setPersonality(ownerForCapabilities());
  addToCapabilitiesTable(capability);
  startObservingCapability(capability);
  if (capabilityBatchChangeCounter_ == 0)
    didChangeSet("capabilities", platform::SetMutationKind::unionSet, changed);
}

void ZQMutablePersonality::removeCapability(const ZQCapabilityPtr& capability) {
  if (!platform::softAssert(capability != nullptr, "No capability was given")) return;
  if (!contains(storedCapabilities(), capability.get())) return;

  auto* undo = undoManager();
  if (undo) {
    auto self = std::static_pointer_cast<ZQMutablePersonality>(shared_from_this());
    undo->registerUndo(
        self, [capability](ZQMutablePersonality& personality) { personality.addCapability(capability); });
  }
  const platform::PropertyValue::Array changed{platform::PropertyValue(capability)};
  if (capabilityBatchChangeCounter_ == 0)
    willChangeSet("capabilities", platform::SetMutationKind::minusSet, changed);
  if (capability->isMutable()) capability->setPersonality({});
  eraseFromStoredCapabilities(capability);
  removeFromCapabilitiesTable(capability, capability->channel());
  stopObservingCapability(capability);
  if (capabilityBatchChangeCounter_ == 0)
    didChangeSet("capabilities", platform::SetMutationKind::minusSet, changed);

  // Conditions name the mode channel; without a mode capability they mean nothing.
  const bool replaying = undo && (undo->isUndoing() || undo->isRedoing());
  if (capability->isKindOfClass(ZQModeCapability::staticCapabilityClass()) && !replaying)
    for (const auto& remaining : storedCapabilities()) remaining->setCondition(nullptr);
}

void ZQMutablePersonality::beginCapabilityChanges() {
  if (capabilityBatchChangeCounter_ == 0) willChangeValueForKey("capabilities");
  ++capabilityBatchChangeCounter_;
}

void ZQMutablePersonality::endCapabilityChanges() {
  if (capabilityBatchChangeCounter_ <= 0) {
    // The counter stays at 0, so later balanced batches still notify.
    platform::softAssert(false, "endCapabilityChanges was called more often than beginCapabilityChanges");
    capabilityBatchChangeCounter_ = 0;
    return;
  }
  if (--capabilityBatchChangeCounter_ == 0) didChangeValueForKey("capabilities");
}

void ZQMutablePersonality::setFootprintFromCapabilities() {
  const Capabilities list = storedCapabilities();
  if (list.empty()) {
    setFootprint(0);
    return;
  }
  std::uint64_t highest = 0;
  for (const auto& capability : list) highest = std::max(highest, capability->channel());
  setFootprint(highest + 1);
}

void ZQMutablePersonality::startObservingCapability(const ZQCapabilityPtr& capability) {
  if (!capability || capabilityObservations_.contains(capability.get())) return;
  undoSupportHelper_.startObservingObject(*capability);
  undoSupportHelper_.startObservingObjects(capability->settings());

  // The handlers live in the capability's own observer list: they refer to
  // it weakly.
  std::weak_ptr<ZQCapability> weak = capability;
  CapabilityObservations observations;
  observations.channel = capability->observe("channel", platform::ObservingOptions::prior,
                                             [this, weak](const platform::KeyValueChange& change) {
                                               auto strong = weak.lock();
                                               if (!strong) return;
                                               if (change.isPrior)
                                                 capabilityChannelWillChange(strong);
                                               else
                                                 capabilityChannelDidChange(strong);
                                             });
  observations.settings = capability->observe(
      "settings", platform::ObservingOptions::oldValue | platform::ObservingOptions::newValue,
      [this](const platform::KeyValueChange& change) { capabilitySettingsDidChange(change); });
  capabilityObservations_.emplace(capability.get(), std::move(observations));
}

void ZQMutablePersonality::stopObservingCapability(const ZQCapabilityPtr& capability) {
  if (!capability) return;
  auto found = capabilityObservations_.find(capability.get());
  if (found == capabilityObservations_.end()) return;
  undoSupportHelper_.stopObservingObjects(capability->settings());
  undoSupportHelper_.stopObservingObject(*capability);
  // Ended outside the map, in case ending reaches back here.
  CapabilityObservations ended = std::move(found->second);
  capabilityObservations_.erase(found);
}

void ZQMutablePersonality::capabilityChannelWillChange(const ZQCapabilityPtr& capability) {
  if (capabilityBatchChangeCounter_ == 0) willChangeValueForKey("capabilities");
  removeFromCapabilitiesTable(capability, capability->channel());
}

void ZQMutablePersonality::capabilityChannelDidChange(const ZQCapabilityPtr& capability) {
  addToCapabilitiesTable(capability);
  invalidateOrderedCapabilities();
  if (capabilityBatchChangeCounter_ == 0) didChangeValueForKey("capabilities");
}

void ZQMutablePersonality::capabilitySettingsDidChange(const platform::KeyValueChange& change) {
  const auto before = settingsOf(change.oldValue);
  const auto after = settingsOf(change.newValue);
  for (const auto& [key, setting] : after)
    if (!before.contains(key)) undoSupportHelper_.startObservingObject(*setting);
  for (const auto& [key, setting] : before)
    if (!after.contains(key)) undoSupportHelper_.stopObservingObject(*setting);
}

// ---------------------------------------------------------------------------

void registerPersonalityArchivedClasses() {
  auto& registry = platform::ClassRegistry::shared();
  registry.registerClass<ZQPersonality>(
      "ZQPersonality", {.make = [](platform::KeyedUnarchiver&) -> std::shared_ptr<platform::Archivable> {
        return ZQPersonalityAccess::makeImmutable();
      }});
  // Written under "ZQPersonality"; reading always makes the immutable class.
  registry.registerClass<ZQMutablePersonality, ZQPersonality>(
      "ZQMutablePersonality",
      {.archivedAs = "ZQPersonality", .make = [](platform::KeyedUnarchiver&) {
         return std::shared_ptr<platform::Archivable>(ZQPersonalityAccess::makeImmutable());
       }});
}

}  // namespace tarnovel
