#include "profiles/ZQGoboCapabilities.h"

#include "TarnovelBase/ZQGobo.h"
#include "platform/archive/ArchiveError.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Assert.h"
#include "profiles/ZQCapabilityKindDefinition.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace tarnovel {

ZQ_DEFINE_CAPABILITY_KIND(ZQGoboCapability,
                          {.traits = {.allowsMultipleCapabilities = true, .allowsMultipleSettings = true}})
ZQ_DEFINE_CAPABILITY_KIND(ZQGoboRotationCapability, {.traits = {.allowsMultipleCapabilities = true,
                                                                .allowsMultipleSettings = true,
                                                                .allowsOverlappingCapabilities = true},
                                                     .extraUndoKeys = {"goboWheelIndex"}})
ZQ_DEFINE_CAPABILITY_KIND(ZQGoboRotationFineCapability,
                          {.traits = {.allowsMultipleCapabilities = true, .wantsFullChannel = true},
                           .extraUndoKeys = {"goboWheelIndex"}})
ZQ_DEFINE_CAPABILITY_KIND(ZQGoboAngleCapability, {.traits = {.allowsMultipleCapabilities = true,
                                                             .allowsOverlappingCapabilities = true},
                                                  .extraUndoKeys = {"goboWheelIndex"}})
ZQ_DEFINE_CAPABILITY_KIND(ZQGoboAngleFineCapability,
                          {.traits = {.allowsMultipleCapabilities = true, .wantsFullChannel = true},
                           .extraUndoKeys = {"goboWheelIndex"}})
ZQ_DEFINE_CAPABILITY_KIND(ZQGoboShakeCapability, {.traits = {.allowsMultipleCapabilities = true},
                                                  .extraUndoKeys = {"goboWheelIndex"}})

namespace {
constexpr std::string_view kGoboWheelIndex = "goboWheelIndex";
constexpr std::string_view kGoboName = "goboName";
constexpr std::string_view kRotating = "rotating";
constexpr std::string_view kShaking = "shaking";
constexpr std::string_view kIndexed = "indexed";
constexpr std::string_view kTransformation = "transformation";
constexpr std::string_view kGoboIdentifier = kSettingParameterGoboIdentifier;
// Wheel indexes a gobo value can carry (a signed byte, from 0).
constexpr std::int64_t kMaxWheelIndex = 127;

bool sameGobo(const ZQGoboPtr& a, const ZQGoboPtr& b) {
  return a && b && a->identifier() == b->identifier();
}

// Whether the identifiers of `prefix` are the first ones of `gobos`.
bool startsWith(const std::vector<ZQGoboPtr>& gobos, const std::vector<ZQGoboPtr>& prefix) {
  if (prefix.size() > gobos.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), gobos.begin(), sameGobo);
}
}  // namespace

// ---------------------------------------------------------------------------
// Gobo wheels

std::shared_ptr<const ZQEmbeddedGoboSource> ZQGoboCapability::profileForGobos() const {
  const auto personality = owner();
  return personality ? personality->embeddedGoboSource() : nullptr;
}

std::vector<ZQGoboPtr> ZQGoboCapability::findGobosWithMovement(ZQGoboMovement movement,
                                                               std::size_t index) const {
  const Settings list = settings();
  if (!platform::softAssert(index < list.size(), "The setting index is past the last setting")) return {};
  const auto profile = profileForGobos();
  std::vector<ZQGoboPtr> gobos;
  for (std::size_t i = 0; i < index; ++i) {
    const ZQSetting& setting = *list[i];
    if (setting.integerForParameter(kSettingParameterMode) == 3) continue;
    auto identifier = setting.stringForParameter(kGoboIdentifier);
    if (!identifier || *identifier == ZQGobo::openGobo()->identifier()) continue;
    if (ZQGoboMovementForSetting(setting).movement != movement) continue;
    if (auto gobo = ZQGoboForSetting(setting, profile.get())) gobos.push_back(std::move(gobo));
  }
  return gobos;
}

ZQCapability::SettingPtr ZQGoboCapability::findSettingWithGoboIdentifierBeforeIndex(
    std::string_view identifier, std::size_t index) const {
  const Settings list = settings();
  if (!platform::softAssert(index < list.size(), "The setting index is past the last setting"))
    return nullptr;
  for (std::size_t i = 0; i < index; ++i)
    if (list[i]->stringForParameter(kGoboIdentifier) == identifier) return list[i];
  return nullptr;
}

