// The snapshot store on a real background queue: every check waits for the
// queue through a group, never by sleeping.

#include "app/shell/ZQProjectSnapshotStore.h"

#include "platform/archive/KeyedUnarchiver.h"
#include "platform/dispatch/Group.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>

#include <QtGui/QColor>

#include <fstream>
#include <mutex>

using namespace tarnovel;

namespace snapshot_store_tests {

class SnapshotStoreTest : public ::testing::Test {
 public:
  SnapshotStoreTest()
      : root(test::makeTestFolder("snapshots")),
        completions(
            platform::Scheduler::real().makeSerialQueue(platform::queueLabel(".test.snapshot-completions"))) {
  }

  std::unique_ptr<ZQProjectSnapshotStore> makeStore() {
    return std::make_unique<ZQProjectSnapshotStore>(platform::Scheduler::real(), root / "Project Snapshots",
                                                    completions);
  }
  std::filesystem::path makeProject(const std::string& name) {
    const auto path = root / name;
    std::ofstream(path) << "project";
    return path;
  }
  static QImage picture(QColor colour) {
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(colour);
    return image;
  }
  // Waits for the store's queue (twice: a new name's map write is queued
  // from inside the store's own work), then for the completions queued from it.
  void drain(ZQProjectSnapshotStore& store) {
    for (int round = 0; round < 2; ++round) {
      platform::Group group;
      store.fileAccessQueue()->async(group, [] {});
      group.wait();
    }
    platform::Group after;
    completions->async(after, [] {});
    after.wait();
  }
  std::optional<QImage> request(ZQProjectSnapshotStore& store, const std::filesystem::path& project) {
    platform::Group group;
    group.enter();
    std::optional<QImage> answer;
    store.requestSnapshotForURL(project, [&, group](std::optional<QImage> image) {
      answer = std::move(image);
      group.leave();
    });
    group.wait();
    return answer;
  }
  std::map<std::string, std::string> storedMap(ZQProjectSnapshotStore& store) {
    auto data = platform::readFile(store.mapFile());
    if (!data) return {};
    auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(*data);
    EXPECT_TRUE(unarchiver);
    if (!unarchiver) return {};
    auto root = unarchiver->read([](platform::KeyedUnarchiver& coder) {
      return coder.decodeValue("root", {platform::ValueClass::dictionary, platform::ValueClass::string},
                               platform::OnRefusal::fail);
    });
    std::map<std::string, std::string> result;
    EXPECT_TRUE(root) << (root ? "" : root.error().localizedDescription);
    if (root && root->dictionaryValue())
      for (const auto& [key, value] : *root->dictionaryValue())
        result[std::get<std::string>(key)] = value.stringValue() ? *value.stringValue() : "";
    return result;
  }

  std::filesystem::path root;
  std::shared_ptr<platform::Queue> completions;
};

TEST_F(SnapshotStoreTest, FirstLaunchMakesTheFolderAndKnowsNoPictures) {
  auto store = makeStore();
  EXPECT_FALSE(request(*store, makeProject("Show.tarnovelproj")));
  EXPECT_TRUE(std::filesystem::is_directory(root / "Project Snapshots"));
  EXPECT_FALSE(std::filesystem::exists(store->mapFile()));
}

TEST_F(SnapshotStoreTest, StoringTwiceKeepsTheNameAndTheMap) {
  const auto project = makeProject("Show.tarnovelproj");
  auto store = makeStore();
  store->storeSnapshot(picture(Qt::red), project);
  drain(*store);
  const auto map = storedMap(*store);
  ASSERT_EQ(map.size(), 1u);
  const std::string name = map.begin()->second;
  EXPECT_EQ(name.size(), 40u);  // 36 for the UUID, ".jpg"
  EXPECT_TRUE(name.ends_with(".jpg"));
  const auto mapWritten = std::filesystem::last_write_time(store->mapFile());

  store->storeSnapshot(picture(Qt::blue), project);
  drain(*store);
  EXPECT_EQ(storedMap(*store), map);
  EXPECT_EQ(std::filesystem::last_write_time(store->mapFile()), mapWritten);
  auto image = request(*store, project);
  ASSERT_TRUE(image);
  EXPECT_GT(QColor(image->pixel(10, 10)).blue(), 200);  // the second picture

  // A new store reads the map back.
  store.reset();
  auto again = makeStore();
  EXPECT_TRUE(request(*again, project));
}

TEST_F(SnapshotStoreTest, MovesAndCopiesFollowTheProject) {
  const auto original = makeProject("Original.tarnovelproj");
  auto store = makeStore();
  store->storeSnapshot(picture(Qt::green), original);

  const auto copy = makeProject("Copy.tarnovelproj");
  store->noteProjectWasCopiedFromURL(original, copy);
  EXPECT_TRUE(request(*store, copy));
  EXPECT_TRUE(request(*store, original));
  // The copy shares the file: its next picture is the original's too.
  store->storeSnapshot(picture(Qt::blue), copy);
  auto shared = request(*store, original);
  ASSERT_TRUE(shared);
  EXPECT_GT(QColor(shared->pixel(5, 5)).blue(), 200);

  const auto moved = root / "Moved.tarnovelproj";
  std::filesystem::rename(original, moved);
  store->noteProjectWasMovedFromURL(original, moved);
  EXPECT_TRUE(request(*store, moved));
  EXPECT_FALSE(request(*store, original));
  // Equal paths change nothing.
  store->noteProjectWasMovedFromURL(moved, moved);
  EXPECT_TRUE(request(*store, moved));
}

TEST_F(SnapshotStoreTest, DamagedMapsAreLoggedAndStartEmpty) {
  const auto project = makeProject("Show.tarnovelproj");
  std::filesystem::create_directories(root / "Project Snapshots");
  ASSERT_TRUE(platform::writeFileAtomically(root / "Project Snapshots" / "Contents.plist",
                                            std::string_view("bplist00garbage")));
  platform::LogCapture log;
  auto store = makeStore();
  EXPECT_FALSE(request(*store, project));
  EXPECT_TRUE(log.contains("ERROR: Failed to deserialize project snapshot map. Error:"));
  // The next new picture writes a good map.
  store->storeSnapshot(picture(Qt::red), project);
  drain(*store);
  EXPECT_EQ(storedMap(*store).size(), 1u);
}

TEST_F(SnapshotStoreTest, ForeignNamesCannotLeaveTheFolder) {
  const auto project = makeProject("Show.tarnovelproj");
  const auto bookmark = ZQProjectSnapshotStore::bookmarkDataForURL(project);
  ASSERT_TRUE(bookmark);
  const std::map<std::string, std::string> persistent{
      {std::string(bookmark->begin(), bookmark->end()), "../../secret.jpg"}};
  EXPECT_TRUE(ZQProjectSnapshotStore::convertSnapshotMapFromPersistentForm(persistent).empty());
  // A project deleted before the next write drops out without a message.
  ZQProjectSnapshotStore::SnapshotMap map{{root / "Gone.tarnovelproj", "A.jpg"}, {project, "B.jpg"}};
  platform::LogCapture log;
  EXPECT_EQ(ZQProjectSnapshotStore::convertSnapshotMapToPersistentForm(map).size(), 1u);
  EXPECT_FALSE(log.contains("Cannot create bookmark"));
}

}  // namespace snapshot_store_tests
