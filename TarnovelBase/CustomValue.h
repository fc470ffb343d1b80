#pragma once

// The value of a custom feature: which option of the feature's option list
// is selected (optionIndex) and the value within that option (optionValue,
// in the option's range). A plain value (CustomValue, inside payloads) and an
// immutable archived object (ZQCustomValue).

#include "platform/archive/Archivable.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel::platform {
class Encoder;
class Decoder;
}  // namespace tarnovel::platform

namespace tarnovel {

class ZQCustomValue;

struct CustomValue {
  std::int64_t optionIndex = 0;  // never negative
  double optionValue = 0;

  static const CustomValue zero;

  // None when the object's index lies above 2^63 - 1 (only a damaged archive
  // holds one); such a value is never taken as valid.
  static std::optional<CustomValue> initFromZQCustomValue(const ZQCustomValue& value);
  std::shared_ptr<ZQCustomValue> makeZQCustomValue() const;

  // "[2 0.5]": the index, a space and the value in its shortest form.
  std::string description() const;

  friend bool operator==(const CustomValue&, const CustomValue&) = default;

  // [optionIndex, optionValue]. A negative index fails with
  // TarnovelError::decodingError "Bad optionIndex -1 for CustomValue." (in
  // the CodingError's customError).
  void encode(platform::Encoder& encoder) const;
  static CustomValue decode(platform::Decoder& decoder);
};

inline constexpr CustomValue CustomValue::zero{0, 0};

// Archived as "ZQCustomValue" with the integer "optionIndex" and the double
// "optionValue"; missing keys read as 0, and whatever numbers the archive
// holds are taken. It has no equality of its own (identity).
class ZQCustomValue : public platform::Archivable {
 public:
  static constexpr std::string_view archivedClassName = "ZQCustomValue";
  static constexpr bool supportsSecureCoding = true;

  ZQCustomValue(std::uint64_t optionIndex, double optionValue)
      : optionIndex_(optionIndex), optionValue_(optionValue) {}
  static std::shared_ptr<ZQCustomValue> valueWithOptionIndex(std::uint64_t optionIndex, double optionValue) {
    return std::make_shared<ZQCustomValue>(optionIndex, optionValue);
  }

  std::uint64_t optionIndex() const { return optionIndex_; }
  double optionValue() const { return optionValue_; }

  // "(2, 0.500000)".
  std::string description() const;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 private:
  friend void registerCustomValueArchivedClasses();
  ZQCustomValue() = default;
  static std::shared_ptr<platform::Archivable> makeForDecoding(platform::KeyedUnarchiver&);

  std::uint64_t optionIndex_ = 0;
  double optionValue_ = 0;
};

// Registers ZQCustomValue with the archive's class registry (once).
void registerCustomValueArchivedClasses();

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::CustomValue> {
  std::size_t operator()(const tarnovel::CustomValue& value) const noexcept;
};
