#include "profiles/ZQFixtureProfile.h"

#include "TarnovelBase/ZQCompareVersionStrings.h"
#include "TarnovelBase/ZQGobo.h"
#include "platform/archive/ArchiveError.h"
#include "platform/archive/DecodingContext.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "platform/undo/UndoManager.h"
#include "profiles/ZQBasicCapabilities.h"
#include "profiles/ZQColorCapabilities.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>

#include <sys/syscall.h>
#include <unistd.h>

namespace tarnovel {

namespace {

constexpr std::string_view kPersonalityMutabilityMismatch =
    "Personality's mutability does not match that of the containing fixture profile.";

bool isMainThread() {
  return ::syscall(SYS_gettid) == ::getpid();
}

// An unfair lock taken only when `engaged`.
class OptionalLockGuard {
 public:
  OptionalLockGuard(platform::UnfairLock& lock, bool engaged) : lock_(engaged ? &lock : nullptr) {
    if (lock_) lock_->lock();
  }
  ~OptionalLockGuard() {
    if (lock_) lock_->unlock();
  }
  OptionalLockGuard(const OptionalLockGuard&) = delete;
  OptionalLockGuard& operator=(const OptionalLockGuard&) = delete;

 private:
  platform::UnfairLock* lock_;
};

std::string layoutDescription(const ZQBeamsConfiguration& configuration) {
  return std::string(typeName(configuration.wrappedConfiguration().beamLayout));
}

}  // namespace

struct ZQFixtureProfileAccess {
  static std::shared_ptr<ZQFixtureProfile> makeImmutable() {
    std::shared_ptr<ZQFixtureProfile> profile(new ZQFixtureProfile());
    profile->personalities_ = {ZQPersonality::personality()};
    return profile;
  }
  // Without observations; the caller starts them once the profile is complete.
  static std::shared_ptr<ZQMutableFixtureProfile> makeMutable() {
    std::shared_ptr<ZQMutableFixtureProfile> profile(new ZQMutableFixtureProfile());
    profile->setPersonalities({ZQMutablePersonality::personality()});
    return profile;
  }
};

// ---------------------------------------------------------------------------
// Creation and copying

ZQFixtureProfile::ZQFixtureProfile()
    : beamsConfiguration_(
          ZQBeamsConfiguration::initialBeamsConfigurationForFixtureType(ZQFixtureType::unknown, 1)),
      uuid_(platform::UUID::random()) {}

ZQFixtureProfile::~ZQFixtureProfile() = default;

std::shared_ptr<ZQFixtureProfile> ZQFixtureProfile::profile() {
  return ZQFixtureProfileAccess::makeImmutable();
}

std::shared_ptr<ZQFixtureProfile> ZQFixtureProfile::initWithFixtureProfile(
    const std::shared_ptr<const ZQFixtureProfile>& source) {
  if (!platform::softAssert(source != nullptr, "No fixture profile was given")) return nullptr;
  if (!source->isMutable()) return std::const_pointer_cast<ZQFixtureProfile>(source);
  auto copy = profile();
  copy->copyFieldsFrom(*source);
  Personalities personalities;
  for (const auto& personality : source->personalities())
    personalities.push_back(ZQPersonality::initWithPersonality(personality));
  copy->setPersonalities(std::move(personalities));
  return copy;
}

void ZQFixtureProfile::copyFieldsFrom(const ZQFixtureProfile& source) {
  setUUID(source.UUID());
  setRevisionUUID(source.revisionUUID());
  setFlexible(source.isFlexible());
  setType(source.type());
  setName(source.name());
  setManufacturer(source.manufacturer());
  setSourceFilename(source.sourceFilename());
  setBeamType(source.beamType());
  setBeamSpread(source.beamSpread());
  setPanRange(source.panRange());
  setPanTime(source.panTime());
  setTiltRange(source.tiltRange());
  setTiltCenter(source.tiltCenter());
  setTiltTime(source.tiltTime());
  setComments(source.comments());
  setAdditionalInfo(source.additionalInfo());
  setIntensityMergeMode(source.intensityMergeMode());
  setColorMergeMode(source.colorMergeMode());
  // The configuration object itself: configurations never change once installed.
  doSetBeamsConfiguration(source.beamsConfiguration());
  EmbeddedGobos gobos;
  for (const auto& [identifier, gobo] : source.embeddedGobos())
    if (gobo) gobos.emplace(identifier, gobo->copy());
  setEmbeddedGobos(std::move(gobos));
}

// ---------------------------------------------------------------------------
// Beams

std::shared_ptr<const ZQBeamsConfiguration> ZQFixtureProfile::beamsConfiguration() const {
  OptionalLockGuard guard(beamsConfigurationLock_, isMutable());
  return beamsConfiguration_;
}

std::shared_ptr<ZQBeamLayout> ZQFixtureProfile::beamLayout() const {
  return beamsConfiguration()->beamLayout();
}

std::int64_t ZQFixtureProfile::numberOfBeams() const {
  return beamsConfiguration()->numberOfBeams();
}

void ZQFixtureProfile::setBeamsConfiguration(std::shared_ptr<const ZQBeamsConfiguration> configuration) {
  if (!isMutable())
    platform::softAssert(false,
                         "ZQFixtureProfile::setBeamsConfiguration was called on an immutable profile.");
  if (!platform::softAssert(configuration != nullptr, "No beams configuration was given")) return;
  if (!platform::softAssert(configuration->numberOfBeams() > 0,
                            "A beams configuration needs at least one beam"))
    return;
  if (!platform::softAssert(configuration->numberOfBeams() <= kMaxNumberOfBeams,
                            "A beams configuration has at most 65535 beams"))
    return;
  doSetBeamsConfiguration(std::move(configuration));
  fixCapabilityBeamIndexes();
}

void ZQFixtureProfile::doSetBeamsConfiguration(std::shared_ptr<const ZQBeamsConfiguration> configuration) {
  if (!configuration) return;
  if (auto* undo = undoManager()) {
    if (!isMainThread())
      platform::softAssert(false,
                           "ZQFixtureProfile::doSetBeamsConfiguration was called on a secondary thread.");
    auto self = std::static_pointer_cast<ZQFixtureProfile>(shared_from_this());
    undo->registerUndo(self, [old = beamsConfiguration()](ZQFixtureProfile& profile) {
      profile.doSetBeamsConfiguration(old);
    });
    undo->setActionName(platform::localizedString("FED-UndoAction-ChangeBeams"));
  }
  willChangeValueForKey("beamsConfiguration");
  willChangeValueForKey("beamLayout");
  {
    OptionalLockGuard guard(beamsConfigurationLock_, isMutable());
    beamsConfiguration_ = std::move(configuration);
  }
  didChangeValueForKey("beamLayout");
  didChangeValueForKey("beamsConfiguration");
}

void ZQFixtureProfile::setBeamLayout(const ZQBeamLayout& beamLayout) {
  // Copies of the profile may share the current configuration: it is not changed.
  auto configuration = std::make_shared<ZQBeamsConfiguration>(beamsConfiguration()->wrappedConfiguration());
  configuration->setBeamLayout(beamLayout);
  setBeamsConfiguration(std::move(configuration));
}

void ZQFixtureProfile::fixBeamLayout() {
  setBeamsConfiguration(beamsConfiguration()->fixBeamLayoutForFixtureType(type()));
  fixCapabilityBeamIndexes();
}

void ZQFixtureProfile::fixCapabilityBeamIndexes() {
  fixCapabilityBeamIndexesForBeams(numberOfBeams());
}

bool ZQFixtureProfile::fixCapabilityBeamIndexesForBeams(std::int64_t numberOfBeams) {
  const auto n = std::uint64_t(std::max<std::int64_t>(numberOfBeams, 0));
  // The beam indexes the capability keeps, or none when it keeps its own.
  auto fixed = [n](const ZQCapability& capability) -> std::optional<std::optional<platform::IndexSet>> {
    auto beams = capability.beamIndexes();
    if (!beams) return std::nullopt;
    if (n < 2) return std::optional<platform::IndexSet>();
    auto last = beams->last();
    if (!last || *last <= n - 1) return std::nullopt;
    beams->remove(platform::IndexRange{n, *last - n + 1});
    return std::optional<platform::IndexSet>(std::move(*beams));
  };

  bool changed = false;
  Personalities personalities = this->personalities();
  bool replacedPersonality = false;
  for (auto& personality : personalities) {
    if (personality->isMutable()) {
      for (const auto& capability : personality->orderedCapabilities()) {
        if (auto beams = fixed(*capability)) {
          capability->setBeamIndexes(std::move(*beams));
          changed = true;
        }
      }
      continue;
    }
    // Immutable personalities may be shared with other profiles: a fixed copy
    // takes the place of one that needs fixing.
    ZQPersonality::Capabilities capabilities = personality->orderedCapabilities();
    bool personalityChanged = false;
    for (auto& capability : capabilities) {
      auto beams = fixed(*capability);
      if (!beams) continue;
      auto editable = ZQCapability::initWithCapability(capability, true);
      editable->setBeamIndexes(std::move(*beams));
      capability = ZQCapability::initWithCapability(editable, false);
      personalityChanged = true;
    }
    if (!personalityChanged) continue;
    auto replacement = ZQPersonality::personality();
    replacement->setFootprint(personality->footprint());
    replacement->setCustomName(personality->customName());
    replacement->setCapabilities(std::move(capabilities));
    personality = std::move(replacement);
    replacedPersonality = changed = true;
  }
  if (replacedPersonality) setPersonalities(std::move(personalities));
  return changed;
}

// ---------------------------------------------------------------------------
// Personalities

ZQFixtureProfile::Personalities ZQFixtureProfile::personalities() const {
  OptionalLockGuard guard(personalitiesLock_, isMutable());
  return personalities_;
}

std::size_t ZQFixtureProfile::numberOfPersonalities() const {
  OptionalLockGuard guard(personalitiesLock_, isMutable());
  return personalities_.size();
}

void ZQFixtureProfile::setPersonalities(Personalities personalities) {
  std::erase(personalities, nullptr);
  // A profile always has a personality; an empty list would leave callers
  // that ask for the first one without any.
  if (!platform::softAssert(!personalities.empty(), "A fixture profile needs at least one personality"))
    return;
  for (const auto& personality : personalities)
    if (personality->isMutable() != isMutable()) platform::softAssert(false, kPersonalityMutabilityMismatch);
  if (isFlexible() && personalities.size() != 1)
    platform::softAssert(false, "Flexible fixture profiles cannot have multiple modes.");

  if (auto* undo = undoManager()) {
    auto self = std::static_pointer_cast<ZQFixtureProfile>(shared_from_this());
    undo->registerUndo(
        self, [old = this->personalities()](ZQFixtureProfile& profile) { profile.setPersonalities(old); });
  }

  willChangeValueForKey("personalities");
  Personalities added;
  Personalities gone;
  {
    OptionalLockGuard guard(personalitiesLock_, isMutable());
    const std::set<const ZQPersonality*> before = [&] {
      std::set<const ZQPersonality*> set;
      for (const auto& personality : personalities_) set.insert(personality.get());
      return set;
    }();
    std::set<const ZQPersonality*> after;
    for (const auto& personality : personalities) {
      after.insert(personality.get());
      if (!before.contains(personality.get())) added.push_back(personality);
    }
    for (const auto& personality : personalities_)
      if (!after.contains(personality.get())) gone.push_back(personality);
    personalities_ = std::move(personalities);
  }
  const auto owner = ownerForPersonalities();
  for (const auto& personality : added)
    if (auto editable = std::dynamic_pointer_cast<ZQMutablePersonality>(personality))
      editable->setFixtureProfile(owner);
  for (const auto& personality : gone)
    if (auto editable = std::dynamic_pointer_cast<ZQMutablePersonality>(personality))
      editable->setFixtureProfile({});
  didChangeValueForKey("personalities");
}

std::shared_ptr<ZQPersonality> ZQFixtureProfile::personalityAtIndex(std::size_t index) const {
  const Personalities list = personalities();
  if (index >= list.size()) {
    platform::softAssert(
        false, platform::formatString("Invalid personality index %ld (%ld).", {index, list.size()}));
    return nullptr;
  }
  return list[index];
}

std::string ZQFixtureProfile::displayNameForPersonalityWithIndex(
    std::size_t index, const std::optional<std::string>& customName) {
  if (customName && !customName->empty()) return *customName;
  return platform::formatString(platform::localizedString("PersonalityDefaultNameFormat"),
                                {static_cast<std::int64_t>(index) + 1});
}

std::string ZQFixtureProfile::defaultNameForPersonality(
    const std::shared_ptr<const ZQPersonality>& personality) const {
  platform::softAssert(personality != nullptr, "No personality was given");
  const Personalities list = personalities();
  auto found = std::ranges::find(list, personality.get(), [](const auto& entry) { return entry.get(); });
  return displayNameForPersonalityWithIndex(std::size_t(found - list.begin()), std::nullopt);
}

std::string ZQFixtureProfile::displayNameForPersonality(
    const std::shared_ptr<const ZQPersonality>& personality) const {
  if (!platform::softAssert(personality != nullptr, "No personality was given"))
    return displayNameForPersonalityWithIndex(numberOfPersonalities(), std::nullopt);
  const Personalities list = personalities();
  auto found = std::ranges::find(list, personality.get(), [](const auto& entry) { return entry.get(); });
  return displayNameForPersonalityWithIndex(std::size_t(found - list.begin()), personality->customName());
}

// ---------------------------------------------------------------------------
// Plain fields

#define ZQ_ATOMIC_SETTER(Setter, Type, key, field) \
  void ZQFixtureProfile::Setter(Type value) {      \
    willChangeValueForKey(key);                    \
    field.store(value);                            \
    didChangeValueForKey(key);                     \
  }
ZQ_ATOMIC_SETTER(setFlexible, bool, "flexible", flexible_)
ZQ_ATOMIC_SETTER(setType, ZQFixtureType, "type", type_)
ZQ_ATOMIC_SETTER(setBeamType, ZQBeamType, "beamType", beamType_)
ZQ_ATOMIC_SETTER(setBeamSpread, double, "beamSpread", beamSpread_)
ZQ_ATOMIC_SETTER(setPanRange, double, "panRange", panRange_)
ZQ_ATOMIC_SETTER(setPanTime, double, "panTime", panTime_)
ZQ_ATOMIC_SETTER(setTiltRange, double, "tiltRange", tiltRange_)
ZQ_ATOMIC_SETTER(setTiltCenter, double, "tiltCenter", tiltCenter_)
ZQ_ATOMIC_SETTER(setTiltTime, double, "tiltTime", tiltTime_)
ZQ_ATOMIC_SETTER(setIntensityMergeMode, ZQMergeMode, "intensityMergeMode", intensityMergeMode_)
ZQ_ATOMIC_SETTER(setColorMergeMode, ZQMergeMode, "colorMergeMode", colorMergeMode_)
#undef ZQ_ATOMIC_SETTER

#define ZQ_LOCKED_FIELD(Getter, Setter, Type, key, field)    \
  Type ZQFixtureProfile::Getter() const {                    \
    return fieldsLock_.withLock([&] { return field; });      \
  }                                                          \
  void ZQFixtureProfile::Setter(Type value) {                \
    willChangeValueForKey(key);                              \
    fieldsLock_.withLock([&] { field = std::move(value); }); \
    didChangeValueForKey(key);                               \
  }
ZQ_LOCKED_FIELD(UUID, setUUID, platform::UUID, "UUID", uuid_)
ZQ_LOCKED_FIELD(revisionUUID, setRevisionUUID, std::optional<platform::UUID>, "revisionUUID", revisionUUID_)
ZQ_LOCKED_FIELD(name, setName, std::string, "name", name_)
ZQ_LOCKED_FIELD(manufacturer, setManufacturer, std::string, "manufacturer", manufacturer_)
ZQ_LOCKED_FIELD(sourceFilename, setSourceFilename, std::optional<std::string>, "sourceFilename",
                sourceFilename_)
ZQ_LOCKED_FIELD(comments, setComments, std::optional<std::string>, "comments", comments_)
ZQ_LOCKED_FIELD(additionalInfo, setAdditionalInfo, std::optional<ZQFixtureProfile::AdditionalInfo>,
                "additionalInfo", additionalInfo_)
ZQ_LOCKED_FIELD(embeddedGobos, setEmbeddedGobos, ZQFixtureProfile::EmbeddedGobos, "embeddedGobos",
                embeddedGobos_)
#undef ZQ_LOCKED_FIELD

ZQGoboPtr ZQFixtureProfile::embeddedGoboWithIdentifier(std::string_view identifier) const {
  platform::softAssert(!identifier.empty(), "No gobo identifier was given");
  return fieldsLock_.withLock([&]() -> ZQGoboPtr {
    auto found = embeddedGobos_.find(identifier);
    return found == embeddedGobos_.end() ? nullptr : found->second;
  });
}

std::optional<std::string> ZQFixtureProfile::RDMDeviceName() const {
  return fieldsLock_.withLock([&] { return rdmDeviceName_; });
}

std::optional<std::string> ZQFixtureProfile::RDMManufacturerName() const {
  return fieldsLock_.withLock([&] { return rdmManufacturerName_; });
}

void ZQFixtureProfile::setRDMIdentity(std::optional<std::string> deviceName,
                                      std::optional<std::string> manufacturerName, std::int64_t deviceID,
                                      std::int64_t manufacturerID) {
  fieldsLock_.withLock([&] {
    rdmDeviceName_ = std::move(deviceName);
    rdmManufacturerName_ = std::move(manufacturerName);
  });
  rdmDeviceID_.store(deviceID);
  rdmManufacturerID_.store(manufacturerID);
}

// ---------------------------------------------------------------------------
// Pan and tilt limits

double ZQFixtureProfile::minPanAngle() const {
  const double range = panRange() > 0 ? panRange() : 540;
  return -std::clamp(range, 90.0, 700.0) / 2;
}

double ZQFixtureProfile::maxPanAngle() const {
  return -minPanAngle();
}

namespace {
struct TiltLimits {
  double min;
  double max;
};
TiltLimits tiltLimits(double tiltRange, double tiltCenter) {
  const double range = std::max(tiltRange > 0 ? tiltRange : 270, 30.0);
  double center = std::fmod(tiltCenter + 180, 360) - 180;
  if (center < -180) center += 360;
  center = std::clamp(center, -range / 2, range / 2);
  return {std::min(center - range / 2, 0.0), std::max(center + range / 2, 0.0)};
}
}  // namespace

double ZQFixtureProfile::minTiltAngle() const {
  return tiltLimits(tiltRange(), tiltCenter()).min;
}
double ZQFixtureProfile::maxTiltAngle() const {
  return tiltLimits(tiltRange(), tiltCenter()).max;
}

// ---------------------------------------------------------------------------
// Guessing and migrations

ZQFixtureType ZQFixtureProfile::guessFixtureType() const {
  const Personalities list = personalities();
  if (list.empty()) return numberOfBeams() > 1 ? ZQFixtureType::LEDStrip : ZQFixtureType::unknown;
  bool intensity = false, pan = false, colorWheel = false, colorComponent = false, fog = false;
  for (const auto& personality : list) {
    intensity = intensity || personality->capabilityOfKind<ZQIntensityCapability>();
    pan = pan || personality->capabilityOfKind<ZQPanCapability>();
    colorWheel = colorWheel || personality->capabilityOfKind<ZQColorWheelCapability>();
    colorComponent = colorComponent || personality->capabilityOfKind<ZQColorComponentCapability>();
    fog = fog || personality->capabilityOfKind<ZQFogCapability>();
  }
  if (fog) return ZQFixtureType::fogMachine;
  if (pan) return ZQFixtureType::movingHead;
  if (numberOfBeams() > 1) return ZQFixtureType::LEDStrip;
  if (intensity && !colorWheel && !colorComponent) return ZQFixtureType::PAR;
  return ZQFixtureType::unknown;
}

ZQFixtureType ZQFixtureProfile::migrateFixtureType(ZQFixtureType type, const ZQBeamLayout& beamLayout) {
  if (static_cast<std::int64_t>(type) != 10) return type;
  return beamLayout.isSingleBeamOrStrip() ? ZQFixtureType::LEDStrip : ZQFixtureType::LEDMatrix;
}

ZQBeamShape ZQFixtureProfile::migrateAndCheckBeamShape(ZQBeamShape beamShape, ZQFixtureType type,
                                                       const ZQBeamLayout& beamLayout,
                                                       const std::optional<std::string>& docCreatorVersion) {
  if (docCreatorVersion && (type == ZQFixtureType::blinder || type == ZQFixtureType::strobe) &&
      ZQCompareVersionStrings(*docCreatorVersion, "3.2") < 0)
    beamShape = type == ZQFixtureType::strobe ? ZQBeamShape::flat : ZQBeamShape::round;
  if (beamShape == ZQBeamShape::flat && !beamLayout.supportsFlatBeamShapeForFixtureType(type))
    beamShape = ZQBeamShape::round;
  return beamShape;
}

// ---------------------------------------------------------------------------
// Key-value coding and description

std::expected<void, platform::Error> ZQFixtureProfile::setNilValueForKey(std::string_view key) {
  if (key == "beamSpread") {
    setBeamSpread(-1.0);
    return {};
  }
  if (key == "panRange") {
    setPanRange(0);
    return {};
  }
  if (key == "tiltRange") {
    setTiltRange(0);
    return {};
  }
  if (key == "tiltCenter") {
    setTiltCenter(0);
    return {};
  }
  return ObservableObject::setNilValueForKey(key);
}

std::string ZQFixtureProfile::description() const {
  return fmt::format("{} - {}", manufacturer(), name());
}

const platform::ObservableClass& ZQFixtureProfile::staticClass() {
  using P = ZQFixtureProfile;
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<P>("ZQFixtureProfile")
          .property("flexible", &P::isFlexible, &P::setFlexible)
          .property("UUID", &P::UUID, &P::setUUID)
          .property("revisionUUID", &P::revisionUUID, &P::setRevisionUUID)
          .property("type", &P::type, &P::setType)
          .property("name", &P::name, &P::setName)
          .property("manufacturer", &P::manufacturer, &P::setManufacturer)
          .property("sourceFilename", &P::sourceFilename, &P::setSourceFilename)
          .property("beamType", &P::beamType, &P::setBeamType)
          .property("beamSpread", &P::beamSpread, &P::setBeamSpread)
          .property("panRange", &P::panRange, &P::setPanRange)
          .property("panTime", &P::panTime, &P::setPanTime)
          .property("tiltRange", &P::tiltRange, &P::setTiltRange)
          .property("tiltCenter", &P::tiltCenter, &P::setTiltCenter)
          .property("tiltTime", &P::tiltTime, &P::setTiltTime)
          .property("comments", &P::comments, &P::setComments)
          .property("intensityMergeMode", &P::intensityMergeMode, &P::setIntensityMergeMode)
          .property("colorMergeMode", &P::colorMergeMode, &P::setColorMergeMode)
          .property("personalities", &P::personalities, &P::setPersonalities)
          .readOnly("beamsConfiguration", &P::beamsConfiguration)
          .readOnly("beamLayout", &P::beamLayout)
          .readOnly("numberOfBeams", &P::numberOfBeams)
          .readOnly<std::int64_t>(
              "numberOfPersonalities",
              [](const P& profile) { return std::int64_t(profile.numberOfPersonalities()); })
          .readOnly("isMutable", &P::isMutable)
          .dependsOn("numberOfBeams", {"beamsConfiguration"})
          .dependsOn("numberOfPersonalities", {"personalities"});
  return description;
}

// ---------------------------------------------------------------------------
// Archiving

void ZQFixtureProfile::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeUUID(UUID(), "UUID");
  // Every save is a new revision.
  coder.encodeUUID(platform::UUID::random(), "revisionUUID");
  coder.encodeBool(isFlexible(), "flexible");
  coder.encodeInt64(static_cast<std::int64_t>(type()), "type");
  coder.encodeString(name(), "name");
  coder.encodeString(manufacturer(), "manufacturer");
  if (auto filename = sourceFilename()) coder.encodeString(*filename, "sourceFilename");
  coder.encodeInt64(static_cast<std::int64_t>(beamType()), "beamType");
  // 0 in the file means "no spread"; a spread of 0 is written as 1000.
  const double spread = beamSpread();
  coder.encodeDouble(spread < 0 ? 0 : (spread == 0 ? 1000 : spread), "beamSpread");
  coder.encodeDouble(panRange(), "panRange");
  coder.encodeDouble(panTime(), "panTime");
  coder.encodeDouble(tiltRange(), "tiltRange");
  coder.encodeDouble(tiltCenter(), "tiltCenter");
  coder.encodeDouble(tiltTime(), "tiltTime");
  if (auto text = comments()) coder.encodeString(*text, "comments");
  if (auto info = additionalInfo()) {
    platform::ArchiveValue::Dictionary entries;
    for (const auto& [key, value] : *info) entries.emplace(key, platform::ArchiveValue(value));
    coder.encodeValue(platform::ArchiveValue(std::move(entries)), "additionalInfo");
  }
  const auto configuration = beamsConfiguration();
  coder.encodeObject(configuration->beamLayout()->objectForEncoding(), "beamLayout");
  if (auto data = configuration->encodedAdditionalBeams()) coder.encodeData(*data, "additionalBeamsData");
  coder.encodeInt64(static_cast<std::int64_t>(intensityMergeMode()), "intensityMergeMode");
  coder.encodeInt64(static_cast<std::int64_t>(colorMergeMode()), "colorMergeMode");
  coder.encodeArrayOfObjects(personalities(), "personalities");
  if (auto gobos = embeddedGobos(); !gobos.empty()) {
    platform::ArchiveValue::Dictionary entries;
    for (const auto& [identifier, gobo] : gobos) entries.emplace(identifier, platform::ArchiveValue(gobo));
    coder.encodeValue(platform::ArchiveValue(std::move(entries)), "embeddedGobos");
  }
}

