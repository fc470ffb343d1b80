#pragma once

// Remembering a file location across launches (recent projects, the project
// store): the platform's bookmarks under the names the interface uses.
//
//   if (auto data = zq_bookmarkDataWithFallback(projectPath)) store(*data);
//   if (auto found = zq_resolvingBookmarkData(stored)) open(found->path);
//
// Any thread.

#include "platform/core/Data.h"
#include "platform/document/Bookmarks.h"

#include <filesystem>
#include <optional>

namespace tarnovel {

// None (logged at debug level in the "Main" log) when the location does not
// name an existing file.
std::optional<platform::Data> zq_bookmarkDataWithFallback(const std::filesystem::path& location);

using ResolvedBookmark = platform::ResolvedBookmark;

// None when the data is no bookmark or its file is gone or is a folder.
std::optional<ResolvedBookmark> zq_resolvingBookmarkData(const platform::Data& data);

}  // namespace tarnovel
