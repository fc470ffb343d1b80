#include "platform/files/InfoDictionary.h"

#include "platform/files/Files.h"

#include <cstdio>

namespace tarnovel::platform {

namespace {

// An information file is a few hundred bytes; anything far larger is not one.
constexpr std::uintmax_t kMaxInfoFileBytes = 1 << 20;

const plist::Node& infoDictionary() {
  static const plist::Node dictionary = [] {
    const auto path = findResource("Info.plist");
    auto read = readInfoDictionary(path);
    if (!read) {
      // platform/log sits above this library; stderr is what is left.
      std::fprintf(stderr, "*** ERROR: Cannot read the information file %s: %s\n", path.c_str(),
                   read.error().debugDescription().c_str());
      return plist::Node(plist::Dict{});
    }
    return std::move(*read);
  }();
  return dictionary;
}

}  // namespace

std::expected<plist::Node, Error> readInfoDictionary(const std::filesystem::path& path) {
  auto data = readFile(path, kMaxInfoFileBytes);
  if (!data) return std::unexpected(data.error());
  auto node = plist::read(std::span<const std::uint8_t>(data->data(), data->size()));
  if (!node) return std::unexpected(node.error());
  if (node->get<plist::Dict>() == nullptr)
    return std::unexpected(Error(plist::kPropertyListErrorDomain,
                                 static_cast<std::int64_t>(plist::PropertyListError::invalidValue),
                                 "The information file does not hold a dictionary."));
  return node;
}

std::optional<plist::Node> infoDictionaryValue(std::string_view key) {
  if (const plist::Node* value = infoDictionary().find(key)) return *value;
  return std::nullopt;
}

std::optional<std::string> infoDictionaryString(std::string_view key) {
  if (auto value = infoDictionaryValue(key))
    if (const auto* text = value->get<std::string>()) return *text;
  return std::nullopt;
}

std::string bundleIdentifier() {
  return infoDictionaryString("CFBundleIdentifier").value_or("org.tarnovel.Tarnovel");
}

}  // namespace tarnovel::platform