bool ZQFixtureProfile::initWithCoder(platform::KeyedUnarchiver& coder) {
  using platform::KeyedArchiveError;
  using platform::makeArchiveError;

  // The version of the program that wrote the data, for the migrations.
  std::optional<std::string> creatorVersion =
      platform::DecodingContext::string("ZQFEDDocumentCreatorVersion");
  if (!creatorVersion) creatorVersion = platform::DecodingContext::string("ZQDocumentCreatorVersion");

  ZQFixtureType type = static_cast<ZQFixtureType>(coder.decodeInt64("type"));

  // Beams: the layout, or the beam list of data from before layouts.
  std::shared_ptr<ZQBeamsConfiguration> configuration;
  if (coder.containsValueForKey("beamLayout")) {
    auto object = coder.decodeObject("beamLayout", {ZQBeamLayout::decodedObjectsCommonSuperclass()});
    auto layout = ZQBeamLayout::initWithDecodedObject(object);
    // The layout's own decoder has logged why it refused the data.
    if (!layout)
      coder.failWithError(makeArchiveError(KeyedArchiveError::corruptArchive,
                                           "The beam layout of a fixture profile cannot be read."));
    configuration = std::make_shared<ZQBeamsConfiguration>(*layout);
    configuration->decodeAdditionalBeamsFromData(coder.decodeData("additionalBeamsData"));
  } else {
    auto beams =
        coder.decodeArrayOfObjectsOfClass<ZQBeam>("beams").value_or(std::vector<std::shared_ptr<ZQBeam>>{});
    configuration = ZQBeamsConfigurationFromBeams(beams, type);
  }

  type = migrateFixtureType(type, *configuration->beamLayout());
  if (creatorVersion && ZQCompareVersionStrings(*creatorVersion, "4.4") < 0) {
    auto layout = configuration->beamLayout();
    const auto shape = migrateAndCheckBeamShape(static_cast<ZQBeamShape>(coder.decodeInt64("beamShape")),
                                                type, *layout, creatorVersion);
    configuration->setBeamLayout(*layout->migrateToBeamShape(shape, type));
  }
  configuration = configuration->migrateForFixtureType(type);

  setUUID(coder.decodeUUID("UUID").value_or(platform::UUID::random()));
  setRevisionUUID(coder.decodeUUID("revisionUUID"));
  setFlexible(coder.decodeBool("flexible"));
  setType(type);
  setName(coder.decodeString("name").value_or(""));
  setManufacturer(coder.decodeString("manufacturer").value_or(""));
  setSourceFilename(coder.decodeString("sourceFilename"));
  setBeamType(static_cast<ZQBeamType>(coder.decodeInt64("beamType")));
  const double spread = coder.decodeDouble("beamSpread");
  setBeamSpread(std::abs(spread - 1000) < 0.1 ? 0 : (spread == 0 ? -1.0 : spread));
  setPanRange(coder.decodeDouble("panRange"));
  setPanTime(coder.decodeDouble("panTime"));
  setTiltRange(coder.decodeDouble("tiltRange"));
  setTiltCenter(coder.decodeDouble("tiltCenter"));
  setTiltTime(coder.decodeDouble("tiltTime"));
  setComments(coder.decodeString("comments"));
  const auto info =
      coder.decodeValue("additionalInfo", {platform::ValueClass::dictionary, platform::ValueClass::string});
  if (const auto* entries = info.dictionaryValue()) {
    AdditionalInfo additional;
    for (const auto& [key, value] : *entries) {
      const auto* text = std::get_if<std::string>(&key);
      if (text && value.stringValue()) additional.emplace(*text, *value.stringValue());
    }
    setAdditionalInfo(std::move(additional));
  }

  // Data that would stop the program later is refused here, with an error
  // that names it.
  const std::int64_t beams = configuration->numberOfBeams();
  if (beams <= 0) {
    const std::string message =
        fmt::format("Fixture profile has no beams (beam layout: {})!", layoutDescription(*configuration));
    platform::Logger::main().error("*** ERROR: {}", message);
    coder.failWithError(makeArchiveError(KeyedArchiveError::corruptArchive, message));
  }
  if (beams > kMaxNumberOfBeams)
    coder.failWithError(makeArchiveError(
        KeyedArchiveError::corruptArchive,
        fmt::format("A fixture profile has {} beams; beam indexes go up to {}.", beams, kMaxNumberOfBeams)));
  doSetBeamsConfiguration(configuration);

  setIntensityMergeMode(static_cast<ZQMergeMode>(coder.decodeInt64("intensityMergeMode")));
  setColorMergeMode(static_cast<ZQMergeMode>(coder.decodeInt64("colorMergeMode")));

  auto personalities = coder.decodeArrayOfObjectsOfClass<ZQPersonality>("personalities");
  if (!personalities || personalities->empty())
    coder.failWithError(
        makeArchiveError(KeyedArchiveError::corruptArchive, "A fixture profile has no personalities."));
  // A flexible profile is sized from its one mode: its other modes would
  // vanish when a fixture is patched, leaving fixtures on them without output.
  if (isFlexible() && personalities->size() != 1)
    coder.failWithError(makeArchiveError(KeyedArchiveError::corruptArchive,
                                         "Flexible fixture profiles cannot have multiple modes."));
  setPersonalities(std::move(*personalities));

  // Older migrations could leave capabilities on beams the profile no longer has.
  if (fixCapabilityBeamIndexesForBeams(beams))
    platform::Logger::main().error(
        "*** ERROR: Dropped capability beam indexes beyond the {} beams of \"{}\".", beams, description());

  const auto gobos = coder.decodeValue(
      "embeddedGobos",
      {platform::ValueClass::dictionary, platform::ValueClass::string, platform::classOf<ZQGobo>()});
  if (const auto* entries = gobos.dictionaryValue()) {
    EmbeddedGobos embedded;
    for (const auto& [key, value] : *entries) {
      const auto* identifier = std::get_if<std::string>(&key);
      if (auto gobo = value.objectAs<ZQGobo>(); identifier && gobo)
        embedded.emplace(*identifier, std::move(gobo));
    }
    setEmbeddedGobos(std::move(embedded));
  }
  return true;
}

