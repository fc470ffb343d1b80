#include "app/shell/ZQProjectSnapshotStore.h"

#include "app/ui/support/Bookmarks.h"

#include "TarnovelBase/ApplicationFolders.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/UUID.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/files/Files.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>

#include <system_error>

namespace tarnovel {

namespace {

const platform::Logger& log() {
  return platform::Logger::main();
}

std::string textOf(const platform::Data& data) {
  return std::string(data.begin(), data.end());
}

std::optional<platform::Data> jpegData(const QImage& image) {
  if (image.isNull()) return std::nullopt;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // JPEG has no alpha: flatten onto black as the stage pictures are.
  const QImage opaque = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image;
  if (!opaque.save(&buffer, "JPG", ZQProjectSnapshotStore::kJPEGQuality) || bytes.isEmpty())
    return std::nullopt;
  return platform::Data(bytes.begin(), bytes.end());
}

}  // namespace

ZQProjectSnapshotStore& ZQProjectSnapshotStore::sharedSnapshotStore() {
  static ZQProjectSnapshotStore* store = new ZQProjectSnapshotStore(
      platform::Scheduler::real(), snapshotsDirectoryURL(), platform::Scheduler::real().mainQueue());
  return *store;
}

std::filesystem::path ZQProjectSnapshotStore::snapshotsDirectoryURL() {
  return ZQApplicationSupportFolderURL() / "Project Snapshots";
}

std::filesystem::path ZQProjectSnapshotStore::snapshotMapFileURL() {
  return snapshotsDirectoryURL() / "Contents.plist";
}

ZQProjectSnapshotStore::ZQProjectSnapshotStore(platform::Scheduler& scheduler, std::filesystem::path folder,
                                               std::shared_ptr<platform::Queue> completionQueue)
    : folder_(std::move(folder)),
      fileAccessQueue_(scheduler.makeSerialQueue(platform::queueLabel(".ProjectSnapshotFileAccessQueue"),
                                                 platform::QoS::background)),
      completionQueue_(std::move(completionQueue)),
      snapshotMap_(std::make_shared<SnapshotMap>()) {
  createSnapshotsDirectory();
  readSnapshotMap();
}

ZQProjectSnapshotStore::~ZQProjectSnapshotStore() {
  // Queued work refers to the store: let it finish first.
  fileAccessQueue_->sync([] {});
}

std::filesystem::path ZQProjectSnapshotStore::key(const std::filesystem::path& project) {
  std::error_code error;
  auto absolute = std::filesystem::absolute(project, error);
  return (error ? project : absolute).lexically_normal();
}

void ZQProjectSnapshotStore::createSnapshotsDirectory() {
  fileAccessQueue_->async([folder = folder_] {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
  });
}

void ZQProjectSnapshotStore::readSnapshotMap() {
  fileAccessQueue_->async([this] {
    snapshotMap_->clear();
    auto data = platform::readFile(mapFile());
    if (!data) return;
    auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(*data);
    std::expected<platform::ArchiveValue, platform::Error> root =
        unarchiver ? unarchiver->read([](platform::KeyedUnarchiver& coder) {
          return coder.decodeValue(
              "root",
              {platform::ValueClass::dictionary, platform::ValueClass::data, platform::ValueClass::string},
              platform::OnRefusal::fail);
        })
                   : std::unexpected(unarchiver.error());
    if (unarchiver) unarchiver->finishDecoding();
    const platform::ArchiveValue::Dictionary* entries = root ? root->dictionaryValue() : nullptr;
    if (!entries) {
      const std::string reason =
          root ? std::string("the archive holds no dictionary") : root.error().localizedDescription;
      log().error("ERROR: Failed to deserialize project snapshot map. Error: {}", reason);
      return;
    }
    std::map<std::string, std::string> persistent;
    for (const auto& [entryKey, value] : *entries) {
      const auto* bookmark = std::get_if<std::string>(&entryKey);
      const std::string* name = value.stringValue();
      if (bookmark && name) persistent.emplace(*bookmark, *name);
    }
    *snapshotMap_ = convertSnapshotMapFromPersistentForm(persistent);
  });
}

void ZQProjectSnapshotStore::writeSnapshotMap() {
  fileAccessQueue_->async([this] {
    platform::ArchiveValue::Dictionary entries;
    for (const auto& [bookmark, name] : convertSnapshotMapToPersistentForm(*snapshotMap_))
      entries.emplace(bookmark, platform::ArchiveValue(name));
    platform::KeyedArchiver archiver;
    archiver.encodeValue(platform::ArchiveValue(std::move(entries)), "root");
    auto data = archiver.finishEncoding();
    if (!data) {
      log().error("ERROR: Failed to serialize project snapshot map. Error: {}",
                  data.error().localizedDescription);
      return;
    }
    if (auto written = platform::writeFileAtomically(mapFile(), *data); !written)
      log().error("ERROR: Failed to write project snapshot map to disk: {}",
                  written.error().localizedDescription);
  });
}

std::optional<platform::Data> ZQProjectSnapshotStore::bookmarkDataForURL(
    const std::filesystem::path& project) {
  std::error_code error;
  if (!std::filesystem::exists(project, error)) return std::nullopt;  // gone: dropped without a message
  auto data = zq_bookmarkDataWithFallback(project);
  if (!data)
    log().error("ERROR: Cannot create bookmark for file \"{}\": {} ({})", project.filename().string(),
                "Not a regular file", static_cast<int>(std::errc::invalid_argument));
  return data;
}

std::optional<std::filesystem::path> ZQProjectSnapshotStore::URLWithBookmarkData(
    const platform::Data& bookmark) {
  auto resolved = zq_resolvingBookmarkData(bookmark);
  if (!resolved) return std::nullopt;
  return resolved->path;
}

std::map<std::string, std::string> ZQProjectSnapshotStore::convertSnapshotMapToPersistentForm(
    const SnapshotMap& map) {
  std::map<std::string, std::string> persistent;
  for (const auto& [project, name] : map)
    if (auto bookmark = bookmarkDataForURL(project)) persistent[textOf(*bookmark)] = name;
  return persistent;
}

ZQProjectSnapshotStore::SnapshotMap ZQProjectSnapshotStore::convertSnapshotMapFromPersistentForm(
    const std::map<std::string, std::string>& persistent) {
  SnapshotMap map;
  for (const auto& [bookmark, name] : persistent) {
    // A name that could leave the folder is no name of ours.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") continue;
    if (auto project = URLWithBookmarkData(platform::Data(bookmark.begin(), bookmark.end())))
      map[key(*project)] = name;
  }
  return map;
}

void ZQProjectSnapshotStore::requestSnapshotForURL(const std::filesystem::path& project,
                                                   Completion completion) {
  if (!platform::softAssert(!project.empty(), "No project file was given")) {
    if (completion) completionQueue_->async([completion] { completion(std::nullopt); });
    return;
  }
  if (!platform::softAssert(bool(completion), "No completion handler was given")) return;
  fileAccessQueue_->async([this, project = key(project), completion = std::move(completion)] {
    std::optional<QImage> image;
    if (auto found = snapshotMap_->find(project); found != snapshotMap_->end()) {
      QImage loaded(QString::fromStdString((folder_ / found->second).string()));
      if (!loaded.isNull()) image = std::move(loaded);
    }
    completionQueue_->async([completion, image = std::move(image)] { completion(image); });
  });
}

void ZQProjectSnapshotStore::storeSnapshot(const QImage& image, const std::filesystem::path& project) {
  if (!platform::softAssert(!image.isNull(), "No snapshot picture was given")) return;
  if (!platform::softAssert(!project.empty(), "No project file was given")) return;
  fileAccessQueue_->async([this, image, project = key(project)] {
    auto data = jpegData(image);
    if (!data) {
      log().error("ERROR: Failed to generate JPEG data for project snapshot. {}x{} image", image.width(),
                  image.height());
      return;
    }
    bool isNewName = false;
    auto found = snapshotMap_->find(project);
    if (found == snapshotMap_->end()) {
      found = snapshotMap_->emplace(project, platform::UUID::random().uuidString() + ".jpg").first;
      isNewName = true;
    }
    const auto file = folder_ / found->second;
    if (auto written = platform::writeFileAtomically(file, *data); !written) {
      log().error("ERROR: Failed to write project snapshot to URL: {}", file.string());
      return;
    }
    if (isNewName) writeSnapshotMap();
  });
}

void ZQProjectSnapshotStore::noteProjectWasMovedFromURL(const std::filesystem::path& from,
                                                        const std::filesystem::path& to) {
  carryEntry(from, to, true);
}

void ZQProjectSnapshotStore::noteProjectWasCopiedFromURL(const std::filesystem::path& from,
                                                         const std::filesystem::path& to) {
  carryEntry(from, to, false);
}

void ZQProjectSnapshotStore::carryEntry(const std::filesystem::path& from, const std::filesystem::path& to,
                                        bool moved) {
  if (!platform::softAssert(!from.empty(), "No project file to move the snapshot from was given")) return;
  if (!platform::softAssert(!to.empty(), "No project file to move the snapshot to was given")) return;
  if (key(from) == key(to)) return;
  fileAccessQueue_->async([this, from = key(from), to = key(to), moved] {
    auto found = snapshotMap_->find(from);
    if (found == snapshotMap_->end()) return;
    std::string name = found->second;
    if (moved) snapshotMap_->erase(found);
    (*snapshotMap_)[to] = std::move(name);
  });
}

}  // namespace tarnovel
