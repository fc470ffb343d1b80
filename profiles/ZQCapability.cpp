#include "profiles/ZQCapability.h"

#include "platform/archive/ArchiveError.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <compare>
#include <limits>
#include <set>

namespace tarnovel {

using platform::IndexRange;
using platform::IndexSet;

namespace {

constexpr std::string_view kClassPrefix = "ZQ";
constexpr std::string_view kClassSuffix = "Capability";
constexpr std::string_view kFineSuffix = "Fine";
constexpr std::string_view kFineClassSuffix = "FineCapability";

// Beam indexes are 16-bit: no fixture has a beam above this.
constexpr std::uint64_t kMaxBeamIndex = 65535;

int sign(std::weak_ordering order) {
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
template <class T>
int compareValues(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Index sets ordered by their ranges (a canonical form, so equal sets are
// equivalent); none first.
int compareIndexSets(const std::optional<IndexSet>& a, const std::optional<IndexSet>& b) {
  if (!a || !b) return compareValues(a.has_value(), b.has_value());
  const auto& x = a->ranges();
  const auto& y = b->ranges();
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
    if (int c = compareValues(x[i].location, y[i].location)) return c;
    if (int c = compareValues(x[i].length, y[i].length)) return c;
  }
  return compareValues(x.size(), y.size());
}

DMXRange unionOf(const ZQCapability::Settings& settings, std::size_t from) {
  if (settings.size() <= from) return {0, 0};
  DMXRange result = settings[from]->range();
  for (std::size_t i = from + 1; i < settings.size(); ++i)
    result = DMXRangeUnion(result, settings[i]->range());
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------
// ZQCapabilityClass

ZQCapabilityClass::ZQCapabilityClass(Description description) : description_(std::move(description)) {
  std::string_view name = description_.className;
  if (name.starts_with(kClassPrefix)) name.remove_prefix(kClassPrefix.size());
  if (name.ends_with(kClassSuffix)) name.remove_suffix(kClassSuffix.size());
  identifier_ = std::string(name);
  undoKeys_ = {"channel", "beamIndexes", "condition", "customName"};
  undoKeys_.insert(undoKeys_.end(), description_.extraUndoKeys.begin(), description_.extraUndoKeys.end());
}

bool ZQCapabilityClass::isSubclassOf(const ZQCapabilityClass& other) const {
  for (const ZQCapabilityClass* kind = this; kind; kind = kind->superclass())
    if (kind == &other) return true;
  return false;
}

std::string ZQCapabilityClass::localizedName() const {
  if (!description_.localizedNameKey.empty()) return platform::localizedString(description_.localizedNameKey);
  std::string_view name = identifier_;
  const bool fine = name.ends_with(kFineSuffix);
  if (fine) name.remove_suffix(kFineSuffix.size());
  std::string text = platform::localizedStringIfPresent("CapabName-" + std::string(name)).value_or("");
  if (fine) text += " " + platform::localizedString("CapabName-FineSuffix");
  return text;
}

const ZQCapabilityClass* ZQCapabilityClass::findMatchingFineCapabilityClass() const {
  std::string_view name = className();
  if (!name.ends_with(kClassSuffix)) return nullptr;
  name.remove_suffix(kClassSuffix.size());
  return classNamed(fmt::format("{}{}{}", name, kFineSuffix, kClassSuffix));
}

const ZQCapabilityClass* ZQCapabilityClass::findMatchingCoarseCapabilityClass() const {
  std::string_view name = className();
  if (!name.ends_with(kFineClassSuffix)) return nullptr;
  name.remove_suffix(kFineClassSuffix.size());
  return classNamed(fmt::format("{}{}", name, kClassSuffix));
}

std::string ZQCapabilityClass::localizedUndoActionNameForKey(std::string_view key) {
  return platform::localizedString("FED-UndoAction-Capability-" + std::string(key));
}

ZQCapabilityPtr ZQCapabilityClass::capabilityWithChannel(std::uint64_t channel, bool isMutable) const {
  if (isAbstract()) {
    platform::softAssert(false, "ZQCapability is an abstract class! Please instantiate a concrete subclass.");
    return nullptr;
  }
  ZQCapabilityPtr capability = description_.make();
  capability->initWithChannel(channel, isMutable);
  return capability;
}

ZQCapabilityPtr ZQCapabilityClass::capabilityWithCapability(const ZQCapabilityPtr& source,
                                                            bool isMutable) const {
  if (!platform::softAssert(source != nullptr, "No capability was given")) return nullptr;
  if (!isMutable && !source->isMutable() && source->isKindOfClass(*this)) return source;
  ZQCapabilityPtr copy = capabilityWithChannel(source->channel(), isMutable);
  if (!copy) return nullptr;
  copy->storeBeamIndexes(source->beamIndexes());
  copy->storeCustomName(source->customName());
  if (auto condition = source->condition()) {
    if (isMutable)
      copy->setCondition(ZQMutableCapabilityCondition::initWithCondition(condition));
    else
      copy->setCondition(ZQCapabilityCondition::initWithCondition(condition));
  }
  ZQCapability::Settings settings;
  for (const auto& setting : source->settings()) {
    if (isMutable)
      settings.push_back(ZQMutableSetting::initWithSetting(setting));
    else
      settings.push_back(ZQSetting::initWithSetting(setting));
  }
  copy->setSettings(std::move(settings));
  copy->copyKindFieldsFrom(*source);
  return copy;
}

// ---------------------------------------------------------------------------
// ZQCapability: creation

ZQCapability::ZQCapability() = default;
ZQCapability::~ZQCapability() = default;

const ZQCapabilityClass& ZQCapability::baseCapabilityClass() {
  static const ZQCapabilityClass kind({.className = "ZQCapability"});
  return kind;
}

ZQCapabilityPtr ZQCapability::initWithCapability(const ZQCapabilityPtr& source, bool isMutable) {
  if (!platform::softAssert(source != nullptr, "No capability was given")) return nullptr;
  return source->capabilityClass().capabilityWithCapability(source, isMutable);
}

void ZQCapability::initWithChannel(std::uint64_t channel, bool isMutable) {
  mutable_ = isMutable;
  channel_ = channel;
  settingsLock_.withLock([&] { settings_.clear(); });
  if (!capabilityClass().allowsMultipleSettings()) {
    SettingPtr setting = isMutable ? SettingPtr(ZQMutableSetting::setting()) : ZQSetting::setting();
    setSettings({std::move(setting)});
  }
}

ZQCapabilityPtr ZQCapability::sharedSelf() const {
  auto self = std::const_pointer_cast<platform::ObservableObject>(weak_from_this().lock());
  return std::static_pointer_cast<ZQCapability>(std::move(self));
}

bool ZQCapability::checkMutable(std::string_view method) const {
  if (!mutable_)
    platform::softAssert(false, fmt::format("{} is only available on mutable capabilities.", method));
  return mutable_;
}

bool ZQCapability::checkMultipleSettings(std::string_view method) const {
  const bool allowed = capabilityClass().allowsMultipleSettings();
  if (!allowed)
    platform::softAssert(
        false, fmt::format("{} was called on a capability that does not allow several settings.", method));
  return allowed;
}

// ---------------------------------------------------------------------------
// Reading

ZQCapability::Settings ZQCapability::settings() const {
  return settingsLock_.withLock([&] { return settings_; });
}

ZQCapability::SettingPtr ZQCapability::setting() const {
  return settingsLock_.withLock([&] { return settings_.empty() ? nullptr : settings_.front(); });
}

std::size_t ZQCapability::numberOfSettings() const {
  return settingsLock_.withLock([&] { return settings_.size(); });
}

ZQCapability::SettingPtr ZQCapability::settingAtIndex(std::size_t index) const {
  SettingPtr setting;
  const bool inRange = settingsLock_.withLock([&] {
    if (index >= settings_.size()) return false;
    setting = settings_[index];
    return true;
  });
  platform::softAssert(inRange, "The setting index is past the last setting");
  return setting;
}

void ZQCapability::enumerateSettingsUsingBlock(
    const std::function<void(const SettingPtr&, std::size_t, bool& stop)>& block) const {
  if (!platform::softAssert(static_cast<bool>(block), "No function was given to call for each setting"))
    return;
  const Settings list = settings();
  bool stop = false;
  for (std::size_t i = 0; i < list.size() && !stop; ++i) block(list[i], i, stop);
}

ZQCapability::Settings ZQCapability::settingsMatchingParameters(const ZQSettingParameters& parameters) const {
  Settings matching;
  for (const auto& setting : settings()) {
    const ZQSettingParameters own = setting->parameters();
    const bool matches = std::ranges::all_of(parameters, [&](const auto& entry) {
      auto found = own.find(entry.first);
      return found != own.end() && found->second == entry.second;
    });
    if (matches) matching.push_back(setting);
  }
  return matching;
}

ZQCapability::SettingPtr ZQCapability::settingMatchingParameters(
    const ZQSettingParameters& parameters) const {
  auto matching = settingsMatchingParameters(parameters);
  return matching.empty() ? nullptr : matching.front();
}

ZQCapability::Settings ZQCapability::settingsWithMode(const ZQParameterValue& mode) const {
  return settingsMatchingParameters({{std::string(kSettingParameterMode), mode}});
}

ZQCapability::SettingPtr ZQCapability::settingWithMode(const ZQParameterValue& mode) const {
  return settingMatchingParameters({{std::string(kSettingParameterMode), mode}});
}

bool ZQCapability::appliesToBeamIndex(std::uint64_t beamIndex) const {
  return !beamIndexes_ || beamIndexes_->contains(beamIndex);
}

bool ZQCapability::canOverlapWithCapability(const ZQCapability& other) const {
  const auto mine = condition();
  const auto theirs = other.condition();
  return mine && theirs && !mine->conflictsWithCondition(*theirs);
}

DMXRange ZQCapability::unionRange() const {
  return unionOf(settings(), 0);
}

IndexSet ZQCapability::usedValues() const {
  IndexSet values;
  for (const auto& setting : settings()) {
    const DMXRange range = setting->range();
    // An invalid range (max below min) covers no value.
    if (range.isValid()) values.insert(IndexRange{range.min, std::uint64_t(range.max) - range.min + 1});
  }
  return values;
}

std::string ZQCapability::displayName() const {
  if (capabilityClass().allowsCustomName() && customName_ && !customName_->empty()) return *customName_;
  return capabilityClass().localizedName();
}

// ---------------------------------------------------------------------------
// Canonical order

int ZQCapability::compareInCanonicalOrder(const ZQCapability& other) const {
  if (this == &other) return 0;
  if (int c = compareValues(channel(), other.channel())) return c;

  // A missing condition counts as mode channel 0 without setting indexes.
  const auto mine = condition();
  const auto theirs = other.condition();
  const auto myKey = mine ? mine->orderKey() : ZQCapabilityCondition::OrderKey{};
  const auto theirKey = theirs ? theirs->orderKey() : ZQCapabilityCondition::OrderKey{};
  if (int c = sign(myKey <=> theirKey)) return c;

  const Settings mySettings = settings();
  const Settings theirSettings = other.settings();
  const DMXRange myRange = unionOf(mySettings, 0);
  const DMXRange theirRange = unionOf(theirSettings, 0);
  if (int c = compareValues(myRange.min, theirRange.min)) return c;
  if (int c = compareValues(identifier(), other.identifier())) return c;

  // Ties of the four keys: everything else the capabilities hold, so that the
  // order does not depend on where the objects happen to lie in memory.
  if (int c = compareValues(myRange.max, theirRange.max)) return c;
  if (int c = compareValues(mine != nullptr, theirs != nullptr)) return c;
  if (mine && theirs) {
    if (int c = compareIndexSets(mine->settingIndexes(), theirs->settingIndexes())) return c;
  }
  if (int c = compareIndexSets(beamIndexes(), other.beamIndexes())) return c;
  if (int c = compareValues(customName(), other.customName())) return c;
  if (int c = compareValues(mySettings.size(), theirSettings.size())) return c;
  for (std::size_t i = 0; i < mySettings.size(); ++i) {
    const DMXRange a = mySettings[i]->range();
    const DMXRange b = theirSettings[i]->range();
    if (int c = compareValues(a.min, b.min)) return c;
    if (int c = compareValues(a.max, b.max)) return c;
    if (int c = sign(compareSettingParameters(mySettings[i]->parameters(), theirSettings[i]->parameters())))
      return c;
  }
  return compareKindFields(other);
}

bool ZQCapabilityCanonicalLess::operator()(const ZQCapabilityPtr& a, const ZQCapabilityPtr& b) const {
  if (!a || !b) return !a && b;
  return a->compareInCanonicalOrder(*b) < 0;
}

void sortCapabilitiesInCanonicalOrder(std::vector<ZQCapabilityPtr>& capabilities) {
  std::stable_sort(capabilities.begin(), capabilities.end(), ZQCapabilityCanonicalLess());
}

// ---------------------------------------------------------------------------
// Initial beams

std::optional<IndexSet> ZQCapability::findInitialBeamIndexesWithComparisonBlock(
    const ComparisonBlock& block) const {
  const auto personality = owner();
  if (!personality) return std::nullopt;
  const std::uint64_t numberOfBeams = personality->numberOfBeams();

  std::vector<ZQCapabilityPtr> candidates;
  for (const auto& capability : personality->orderedCapabilities()) {
    if (!capability || capability.get() == this || !capability->isKindOfClass(capabilityClass())) continue;
    if (block && !block(*capability)) continue;
    candidates.push_back(capability);
  }
  if (candidates.empty()) return std::nullopt;

  IndexSet start{0};
  if (channel() > 0) {
    const auto previous = personality->capabilitiesForChannel(channel() - 1);
    if (!previous.empty() && previous.front()->isKindOfClass(capabilityClass())) {
      if (auto beams = previous.front()->beamIndexes(); beams && !beams->empty()) start = *beams;
    }
  }

  // Every step moves the group up by its width, so the walk ends below the
  // number of beams.
  while (true) {
    const std::uint64_t first = *start.first();
    const std::uint64_t last = *start.last();
    const std::uint64_t width = last - first + 1;
    const IndexSet span(IndexRange{first, width});
    const ZQCapability* taken = nullptr;
    for (const auto& candidate : candidates) {
      const auto beams = candidate->beamIndexes();
      if (!beams || beams->containsAll(span)) {
        taken = candidate.get();
        break;
      }
    }
    if (!taken) return start;
    if (!taken->beamIndexes()) return std::nullopt;
    if (width >= numberOfBeams || first >= numberOfBeams - width) return std::nullopt;
    start.shiftIndexes(0, static_cast<std::int64_t>(width));
    start.remove(IndexRange{numberOfBeams, 9999});
  }
}

// ---------------------------------------------------------------------------
// Editing

std::shared_ptr<ZQCapabilityOwner> ZQCapability::personality() const {
  checkMutable("ZQCapability::personality");
  return personality_.lock();
}

void ZQCapability::setPersonality(std::weak_ptr<ZQCapabilityOwner> personality) {
  checkMutable("ZQCapability::setPersonality");
  personality_ = std::move(personality);
}

void ZQCapability::setChannel(std::uint64_t channel) {
  checkMutable("ZQCapability::setChannel");
  changeProperty("channel", channel_, channel);
}

void ZQCapability::setBeamIndexes(std::optional<IndexSet> beamIndexes) {
  checkMutable("ZQCapability::setBeamIndexes");
  changeProperty("beamIndexes", beamIndexes_, std::move(beamIndexes));
}

void ZQCapability::setCustomName(std::optional<std::string> customName) {
  checkMutable("ZQCapability::setCustomName");
  changeProperty("customName", customName_, std::move(customName));
}

void ZQCapability::setCondition(std::shared_ptr<ZQCapabilityCondition> condition) {
  if (condition && condition->isMutable() != mutable_)
    platform::softAssert(false, "Condition's mutability does not match that of the containing capability.");
  if (auto old = std::dynamic_pointer_cast<ZQMutableCapabilityCondition>(condition_); old && old != condition)
    old->setCapability({});
  changeProperty("condition", condition_, condition);
  if (auto added = std::dynamic_pointer_cast<ZQMutableCapabilityCondition>(condition))
    added->setCapability(sharedSelf());
}

void ZQCapability::setSettings(Settings settings) {
  std::erase_if(settings, [](const SettingPtr& setting) {
    return !platform::softAssert(setting != nullptr, "No setting was given");
  });
  for (const auto& setting : settings)
    if (setting->isMutable() != mutable_)
      platform::softAssert(false, "Setting's mutability does not match that of the containing capability.");

  Settings old;
  settingsLock_.withLock([&] {
    old = std::move(settings_);
    settings_ = settings;
  });
  if (!mutable_) return;

  const std::set<ZQSetting*> before = [&] {
    std::set<ZQSetting*> set;
    for (const auto& setting : old) set.insert(setting.get());
    return set;
  }();
  const std::set<ZQSetting*> after = [&] {
    std::set<ZQSetting*> set;
    for (const auto& setting : settings) set.insert(setting.get());
    return set;
  }();
  for (const auto& setting : old) {
    if (after.contains(setting.get())) continue;
    stopObservingSetting(setting);
    if (auto mutableSetting = std::dynamic_pointer_cast<ZQMutableSetting>(setting))
      mutableSetting->setCapability({});
  }
  std::set<ZQSetting*> started;
  for (const auto& setting : settings) {
    if (before.contains(setting.get()) || !started.insert(setting.get()).second) continue;
    startObservingSetting(setting);
    if (auto mutableSetting = std::dynamic_pointer_cast<ZQMutableSetting>(setting))
      mutableSetting->setCapability(sharedSelf());
  }
}

void ZQCapability::addSetting(SettingPtr setting) {
  insertSetting(std::move(setting), numberOfSettings());
}

void ZQCapability::insertSetting(SettingPtr setting, std::size_t index) {
  checkMutable("ZQCapability::insertSetting");
  checkMultipleSettings("ZQCapability::insertSetting");
  if (!platform::softAssert(setting != nullptr, "No setting was given to insert")) return;
  Settings list = settings();
  if (!platform::softAssert(index <= list.size(), "The setting index is past the end of the settings"))
    return;

  if (auto* undo = undoManager())
    undo->registerUndo(sharedSelf(),
                       [index](ZQCapability& capability) { capability.removeSettingAtIndex(index); });

  const IndexSet changed{index};
  willChangeValueForKey("unionRange");
  willChangeValueForKey("usedValues");
  willChange(platform::KeyValueChangeKind::insertion, changed, "settings");
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(setting));
  setSettings(std::move(list));
  didChange(platform::KeyValueChangeKind::insertion, changed, "settings");
  didChangeValueForKey("usedValues");
  didChangeValueForKey("unionRange");
}

void ZQCapability::removeSettingAtIndex(std::size_t index) {
  checkMutable("ZQCapability::removeSettingAtIndex");
  checkMultipleSettings("ZQCapability::removeSettingAtIndex");
  Settings list = settings();
  if (!platform::softAssert(index < list.size(), "The setting index is past the last setting")) return;

  SettingPtr removed = list[index];
  if (auto* undo = undoManager())
    undo->registerUndo(sharedSelf(), [removed, index](ZQCapability& capability) {
      capability.insertSetting(removed, index);
    });

  const IndexSet changed{index};
  willChangeValueForKey("unionRange");
  willChangeValueForKey("usedValues");
  willChange(platform::KeyValueChangeKind::removal, changed, "settings");
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  setSettings(std::move(list));
  didChange(platform::KeyValueChangeKind::removal, changed, "settings");
  didChangeValueForKey("usedValues");
  didChangeValueForKey("unionRange");
}

void ZQCapability::sortSettingsByRange() {
  checkMutable("ZQCapability::sortSettingsByRange");
  checkMultipleSettings("ZQCapability::sortSettingsByRange");
  Settings list = settings();
  std::stable_sort(list.begin(), list.end(),
                   [](const SettingPtr& a, const SettingPtr& b) { return a->range().min < b->range().min; });
  setSettings(std::move(list));
}

std::shared_ptr<ZQMutableSetting> ZQCapability::addSettingWithRange(DMXRange range,
                                                                    ZQSettingParameters parameters) {
  auto setting = ZQMutableSetting::settingWithRange(range, std::move(parameters));
  addSetting(setting);
  return setting;
}

platform::UndoManager* ZQCapability::undoManager() const {
  const auto personality = owner();
  return personality ? personality->undoManager() : nullptr;
}

void ZQCapability::startObservingSetting(const SettingPtr& setting) {
  if (!mutable_) platform::softAssert(false, "Call this for mutable objects only.");
  if (!setting) return;
  // Before a range changes the derived values are announced as changing,
  // after it as changed.
  settingObservations_[setting.get()] = setting->observe("range", platform::ObservingOptions::prior,
                                                         [this](const platform::KeyValueChange& change) {
                                                           if (change.isPrior) {
                                                             willChangeValueForKey("unionRange");
                                                             willChangeValueForKey("usedValues");
                                                           } else {
                                                             didChangeValueForKey("usedValues");
                                                             didChangeValueForKey("unionRange");
                                                           }
                                                         });
}

void ZQCapability::stopObservingSetting(const SettingPtr& setting) {
  if (!mutable_) platform::softAssert(false, "Call this for mutable objects only.");
  if (setting) settingObservations_.erase(setting.get());
}

// ---------------------------------------------------------------------------
// Preparing new capabilities and settings

void ZQCapability::prepareCapability() {
  checkMutable("ZQCapability::prepareCapability");
  if (capabilityClass().allowsMultipleSettings()) addSetting(ZQMutableSetting::setting());
  if (numberOfSettings() == 1) prepareSettingAtIndex(0);
}

void ZQCapability::prepareSettingAtIndex(std::size_t index) {
  checkMutable("ZQCapability::prepareSettingAtIndex");
  if (!platform::softAssert(index < numberOfSettings(), "The setting index is past the last setting")) return;
  const DMXRange range = defaultRangeForSettingAtIndex(index);
  if (range.isValid())
    if (auto setting = settingAtIndex(index)) setting->setRange(range);
}

void ZQCapability::prepareSettingAtIndexAsCopyOfSettingAtIndex(std::size_t index, std::size_t origIndex) {
  checkMutable("ZQCapability::prepareSettingAtIndexAsCopyOfSettingAtIndex");
  const std::size_t count = numberOfSettings();
  if (!platform::softAssert(index < count, "The setting index is past the last setting")) return;
  if (!platform::softAssert(origIndex < count, "The index of the setting to copy is past the last setting"))
    return;
  const DMXRange range = defaultRangeForSettingAtIndex(index);
  if (range.isValid())
    if (auto setting = settingAtIndex(index)) setting->setRange(range);
}

ZQCapability::Preceding ZQCapability::findPreceding(std::size_t index) const {
  if (index > 0) {
    const Settings list = settings();
    if (index - 1 >= list.size()) return {};
    return {list[index - 1], sharedSelf(), index - 1};
  }
  const auto personality = owner();
  if (!personality) return {};

  // The channel's capabilities by the min of their union ranges; this one
  // without the setting being prepared. When that leaves it no settings it
  // goes last, so that a new first setting starts after every other setting
  // of the channel. Equal keys keep the canonical order, with this one last.
  struct Entry {
    ZQCapabilityPtr capability;
    int key;
    bool isSelf;
  };
  std::vector<Entry> entries;
  bool found = false;
  for (const auto& capability : personality->capabilitiesForChannel(channel())) {
    if (!capability) continue;
    if (capability.get() == this) {
      const Settings own = settings();
      entries.push_back({capability, own.size() > 1 ? int(unionOf(own, 1).min) : 256, true});
      found = true;
    } else {
      entries.push_back({capability, int(capability->unionRange().min), false});
    }
  }
  if (!found) return {};
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.key != b.key ? a.key < b.key : (!a.isSelf && b.isSelf);
  });
  const auto self = std::ranges::find_if(entries, [](const Entry& entry) { return entry.isSelf; });
  if (self == entries.begin()) return {};
  const ZQCapabilityPtr& before = std::prev(self)->capability;
  const Settings list = before->settings();
  if (list.empty()) return {};
  return {list.back(), before, list.size() - 1};
}

ZQCapability::SettingPtr ZQCapability::findSettingPrecedingIndex(std::size_t index) const {
  return findPreceding(index).setting;
}

DMXRange ZQCapability::defaultRangeForSettingAtIndex(std::size_t index) const {
  const Preceding preceding = findPreceding(index);
  if (preceding.setting) {
    const DMXRange p = preceding.setting->range();
    if (p.max == 255) return DMXRange::none();
    if (preceding.capability) {
      // Single values at a regular spacing continue that spacing.
      if (const auto before = preceding.capability->findPreceding(preceding.index).setting) {
        const DMXRange q = before->range();
        const int gap = int(p.min) - int(q.max) - 1;
        if (q.min == q.max && p.min == p.max && gap > 0 && int(p.min) + gap <= 254) {
          const auto value = static_cast<std::uint8_t>(2 * int(p.min) - int(q.max));
          return {value, value};
        }
      }
    }
    // The next range of the same width.
    const int min = int(p.max) + 1;
    const int max = std::min(255, min + (int(p.max) - int(p.min)));
    return {static_cast<std::uint8_t>(min), static_cast<std::uint8_t>(std::clamp(max, 0, 255))};
  }
  const Settings list = settings();
  if (list.size() < 2) return DMXRange::full();
  const std::uint8_t next = list[1]->range().min;
  return next > 0 ? DMXRange{0, static_cast<std::uint8_t>(next - 1)} : DMXRange::none();
}

void ZQCapability::replaceSettingsWithCopiesOf(const ZQCapability& source) {
  while (numberOfSettings() > 0) removeSettingAtIndex(numberOfSettings() - 1);
  for (const auto& setting : source.settings()) addSetting(ZQMutableSetting::initWithSetting(setting));
}

void ZQCapability::prepareInitialBeamIndexes(const ComparisonBlock& block) {
  setBeamIndexes(findInitialBeamIndexesWithComparisonBlock(block));
}

void ZQCapability::prepareBeamIndexesOfCoarseCapability() {
  const auto personality = owner();
  const ZQCapabilityClass* coarse = capabilityClass().findMatchingCoarseCapabilityClass();
  if (!personality || !coarse || channel() == 0) return;
  for (const auto& capability : personality->capabilitiesForChannel(channel() - 1)) {
    if (capability && capability->isKindOfClass(*coarse)) {
      setBeamIndexes(capability->beamIndexes());
      return;
    }
  }
}

ZQCapabilityPtr ZQCapability::firstOtherCapabilityOfOwnKind() const {
  const auto personality = owner();
  if (!personality) return nullptr;
  for (const auto& capability : personality->orderedCapabilities())
    if (capability && capability.get() != this && capability->isKindOfClass(capabilityClass()))
      return capability;
  return nullptr;
}

std::int64_t ZQCapability::wheelIndexForPreparing(const ZQCapabilityClass& wheelKind) const {
  const auto personality = owner();
  if (!personality || channel() == 0) return 0;
  // A wheel split into several capabilities on one channel counts each of them.
  std::int64_t count = 0;
  for (const auto& capability : personality->orderedCapabilities())
    if (capability && capability->channel() < channel() && capability->isKindOfClass(wheelKind)) ++count;
  return count == 0 ? 0 : count - 1;
}

std::shared_ptr<ZQMutableSetting> ZQCapability::mutableSettingAtIndex(std::size_t index) const {
  const Settings list = settings();
  return index < list.size() ? std::dynamic_pointer_cast<ZQMutableSetting>(list[index]) : nullptr;
}

bool ZQCapability::hasSettingWithParameter(std::string_view name, const ZQParameterValue& value) const {
  return settingMatchingParameters({{std::string(name), value}}) != nullptr;
}

std::string ZQCapability::incrementedName(std::string_view name) {
  std::size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  if (digits == name.size()) return std::string(name);
  // The value of the trailing digits, refused when it would pass the 64-bit range.
  std::int64_t value = 0;
  for (std::size_t i = digits; i < name.size(); ++i) {
    const int digit = name[i] - '0';
    if (value > (std::numeric_limits<std::int64_t>::max() - 1 - digit) / 10) return std::string(name);
    value = value * 10 + digit;
  }
  return fmt::format("{}{}", name.substr(0, digits), value + 1);
}

// ---------------------------------------------------------------------------
// Archiving

void ZQCapability::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeInt64(static_cast<std::int64_t>(channel()), "channel");
  if (auto beams = beamIndexes()) coder.encodeIndexSet(*beams, "beamIndexes");
  if (auto cond = condition()) coder.encodeObject(cond, "condition");
  coder.encodeArrayOfObjects(settings(), "settings");
  if (auto name = customName()) coder.encodeString(*name, "customName");
}

bool ZQCapability::initWithCoder(platform::KeyedUnarchiver& coder) {
  const std::int64_t channel = coder.decodeInt64("channel");
  if (channel < 0)
    coder.failWithError(
        platform::makeArchiveError(platform::KeyedArchiveError::corruptArchive,
                                   fmt::format("A {} names the channel {}, which no channel has.",
                                               capabilityClass().className(), channel)));
  initWithChannel(static_cast<std::uint64_t>(channel), false);

  if (auto beams = coder.decodeIndexSet("beamIndexes")) {
    if (beams->last() && *beams->last() > kMaxBeamIndex) {
      platform::Logger::main().error("*** ERROR: Dropped beam indexes above {} of a {} on channel {}.",
                                     kMaxBeamIndex, capabilityClass().className(), channel);
      beams->remove(
          IndexRange{kMaxBeamIndex + 1, std::numeric_limits<std::uint64_t>::max() - kMaxBeamIndex - 1});
    }
    beamIndexes_ = std::move(*beams);
  }
  condition_ = coder.decodeObjectOfClass<ZQCapabilityCondition>("condition");
  setSettings(coder.decodeArrayOfObjectsOfClass<ZQSetting>("settings").value_or(Settings{}));
  customName_ = coder.decodeString("customName");
  return true;
}

const platform::ObservableClass& ZQCapability::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ZQCapability>("ZQCapability")
          .property("channel", &ZQCapability::channel, &ZQCapability::setChannel)
          .property("beamIndexes", &ZQCapability::beamIndexes, &ZQCapability::setBeamIndexes)
          .property("condition", &ZQCapability::condition, &ZQCapability::setCondition)
          .property("customName", &ZQCapability::customName, &ZQCapability::setCustomName)
          .property("settings", &ZQCapability::settings, &ZQCapability::setSettings)
          .readOnly("setting", &ZQCapability::setting)
          .readOnly<std::int64_t>(
              "numberOfSettings",
              [](const ZQCapability& capability) { return capability.numberOfSettings(); })
          .readOnly("unionRange", &ZQCapability::unionRange)
          .readOnly("usedValues", &ZQCapability::usedValues)
          .readOnly<std::string>("displayName",
                                 [](const ZQCapability& capability) { return capability.displayName(); })
          .readOnly("isMutable", &ZQCapability::isMutable)
          .dependsOn("displayName", {"customName"})
          .dependsOn("setting", {"settings"})
          .dependsOn("numberOfSettings", {"settings"});
  return description;
}

// ---------------------------------------------------------------------------
// Checks for decoders

std::expected<void, platform::Error> ZQValidateCapabilityChannels(
    std::span<const ZQCapabilityPtr> capabilities, std::uint64_t footprint) {
  for (const auto& capability : capabilities) {
    if (capability && capability->channel() >= footprint)
      return std::unexpected(platform::makeArchiveError(
          platform::KeyedArchiveError::corruptArchive,
          fmt::format("A {} lies on channel {}, beyond the footprint of {} channels.",
                      capability->capabilityClass().className(), capability->channel(), footprint)));
  }
  return {};
}

}  // namespace tarnovel