// ---------------------------------------------------------------------------
// ZQMutableFixtureProfile

ZQMutableFixtureProfile::ZQMutableFixtureProfile() = default;

ZQMutableFixtureProfile::~ZQMutableFixtureProfile() {
  if (observing_) undoSupportHelper_.stopObservingObject(*this);
  typeObservation_.invalidate();
}

std::shared_ptr<ZQMutableFixtureProfile> ZQMutableFixtureProfile::profile() {
  auto profile = ZQFixtureProfileAccess::makeMutable();
  profile->startObserving();
  return profile;
}

std::shared_ptr<ZQMutableFixtureProfile> ZQMutableFixtureProfile::initWithFixtureProfile(
    const std::shared_ptr<const ZQFixtureProfile>& source) {
  if (!platform::softAssert(source != nullptr, "No fixture profile was given")) return nullptr;
  // Observation starts once the copy is complete: a copied type must not
  // fix the copied beams.
  auto copy = ZQFixtureProfileAccess::makeMutable();
  copy->copyFieldsFrom(*source);
  Personalities personalities;
  for (const auto& personality : source->personalities())
    personalities.push_back(ZQMutablePersonality::initWithPersonality(personality));
  copy->setPersonalities(std::move(personalities));
  copy->startObserving();
  return copy;
}

