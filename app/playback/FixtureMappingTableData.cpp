#include "app/playback/FixtureMappingTableData.h"

#include "app/document/Fixture.h"
#include "platform/strings/StringCompare.h"

#include <algorithm>
#include <functional>

namespace tarnovel {

namespace {

bool localizedLess(const std::string& a, const std::string& b) {
  return platform::localizedStandardCompare(a, b) < 0;
}

}  // namespace

FixtureMappingTableData FixtureMappingTableData::make(const std::vector<std::shared_ptr<Fixture>>& targets,
                                                      std::vector<FixtureDescription> descriptions) {
  FixtureMappingTableData data;
  data.fixtureDescriptions = std::move(descriptions);

  std::vector<std::pair<std::string, std::vector<std::shared_ptr<Fixture>>>> groups;
  for (const auto& fixture : targets) {
    if (!fixture) continue;
    const std::string model = fixture->modelDisplayName();
    auto group =
        std::find_if(groups.begin(), groups.end(), [&](const auto& entry) { return entry.first == model; });
    if (group == groups.end())
      group = groups.emplace(groups.end(), model, std::vector<std::shared_ptr<Fixture>>{});
    group->second.push_back(fixture);
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& a, const auto& b) { return localizedLess(a.first, b.first); });
  for (auto& [model, fixtures] : groups) {
    std::stable_sort(fixtures.begin(), fixtures.end(), [](const auto& a, const auto& b) {
      return localizedLess(a->shortName(), b->shortName());
    });
    data.arrangedItems.emplace_back(Section{model});
    for (const auto& fixture : fixtures)
      data.arrangedItems.emplace_back(
          FixtureRow{fixture, automaticSource(*fixture, data.fixtureDescriptions)});
  }
  return data;
}

std::optional<platform::UUID> FixtureMappingTableData::automaticSource(
    const Fixture& target, const std::vector<FixtureDescription>& descriptions) {
  const std::string shortName = target.shortName();
  const std::string modelKey = target.profileAndModeIdentifier();
  const std::string manufacturer = target.manufacturerDisplayName();
  const std::string model = target.modelDisplayName();
  const std::function<bool(const FixtureDescription&)> passes[] = {
      [&](const FixtureDescription& source) { return source.uuid() == target.uuid(); },
      [&](const FixtureDescription& source) { return source.modelKey() == modelKey; },
      [&](const FixtureDescription& source) {
        return source.displayManufacturer() == manufacturer && source.displayModel() == model;
      },
  };
  for (const auto& pass : passes)
    for (const auto& source : descriptions)
      if (source.shortName() == shortName && pass(source)) return source.uuid();
  return std::nullopt;
}

void FixtureMappingTableData::setMapping(std::size_t row, std::optional<platform::UUID> source) {
  if (row >= arrangedItems.size()) return;
  if (auto* fixtureRow = std::get_if<FixtureRow>(&arrangedItems[row])) fixtureRow->source = source;
}

FixtureMapping FixtureMappingTableData::mapping() const {
  FixtureMapping result;
  for (const auto& item : arrangedItems)
    if (const auto* row = std::get_if<FixtureRow>(&item); row && row->source)
      result[row->target->uuid()] = *row->source;
  return result;
}

}  // namespace tarnovel
