#pragma once

// The condition under which a capability is in force: the mode channel of
// the personality's mode capability, and the indexes of that capability's
// settings that select it. The capability is in force only while the mode
// channel stands in one of those settings.
//
// ZQCapabilityCondition is immutable (decoded, read by the output side);
// ZQMutableCapabilityCondition is edited in the fixture editor and registers
// its own undo from creation on. Both are archived under the class name
// "ZQCapabilityCondition" ("modeChannel", "settingIndexes"); decoding always
// makes the immutable class.

#include "TarnovelBase/ZQUndoSupportHelper.h"
#include "platform/archive/Archivable.h"
#include "platform/core/IndexSet.h"
#include "platform/dispatch/Locks.h"
#include "platform/notify/ObservableObject.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel {

class ZQCapability;

class ZQCapabilityCondition : public platform::ObservableObject,
                              public platform::Archivable,
                              public ZQUndoSupportingObject {
 public:
  ~ZQCapabilityCondition() override;
  ZQCapabilityCondition(const ZQCapabilityCondition&) = delete;
  ZQCapabilityCondition& operator=(const ZQCapabilityCondition&) = delete;

  // Mode channel 0, no setting indexes.
  static std::shared_ptr<ZQCapabilityCondition> condition(std::uint64_t modeChannel = 0,
                                                          platform::IndexSet settingIndexes = {});
  // The source itself when it is an immutable condition; otherwise a new
  // immutable condition with the same mode channel and setting indexes. A
  // missing source is reported ("No capability condition was given") and gives none.
  static std::shared_ptr<ZQCapabilityCondition> initWithCondition(
      const std::shared_ptr<ZQCapabilityCondition>& source);

  // The class's mutability.
  virtual bool isMutable() const { return false; }
  virtual std::string_view className() const { return "ZQCapabilityCondition"; }

  std::uint64_t modeChannel() const { return modeChannel_.load(); }
  void setModeChannel(std::uint64_t modeChannel);
  platform::IndexSet settingIndexes() const;
  void setSettingIndexes(platform::IndexSet settingIndexes);

  // Same class, equal mode channels and equal index sets.
  bool isEqualToCondition(const ZQCapabilityCondition& other) const;
  // Same mode channel and at least one setting index in common.
  bool conflictsWithCondition(const ZQCapabilityCondition& other) const;
  // -1, 0 or +1: by mode channel, then by the first setting index, where an
  // empty set counts as -1 (it comes first).
  int compare(const ZQCapabilityCondition& other) const;
  // The two keys of compare(): (mode channel, first setting index or -1).
  struct OrderKey {
    std::uint64_t modeChannel = 0;
    std::int64_t firstSettingIndex = -1;
    friend auto operator<=>(const OrderKey&, const OrderKey&) = default;
  };
  OrderKey orderKey() const;

  // "<ZQCapabilityCondition mode channel: 2, settings: 0, 3-4>".
  std::string description() const;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

  platform::UndoManager* undoManager() const override { return nullptr; }

 protected:
  ZQCapabilityCondition();
  friend struct ZQCapabilityConditionAccess;

 private:
  std::atomic<std::uint64_t> modeChannel_{0};
  mutable platform::UnfairLock settingIndexesLock_;
  platform::IndexSet settingIndexes_;
};

class ZQMutableCapabilityCondition final : public ZQCapabilityCondition {
 public:
  // A new condition, observed for undo by its own helper until it goes.
  static std::shared_ptr<ZQMutableCapabilityCondition> condition(std::uint64_t modeChannel = 0,
                                                                 platform::IndexSet settingIndexes = {});
  // Always a new mutable condition with the source's values.
  static std::shared_ptr<ZQMutableCapabilityCondition> initWithCondition(
      const std::shared_ptr<ZQCapabilityCondition>& source);
  ~ZQMutableCapabilityCondition() override;

  bool isMutable() const override { return true; }
  std::string_view className() const override { return "ZQMutableCapabilityCondition"; }

  // The capability that holds the condition (set by its setCondition).
  std::shared_ptr<ZQCapability> capability() const { return capability_.lock(); }
  void setCapability(std::weak_ptr<ZQCapability> capability) { capability_ = std::move(capability); }

  // The capability's.
  platform::UndoManager* undoManager() const override;
  std::vector<std::string> keysToObserveForUndo() const override { return {"modeChannel", "settingIndexes"}; }
  // "FED-UndoAction-CapabilityCondition", localised, for every key.
  std::optional<std::string> classLocalizedUndoActionNameForKey(std::string_view keyPath) const override;

  ZQUndoSupportHelper& undoSupportHelper() { return undoSupportHelper_; }

 private:
  ZQMutableCapabilityCondition() = default;
  friend struct ZQCapabilityConditionAccess;

  ZQUndoSupportHelper undoSupportHelper_;
  std::weak_ptr<ZQCapability> capability_;
};

// Registers ZQCapabilityCondition (and the mutable class under the same
// name); called by registerProfilesArchivedClasses().
void registerCapabilityConditionArchivedClasses();

}  // namespace tarnovel