void ZQMutableFixtureProfile::startObserving() {
  if (observing_) return;
  observing_ = true;
  undoSupportHelper_.startObservingObject(*this);
  typeObservation_ = observe("type", platform::ObservingOptions::none,
                             [this](const platform::KeyValueChange&) { typeDidChange(); });
}

void ZQMutableFixtureProfile::typeDidChange() {
  fixBeamLayout();
  setBeamType(ZQDefaultBeamTypeForFixtureType(type()));
}

std::weak_ptr<ZQMutableFixtureProfile> ZQMutableFixtureProfile::ownerForPersonalities() {
  auto self = weak_from_this().lock();
  if (!self) return {};
  return std::static_pointer_cast<ZQMutableFixtureProfile>(std::move(self));
}

std::vector<std::shared_ptr<ZQBeam>> ZQMutableFixtureProfile::temporaryBeams() const {
  return temporaryBeamsLock_.withLock([&] { return temporaryBeams_; });
}

void ZQMutableFixtureProfile::setTemporaryBeams(std::vector<std::shared_ptr<ZQBeam>> beams) {
  temporaryBeamsLock_.withLock([&] { temporaryBeams_ = std::move(beams); });
}

void ZQMutableFixtureProfile::insertPersonality(std::shared_ptr<ZQPersonality> personality,
                                                std::size_t index) {
  if (!platform::softAssert(personality != nullptr, "No personality was given to insert")) return;
  Personalities list = personalities();
  if (!platform::softAssert(index <= list.size(),
                            "The personality index is past the end of the personalities"))
    return;
  list.insert(list.begin() + std::ptrdiff_t(index), std::move(personality));
  setPersonalities(std::move(list));
}

