#include "TarnovelBase/ColorGels.h"

#include "platform/core/UTF8.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/Unicode.h"

#include <array>
#include <limits>

namespace tarnovel {

namespace {

// A gel table of three ranges is a few kilobytes; anything this big is not one.
constexpr std::uintmax_t kMaxGelFileBytes = 8u << 20;

// An optional sign and at least one digit, nothing else. Out of range:
// false, or the nearest value when `clamp` is set.
bool parseInteger(std::string_view field, bool clamp, std::int64_t& result) {
  std::size_t position = 0;
  bool negative = false;
  if (!field.empty() && (field[0] == '+' || field[0] == '-')) {
    negative = field[0] == '-';
    position = 1;
  }
  if (position == field.size()) return false;
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63
                                       : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t magnitude = 0;
  bool overflow = false;
  for (; position < field.size(); ++position) {
    const char c = field[position];
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (overflow || magnitude > (limit - digit) / 10) {
      overflow = true;
      continue;
    }
    magnitude = magnitude * 10 + digit;
  }
  if (overflow) {
    if (!clamp) return false;
    magnitude = limit;
  }
  result = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

struct Row {
  std::string manufacturer;
  std::int64_t number = 0;
  std::string name;
  ZQVector3 rgb{};
};

// One line without its line feed.
std::optional<Row> parseRow(std::string_view line) {
  std::array<std::string_view, 6> fields;
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    if (count == fields.size()) return std::nullopt;  // more than six fields
    fields[count++] =
        line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (count != fields.size()) return std::nullopt;
  Row row;
  if (fields[0].empty() || fields[2].empty()) return std::nullopt;
  row.manufacturer = std::string(fields[0]);
  row.name = std::string(fields[2]);
  if (!parseInteger(fields[1], false, row.number)) return std::nullopt;
  for (std::size_t i = 0; i < 3; ++i) {
    std::string_view percentage = fields[3 + i];
    if (percentage.empty() || percentage.back() != '%') return std::nullopt;
    std::int64_t value = 0;
    if (!parseInteger(percentage.substr(0, percentage.size() - 1), true, value)) return std::nullopt;
    row.rgb[i] = static_cast<double>(value) / 100;
  }
  return row;
}

void logParseError(std::size_t line, std::string_view what) {
  platform::Logger::main().error("ERROR: Could not parse Color Gels.tsv! Line {} {}.", line, what);
}

const std::optional<ColorGelTable>& sharedTable() {
  static const std::optional<ColorGelTable> table =
      loadColorGelTable(platform::findResource(std::string(kColorGelsResourceName)));
  return table;
}

struct ManufacturerInfo {
  std::string_view key;
  std::string_view shortName;
  std::string_view localizationKey;
};

constexpr std::array<ManufacturerInfo, 3> kManufacturers{{
    {kGelManufacturerLee, "Lee", "IndexedColorManufacturerName-Lee"},
    {kGelManufacturerGam, "Gam", "IndexedColorManufacturerName-Gam"},
    {kGelManufacturerRosco, "Rosco", "IndexedColorManufacturerName-Rosco"},
}};

const ManufacturerInfo* manufacturerInfo(std::string_view key) {
  for (const auto& info : kManufacturers)
    if (info.key == key) return &info;
  return nullptr;
}

}  // namespace

ColorGelTable parseColorGelTable(std::string_view text) {
  ColorGelTable table;
  std::size_t position = 0;
  std::size_t lineNumber = 0;
  while (position < text.size()) {
    ++lineNumber;
    const std::size_t end = text.find('\n', position);
    if (end == std::string_view::npos) {
      logParseError(lineNumber, "lacks its line feed and is skipped");
      break;
    }
    auto row = parseRow(text.substr(position, end - position));
    position = end + 1;
    if (!row) {
      logParseError(lineNumber, "is damaged and skipped");
      continue;
    }
    auto color = std::make_shared<ZQIndexedColor>(row->manufacturer, row->number, row->rgb, row->name);
    table.byManufacturer[row->manufacturer][row->number] = std::move(color);
  }
  // The per-maker maps are ordered by number, which is the order of compare().
  for (const auto& [manufacturer, gels] : table.byManufacturer) {
    auto& list = table.lists[manufacturer];
    list.reserve(gels.size());
    for (const auto& [number, gel] : gels) list.push_back(gel);
  }
  return table;
}

std::optional<ColorGelTable> loadColorGelTable(const std::filesystem::path& path) {
  auto data = platform::readFile(path, kMaxGelFileBytes);
  if (!data) {
    platform::Logger::main().error("ERROR: Could not read Color Gels.tsv! {}",
                                   data.error().localizedDescription);
    return std::nullopt;
  }
  std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
  if (!platform::isValidUTF8(text)) {
    platform::Logger::main().error("ERROR: Could not read Color Gels.tsv! The file is not UTF-8 text.");
    return std::nullopt;
  }
  return parseColorGelTable(text);
}

// ---- The gel operations of ZQColor

void ZQColor::ensureIndexedColors() {
  (void)sharedTable();
}

std::shared_ptr<const ZQIndexedColor> ZQColor::indexedColorWithManufacturer(std::string_view manufacturer,
                                                                            std::int64_t index) {
  const auto& table = sharedTable();
  if (!table) return nullptr;
  auto gels = table->byManufacturer.find(manufacturer);
  if (gels == table->byManufacturer.end()) return nullptr;
  auto gel = gels->second.find(index);
  return gel == gels->second.end() ? nullptr : gel->second;
}

const std::vector<std::shared_ptr<const ZQIndexedColor>>* ZQColor::indexedColorsForManufacturer(
    std::string_view manufacturer) {
  const auto& table = sharedTable();
  if (!table) return nullptr;
  auto list = table->lists.find(manufacturer);
  return list == table->lists.end() ? nullptr : &list->second;
}

std::optional<std::string> ZQColor::localizedNameForManufacturer(std::string_view manufacturer) {
  static const std::array<std::string, kManufacturers.size()> names = [] {
    std::array<std::string, kManufacturers.size()> texts;
    for (std::size_t i = 0; i < kManufacturers.size(); ++i)
      texts[i] = platform::localizedString(kManufacturers[i].localizationKey);
    return texts;
  }();
  for (std::size_t i = 0; i < kManufacturers.size(); ++i)
    if (kManufacturers[i].key == manufacturer) return names[i];
  return std::nullopt;
}

std::optional<std::string> ZQColor::shortNameForManufacturer(std::string_view manufacturer) {
  if (const ManufacturerInfo* info = manufacturerInfo(manufacturer)) return std::string(info->shortName);
  return std::nullopt;
}

}  // namespace tarnovel
