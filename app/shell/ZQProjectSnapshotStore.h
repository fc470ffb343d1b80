#pragma once

// One preview picture per project file, for the welcome screen's tiles.
//
// The pictures are JPEG files named "<UUID>.jpg" in "Project Snapshots" of
// the application support folder; "Contents.plist" beside them maps each
// project file to its picture. The map is a keyed archive of a dictionary
// whose keys are bookmark records of the project files (held as their text,
// since archive dictionaries are keyed by text) and whose values are the
// picture names. A name, once given to a project file, is reused for each
// later picture of that file; pictures no entry names are never deleted.
//
//   auto& store = ZQProjectSnapshotStore::sharedSnapshotStore();
//   store.storeSnapshot(stageImage, projectPath);
//   store.requestSnapshotForURL(projectPath, [](std::optional<QImage> image) { ... });
//
// Threads: any. Every file and map access runs on the store's serial queue
// of background class, in the order of the calls; the calls return at once.
// Completions run on the completion queue (the main queue in the
// application).

#include "platform/core/Data.h"
#include "platform/dispatch/Queue.h"

#include <QtGui/QImage>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tarnovel {

class ZQProjectSnapshotStore {
 public:
  using Completion = std::function<void(std::optional<QImage> image)>;

  // The process's store: the real scheduler, the application support
  // folder, completions on the main queue. Made on first use.
  static ZQProjectSnapshotStore& sharedSnapshotStore();

  // "Project Snapshots" in the application support folder, and its map.
  static std::filesystem::path snapshotsDirectoryURL();
  static std::filesystem::path snapshotMapFileURL();

  // A store on its own folder; the folder is made and the map read on the
  // queue before any later call's work.
  ZQProjectSnapshotStore(platform::Scheduler& scheduler, std::filesystem::path folder,
                         std::shared_ptr<platform::Queue> completionQueue);
  ~ZQProjectSnapshotStore();
  ZQProjectSnapshotStore(const ZQProjectSnapshotStore&) = delete;
  ZQProjectSnapshotStore& operator=(const ZQProjectSnapshotStore&) = delete;

  // The completion gets the picture, or none when the store has none or it
  // cannot be read. An empty path answers none; no completion does nothing.
  void requestSnapshotForURL(const std::filesystem::path& project, Completion completion);
  // Encodes and writes the picture, giving the project a name when it has none.
  void storeSnapshot(const QImage& image, const std::filesystem::path& project);
  // The entry follows the project to its new file; equal paths are ignored.
  void noteProjectWasMovedFromURL(const std::filesystem::path& from, const std::filesystem::path& to);
  // The copy shares the original's picture file; equal paths are ignored.
  void noteProjectWasCopiedFromURL(const std::filesystem::path& from, const std::filesystem::path& to);

  // The queue all work runs on (tests wait for it through a group).
  const std::shared_ptr<platform::Queue>& fileAccessQueue() const { return fileAccessQueue_; }
  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path mapFile() const { return folder_ / "Contents.plist"; }

  // The persistent form of a map and back; entries whose bookmark cannot be
  // made or resolved are dropped.
  using SnapshotMap = std::map<std::filesystem::path, std::string>;
  static std::map<std::string, std::string> convertSnapshotMapToPersistentForm(const SnapshotMap& map);
  static SnapshotMap convertSnapshotMapFromPersistentForm(
      const std::map<std::string, std::string>& persistent);
  static std::optional<platform::Data> bookmarkDataForURL(const std::filesystem::path& project);
  static std::optional<std::filesystem::path> URLWithBookmarkData(const platform::Data& bookmark);

  // The JPEG quality that stands for a compression factor of 0.5.
  static constexpr int kJPEGQuality = 50;

 private:
  void createSnapshotsDirectory();
  void readSnapshotMap();
  void writeSnapshotMap();
  // The entry of `from` given to `to` as well (copied) or instead (moved).
  void carryEntry(const std::filesystem::path& from, const std::filesystem::path& to, bool moved);
  // Normalised absolute form, so that one file has one key.
  static std::filesystem::path key(const std::filesystem::path& project);

  std::filesystem::path folder_;
  std::shared_ptr<platform::Queue> fileAccessQueue_;
  std::shared_ptr<platform::Queue> completionQueue_;
  // Only touched by work on fileAccessQueue_; shared so that queued work
  // never outlives it.
  std::shared_ptr<SnapshotMap> snapshotMap_;
};

}  // namespace tarnovel