ZQGoboPtr ZQGoboCapability::initialGoboForSettingAtIndex(std::size_t index) const {
  const Settings list = settings();
  const auto profile = profileForGobos();
  const bool hasPrevious = index > 0 && index - 1 < list.size();
  const ZQGoboPtr previous =
      hasPrevious ? ZQGoboForSetting(*list[index - 1], profile.get()) : ZQGobo::openGobo();
  const ZQGoboMovement movement =
      hasPrevious ? ZQGoboMovementForSetting(*list[index - 1]).movement : ZQGoboMovement::none;
  auto anyBefore = [&](const ZQGoboPtr& gobo) {
    return index < list.size() && findSettingWithGoboIdentifierBeforeIndex(gobo->identifier(), index);
  };

  // A wheel rotation is followed by the other direction, random gobos take turns.
  if (previous && previous->isGoboCycle())
    return previous->identifier() == ZQGobo::clockwiseGoboCycleGobo()->identifier()
               ? ZQGobo::counterclockwiseGoboCycleGobo()
               : ZQGobo::clockwiseGoboCycleGobo();
  if (sameGobo(previous, ZQGobo::random1Gobo()) || sameGobo(previous, ZQGobo::random3Gobo())) {
    if (!anyBefore(ZQGobo::random2Gobo())) return ZQGobo::random2Gobo();
  }
  if (sameGobo(previous, ZQGobo::random2Gobo())) {
    if (anyBefore(ZQGobo::random1Gobo())) return ZQGobo::random3Gobo();
    if (anyBefore(ZQGobo::random3Gobo())) return ZQGobo::random1Gobo();
  }

  // A sequence of gobos repeated with a movement goes on with the next gobo
  // of the sequence, forwards or backwards.
  if (hasPrevious && movement != ZQGoboMovement::none && index < list.size()) {
    const std::vector<ZQGoboPtr> moving = findGobosWithMovement(movement, index);
    auto follow = [&](std::vector<ZQGoboPtr> sequence) -> ZQGoboPtr {
      if (sequence.empty() || sequence.size() <= moving.size()) return nullptr;
      if (startsWith(sequence, moving)) return sequence[moving.size()];
      std::ranges::reverse(sequence);
      if (startsWith(sequence, moving)) return sequence[moving.size()];
      return nullptr;
    };
    if (auto next = follow(findGobosWithMovement(ZQGoboMovement::none, index))) return next;
    if (movement == ZQGoboMovement::rotating || movement == ZQGoboMovement::shaking)
      if (auto next = follow(findGobosWithMovement(ZQGoboMovement::indexed, index))) return next;
  }
  if (movement != ZQGoboMovement::none) return ZQGobo::openGobo();

  if (previous && previous->category() == ZQGoboCategory::numeric)
    return ZQGobo::numericGoboWithIdentifier(ZQGobo::numericGoboIdentifierWithNumber(
        ZQGobo::numberForNumericIdentifier(previous->identifier()) + 1));

  // Otherwise the open gobo, once; then the lowest numbered gobo not shown.
  bool hasOpen = false;
  std::set<std::int64_t> numbers;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i == index) continue;
    const ZQGoboPtr gobo = ZQGoboForSetting(*list[i], profile.get());
    if (!gobo) continue;
    if (gobo->isOpen()) hasOpen = true;
    if (gobo->category() == ZQGoboCategory::numeric)
      numbers.insert(ZQGobo::numberForNumericIdentifier(gobo->identifier()));
  }
  if (!hasOpen) return ZQGobo::openGobo();
  std::int64_t number = 1;
  while (numbers.contains(number)) ++number;
  return ZQGobo::numericGoboWithIdentifier(ZQGobo::numericGoboIdentifierWithNumber(number));
}

void ZQGoboCapability::prepareSettingAtIndex(std::size_t index) {
  ZQCapability::prepareSettingAtIndex(index);
  auto setting = mutableSettingAtIndex(index);
  if (!setting) return;
  auto gobo = initialGoboForSettingAtIndex(index);
  if (!gobo) {
    platform::softAssert(false, "initialGoboForSettingAtIndex gave no gobo for a setting");
    return;
  }
  ZQApplyGoboToSetting(gobo, *setting);
  if (setting->integerForParameter(kSettingParameterMode) != 0) return;

  // A new slot moves as the one before it.
  const SettingPtr previous = index > 0 ? settings().at(index - 1) : nullptr;
  if (previous) {
    const std::int64_t mode = previous->integerForParameter(kSettingParameterMode);
    if (mode != 3) setting->setIntegerForParameter(mode, kSettingParameterMode);
  }
  setting->setBoolForParameter(previous && previous->boolForParameter(kRotating), kRotating);
  setting->setBoolForParameter(previous && previous->boolForParameter(kShaking), kShaking);
  setting->setBoolForParameter(previous && previous->boolForParameter(kIndexed), kIndexed);
  setting->setIntegerForParameter(previous ? previous->integerForParameter(kTransformation) : 0,
                                  kTransformation);
}

