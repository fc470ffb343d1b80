#pragma once

// The projects opened last, most recent first, for the welcome screen. The
// list is kept in memory and stored in the user default "RecentProjects" as
// an array of bookmarks (platform/document/Bookmarks.h); a bookmark whose
// file is gone, or whose file lies in the Trash, is left out when the list
// is loaded.
//
//   RecentProjectsTracker::sharedTracker().addURL(project->fileURL().value());
//   for (const auto& url : RecentProjectsTracker::sharedTracker().recentProjectURLs()) ...
//
// Threads: the main thread only.

#include <filesystem>
#include <optional>
#include <vector>

namespace tarnovel {

class RecentProjectsTracker {
 public:
  static constexpr std::size_t kMaximumCount = 10;

  static RecentProjectsTracker& sharedTracker();
  RecentProjectsTracker() = default;

  // Loaded from the user defaults on first use.
  const std::vector<std::filesystem::path>& recentProjectURLs();
  // Replaces the list in memory; nothing is stored.
  void setRecentProjectURLs(std::vector<std::filesystem::path> urls);
  // At the front (an earlier entry for the same file stays), the entries
  // after the tenth dropped; the list is stored.
  void addURL(const std::filesystem::path& url);
  // Loads the list again, dropping the files that are gone or in the Trash.
  void validateURLs();
  // Empties the list and stores the empty list.
  void clear();

  // The user's Trash folder (the freedesktop one, under the data folder).
  static std::filesystem::path trashDirectory();

 private:
  void load();
  void store() const;
  std::optional<std::vector<std::filesystem::path>> urls_;
};

}  // namespace tarnovel
