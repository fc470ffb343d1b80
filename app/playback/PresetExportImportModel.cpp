#include "app/playback/PresetExportImportModel.h"

#include "TarnovelBase/ZQCompareVersionStrings.h"
#include "app/document/DMXFixture.h"
#include "app/document/HueFixture.h"
#include "app/document/ZQPresetListNode.h"
#include "app/playback/Preset.h"
#include "app/playback/Sequence.h"
#include "platform/archive/DecodingContext.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Version.h"
#include "platform/log/Log.h"
#include "profiles/ZQFixtureProfile.h"

#include <fmt/format.h>

#include <unordered_set>

namespace tarnovel {

using platform::ArchiveValue;
using platform::ValueClass;

namespace {

constexpr std::string_view kCreatedBefore5_3 = "ZQDocumentCreatedBefore5_3";
constexpr std::string_view kDMXDescriptionsFailure = "Unable to parse DMX fixture descriptions.";
constexpr std::string_view kHueDescriptionsFailure = "Unable to parse Hue fixture descriptions.";
constexpr std::string_view kNodesFailure = "Unable to parse preset list nodes.";

// ---- Reading the fields of a description dictionary

class FieldReader {
 public:
  explicit FieldReader(const ArchiveValue& value) : entries_(value.dictionaryValue()) {}
  bool isDictionary() const { return entries_ != nullptr; }

  const ArchiveValue* field(std::string_view name) const {
    if (!entries_) return nullptr;
    const auto found = entries_->find(ArchiveValue::Key(std::string(name)));
    return found == entries_->end() ? nullptr : &found->second;
  }
  std::optional<std::string> text(std::string_view name) const {
    const ArchiveValue* value = field(name);
    const std::string* text = value ? value->stringValue() : nullptr;
    return text ? std::optional<std::string>(*text) : std::nullopt;
  }
  std::optional<platform::UUID> uuid(std::string_view name) const {
    auto text = this->text(name);
    return text ? platform::UUID::fromString(*text) : std::nullopt;
  }
  // Integers only: a real or a Boolean is another type.
  std::optional<std::int64_t> integer(std::string_view name) const {
    const ArchiveValue* value = field(name);
    if (!value || value->kind() != ArchiveValue::Kind::integer) return std::nullopt;
    return value->integerValue();
  }

 private:
  const ArchiveValue::Dictionary* entries_;
};

ArchiveValue dictionary(std::initializer_list<std::pair<const char*, ArchiveValue>> fields) {
  ArchiveValue::Dictionary entries;
  for (const auto& [name, value] : fields) entries.emplace(std::string(name), value);
  return ArchiveValue(std::move(entries));
}

// ---- Nodes from outside

struct NodeCheck {
  std::unordered_set<const ZQTreeNode*> groupsSeen;
  std::optional<std::string> failure;

  void fail(std::string reason) {
    if (!failure) failure = std::move(reason);
  }

