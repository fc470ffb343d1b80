#include "app/document/DMXFixture.h"

#include "BeamLayouts/ZQBeamLayout.h"
#include "BeamLayouts/ZQBeamsConfiguration.h"
#include "app/document/PatchingDescriptors.h"
#include "app/document/ServiceSlot.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <fmt/core.h>
#include <algorithm>

namespace tarnovel {

namespace {

// A stored flex size below 2 (0, 1 or negative) is 1.
std::int64_t flexDimension(std::int64_t value) {
  return value < 2 ? 1 : value;
}

}  // namespace

std::string manufacturerDisplayNameOf(std::string_view manufacturer) {
  if (auto names = ServiceSlot<ManufacturerNames>::current()) return names->displayName(manufacturer);
  if (manufacturer.empty()) return platform::localizedString("UnknownManufacturerDisplayName");
  return std::string(manufacturer);
}

std::shared_ptr<DMXFixture> DMXFixture::initWithPatchingDescriptor(
    const DMXFixturePatchingDescriptor& descriptor) {
  auto fixture = std::make_shared<DMXFixture>();
  if (descriptor.fixtureProfile) fixture->profileUUID_ = descriptor.fixtureProfile->UUID();
  fixture->personalityIndex_.setValue(std::max<std::int64_t>(descriptor.personalityIndex, 0));
  fixture->flexWidth_.setValue(flexDimension(descriptor.flexWidth));
  fixture->flexHeight_.setValue(flexDimension(descriptor.flexHeight));
  fixture->address_.setValue(descriptor.address);
  fixture->externalReference_ = descriptor.externalReference;
  fixture->takeDescriptor(descriptor);
  return fixture;
}

std::int64_t DMXFixture::footprint() const {
  auto personality = this->personality();
  if (!personality) return 0;
  auto profile = this->profile();
  if (profile && profile->isFlexible())
    return static_cast<std::int64_t>(personality->footprintForFlexWidth(
        static_cast<std::uint64_t>(flexWidth()), static_cast<std::uint64_t>(flexHeight())));
  return static_cast<std::int64_t>(personality->footprint());
}

bool DMXFixture::isOnInputUniverse() const {
  auto universe = dmxUniverse();
  return universe && universe->direction == 0;
}

void DMXFixture::copyProperties(const DMXFixturePatchingDescriptor& descriptor) {
  if (descriptor.fixtureProfile) profileUUID_ = descriptor.fixtureProfile->UUID();
  personalityIndex_.setValue(std::max<std::int64_t>(descriptor.personalityIndex, 0));
  flexWidth_.setValue(flexDimension(descriptor.flexWidth));
  flexHeight_.setValue(flexDimension(descriptor.flexHeight));
  address_.setValue(descriptor.address);
  setShortName(descriptor.shortName);
  setInstanceCount(std::max<std::int64_t>(descriptor.instanceCount, 1));
  externalReference_ = descriptor.externalReference;
  setComments(descriptor.comments);
  setIsDisabled(descriptor.isDisabled);
}

void DMXFixture::updatePersonality() {
  auto profile = this->profile();
  if (!profile) return;
  if (personalityIndex() >= static_cast<std::int64_t>(profile->numberOfPersonalities()))
    personalityIndex_.setValue(0);
}

void DMXFixture::migrateUniverseIndexToUUIDWithUniverses(const UniversesStore& universes) {
  if (obsoleteUniverseIndex_ == 0) return;
  for (const auto& universe : universes.allDMXUniverses())
    if (universe->index() == obsoleteUniverseIndex_) {
      universeUUID_ = universe->uuid();
      return;
    }
  platform::Logger::main().error("*** ERROR: Could not find universe with index {} for fixture {}.",
                                 obsoleteUniverseIndex_, shortName());
}

std::shared_ptr<Universe> DMXFixture::universe() const {
  return dmxUniverse();
}

ZQFixtureType DMXFixture::fixtureType() const {
  auto profile = this->profile();
  return profile ? profile->type() : ZQFixtureType{};
}

std::string DMXFixture::manufacturerDisplayName() const {
  auto profile = this->profile();
  return manufacturerDisplayNameOf(profile ? profile->manufacturer() : std::string());
}

std::string DMXFixture::modelDisplayName() const {
  auto profile = this->profile();
  return profile ? profile->name() : std::string();
}

std::string DMXFixture::modelAndModeDisplayName() const {
  auto profile = this->profile();
  if (!profile) return {};
  if (profile->numberOfPersonalities() == 1) return profile->name();
  return profile->name() + ", " + profile->displayNameForPersonality(personality());
}

std::string DMXFixture::profileAndModeIdentifier() const {
  return profileUUID_.uuidString() + "/" + std::to_string(personalityIndex());
}

std::string DMXFixture::locationDescription() const {
  auto universe = dmxUniverse();
  const std::string universeName = universe ? universe->displayName() : "?";
  const auto start = static_cast<std::uint64_t>(address()) + 1;
  const auto count = static_cast<std::uint64_t>(footprint());
  const std::string range =
      count == 1 ? platform::formatString(platform::localizedString("Generic-ChannelRange-1Channel"), {start})
                 : platform::formatString(platform::localizedString("Generic-ChannelRange-nChannels"),
                                          {start, start + count - 1});
  return universeName + ", " + range;
}

BeamsConfiguration DMXFixture::beamsConfiguration() const {
  auto profile = this->profile();
  if (!profile) return BeamsConfiguration();
  auto configuration = profile->beamsConfiguration();
  if (!configuration) return BeamsConfiguration();
  if (!profile->isFlexible()) return configuration->wrappedConfiguration();
  auto current = configuration->beamLayout();
  auto layout = ZQBeamLayout::beamLayoutForFixtureType(profile->type(), flexWidth(), flexHeight(),
                                                       current ? current->beamShape() : ZQBeamShape{});
  if (!layout) return configuration->wrappedConfiguration();
  ZQBeamsConfiguration laidOut(configuration->wrappedConfiguration());
  laidOut.setBeamLayout(*layout);
  return laidOut.wrappedConfiguration();
}

std::int64_t DMXFixture::numberOfBeams() const {
  auto profile = this->profile();
  if (!profile) return 1;
  if (profile->isFlexible()) return flexWidth() * flexHeight();
  return profile->numberOfBeams();
}

std::int64_t DMXFixture::numberOfMainBeams() const {
  auto profile = this->profile();
  if (!profile) return 1;
  if (profile->isFlexible()) return flexWidth() * flexHeight();
  auto configuration = profile->beamsConfiguration();
  return configuration ? configuration->numberOfMainBeams() : 1;
}

std::int64_t DMXFixture::beamType() const {
  auto profile = this->profile();
  return profile ? static_cast<std::int64_t>(profile->beamType()) : 0;
}

double DMXFixture::beamSpread() const {
  auto profile = this->profile();
  return profile ? profile->beamSpread() : 0;
}

ClosedRange<double> DMXFixture::panRange() const {
  auto profile = this->profile();
  if (!profile) return {0, 0};
  return {profile->minPanAngle(), std::max(profile->minPanAngle(), profile->maxPanAngle())};
}

ClosedRange<double> DMXFixture::tiltRange() const {
  auto profile = this->profile();
  if (!profile) return {0, 0};
  return {profile->minTiltAngle(), std::max(profile->minTiltAngle(), profile->maxTiltAngle())};
}

void DMXFixture::encodeWithCoder(platform::KeyedArchiver& coder) const {
  encodeFixtureKeys(coder);
  coder.encodeConditionalObject(dmxUniverse(), "universe");
  if (universeUUID_)
    coder.encodeUUID(*universeUUID_, "universeUUID");
  else
    coder.encodeNil("universeUUID");
  coder.encodeUUID(profileUUID_, "fixtureProfileUUID");
  coder.encodeInt64(personalityIndex(), "personalityIndex");
  coder.encodeInt64(flexWidth(), "flexWidth");
  coder.encodeInt64(flexHeight(), "flexHeight");
  coder.encodeInt64(address(), "address");
  coder.encodeString(externalReference_, "externalReference");
}

bool DMXFixture::initWithCoder(platform::KeyedUnarchiver& coder) {
  auto profileUUID = coder.decodeUUID("fixtureProfileUUID");
  if (!profileUUID) return false;
  profileUUID_ = *profileUUID;
  if (coder.containsValueForKey("universeIndex"))
    obsoleteUniverseIndex_ = coder.decodeInt64("universeIndex");
  else
    universeUUID_ = coder.decodeUUID("universeUUID");
  dmxUniverse_.setValue(coder.decodeObjectOfClass<DMXUniverse>("universe"));
  const std::int64_t personalityIndex = coder.decodeInt64("personalityIndex");
  flexWidth_.setValue(flexDimension(coder.decodeInt64("flexWidth")));
  flexHeight_.setValue(flexDimension(coder.decodeInt64("flexHeight")));
  const std::int64_t address = coder.decodeInt64("address");
  externalReference_ = coder.decodeString("externalReference").value_or("");
  // Data from a file: a negative mode index or address makes no fixture.
  if (personalityIndex < 0 || address < 0) return false;
  personalityIndex_.setValue(personalityIndex);
  address_.setValue(static_cast<std::uint64_t>(address));
  return decodeFixtureKeys(coder);
}

// ---- Universe

std::shared_ptr<DMXUniverse> DMXUniverse::initWithUUID(const platform::UUID& uuid) {
  auto universe = std::make_shared<DMXUniverse>();
  universe->setUUID(uuid);
  return universe;
}

void DMXUniverse::copyProperties(const DMXUniversePatchingDescriptor& descriptor) {
  setIndex(descriptor.universeIndex);
  label = descriptor.label;
  plugInID = descriptor.plugInID;
  deviceID = descriptor.deviceID;
  deviceAlias = descriptor.deviceAlias;
  portID = descriptor.portID;
  direction = descriptor.direction;
  refreshRate = descriptor.refreshRate;
  priority = descriptor.priority;
  lastKnownDeviceName = descriptor.lastKnownDeviceName;
}

std::string DMXUniverse::displayName() const {
  if (!label.empty()) return label;
  return platform::localizedString("Generic-Universe") + " " + std::to_string(index());
}

std::vector<std::shared_ptr<Fixture>> DMXUniverse::fixtures() const {
  auto dmx = dmxFixtures();
  return {dmx.begin(), dmx.end()};
}

std::string DMXUniverse::description() const {
  return "<U" + std::to_string(index()) + ">";
}

void DMXUniverse::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeUUID(uuid(), "UUID");
  coder.encodeInt64(index(), "index");
  coder.encodeString(label, "label");
  coder.encodeArrayOfObjects(dmxFixtures(), "fixtures");
  coder.encodeInt64(plugInID, "plugInID");
  if (deviceID)
    coder.encodeString(*deviceID, "deviceID");
  else
    coder.encodeNil("deviceID");
  coder.encodeInt64(deviceAlias, "deviceAlias");
  coder.encodeInt64(portID, "portID");
  coder.encodeInt64(direction, "direction");
  coder.encodeDouble(refreshRate, "refreshRate");
  coder.encodeInt64(priority, "priority");
  if (lastKnownDeviceName)
    coder.encodeString(*lastKnownDeviceName, "lastKnownDeviceName");
  else
    coder.encodeNil("lastKnownDeviceName");
}

bool DMXUniverse::initWithCoder(platform::KeyedUnarchiver& coder) {
  setIndex(coder.decodeInt64("index"));
  label = coder.decodeString("label").value_or("");
  // A fixture that cannot be read makes no universe: reading on without it
  // would drop the fixture, and its presets' data with it, at the next save.
  auto fixtures = coder.decodeArrayOfObjectsOfClass<DMXFixture>("fixtures");
  if (!fixtures && coder.containsValueForKey("fixtures")) return false;
  setDMXFixtures(std::move(fixtures).value_or(std::vector<std::shared_ptr<DMXFixture>>{}));
  plugInID = coder.decodeInt64("plugInID");
  deviceID = coder.decodeString("deviceID");
  deviceAlias = coder.decodeInt64("deviceAlias");
  portID = coder.decodeInt64("portID");
  if (coder.containsValueForKey("direction")) direction = coder.decodeInt64("direction");
  refreshRate = coder.decodeDouble("refreshRate");
  if (coder.containsValueForKey("priority")) priority = coder.decodeInt64("priority");
  lastKnownDeviceName = coder.decodeString("lastKnownDeviceName");
  decodeUniverseUUID(coder);
  return true;
}

}  // namespace tarnovel
