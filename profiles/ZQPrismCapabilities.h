#pragma once

// The prism kinds: the prism wheel (its settings name prism types), and the
// rotation and angle of a wheel's prism, each naming the wheel it acts on.

#include "profiles/ZQCapability.h"

namespace tarnovel {

// A prism wheel; each setting's "type" is a prism type (0 none, 2 to 16
// facets, 10 five facets centred, 103 to 106 linear, 999 frost).
class ZQPrismCapability : public ZQCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQPrismCapability)
  // The first prism type no setting has yet (two facets are never proposed).
  void prepareSettingAtIndex(std::size_t index) override;

 protected:
  ZQPrismCapability() = default;
  friend class ZQCapabilityClass;
};

// The kinds that act on one prism wheel, counted from 0.
class ZQPrismWheelMovementCapability : public ZQCapability {
 public:
  std::int64_t prismWheelIndex() const { return prismWheelIndex_; }
  // Mutable capabilities only (reported otherwise).
  void setPrismWheelIndex(std::int64_t prismWheelIndex);

  // The wheel follows the prism capabilities on the channels below.
  void prepareCapability() override;

  // A wheel index outside 0...127 is refused as damaged data.
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;
  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  ZQPrismWheelMovementCapability() = default;
  void copyKindFieldsFrom(const ZQCapability& source) override;
  int compareKindFields(const ZQCapability& other) const override;

 private:
  std::int64_t prismWheelIndex_ = 0;
};

class ZQPrismRotationCapability : public ZQPrismWheelMovementCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQPrismRotationCapability)
  void prepareSettingAtIndex(std::size_t index) override;

 protected:
  ZQPrismRotationCapability() = default;
  friend class ZQCapabilityClass;
};

class ZQPrismAngleCapability : public ZQPrismWheelMovementCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQPrismAngleCapability)

 protected:
  ZQPrismAngleCapability() = default;
  friend class ZQCapabilityClass;
};

class ZQPrismAngleFineCapability : public ZQPrismWheelMovementCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQPrismAngleFineCapability)

 protected:
  ZQPrismAngleFineCapability() = default;
  friend class ZQCapabilityClass;
};

}  // namespace tarnovel
