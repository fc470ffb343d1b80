#pragma once

// The patch as the patching screen edits it: one descriptor per DMX universe
// or Hue bridge, holding fixture descriptors (DMX) or room descriptors with
// light descriptors (Hue). Plain values: the screen edits a working copy and
// the document applies it (Document::applyPatching), and the document gives
// its current patch as descriptors (Document::universePatchingDescriptors).

#include "platform/coding/CodingValue.h"
#include "platform/core/UUID.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarnovel {

class DMXFixture;
class DMXUniverse;
class HueFixture;
class HueFixtureGroup;
class HueUniverse;
class ZQFixtureProfile;

// Which fixture a new fixture was duplicated from and whether it takes over
// that fixture's preset data.
struct FixtureAncestryInfo {
  platform::UUID originalFixtureID;
  bool shouldAdoptData = false;
  friend bool operator==(const FixtureAncestryInfo&, const FixtureAncestryInfo&) = default;
};

// From the UUID of each fixture made by the last patch application; never
// stored in the project.
using FixtureAncestryTable = std::map<platform::UUID, FixtureAncestryInfo>;

// The values a new fixture copies (Fixture's initialiser) and the patch
// bookkeeping.
struct FixturePatchingDescriptor {
  platform::UUID fixtureID = platform::UUID::random();
  std::string shortName;
  std::int64_t instanceCount = 1;
  std::string comments;
  bool isDisabled = false;
  // Set for a fixture the patch adds; cleared once it is made.
  bool isNewFixture = false;
  std::optional<FixtureAncestryInfo> ancestryInfo;
};

struct DMXFixturePatchingDescriptor : FixturePatchingDescriptor {
  std::shared_ptr<const ZQFixtureProfile> fixtureProfile;
  std::int64_t personalityIndex = 0;
  std::int64_t flexWidth = 1;
  std::int64_t flexHeight = 1;
  // Counted from 0.
  std::uint64_t address = 0;
  std::string externalReference;

  static DMXFixturePatchingDescriptor initWithFixture(const DMXFixture& fixture);
};

struct DMXUniversePatchingDescriptor {
  platform::UUID uuid = platform::UUID::random();
  std::int64_t universeIndex = 1;
  std::string label;
  std::int64_t plugInID = 0;
  std::optional<std::string> deviceID;
  std::int64_t deviceAlias = 0;
  std::int64_t portID = 0;
  std::int64_t direction = 1;
  double refreshRate = 40;
  std::int64_t priority = 100;
  std::optional<std::string> lastKnownDeviceName;
  std::vector<DMXFixturePatchingDescriptor> dmxFixturePatchingDescriptors;

  // With the flag, a descriptor of each of the universe's fixtures in its order.
  static DMXUniversePatchingDescriptor initWithUniverse(const DMXUniverse& universe, bool withFixtures);
};

struct HueFixturePatchingDescriptor : FixturePatchingDescriptor {
  std::string deviceID;
  std::string deviceName;
  std::string productName;
  std::string manufacturerName;
  std::string modelID;
  std::string archetype;
  platform::CodingDictionary capabilities;
  std::string address;

  static HueFixturePatchingDescriptor initWithFixture(const HueFixture& fixture);
};

struct HueRoomPatchingDescriptor {
  std::string roomID;
  std::string roomName;
  std::vector<HueFixturePatchingDescriptor> hueFixturePatchingDescriptors;

  static HueRoomPatchingDescriptor initWithGroup(const HueFixtureGroup& group, bool withFixtures);
};

struct HueUniversePatchingDescriptor {
  platform::UUID uuid = platform::UUID::random();
  std::string bridgeID;
  std::string modelID;
  std::string bridgeName;
  std::string lastKnownHostName;
  std::int64_t lastKnownPort = 0;
  std::string userName;
  std::string clientKey;
  std::vector<HueRoomPatchingDescriptor> hueRoomPatchingDescriptors;

  static HueUniversePatchingDescriptor initWithUniverse(const HueUniverse& universe, bool withFixtures);
};

using UniversePatchingDescriptor = std::variant<DMXUniversePatchingDescriptor, HueUniversePatchingDescriptor>;

// The UUID of the universe a descriptor stands for.
platform::UUID universeUUID(const UniversePatchingDescriptor& descriptor);

}  // namespace tarnovel
