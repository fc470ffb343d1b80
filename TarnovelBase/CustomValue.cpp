#include "TarnovelBase/CustomValue.h"

#include "TarnovelBase/Hashing.h"
#include "TarnovelBase/NumberDescription.h"
#include "TarnovelBase/TarnovelError.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <mutex>

namespace tarnovel {

std::optional<CustomValue> CustomValue::initFromZQCustomValue(const ZQCustomValue& value) {
  if (value.optionIndex() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    platform::Logger::main().error(
        "*** WARNING: Custom value with the option index {} out of range; it is ignored.",
        value.optionIndex());
    return std::nullopt;
  }
  return CustomValue{static_cast<std::int64_t>(value.optionIndex()), value.optionValue()};
}

std::shared_ptr<ZQCustomValue> CustomValue::makeZQCustomValue() const {
  platform::softAssert(optionIndex >= 0, "Negative optionIndex", optionIndex, "for CustomValue");
  return ZQCustomValue::valueWithOptionIndex(
      static_cast<std::uint64_t>(std::max<std::int64_t>(optionIndex, 0)), optionValue);
}

std::string CustomValue::description() const {
  return fmt::format("[{} {}]", optionIndex, shortestDescription(optionValue));
}

void CustomValue::encode(platform::Encoder& encoder) const {
  platform::UnkeyedEncodingContainer container = encoder.unkeyedContainer();
  container.encode(optionIndex);
  container.encode(optionValue);
}

CustomValue CustomValue::decode(platform::Decoder& decoder) {
  platform::UnkeyedDecodingContainer container = decoder.unkeyedContainer();
  CustomValue value;
  value.optionIndex = container.decode<std::int64_t>();
  value.optionValue = container.decode<double>();
  if (value.optionIndex < 0) {
    std::string text = fmt::format("Bad optionIndex {} for CustomValue.", value.optionIndex);
    decoder.failWithCustomError(TarnovelError::decodingError(text), text);
  }
  return value;
}

std::string ZQCustomValue::description() const {
  // The index is shown as the signed number the format has always shown.
  return fmt::format("({}, {:f})", static_cast<std::int64_t>(optionIndex_), optionValue_);
}

void ZQCustomValue::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeInt64(static_cast<std::int64_t>(optionIndex_), "optionIndex");
  coder.encodeDouble(optionValue_, "optionValue");
}

bool ZQCustomValue::initWithCoder(platform::KeyedUnarchiver& coder) {
  optionIndex_ = static_cast<std::uint64_t>(coder.decodeInt64("optionIndex"));
  optionValue_ = coder.decodeDouble("optionValue");
  return true;
}

std::shared_ptr<platform::Archivable> ZQCustomValue::makeForDecoding(platform::KeyedUnarchiver&) {
  return std::shared_ptr<ZQCustomValue>(new ZQCustomValue());
}

void registerCustomValueArchivedClasses() {
  static std::once_flag once;
  const platform::ArchivableFactory make = &ZQCustomValue::makeForDecoding;
  std::call_once(once, [&make] {
    platform::ClassRegistry::shared().registerClass<ZQCustomValue>(
        std::string(ZQCustomValue::archivedClassName), {.make = make});
  });
}

}  // namespace tarnovel

std::size_t std::hash<tarnovel::CustomValue>::operator()(const tarnovel::CustomValue& value) const noexcept {
  std::size_t seed = std::hash<std::int64_t>{}(value.optionIndex);
  tarnovel::hashCombine(seed, tarnovel::hashOfDouble(value.optionValue));
  return seed;
}
