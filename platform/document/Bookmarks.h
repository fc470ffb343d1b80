#pragma once

// Remembering a file location across launches (the open project, recent
// projects, the project store). A bookmark here is the location's absolute
// path behind a marker: there is no sandbox on this desktop and so no
// security scope to carry; resolution finds the file by that path, and a
// bookmark whose file is gone resolves to nothing.
//
//   if (auto data = bookmarkDataWithFallback(projectPath)) store(*data);
//   if (auto found = resolvingBookmarkData(stored)) open(found->path);
//
// Any thread.

#include "platform/core/Data.h"

#include <filesystem>
#include <optional>

namespace tarnovel::platform {

// None (logged at debug level in the "Main" log) when the location does not
// name an existing file.
std::optional<Data> bookmarkDataWithFallback(const std::filesystem::path& location);

struct ResolvedBookmark {
  std::filesystem::path path;
  // Always false here (no security scope); kept for the callers that ask.
  bool resolvedWithSecurityScope = false;
};

// None when the data is no bookmark or its file is gone or is a folder.
std::optional<ResolvedBookmark> resolvingBookmarkData(const Data& data);

}  // namespace tarnovel::platform
