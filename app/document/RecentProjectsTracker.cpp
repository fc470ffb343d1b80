#include "app/document/RecentProjectsTracker.h"

#include "platform/defaults/Defaults.h"
#include "platform/document/Bookmarks.h"
#include "platform/files/Files.h"

#include <algorithm>

namespace tarnovel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRecentProjectsKey = "RecentProjects";

bool isInside(const fs::path& file, const fs::path& folder) {
  std::error_code error;
  const fs::path canonicalFolder = fs::weakly_canonical(folder, error);
  if (error) return false;
  const fs::path canonicalFile = fs::weakly_canonical(file, error);
  if (error) return false;
  auto [end, rest] = std::mismatch(canonicalFolder.begin(), canonicalFolder.end(), canonicalFile.begin(),
                                   canonicalFile.end());
  return end == canonicalFolder.end();
}

}  // namespace

RecentProjectsTracker& RecentProjectsTracker::sharedTracker() {
  static RecentProjectsTracker tracker;
  return tracker;
}

fs::path RecentProjectsTracker::trashDirectory() {
  // The data folder of the application lives in the user's data folder,
  // which holds the Trash too.
  return platform::applicationSupportDirectory().parent_path() / "Trash";
}

const std::vector<fs::path>& RecentProjectsTracker::recentProjectURLs() {
  if (!urls_) load();
  return *urls_;
}

void RecentProjectsTracker::setRecentProjectURLs(std::vector<fs::path> urls) {
  urls_ = std::move(urls);
}

void RecentProjectsTracker::addURL(const fs::path& url) {
  if (!urls_) load();
  urls_->insert(urls_->begin(), url);
  if (urls_->size() > kMaximumCount) urls_->resize(kMaximumCount);
  store();
}

void RecentProjectsTracker::validateURLs() {
  load();
}

void RecentProjectsTracker::clear() {
  urls_.emplace();
  store();
}

void RecentProjectsTracker::load() {
  urls_.emplace();
  const auto stored = platform::Defaults::standard().arrayForKey(kRecentProjectsKey);
  if (!stored) return;
  std::vector<platform::Data> bookmarks;
  for (const auto& item : *stored) {
    const auto* data = item.get<platform::Data>();
    // One foreign element makes the whole value unusable.
    if (!data) return;
    bookmarks.push_back(*data);
  }
  const fs::path trash = trashDirectory();
  for (const auto& bookmark : bookmarks) {
    auto resolved = platform::resolvingBookmarkData(bookmark);
    if (!resolved) continue;
    if (isInside(resolved->path, trash)) continue;
    urls_->push_back(resolved->path);
  }
}

void RecentProjectsTracker::store() const {
  platform::DefaultsArray bookmarks;
  for (const auto& url : *urls_)
    if (auto data = platform::bookmarkDataWithFallback(url)) bookmarks.emplace_back(std::move(*data));
  platform::Defaults::standard().setObject(kRecentProjectsKey, platform::DefaultsValue(std::move(bookmarks)));
}

}  // namespace tarnovel
