#pragma once

// The gobo kinds: the gobo wheel itself (its slots, cycles and movements),
// and the rotation, angle and shake of a wheel's gobos, each naming the
// wheel it acts on.

#include "profiles/ZQCapability.h"
#include "profiles/ZQSettingColorsAndGobos.h"

#include <vector>

namespace tarnovel {

// A gobo wheel: each setting a slot (mode 0, with the flags "rotating",
// "shaking", "indexed") or a wheel rotation (mode 3, direction 1
// counter-clockwise).
class ZQGoboCapability : public ZQCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQGoboCapability)

  // The gobo a new slot at the index proposes: cycles in both directions,
  // random gobos in turn, the next gobo of a sequence being repeated with a
  // movement, the open gobo after a moving slot, numbered gobos counting up,
  // else the open gobo once, else the lowest unused numbered gobo. Never none.
  ZQGoboPtr initialGoboForSettingAtIndex(std::size_t index) const;
  // The gobos of the slots before the index that are no wheel rotation, name
  // a gobo other than the open one, and move this way. An index at or beyond
  // the count is reported ("index < settings.count") and gives none.
  std::vector<ZQGoboPtr> findGobosWithMovement(ZQGoboMovement movement, std::size_t index) const;
  // The first setting before the index with this "goboIdentifier" (same report).
  SettingPtr findSettingWithGoboIdentifierBeforeIndex(std::string_view identifier, std::size_t index) const;

  void prepareSettingAtIndex(std::size_t index) override;
  void prepareSettingAtIndexAsCopyOfSettingAtIndex(std::size_t index, std::size_t origIndex) override;

 protected:
  ZQGoboCapability() = default;
  friend class ZQCapabilityClass;

 private:
  // The profile of a mutable personality, for embedded gobos.
  std::shared_ptr<const ZQEmbeddedGoboSource> profileForGobos() const;
};

// The kinds that act on one gobo wheel, counted from 0.
class ZQGoboWheelMovementCapability : public ZQCapability {
 public:
  std::int64_t goboWheelIndex() const { return goboWheelIndex_; }
  // Mutable capabilities only (reported otherwise).
  void setGoboWheelIndex(std::int64_t goboWheelIndex);

  // The wheel follows the gobo capabilities on the channels below.
  void prepareCapability() override;

  // A wheel index outside 0...127 (no wheel has such an index) is refused
  // as damaged data.
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;
  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  ZQGoboWheelMovementCapability() = default;
  void copyKindFieldsFrom(const ZQCapability& source) override;
  int compareKindFields(const ZQCapability& other) const override;

 private:
  std::int64_t goboWheelIndex_ = 0;
};

// Rotation of a wheel's gobos. Settings of mode 1 in older data are gobo
// shakes, moved to gobo shake capabilities by the personality.
class ZQGoboRotationCapability : public ZQGoboWheelMovementCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQGoboRotationCapability)
  // Also with a gobo angle capability of the same wheel.
  bool canOverlapWithCapability(const ZQCapability& other) const override;
  void prepareSettingAtIndex(std::size_t index) override;

 protected:
  ZQGoboRotationCapability() = default;
  friend class ZQCapabilityClass;
};

class ZQGoboRotationFineCapability : public ZQGoboWheelMovementCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQGoboRotationFineCapability)

 protected:
  ZQGoboRotationFineCapability() = default;
  friend class ZQCapabilityClass;
};

class ZQGoboAngleCapability : public ZQGoboWheelMovementCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQGoboAngleCapability)
  // Also with a gobo rotation capability of the same wheel.
  bool canOverlapWithCapability(const ZQCapability& other) const override;

 protected:
  ZQGoboAngleCapability() = default;
  friend class ZQCapabilityClass;
};

class ZQGoboAngleFineCapability : public ZQGoboWheelMovementCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQGoboAngleFineCapability)

 protected:
  ZQGoboAngleFineCapability() = default;
  friend class ZQCapabilityClass;
};

class ZQGoboShakeCapability : public ZQGoboWheelMovementCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQGoboShakeCapability)

 protected:
  ZQGoboShakeCapability() = default;
  friend class ZQCapabilityClass;
};

}  // namespace tarnovel
