#pragma once

// The application's information file, "Info.plist" among the resources: its
// identifier, versions and copyright, and the optional installation marks
// that an installer may add ("ZQInstallationVersion").
//
//   if (auto version = infoDictionaryValue("ZQInstallationVersion")) ...
//
// The file is read once, on first use; a missing or damaged file is logged by
// the caller's first read and reads as an empty dictionary, so every key is
// absent. Any thread.

#include "platform/plist/PropertyList.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel::platform {

// The value under the key, none when the file lacks it.
std::optional<plist::Node> infoDictionaryValue(std::string_view key);
// The value when it is a string, none otherwise.
std::optional<std::string> infoDictionaryString(std::string_view key);

// The bundle identifier ("org.tarnovel.Tarnovel"); the built-in one when the
// file does not say.
std::string bundleIdentifier();

// Reads an information file (tests; the functions above read the resource).
std::expected<plist::Node, Error> readInfoDictionary(const std::filesystem::path& path);

}  // namespace tarnovel::platform