void ZQMutableFixtureProfile::removePersonalityAtIndex(std::size_t index) {
  Personalities list = personalities();
  if (!platform::softAssert(index < list.size(), "The personality index is past the last personality"))
    return;
  if (list.size() < 2) {
    platform::softAssert(false, "Attempt to remove the last fixture personality!");
    return;
  }
  list.erase(list.begin() + std::ptrdiff_t(index));
  setPersonalities(std::move(list));
}

std::shared_ptr<ZQMutablePersonality> ZQMutableFixtureProfile::mutablePersonalityAtIndex(
    std::size_t index) const {
  return std::dynamic_pointer_cast<ZQMutablePersonality>(personalityAtIndex(index));
}

platform::UndoManager* ZQMutableFixtureProfile::undoManager() const {
  const auto owner = document();
  return owner ? owner->undoManager() : nullptr;
}

std::vector<std::string> ZQMutableFixtureProfile::keysToObserveForUndo() const {
  return {"flexible",           "type",          "name",      "manufacturer", "beamType", "beamSpread",
          "panRange",           "panTime",       "tiltRange", "tiltCenter",   "tiltTime", "comments",
          "intensityMergeMode", "colorMergeMode"};
}

std::optional<std::string> ZQMutableFixtureProfile::classLocalizedUndoActionNameForKey(
    std::string_view key) const {
  return platform::localizedString("FED-UndoAction-FixtureProfile-" + std::string(key));
}

// ---------------------------------------------------------------------------

void registerFixtureProfileArchivedClasses() {
  auto& registry = platform::ClassRegistry::shared();
  registry.registerClass<ZQFixtureProfile>(
      "ZQFixtureProfile", {.make = [](platform::KeyedUnarchiver&) -> std::shared_ptr<platform::Archivable> {
        return ZQFixtureProfileAccess::makeImmutable();
      }});
  // Written under "ZQFixtureProfile"; reading always makes the immutable class.
  registry.registerClass<ZQMutableFixtureProfile, ZQFixtureProfile>(
      "ZQMutableFixtureProfile",
      {.archivedAs = "ZQFixtureProfile", .make = [](platform::KeyedUnarchiver&) {
         return std::shared_ptr<platform::Archivable>(ZQFixtureProfileAccess::makeImmutable());
       }});
}

}  // namespace tarnovel
