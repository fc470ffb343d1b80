#include "app/document/PatchingDescriptors.h"

#include "app/document/DMXFixture.h"
#include "app/document/HueFixture.h"

namespace tarnovel {

namespace {

void takeFixture(FixturePatchingDescriptor& descriptor, const Fixture& fixture) {
  descriptor.fixtureID = fixture.uuid();
  descriptor.shortName = fixture.shortName();
  descriptor.instanceCount = fixture.instanceCount();
  descriptor.comments = fixture.comments();
  descriptor.isDisabled = fixture.isDisabled();
  descriptor.isNewFixture = false;
}

}  // namespace

DMXFixturePatchingDescriptor DMXFixturePatchingDescriptor::initWithFixture(const DMXFixture& fixture) {
  DMXFixturePatchingDescriptor descriptor;
  takeFixture(descriptor, fixture);
  descriptor.fixtureProfile = fixture.profile();
  descriptor.personalityIndex = fixture.personalityIndex();
  descriptor.flexWidth = fixture.flexWidth();
  descriptor.flexHeight = fixture.flexHeight();
  descriptor.address = static_cast<std::uint64_t>(fixture.address());
  descriptor.externalReference = fixture.externalReference();
  return descriptor;
}

DMXUniversePatchingDescriptor DMXUniversePatchingDescriptor::initWithUniverse(const DMXUniverse& universe,
                                                                              bool withFixtures) {
  DMXUniversePatchingDescriptor descriptor;
  descriptor.uuid = universe.uuid();
  descriptor.universeIndex = universe.index();
  descriptor.label = universe.label;
  descriptor.plugInID = universe.plugInID;
  descriptor.deviceID = universe.deviceID;
  descriptor.deviceAlias = universe.deviceAlias;
  descriptor.portID = universe.portID;
  descriptor.direction = universe.direction;
  descriptor.refreshRate = universe.refreshRate;
  descriptor.priority = universe.priority;
  descriptor.lastKnownDeviceName = universe.lastKnownDeviceName;
  if (withFixtures)
    for (const auto& fixture : universe.dmxFixtures())
      descriptor.dmxFixturePatchingDescriptors.push_back(
          DMXFixturePatchingDescriptor::initWithFixture(*fixture));
  return descriptor;
}

HueFixturePatchingDescriptor HueFixturePatchingDescriptor::initWithFixture(const HueFixture& fixture) {
  HueFixturePatchingDescriptor descriptor;
  takeFixture(descriptor, fixture);
  descriptor.deviceID = fixture.deviceID();
  descriptor.deviceName = fixture.deviceName();
  descriptor.productName = fixture.productName();
  descriptor.manufacturerName = fixture.manufacturerName();
  descriptor.modelID = fixture.modelID();
  descriptor.archetype = fixture.archetype();
  descriptor.capabilities = fixture.capabilities();
  descriptor.address = fixture.address();
  return descriptor;
}

HueRoomPatchingDescriptor HueRoomPatchingDescriptor::initWithGroup(const HueFixtureGroup& group,
                                                                   bool withFixtures) {
  HueRoomPatchingDescriptor descriptor;
  descriptor.roomID = group.roomID();
  descriptor.roomName = group.roomName();
  if (withFixtures)
    for (const auto& light : group.hueFixtures())
      descriptor.hueFixturePatchingDescriptors.push_back(
          HueFixturePatchingDescriptor::initWithFixture(*light));
  return descriptor;
}

HueUniversePatchingDescriptor HueUniversePatchingDescriptor::initWithUniverse(const HueUniverse& universe,
                                                                              bool withFixtures) {
  HueUniversePatchingDescriptor descriptor;
  descriptor.uuid = universe.uuid();
  descriptor.bridgeID = universe.bridgeID();
  descriptor.modelID = universe.modelID;
  descriptor.bridgeName = universe.bridgeName();
  descriptor.lastKnownHostName = universe.lastKnownHostName;
  descriptor.lastKnownPort = universe.lastKnownPort;
  descriptor.userName = universe.userName;
  descriptor.clientKey = universe.clientKey;
  for (const auto& group : universe.fixtureGroups())
    descriptor.hueRoomPatchingDescriptors.push_back(
        HueRoomPatchingDescriptor::initWithGroup(*group, withFixtures));
  return descriptor;
}

platform::UUID universeUUID(const UniversePatchingDescriptor& descriptor) {
  return std::visit([](const auto& universe) { return universe.uuid; }, descriptor);
}

}  // namespace tarnovel
