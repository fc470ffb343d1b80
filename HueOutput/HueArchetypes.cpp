#include "HueOutput/HueArchetypes.h"

#include "HueOutput/HueBridgeResources.h"
#include "TarnovelBase/StringExtensions.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"

#include <algorithm>
#include <map>

namespace tarnovel {

namespace {

struct Store {
  std::vector<std::string> ordered;
  std::map<std::string, std::string, std::less<>> names;
};

const Store& store() {
  static const Store instance = [] {
    Store built;
    std::vector<std::pair<std::string, std::string>> table;
    auto bytes = platform::readFile(platform::findResource("en.lproj/Hue Archetypes.strings"), 1 << 20);
    if (bytes) {
      platform::StringsFile file = platform::parseStringsFile(
          std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
      if (file.damage)
        platform::Logger::main().error("*** ERROR: \"Hue Archetypes.strings\" is damaged at line {}: {}",
                                       file.damage->line, file.damage->reason);
      for (const auto& [key, value] : file.entries) table.emplace_back(key, value);
    }
    for (auto& [identifier, name] : HueArchetypes::orderedEntries(table)) {
      built.ordered.push_back(identifier);
      built.names.emplace(identifier, name);
    }
    return built;
  }();
  return instance;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> HueArchetypes::orderedEntries(
    const std::vector<std::pair<std::string, std::string>>& table) {
  std::map<std::string, std::string> byIdentifier;
  for (const auto& [key, name] : table) byIdentifier[camelCaseToSnakeCase(key)] = name;
  std::vector<std::pair<std::string, std::string>> entries(byIdentifier.begin(), byIdentifier.end());
  std::ranges::stable_sort(entries,
                           [](const auto& a, const auto& b) { return hueNameLess(a.second, b.second); });
  auto unknown =
      std::ranges::find(entries, std::string(unknownArchetype), &std::pair<std::string, std::string>::first);
  if (unknown != entries.end()) std::rotate(unknown, unknown + 1, entries.end());

  std::vector<std::string> original;
  for (const auto& entry : entries) original.push_back(entry.second);
  for (std::size_t start = 0; start < entries.size();) {
    std::size_t end = start + 1;
    while (end < entries.size() && original[end] == original[start]) ++end;
    if (end - start > 1)
      for (std::size_t index = start; index < end; ++index)
        entries[index].second = original[index] + " (" + std::to_string(index - start + 1) + ")";
    start = end;
  }
  return entries;
}

const std::vector<std::string>& HueArchetypes::orderedArchetypes() {
  return store().ordered;
}

std::optional<std::string> HueArchetypes::localizedName(std::string_view identifier) {
  auto found = store().names.find(identifier);
  if (found == store().names.end()) return std::nullopt;
  return found->second;
}

}  // namespace tarnovel
