#include "app/ui/support/Bookmarks.h"

namespace tarnovel {

std::optional<platform::Data> zq_bookmarkDataWithFallback(const std::filesystem::path& location) {
  return platform::bookmarkDataWithFallback(location);
}

std::optional<ResolvedBookmark> zq_resolvingBookmarkData(const platform::Data& data) {
  return platform::resolvingBookmarkData(data);
}

}  // namespace tarnovel
