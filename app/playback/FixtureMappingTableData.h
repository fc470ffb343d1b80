#pragma once

// The rows of the fixture mapping of a preset import: the project's enabled
// fixtures grouped by model, each with the file fixture whose content it
// takes over, first proposed automatically.
//
//   auto data = FixtureMappingTableData::make(targets, file.fixtureDescriptions);
//   data.setMapping(row, sourceUUID);           // the user's choice
//   auto mapping = data.mapping();               // project fixture UUID -> file fixture UUID
//
// Automatic proposal, for each project fixture the first file fixture (in
// file order) found by the first pass that finds one: same short name and
// UUID (the project that wrote the file); same short name and model key
// (profile and mode, or Hue model); same short name, manufacturer and model
// names. Texts compare for equality; several project fixtures may take the
// same file fixture.
//
// Threads: main thread.

#include "app/playback/PresetExportImportModel.h"
#include "platform/core/UUID.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarnovel {

class Fixture;

using FixtureMapping = std::map<platform::UUID, platform::UUID>;

struct FixtureMappingTableData {
  struct Section {
    std::string title;
  };
  struct FixtureRow {
    std::shared_ptr<Fixture> target;
    std::optional<platform::UUID> source;
  };
  using TableItem = std::variant<Section, FixtureRow>;

  std::vector<FixtureDescription> fixtureDescriptions;
  std::vector<TableItem> arrangedItems;

  // Rows grouped by model name, groups and the fixtures in each sorted by
  // the file browser's order (stable), mapped automatically.
  static FixtureMappingTableData make(const std::vector<std::shared_ptr<Fixture>>& targets,
                                      std::vector<FixtureDescription> descriptions);
  // The automatic proposal for one project fixture.
  static std::optional<platform::UUID> automaticSource(const Fixture& target,
                                                       const std::vector<FixtureDescription>& descriptions);

  // Sets the source of a fixture row (none clears it); a section row or an
  // index beyond the rows changes nothing.
  void setMapping(std::size_t row, std::optional<platform::UUID> source);
  // Every mapped fixture row: project fixture UUID to file fixture UUID.
  FixtureMapping mapping() const;
};

}  // namespace tarnovel
