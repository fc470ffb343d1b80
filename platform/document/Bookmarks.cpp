#include "platform/document/Bookmarks.h"

#include "platform/log/Log.h"

#include <string>
#include <string_view>
#include <system_error>

namespace tarnovel::platform {

namespace {

// A marker first, so that foreign or damaged data is told apart from a path.
constexpr std::string_view kBookmarkPrefix = "tarnovel-bookmark:1\n";

}  // namespace

std::optional<Data> bookmarkDataWithFallback(const std::filesystem::path& location) {
  std::error_code error;
  const auto absolute = std::filesystem::absolute(location, error);
  if (!error && std::filesystem::is_regular_file(absolute, error) && !error) {
    const std::string text = std::string(kBookmarkPrefix) + absolute.lexically_normal().string();
    return Data(text.begin(), text.end());
  }
  const std::string reason = error ? error.message() : std::string("No such file");
  Logger::main().debug("ERROR: Cannot create 'plain' bookmark for URL {}: {} ({}). ", location.string(),
                       reason,
                       error ? error.value() : static_cast<int>(std::errc::no_such_file_or_directory));
  return std::nullopt;
}

std::optional<ResolvedBookmark> resolvingBookmarkData(const Data& data) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  if (!text.starts_with(kBookmarkPrefix)) return std::nullopt;
  const std::filesystem::path path(std::string(text.substr(kBookmarkPrefix.size())));
  if (path.empty() || !path.is_absolute()) return std::nullopt;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error) || error) return std::nullopt;
  return ResolvedBookmark{path, false};
}

}  // namespace tarnovel::platform
