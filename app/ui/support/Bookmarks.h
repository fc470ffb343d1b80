#pragma once

// Remembering a file location across launches (recent projects, the project
// store). A bookmark here is the location's absolute path: there is no
// sandbox on this desktop and so no security scope to carry; resolution
// finds the file by that path.
//
//   if (auto data = zq_bookmarkDataWithFallback(projectPath)) store(*data);
//   if (auto found = zq_resolvingBookmarkData(stored)) open(found->path);
//
// Any thread.

#include "platform/core/Data.h"

#include <filesystem>
#include <optional>

namespace tarnovel {

// None (logged at debug level in the "Main" log) when the location does not
// name an existing file.
std::optional<platform::Data> zq_bookmarkDataWithFallback(const std::filesystem::path& location);

struct ResolvedBookmark {
  std::filesystem::path path;
  // Always false here (no security scope); kept for the callers that ask.
  bool resolvedWithSecurityScope = false;
};

// None when the data is no bookmark or its file is gone or is a folder.
std::optional<ResolvedBookmark> zq_resolvingBookmarkData(const platform::Data& data);

}  // namespace tarnovel
