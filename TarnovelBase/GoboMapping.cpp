#include "TarnovelBase/GoboMapping.h"

#include "platform/files/Files.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"

#include <system_error>

namespace tarnovel::GoboMapping {

namespace {

// A mapping of a few hundred gobos is a few kilobytes; anything this big is not one.
constexpr std::uintmax_t kMaxTableBytes = 4u << 20;

const Table& legacyTable() {
  static const Table table = loadLegacyTable(platform::findResource(std::string(kResourceName) + ".strings"));
  return table;
}

const Table& reverseTable() {
  static const Table table = makeReverseTable(legacyTable());
  return table;
}

std::string lookUp(const Table& table, std::string_view identifier) {
  auto found = table.find(identifier);
  return found == table.end() ? std::string(identifier) : found->second;
}

}  // namespace

std::string identifierForLegacyIdentifier(std::string_view identifier) {
  return lookUp(legacyTable(), identifier);
}

std::string legacyIdentifierForIdentifier(std::string_view identifier) {
  return lookUp(reverseTable(), identifier);
}

Table loadLegacyTable(const std::filesystem::path& stringsFile) {
  std::error_code ec;
  if (!std::filesystem::exists(stringsFile, ec)) return {};
  auto data = platform::readFile(stringsFile, kMaxTableBytes);
  if (!data) {
    platform::Logger::main().error(
        "*** ERROR: Cannot read the gobo mapping: {}; no gobo identifiers are mapped.",
        data.error().localizedDescription);
    return {};
  }
  platform::StringsFile file =
      platform::parseStringsFile(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
  if (file.damage) {
    platform::Logger::main().error(
        "*** ERROR: The gobo mapping \"{}\" is damaged at line {}: {}; no gobo identifiers are mapped.",
        stringsFile.string(), file.damage->line, file.damage->reason);
    return {};
  }
  return std::move(file.entries);
}

Table makeReverseTable(const Table& legacy) {
  Table reverse;
  for (const auto& [legacyIdentifier, identifier] : legacy) {
    auto [existing, inserted] = reverse.emplace(identifier, legacyIdentifier);
    if (!inserted)
      platform::fatal("Multiple legacy gobo identifiers map to the same identifier: " + existing->second +
                      ", " + legacyIdentifier);
  }
  return reverse;
}

}  // namespace tarnovel::GoboMapping