void ZQGoboCapability::prepareSettingAtIndexAsCopyOfSettingAtIndex(std::size_t index, std::size_t origIndex) {
  ZQCapability::prepareSettingAtIndexAsCopyOfSettingAtIndex(index, origIndex);
  auto copy = mutableSettingAtIndex(index);
  if (!copy || origIndex >= numberOfSettings()) return;
  const SettingPtr source = settingAtIndex(origIndex);
  if (auto identifier = source->stringForParameter(kGoboIdentifier);
      identifier && ZQGobo::goboCategoryForIdentifier(*identifier) == ZQGoboCategory::numeric) {
    const std::int64_t number = ZQGobo::numberForNumericIdentifier(*identifier);
    if (auto next = ZQGobo::numericGoboWithIdentifier(ZQGobo::numericGoboIdentifierWithNumber(number + 1)))
      ZQApplyGoboToSetting(next, *copy);
  }
  if (auto name = source->stringForParameter(kGoboName))
    copy->setObjectForParameter(kGoboName, ZQParameterValue(incrementedName(*name)));
}

// ---------------------------------------------------------------------------
// Rotation, angle and shake of a wheel's gobos

void ZQGoboWheelMovementCapability::setGoboWheelIndex(std::int64_t goboWheelIndex) {
  checkMutable("ZQGoboWheelMovementCapability::setGoboWheelIndex");
  changeProperty(kGoboWheelIndex, goboWheelIndex_, goboWheelIndex);
}

void ZQGoboWheelMovementCapability::prepareCapability() {
  ZQCapability::prepareCapability();
  setGoboWheelIndex(wheelIndexForPreparing(ZQGoboCapability::staticCapabilityClass()));
}

void ZQGoboWheelMovementCapability::copyKindFieldsFrom(const ZQCapability& source) {
  if (const auto* wheel = dynamic_cast<const ZQGoboWheelMovementCapability*>(&source))
    goboWheelIndex_ = wheel->goboWheelIndex_;
}

int ZQGoboWheelMovementCapability::compareKindFields(const ZQCapability& other) const {
  const auto* wheel = dynamic_cast<const ZQGoboWheelMovementCapability*>(&other);
  if (!wheel) return 0;
  return goboWheelIndex_ < wheel->goboWheelIndex_ ? -1 : (goboWheelIndex_ > wheel->goboWheelIndex_ ? 1 : 0);
}

void ZQGoboWheelMovementCapability::encodeWithCoder(platform::KeyedArchiver& coder) const {
  ZQCapability::encodeWithCoder(coder);
  coder.encodeInt64(goboWheelIndex_, kGoboWheelIndex);
}

bool ZQGoboWheelMovementCapability::initWithCoder(platform::KeyedUnarchiver& coder) {
  if (!ZQCapability::initWithCoder(coder)) return false;
  const std::int64_t wheelIndex = coder.decodeInt64(kGoboWheelIndex);
  if (wheelIndex < 0 || wheelIndex > kMaxWheelIndex)
    coder.failWithError(
        platform::makeArchiveError(platform::KeyedArchiveError::corruptArchive,
                                   fmt::format("A {} names gobo wheel {}, which no fixture has.",
                                               capabilityClass().className(), wheelIndex)));
  goboWheelIndex_ = wheelIndex;
  return true;
}

const platform::ObservableClass& ZQGoboWheelMovementCapability::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ZQGoboWheelMovementCapability, ZQCapability>(
          "ZQGoboWheelMovementCapability")
          .property("goboWheelIndex", &ZQGoboWheelMovementCapability::goboWheelIndex,
                    &ZQGoboWheelMovementCapability::setGoboWheelIndex);
  return description;
}

namespace {
// Rotation and angle of one wheel may share DMX values.
bool rotationAndAngleOfOneWheel(const ZQGoboWheelMovementCapability& capability, const ZQCapability& other,
                                const ZQCapabilityClass& otherKind) {
  const auto* wheel = dynamic_cast<const ZQGoboWheelMovementCapability*>(&other);
  return wheel && &other.capabilityClass() == &otherKind &&
         wheel->goboWheelIndex() == capability.goboWheelIndex();
}
}  // namespace

bool ZQGoboRotationCapability::canOverlapWithCapability(const ZQCapability& other) const {
  return rotationAndAngleOfOneWheel(*this, other, ZQGoboAngleCapability::staticCapabilityClass()) ||
         ZQCapability::canOverlapWithCapability(other);
}

void ZQGoboRotationCapability::prepareSettingAtIndex(std::size_t index) {
  ZQCapability::prepareSettingAtIndex(index);
  if (auto setting = mutableSettingAtIndex(index)) setting->setIntegerForParameter(0, kSettingParameterMode);
}

bool ZQGoboAngleCapability::canOverlapWithCapability(const ZQCapability& other) const {
  return rotationAndAngleOfOneWheel(*this, other, ZQGoboRotationCapability::staticCapabilityClass()) ||
         ZQCapability::canOverlapWithCapability(other);
}

}  // namespace tarnovel
