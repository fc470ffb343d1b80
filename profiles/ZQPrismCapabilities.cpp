#include "profiles/ZQPrismCapabilities.h"

#include "platform/archive/ArchiveError.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "profiles/ZQCapabilityKindDefinition.h"

#include <fmt/format.h>

namespace tarnovel {

ZQ_DEFINE_CAPABILITY_KIND(ZQPrismCapability,
                          {.traits = {.allowsMultipleCapabilities = true, .allowsMultipleSettings = true}})
ZQ_DEFINE_CAPABILITY_KIND(ZQPrismRotationCapability,
                          {.traits = {.allowsMultipleCapabilities = true, .allowsMultipleSettings = true},
                           .extraUndoKeys = {"prismWheelIndex"}})
ZQ_DEFINE_CAPABILITY_KIND(ZQPrismAngleCapability, {.traits = {.allowsMultipleCapabilities = true},
                                                   .extraUndoKeys = {"prismWheelIndex"}})
ZQ_DEFINE_CAPABILITY_KIND(ZQPrismAngleFineCapability,
                          {.traits = {.allowsMultipleCapabilities = true, .wantsFullChannel = true},
                           .extraUndoKeys = {"prismWheelIndex"}})

namespace {
constexpr std::string_view kPrismWheelIndex = "prismWheelIndex";
constexpr std::string_view kType = "type";
constexpr std::int64_t kMaxWheelIndex = 127;
}  // namespace

void ZQPrismCapability::prepareSettingAtIndex(std::size_t index) {
  ZQCapability::prepareSettingAtIndex(index);
  auto setting = mutableSettingAtIndex(index);
  if (!setting) return;
  std::int64_t type = 0;
  for (std::int64_t candidate : {0, 3, 4, 5, 6, 8, 16, 10, 103, 104, 105, 106, 999}) {
    if (!hasSettingWithParameter(kType, candidate)) {
      type = candidate;
      break;
    }
  }
  setting->setIntegerForParameter(type, kType);
}

void ZQPrismWheelMovementCapability::setPrismWheelIndex(std::int64_t prismWheelIndex) {
  checkMutable("ZQPrismWheelMovementCapability::setPrismWheelIndex");
  changeProperty(kPrismWheelIndex, prismWheelIndex_, prismWheelIndex);
}

void ZQPrismWheelMovementCapability::prepareCapability() {
  ZQCapability::prepareCapability();
  setPrismWheelIndex(wheelIndexForPreparing(ZQPrismCapability::staticCapabilityClass()));
}

void ZQPrismWheelMovementCapability::copyKindFieldsFrom(const ZQCapability& source) {
  if (const auto* wheel = dynamic_cast<const ZQPrismWheelMovementCapability*>(&source))
    prismWheelIndex_ = wheel->prismWheelIndex_;
}

int ZQPrismWheelMovementCapability::compareKindFields(const ZQCapability& other) const {
  const auto* wheel = dynamic_cast<const ZQPrismWheelMovementCapability*>(&other);
  if (!wheel) return 0;
  return prismWheelIndex_ < wheel->prismWheelIndex_ ? -1
                                                    : (prismWheelIndex_ > wheel->prismWheelIndex_ ? 1 : 0);
}

void ZQPrismWheelMovementCapability::encodeWithCoder(platform::KeyedArchiver& coder) const {
  ZQCapability::encodeWithCoder(coder);
  coder.encodeInt64(prismWheelIndex_, kPrismWheelIndex);
}

bool ZQPrismWheelMovementCapability::initWithCoder(platform::KeyedUnarchiver& coder) {
  if (!ZQCapability::initWithCoder(coder)) return false;
  const std::int64_t wheelIndex = coder.decodeInt64(kPrismWheelIndex);
  if (wheelIndex < 0 || wheelIndex > kMaxWheelIndex)
    coder.failWithError(
        platform::makeArchiveError(platform::KeyedArchiveError::corruptArchive,
                                   fmt::format("A {} names prism wheel {}, which no fixture has.",
                                               capabilityClass().className(), wheelIndex)));
  prismWheelIndex_ = wheelIndex;
  return true;
}

const platform::ObservableClass& ZQPrismWheelMovementCapability::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ZQPrismWheelMovementCapability, ZQCapability>(
          "ZQPrismWheelMovementCapability")
          .property("prismWheelIndex", &ZQPrismWheelMovementCapability::prismWheelIndex,
                    &ZQPrismWheelMovementCapability::setPrismWheelIndex);
  return description;
}

void ZQPrismRotationCapability::prepareSettingAtIndex(std::size_t index) {
  ZQCapability::prepareSettingAtIndex(index);
  if (auto setting = mutableSettingAtIndex(index)) setting->setIntegerForParameter(0, kSettingParameterMode);
}

}  // namespace tarnovel
