#pragma once

// Custom functions (named settings with an optional default), the mode
// channel whose settings select the modes that conditions refer to, and
// commands (a lamp reset, a fan setting) held for a time.

#include "profiles/ZQCapability.h"

#include <map>
#include <string>

namespace tarnovel {

// A custom function; its custom name is its display name. Settings carry a
// "name" and whether they are the "default" one.
class ZQCustomCapability : public ZQCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQCustomCapability)

  bool showsDMXValues() const { return showsDMXValues_; }
  // Mutable capabilities only (reported otherwise).
  void setShowsDMXValues(bool showsDMXValues);

  bool wantsDetailsView() const override { return true; }
  // "<ZQCustomCapability: name>".
  std::string description() const override;
  // The copy is not the default setting and its name counts on ("Speed 2" -> "Speed 3").
  void prepareSettingAtIndexAsCopyOfSettingAtIndex(std::size_t index, std::size_t origIndex) override;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;
  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  ZQCustomCapability() = default;
  void copyKindFieldsFrom(const ZQCapability& source) override;
  int compareKindFields(const ZQCapability& other) const override;
  friend class ZQCapabilityClass;

 private:
  bool showsDMXValues_ = false;
};

// The mode channel: a custom kind whose settings are the modes that the
// conditions of other capabilities name. It shows no custom name.
class ZQModeCapability : public ZQCustomCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQModeCapability)

 protected:
  ZQModeCapability() = default;
  friend class ZQCapabilityClass;
};

// Commands: each setting's "name" is a key of the standard command names.
class ZQCommandCapability : public ZQCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQCommandCapability)

  // The resource "Command Names" (a strings table: key = text), read once;
  // empty (logged) when the resource is missing or damaged.
  static const std::map<std::string, std::string, std::less<>>& standardCommandNames();

  // Seconds a triggered command is held; 0 or less when not set.
  double holdTime() const { return holdTime_; }
  void setHoldTime(double holdTime);
  // None for "holdTime" (a cleared field) stores 0.
  std::expected<void, platform::Error> setNilValueForKey(std::string_view key) override;

  bool wantsDetailsView() const override { return true; }

  // Archives without "holdTime" (older ones) name their unnamed settings
  // with the "Reset" command. A hold time that is not a finite number reads
  // as 0, one beyond a day as a day.
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;
  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

  static constexpr double kMaxDecodedHoldTime = 86400;

 protected:
  ZQCommandCapability() = default;
  void copyKindFieldsFrom(const ZQCapability& source) override;
  int compareKindFields(const ZQCapability& other) const override;
  friend class ZQCapabilityClass;

 private:
  double holdTime_ = 0;
};

}  // namespace tarnovel
