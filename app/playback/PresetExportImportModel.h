#pragma once

// The preset exchange file: items of a project's preset list (groups,
// presets, sequences, each with everything below it) together with a
// description of every DMX and Hue fixture of the project that wrote it, so
// that the receiving project can map its own fixtures onto them.
//
//   auto bytes = PresetExportImportModel::encodeFile(nodes, document->fixtures()->allFixtures());
//   auto file = PresetExportImportModel::decodeFile(*bytes);
//   if (!file) ... // a TarnovelError (decodingError, requiresNewerVersion) or the unarchiver's error
//
// The file is a keyed archive with the keys "creatorAppVersion",
// "requiredAppVersion", "dmxFixtureDescriptions", "hueFixtureDescriptions"
// (arrays of dictionaries keyed by field name; UUIDs as upper-case text)
// and "nodes". While the descriptions and nodes decode, the decoding
// context holds "ZQDocumentCreatedBefore5_3" so that presets and curves of
// older files read their old forms.
//
// The file is outside input: besides what the unarchiver checks (types,
// cycles, depth), the nodes must be preset-list nodes of the kinds a preset
// list holds, a sequence holds only presets, no node is listed twice, and a
// group or sequence appears in one place only (a preset may be both listed
// and inside a listed group: the writer shares it, the import copies it).
//
// Threads: the calling thread (the main thread for an import); the decoding
// context is that thread's own.

#include "TarnovelBase/TarnovelError.h"
#include "platform/archive/ArchiveValue.h"
#include "platform/core/Data.h"
#include "platform/core/Error.h"
#include "platform/core/UUID.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarnovel {

class DMXFixture;
class Fixture;
class HueFixture;
class ZQTreeNode;

inline constexpr std::string_view kPresetFileExtension = "tarnovelpresets";
// The version every file asks of its reader: the first that reads it whole.
inline constexpr std::string_view kPresetFileRequiredAppVersion = "5.3";

// The type identifier of the file (reverse-domain identifier + ".tarnovel.presets").
std::string presetFileTypeIdentifier();

struct DMXFixtureDescription {
  platform::UUID uuid;
  std::string shortName;
  // The profile's fixture type, as the enumeration's integer value.
  std::int64_t type = 0;
  platform::UUID profileUUID;
  std::string profileName;
  std::string manufacturer;
  std::int64_t personalityIndex = 0;

  // A fixture without a profile is described with type "unknown" and empty
  // profile name and manufacturer.
  static DMXFixtureDescription fromFixture(const DMXFixture& fixture);
  platform::ArchiveValue propertyList() const;
  // None when a field is missing or of another type.
  static std::optional<DMXFixtureDescription> fromPropertyList(const platform::ArchiveValue& value);
  friend bool operator==(const DMXFixtureDescription&, const DMXFixtureDescription&) = default;
};

struct HueFixtureDescription {
  platform::UUID uuid;
  std::string shortName;
  std::string deviceName;
  std::string productName;
  std::string manufacturerName;
  std::string modelID;
  std::string archetype;

  static HueFixtureDescription fromFixture(const HueFixture& fixture);
  platform::ArchiveValue propertyList() const;
  static std::optional<HueFixtureDescription> fromPropertyList(const platform::ArchiveValue& value);
  friend bool operator==(const HueFixtureDescription&, const HueFixtureDescription&) = default;
};

// What the fixture mapping shows and compares of a described fixture.
class FixtureDescription {
 public:
  FixtureDescription(DMXFixtureDescription description) : description_(std::move(description)) {}
  FixtureDescription(HueFixtureDescription description) : description_(std::move(description)) {}

  const platform::UUID& uuid() const;
  const std::string& shortName() const;
  // DMX: the manufacturer's display name; Hue: the manufacturer name.
  std::string displayManufacturer() const;
  // DMX: the profile name; Hue: the product name.
  std::string displayModel() const;
  // DMX: "<profile UUID>/<personality index>"; Hue: the model ID.
  std::string modelKey() const;
  std::string description() const { return shortName(); }

  const DMXFixtureDescription* dmx() const { return std::get_if<DMXFixtureDescription>(&description_); }
  const HueFixtureDescription* hue() const { return std::get_if<HueFixtureDescription>(&description_); }
  friend bool operator==(const FixtureDescription&, const FixtureDescription&) = default;

 private:
  std::variant<DMXFixtureDescription, HueFixtureDescription> description_;
};

namespace PresetExportImportModel {

using Nodes = std::vector<std::shared_ptr<ZQTreeNode>>;

struct DecodedFile {
  Nodes nodes;
  // The DMX descriptions in file order, then the Hue descriptions.
  std::vector<FixtureDescription> fixtureDescriptions;
};

// A read fails with a TarnovelError (decodingError, requiresNewerVersion),
// or with the unarchiver's own error when the bytes are no keyed archive.
using ReadError = std::variant<TarnovelError, platform::Error>;

// The nodes in the given order and every DMX and Hue fixture of the list.
std::expected<platform::Data, TarnovelError> encodeFile(const Nodes& nodes,
                                                        const std::vector<std::shared_ptr<Fixture>>& fixtures,
                                                        std::string_view creatorVersion = {});

// `runningVersion`: the version the file's required version is compared
// with (the application's build version unless a test says otherwise).
std::expected<DecodedFile, ReadError> decodeFile(std::span<const std::uint8_t> bytes,
                                                 std::string_view runningVersion = {});

}  // namespace PresetExportImportModel

}  // namespace tarnovel