  // The kinds a preset list holds, each group or sequence in one place.
  void check(const ZQTreeNode& node) {
    if (failure) return;
    const bool isPreset = dynamic_cast<const Preset*>(&node) != nullptr;
    const auto* group = dynamic_cast<const ZQPresetGroup*>(&node);
    if (!isPreset && (!group || dynamic_cast<const ZQRootPresetGroup*>(&node)))
      return fail(fmt::format("\"{}\" is no preset, group or sequence.", node.description()));
    if (isPreset) return;
    if (!groupsSeen.insert(&node).second)
      return fail(fmt::format("The group \"{}\" is in the file twice.", node.description()));
    const bool isSequence = dynamic_cast<const Sequence*>(&node) != nullptr;
    for (const auto& child : node.childNodes()) {
      if (!child) return fail("A group has an empty child.");
      if (isSequence && !dynamic_cast<const Preset*>(child.get()))
        return fail(fmt::format("The sequence \"{}\" has a step that is no preset.", node.description()));
      check(*child);
    }
  }
};

// Why the nodes cannot go into a preset list, or none.
std::optional<std::string> checkNodes(const PresetExportImportModel::Nodes& nodes) {
  NodeCheck check;
  std::unordered_set<const ZQTreeNode*> listed;
  for (const auto& node : nodes) {
    if (!node) return "The list of nodes has an empty entry.";
    if (!listed.insert(node.get()).second) return fmt::format("\"{}\" is listed twice.", node->description());
  }
  for (const auto& node : nodes) check.check(*node);
  return check.failure;
}

template <class Description>
std::optional<std::vector<Description>> decodeDescriptions(platform::KeyedUnarchiver& coder,
                                                           std::string_view key) {
  auto read = coder.read([&](platform::KeyedUnarchiver& reader) {
    return reader.decodeValue(
        key, {ValueClass::array, ValueClass::dictionary, ValueClass::string, ValueClass::number},
        platform::OnRefusal::readAsMissing);
  });
  if (!read) return std::nullopt;
  const ArchiveValue::Array* elements = read->arrayValue();
  if (!elements) return std::nullopt;
  std::vector<Description> descriptions;
  descriptions.reserve(elements->size());
  for (const auto& element : *elements) {
    auto description = Description::fromPropertyList(element);
    if (!description) return std::nullopt;
    descriptions.push_back(std::move(*description));
  }
  return descriptions;
}

}  // namespace

std::string presetFileTypeIdentifier() {
  return std::string(platform::kReverseDomainIdentifier) + ".tarnovel.presets";
}

// ---- Descriptions

DMXFixtureDescription DMXFixtureDescription::fromFixture(const DMXFixture& fixture) {
  DMXFixtureDescription description;
  description.uuid = fixture.uuid();
  description.shortName = fixture.shortName();
  description.profileUUID = fixture.profileUUID();
  description.personalityIndex = fixture.personalityIndex();
  if (auto profile = fixture.profile()) {
    description.type = static_cast<std::int64_t>(profile->type());
    description.profileName = profile->name();
    description.manufacturer = profile->manufacturer();
  } else {
    description.type = static_cast<std::int64_t>(ZQFixtureType::unknown);
  }
  return description;
}

ArchiveValue DMXFixtureDescription::propertyList() const {
  return dictionary({{"uuid", uuid.uuidString()},
                     {"shortName", shortName},
                     {"type", type},
                     {"profileUUID", profileUUID.uuidString()},
                     {"profileName", profileName},
                     {"manufacturer", manufacturer},
                     {"personalityIndex", personalityIndex}});
}

std::optional<DMXFixtureDescription> DMXFixtureDescription::fromPropertyList(const ArchiveValue& value) {
  const FieldReader fields(value);
  auto uuid = fields.uuid("uuid");
  auto shortName = fields.text("shortName");
  auto type = fields.integer("type");
  auto profileUUID = fields.uuid("profileUUID");
  auto profileName = fields.text("profileName");
  auto manufacturer = fields.text("manufacturer");
  auto personalityIndex = fields.integer("personalityIndex");
  if (!uuid || !shortName || !type || !profileUUID || !profileName || !manufacturer || !personalityIndex)
    return std::nullopt;
  return DMXFixtureDescription{*uuid,         *shortName,       *type, *profileUUID, std::move(*profileName),
                               *manufacturer, *personalityIndex};
}

HueFixtureDescription HueFixtureDescription::fromFixture(const HueFixture& fixture) {
  return {fixture.uuid(),        fixture.shortName(),        fixture.deviceName(),
          fixture.productName(), fixture.manufacturerName(), fixture.modelID(),
          fixture.archetype()};
}

ArchiveValue HueFixtureDescription::propertyList() const {
  return dictionary({{"uuid", uuid.uuidString()},
                     {"shortName", shortName},
                     {"deviceName", deviceName},
                     {"productName", productName},
                     {"manufacturerName", manufacturerName},
                     {"modelID", modelID},
                     {"archetype", archetype}});
}

std::optional<HueFixtureDescription> HueFixtureDescription::fromPropertyList(const ArchiveValue& value) {
  const FieldReader fields(value);
  auto uuid = fields.uuid("uuid");
  auto shortName = fields.text("shortName");
  auto deviceName = fields.text("deviceName");
  auto productName = fields.text("productName");
  auto manufacturerName = fields.text("manufacturerName");
  auto modelID = fields.text("modelID");
  auto archetype = fields.text("archetype");
  if (!uuid || !shortName || !deviceName || !productName || !manufacturerName || !modelID || !archetype)
    return std::nullopt;
  return HueFixtureDescription{*uuid,    *shortName, *deviceName, *productName, *manufacturerName,
                               *modelID, *archetype};
}

const platform::UUID& FixtureDescription::uuid() const {
  return std::visit([](const auto& description) -> const platform::UUID& { return description.uuid; },
                    description_);
}

const std::string& FixtureDescription::shortName() const {
  return std::visit([](const auto& description) -> const std::string& { return description.shortName; },
                    description_);
}

std::string FixtureDescription::displayManufacturer() const {
  if (const auto* description = dmx()) return manufacturerDisplayNameOf(description->manufacturer);
  return hue()->manufacturerName;
}

std::string FixtureDescription::displayModel() const {
  if (const auto* description = dmx()) return description->profileName;
  return hue()->productName;
}

std::string FixtureDescription::modelKey() const {
  if (const auto* description = dmx())
    return description->profileUUID.uuidString() + "/" + std::to_string(description->personalityIndex);
  return hue()->modelID;
}

// ---- The file

namespace PresetExportImportModel {

std::expected<platform::Data, TarnovelError> encodeFile(const Nodes& nodes,
                                                        const std::vector<std::shared_ptr<Fixture>>& fixtures,
                                                        std::string_view creatorVersion) {
  ArchiveValue::Array dmxDescriptions;
  ArchiveValue::Array hueDescriptions;
  for (const auto& fixture : fixtures)
    if (const auto* dmx = dynamic_cast<const DMXFixture*>(fixture.get()))
      dmxDescriptions.push_back(DMXFixtureDescription::fromFixture(*dmx).propertyList());
  for (const auto& fixture : fixtures)
    if (const auto* hue = dynamic_cast<const HueFixture*>(fixture.get()))
      hueDescriptions.push_back(HueFixtureDescription::fromFixture(*hue).propertyList());

  platform::KeyedArchiver archiver;
  const std::string_view version = creatorVersion.empty() ? platform::kBuildVersion : creatorVersion;
  archiver.encodeString(version, "creatorAppVersion");
  archiver.encodeString(kPresetFileRequiredAppVersion, "requiredAppVersion");
  archiver.encodeValue(ArchiveValue(std::move(dmxDescriptions)), "dmxFixtureDescriptions");
  archiver.encodeValue(ArchiveValue(std::move(hueDescriptions)), "hueFixtureDescriptions");
  archiver.encodeArrayOfObjects(nodes, "nodes");
  auto bytes = archiver.finishEncoding();
  if (!bytes) return std::unexpected(TarnovelError::generic(bytes.error().debugDescription()));
  return std::move(*bytes);
}

std::expected<DecodedFile, ReadError> decodeFile(std::span<const std::uint8_t> bytes,
                                                 std::string_view runningVersion) {
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(bytes);
  if (!unarchiver) return std::unexpected(ReadError(std::move(unarchiver.error())));
  auto& coder = *unarchiver;

  // A version key holding anything but text counts as absent.
  auto versionText = [&](std::string_view key, std::string_view absent) {
    auto read = coder.read([&](platform::KeyedUnarchiver& reader) {
      return reader.decodeValue(key, {ValueClass::string}, platform::OnRefusal::readAsMissing);
    });
    const std::string* text = read ? read->stringValue() : nullptr;
    return text ? *text : std::string(absent);
  };
  const std::string creatorVersion = versionText("creatorAppVersion", "0.0");
  const std::string requiredVersion = versionText("requiredAppVersion", "5.0");
  const std::string_view running = runningVersion.empty() ? platform::kBuildVersion : runningVersion;
  if (ZQCompareVersionStrings(running, requiredVersion) < 0)
    return std::unexpected(ReadError(TarnovelError::requiresNewerVersion(requiredVersion)));

  auto failure = [&](std::string_view text) {
    coder.finishDecoding();
    return std::unexpected(ReadError(TarnovelError::decodingError(std::string(text))));
  };
  DecodedFile file;
  {
    platform::DecodingContextScope scope;
    scope.set(std::string(kCreatedBefore5_3), ZQCompareVersionStrings(creatorVersion, "5.3") < 0);

    auto dmx = decodeDescriptions<DMXFixtureDescription>(coder, "dmxFixtureDescriptions");
    if (!dmx) return failure(kDMXDescriptionsFailure);
    auto hue = decodeDescriptions<HueFixtureDescription>(coder, "hueFixtureDescriptions");
    if (!hue) return failure(kHueDescriptionsFailure);

    auto nodes = coder.read([](platform::KeyedUnarchiver& reader) {
      return reader.decodeArrayOfObjectsOfClass<ZQTreeNode>("nodes", platform::OnRefusal::readAsMissing);
    });
    if (!nodes || !*nodes) return failure(kNodesFailure);
    if (auto reason = checkNodes(**nodes)) {
      platform::Logger::main().error("*** ERROR: A preset file was refused: {}", *reason);
      return failure(kNodesFailure);
    }
    file.nodes = std::move(**nodes);
    for (auto& description : *dmx) file.fixtureDescriptions.emplace_back(std::move(description));
    for (auto& description : *hue) file.fixtureDescriptions.emplace_back(std::move(description));
  }
  coder.finishDecoding();
  return file;
}

}  // namespace PresetExportImportModel

}  // namespace tarnovel
