#include "profiles/ZQCapabilityCondition.h"

#include "platform/archive/ArchiveError.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Assert.h"
#include "platform/strings/LocalizedStrings.h"
#include "profiles/ZQCapability.h"

#include <fmt/format.h>

namespace tarnovel {

struct ZQCapabilityConditionAccess {
  static std::shared_ptr<ZQCapabilityCondition> makeImmutable() {
    return std::shared_ptr<ZQCapabilityCondition>(new ZQCapabilityCondition());
  }
  static std::shared_ptr<ZQMutableCapabilityCondition> makeMutable() {
    auto condition = std::shared_ptr<ZQMutableCapabilityCondition>(new ZQMutableCapabilityCondition());
    // Observed once it is owned: the undo actions hold it weakly.
    condition->undoSupportHelper_.startObservingObject(*condition);
    return condition;
  }
};

ZQCapabilityCondition::ZQCapabilityCondition() = default;
ZQCapabilityCondition::~ZQCapabilityCondition() = default;

std::shared_ptr<ZQCapabilityCondition> ZQCapabilityCondition::condition(std::uint64_t modeChannel,
                                                                        platform::IndexSet settingIndexes) {
  auto condition = ZQCapabilityConditionAccess::makeImmutable();
  condition->modeChannel_.store(modeChannel);
  condition->settingIndexes_ = std::move(settingIndexes);
  return condition;
}

std::shared_ptr<ZQCapabilityCondition> ZQCapabilityCondition::initWithCondition(
    const std::shared_ptr<ZQCapabilityCondition>& source) {
  if (!platform::softAssert(source != nullptr, "No capability condition was given")) return nullptr;
  if (!source->isMutable()) return source;
  return condition(source->modeChannel(), source->settingIndexes());
}

void ZQCapabilityCondition::setModeChannel(std::uint64_t modeChannel) {
  willChangeValueForKey("modeChannel");
  modeChannel_.store(modeChannel);
  didChangeValueForKey("modeChannel");
}

platform::IndexSet ZQCapabilityCondition::settingIndexes() const {
  return settingIndexesLock_.withLock([&] { return settingIndexes_; });
}

void ZQCapabilityCondition::setSettingIndexes(platform::IndexSet settingIndexes) {
  willChangeValueForKey("settingIndexes");
  settingIndexesLock_.withLock([&] { settingIndexes_ = std::move(settingIndexes); });
  didChangeValueForKey("settingIndexes");
}

bool ZQCapabilityCondition::isEqualToCondition(const ZQCapabilityCondition& other) const {
  return isMutable() == other.isMutable() && modeChannel() == other.modeChannel() &&
         settingIndexes() == other.settingIndexes();
}

bool ZQCapabilityCondition::conflictsWithCondition(const ZQCapabilityCondition& other) const {
  return modeChannel() == other.modeChannel() && settingIndexes().intersects(other.settingIndexes());
}

ZQCapabilityCondition::OrderKey ZQCapabilityCondition::orderKey() const {
  const auto first = settingIndexes().first();
  // Indexes above the signed range cannot be settings of a capability.
  const std::int64_t firstIndex = first ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                              *first, std::numeric_limits<std::int64_t>::max()))
                                        : -1;
  return {modeChannel(), firstIndex};
}

int ZQCapabilityCondition::compare(const ZQCapabilityCondition& other) const {
  const auto order = orderKey() <=> other.orderKey();
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string ZQCapabilityCondition::description() const {
  std::string indexes;
  const platform::IndexSet settings = settingIndexes();
  for (const auto& range : settings.ranges()) {
    if (!indexes.empty()) indexes += ", ";
    indexes += range.length == 1 ? fmt::format("{}", range.location)
                                 : fmt::format("{}-{}", range.location, range.end() - 1);
  }
  return fmt::format("<{} mode channel: {}, settings: {}>", className(), modeChannel(), indexes);
}

void ZQCapabilityCondition::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeInt64(static_cast<std::int64_t>(modeChannel()), "modeChannel");
  coder.encodeIndexSet(settingIndexes(), "settingIndexes");
}

bool ZQCapabilityCondition::initWithCoder(platform::KeyedUnarchiver& coder) {
  const std::int64_t modeChannel = coder.decodeInt64("modeChannel");
  if (modeChannel < 0)
    coder.failWithError(platform::makeArchiveError(
        platform::KeyedArchiveError::corruptArchive,
        fmt::format("A capability condition names the mode channel {}, which no channel has.", modeChannel)));
  modeChannel_.store(static_cast<std::uint64_t>(modeChannel));
  settingIndexes_ = coder.decodeIndexSet("settingIndexes").value_or(platform::IndexSet());
  return true;
}

const platform::ObservableClass& ZQCapabilityCondition::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ZQCapabilityCondition>("ZQCapabilityCondition")
          .property("modeChannel", &ZQCapabilityCondition::modeChannel,
                    &ZQCapabilityCondition::setModeChannel)
          .property("settingIndexes", &ZQCapabilityCondition::settingIndexes,
                    &ZQCapabilityCondition::setSettingIndexes);
  return description;
}

// ---- ZQMutableCapabilityCondition

std::shared_ptr<ZQMutableCapabilityCondition> ZQMutableCapabilityCondition::condition(
    std::uint64_t modeChannel, platform::IndexSet settingIndexes) {
  auto condition = ZQCapabilityConditionAccess::makeMutable();
  // Not undoable: nothing holds the new condition yet.
  condition->setModeChannel(modeChannel);
  condition->setSettingIndexes(std::move(settingIndexes));
  return condition;
}

std::shared_ptr<ZQMutableCapabilityCondition> ZQMutableCapabilityCondition::initWithCondition(
    const std::shared_ptr<ZQCapabilityCondition>& source) {
  if (!platform::softAssert(source != nullptr, "No capability condition was given")) return nullptr;
  return condition(source->modeChannel(), source->settingIndexes());
}

ZQMutableCapabilityCondition::~ZQMutableCapabilityCondition() {
  undoSupportHelper_.stopObservingObject(*this);
}

platform::UndoManager* ZQMutableCapabilityCondition::undoManager() const {
  auto owner = capability_.lock();
  return owner ? owner->undoManager() : nullptr;
}

std::optional<std::string> ZQMutableCapabilityCondition::classLocalizedUndoActionNameForKey(
    std::string_view) const {
  return platform::localizedString("FED-UndoAction-CapabilityCondition");
}

void registerCapabilityConditionArchivedClasses() {
  auto& registry = platform::ClassRegistry::shared();
  auto makeImmutable = [](platform::KeyedUnarchiver&) -> std::shared_ptr<platform::Archivable> {
    return ZQCapabilityConditionAccess::makeImmutable();
  };
  registry.registerClass<ZQCapabilityCondition>("ZQCapabilityCondition", {.make = makeImmutable});
  registry.registerClass<ZQMutableCapabilityCondition, ZQCapabilityCondition>(
      "ZQMutableCapabilityCondition", {.archivedAs = "ZQCapabilityCondition", .make = makeImmutable});
}

}  // namespace tarnovel
