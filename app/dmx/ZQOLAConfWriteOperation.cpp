#include "app/dmx/ZQOLAConfWriteOperation.h"

#include "platform/files/Files.h"
#include "platform/log/Assert.h"

#include <fmt/core.h>

#include <cerrno>

namespace tarnovel {

namespace {

std::string withoutLineBreaks(std::string value) {
  std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
  return value;
}

bool isLineBreak(char c) {
  return c == '\n' || c == '\r';
}

}  // namespace

ZQOLAConfWriteOperation::ZQOLAConfWriteOperation(std::filesystem::path fileURL, ZQOLAConfValues values)
    : fileURL_(std::move(fileURL)), values_(std::move(values)) {
  platform::softAssert(!fileURL_.empty(), "No file was given to write the OLA configuration to");
}

std::filesystem::path ZQOLAConfWriteOperation::confFileURLForPlugInName(
    const std::filesystem::path& directory, std::string_view plugInName) {
  return directory / fmt::format("ola-{}.conf", plugInName);
}

void ZQOLAConfWriteOperation::main() const {
  if (values_.empty()) return;
  std::optional<ZQOLAConfValues> existing = readFile();
  if (!existing) return;
  for (const auto& [key, list] : values_) (*existing)[key] = list;
  writeFileWithValues(*existing);
}

std::optional<ZQOLAConfValues> ZQOLAConfWriteOperation::readFile() const {
  auto data = platform::readFile(fileURL_, 16 * 1024 * 1024);
  if (!data) {
    if (data.error().domain == platform::kFileErrorDomain && data.error().code == ENOENT)
      return ZQOLAConfValues{};
    return std::nullopt;
  }
  return readConfWithString(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
}

ZQOLAConfValues ZQOLAConfWriteOperation::readConfWithString(std::string_view text) {
  ZQOLAConfValues values;
  std::size_t at = 0;
  constexpr std::string_view separator = " = ";
  while (at < text.size()) {
    std::size_t keyEnd = text.find(separator, at);
    if (keyEnd == std::string_view::npos) keyEnd = text.size();
    if (keyEnd == at) break;
    const std::string_view key = text.substr(at, keyEnd - at);
    at = keyEnd;
    if (text.substr(at, separator.size()) != separator) break;
    at += separator.size();
    std::size_t valueEnd = at;
    while (valueEnd < text.size() && !isLineBreak(text[valueEnd])) ++valueEnd;
    const std::string_view value = text.substr(at, valueEnd - at);
    at = valueEnd;
    if (at >= text.size()) break;
    while (at < text.size() && isLineBreak(text[at])) ++at;
    values[std::string(key)].emplace_back(value);
  }
  return values;
}

std::string ZQOLAConfWriteOperation::stringWithValues(const ZQOLAConfValues& values) {
  std::string text;
  for (const auto& [key, list] : values)
    for (const std::string& value : list) text += fmt::format("{} = {}\n", key, withoutLineBreaks(value));
  return text;
}

void ZQOLAConfWriteOperation::writeFileWithValues(const ZQOLAConfValues& values) const {
  (void)platform::writeFileAtomically(fileURL_, stringWithValues(values));
}

}  // namespace tarnovel
