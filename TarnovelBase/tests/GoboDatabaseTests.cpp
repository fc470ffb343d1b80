#include "TarnovelBase/GoboDatabase.h"
#include "TarnovelBase/GoboImage.h"
#include "TarnovelBase/ZQGobo.h"
#include "TarnovelBase/ZQGoboArchive.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/strings/StringCompare.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace tarnovel {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> identifiersOf(const std::vector<ZQGoboPtr>& gobos) {
  std::vector<std::string> identifiers;
  for (const ZQGoboPtr& gobo : gobos) identifiers.push_back(gobo->identifier());
  return identifiers;
}

class GoboDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tarnovel-gobodatabase-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ::setenv("TARNOVEL_HOME", (folder_ / "home").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TARNOVEL_HOME");
    fs::remove_all(folder_);
  }

  static void writeImage(const fs::path& file) {
    fs::create_directories(file.parent_path());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG")) << file;
  }

  fs::path folder_;
};

const std::vector<std::string> kDynamicSpecials = {"special.random1",      "special.random2",
                                                   "special.random",       "special.soundcontrol",
                                                   "special.gobowheelrot", "special.gobowheelrotccw"};

TEST_F(GoboDatabaseTest, ListsOpenBuiltInAndSpecialGobosInTheirOrder) {
  auto database = GoboDatabase::makeLoaded();
  std::vector<std::string> listed = identifiersOf(database->gobos());

  auto archive = ZQGoboArchive::initWithArchiveURL(ZQGobo::goboArchiveURL());
  std::vector<std::string> names = archive->imageFilenames();
  ASSERT_GE(names.size(), 12u);
  ASSERT_EQ(listed.size(), 1 + names.size() + kDynamicSpecials.size());

  // The open gobo, then every built-in gobo in file-browser order, then the specials.
  EXPECT_EQ(database->gobos().front(), ZQGobo::openGobo());
  std::vector<std::string> builtIns(listed.begin() + 1, listed.end() - 6);
  std::vector<std::string> expected;
  for (const std::string& name : names) expected.push_back("builtin." + name.substr(0, name.size() - 4));
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return platform::localizedStandardCompare(a, b) < 0;
  });
  EXPECT_EQ(builtIns, expected);
  EXPECT_EQ(std::vector<std::string>(listed.end() - 6, listed.end()), kDynamicSpecials);
  // "Dots 2" before "Dots 10".
  auto position = [&](const std::string& identifier) {
    return std::find(listed.begin(), listed.end(), identifier);
  };
  ASSERT_NE(position("builtin.Dots 10"), listed.end());
  EXPECT_LT(position("builtin.Dots 2"), position("builtin.Dots 10"));

  // Built-in gobos carry the archive's pictures; the specials are the shared gobos.
  ZQGoboPtr ring = database->goboWithIdentifier("builtin.Ring");
  ASSERT_TRUE(ring);
  ASSERT_TRUE(ring->image());
  EXPECT_EQ(ring->image()->bitmap(), archive->goboImageWithFilename("Ring.gif"));
  EXPECT_EQ(database->goboWithIdentifier("special.random"), ZQGobo::random3Gobo());
  EXPECT_EQ(database->goboWithIdentifier("builtin.open"), ZQGobo::openGobo());
  EXPECT_FALSE(database->goboWithIdentifier("builtin.No Such Gobo"));
  EXPECT_FALSE(database->goboWithIdentifier("special.unknown"));
}

TEST_F(GoboDatabaseTest, SharedDatabaseIsLoadedOnce) {
  const std::shared_ptr<GoboDatabase>& shared = GoboDatabase::sharedGoboDatabase();
  ASSERT_TRUE(shared);
  EXPECT_EQ(&GoboDatabase::sharedGoboDatabase(), &shared);
  EXPECT_EQ(shared->gobos().front(), ZQGobo::openGobo());
  EXPECT_TRUE(shared->goboWithIdentifier("builtin.Star"));
}

TEST_F(GoboDatabaseTest, UserGobosComeFromTheUserFolderAndItsSubFolders) {
  const fs::path gobos = ZQGobo::userGoboDirectoryURL();
  const std::string user = "user.0F8FAD5B-D9CB-469F-A165-70867728950E";
  writeImage(gobos / (user + ".png"));
  writeImage(gobos / "Sub" / "Stars.GIF");       // any letter case, in a sub-folder
  writeImage(gobos / ".hidden.png");             // hidden files ...
  writeImage(gobos / ".cache" / "inside.png");   // ... and what hidden folders hold are skipped
  writeImage(gobos / "notes.txt");               // not a gobo picture
  fs::create_directories(gobos / "folder.png");  // a folder is no gobo
  fs::create_directory_symlink(gobos, gobos / "Sub" / "loop");  // a link back does not loop

  platform::LogCapture capture;
  auto database = GoboDatabase::makeLoaded();
  std::vector<std::string> listed = identifiersOf(database->gobos());
  EXPECT_TRUE(capture.contains("Loading gobo database."));

  // Names are the files' names without extension; "Stars" is no recognised
  // identifier and sorts right after the open gobo.
  ASSERT_GE(listed.size(), 3u);
  EXPECT_EQ(listed[0], "builtin.open");
  EXPECT_EQ(listed[1], "Stars");
  EXPECT_EQ(std::count(listed.begin(), listed.end(), user), 1);
  for (const char* skipped : {".hidden", "inside", "notes", "folder"})
    EXPECT_EQ(std::count(listed.begin(), listed.end(), skipped), 0) << skipped;
  // User gobos come after the built-in ones and before the specials.
  auto at = std::find(listed.begin(), listed.end(), user);
  EXPECT_EQ(*(at + 1), "special.random1");
  EXPECT_TRUE((at - 1)->starts_with("builtin."));

  // Their pictures are read only when first drawn.
  ZQGoboPtr gobo = database->goboWithIdentifier(user);
  ASSERT_TRUE(gobo && gobo->image());
  EXPECT_EQ(gobo->image()->file(), gobos / (user + ".png"));
  EXPECT_EQ(gobo->image()->bitmap().size(), QSize(8, 8));
}

TEST_F(GoboDatabaseTest, MissingArchiveAndFolderGiveOnlyTheSharedGobos) {
  auto database = GoboDatabase::makeLoaded(folder_ / "missing.data", folder_ / "no folder");
  std::vector<std::string> expected = {"builtin.open"};
  expected.insert(expected.end(), kDynamicSpecials.begin(), kDynamicSpecials.end());
  EXPECT_EQ(identifiersOf(database->gobos()), expected);
}

TEST_F(GoboDatabaseTest, AddingAndRemovingIsObserved) {
  auto database = GoboDatabase::makeLoaded(folder_ / "missing.data", folder_ / "no folder");
  int changes = 0;
  std::vector<std::size_t> counts;
  auto observation = database->observe("gobos", platform::ObservingOptions::newValue,
                                       [&](const platform::KeyValueChange& change) {
                                         ++changes;
                                         counts.push_back(change.newValue.array()->size());
                                       });

  // The picker's way of adding a user gobo.
  const std::string identifier = ZQGobo::uniqueUserGoboIdentifier();
  const fs::path file = *ZQGobo::goboImageURLForIdentifier(identifier);
  ASSERT_TRUE(ZQGobo::ensureUserGoboDirectoryExists());
  writeImage(file);
  ZQGoboPtr added = ZQGobo::initWithIdentifier(identifier, GoboImage::readFromFile(file));
  database->addGobos({added});
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(counts.back(), 8u);
  EXPECT_EQ(database->goboWithIdentifier(identifier), added);
  EXPECT_EQ(database->gobos()[1], added);
  auto listed = [&](const ZQGoboPtr& gobo) {
    return std::count(database->gobos().begin(), database->gobos().end(), gobo);
  };

  // Another gobo under a stored identifier replaces the entry; both are listed.
  ZQGoboPtr twin = ZQGobo::initWithIdentifier(identifier, 1, nullptr);
  database->add(std::vector<ZQGoboPtr>{twin});
  EXPECT_EQ(database->goboWithIdentifier(identifier), twin);
  EXPECT_EQ(listed(added), 1);
  EXPECT_EQ(listed(twin), 1);
  // Adding a listed gobo again lists it twice.
  database->addGobos({added});
  EXPECT_EQ(listed(added), 2);
  EXPECT_EQ(changes, 3);

  // Removing a gobo removes every listing of that object, and whatever is
  // stored under its identifier.
  database->remove(std::vector<ZQGoboPtr>{added});
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(counts.back(), 8u);
  EXPECT_EQ(listed(added), 0);
  EXPECT_EQ(listed(twin), 1);
  EXPECT_FALSE(database->goboWithIdentifier(identifier));
  database->removeGobos({twin});
  EXPECT_EQ(counts.back(), 7u);
  EXPECT_EQ(changes, 5);
}

// ---- The order

TEST(GoboOrder, FollowsItsRules) {
  // Each list is in order; every earlier gobo precedes every later one.
  const std::vector<std::pair<std::string, std::int64_t>> ordered = {
      {"builtin.open", 0},
      {"builtin.open", 1},
      {"Stars", 0},  // unrecognised
      {"builtin.Dots 2", 0},
      {"builtin.dots 3", 0},
      {"builtin.Dots 10", 0},
      {"builtin.Dots 10", 2},
      {"user.0F8FAD5B-D9CB-469F-A165-70867728950E", 0},
      {"embedded.a.png", 0},
      {"numeric.9", 0},
      {"numeric.10", 0},
      {"special.unknown", 0},
      {"special.random1", 0},
      {"special.random1", 1},
      {"special.random2", 0},
      {"special.random", 0},
      {"special.soundcontrol", 0},
      {"special.gobowheelrot", 0},
      {"special.gobowheelrotccw", 0},
  };
  std::vector<ZQGoboPtr> gobos;
  for (const auto& [identifier, wheel] : ordered)
    gobos.push_back(ZQGobo::initWithIdentifier(identifier, wheel, nullptr));
  for (std::size_t i = 0; i < gobos.size(); ++i) {
    EXPECT_FALSE(goboPrecedes(*gobos[i], *gobos[i])) << gobos[i]->identifier();
    for (std::size_t j = i + 1; j < gobos.size(); ++j) {
      EXPECT_TRUE(goboPrecedes(*gobos[i], *gobos[j]))
          << gobos[i]->identifier() << " " << gobos[j]->identifier();
      EXPECT_FALSE(goboPrecedes(*gobos[j], *gobos[i]))
          << gobos[j]->identifier() << " " << gobos[i]->identifier();
    }
  }

  // Sorting any shuffle gives the order back.
  auto database = GoboDatabase::make();
  std::vector<ZQGoboPtr> shuffled = gobos;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  database->addGobos(shuffled);
  EXPECT_EQ(database->gobos(), gobos);

  // Equal numbers are not ordered further: the earlier one stays first.
  ZQGoboPtr seven = ZQGobo::initWithIdentifier("numeric.7", 0, nullptr);
  ZQGoboPtr sevenOnWheel2 = ZQGobo::initWithIdentifier("numeric.7", 2, nullptr);
  EXPECT_FALSE(goboPrecedes(*seven, *sevenOnWheel2));
  EXPECT_FALSE(goboPrecedes(*sevenOnWheel2, *seven));
}

TEST(GoboOrder, UnknownSpecialIdentifiersGetIndexZeroWithADebugLine) {
  platform::LogCapture capture;
  EXPECT_EQ(specialGoboOrderIndex("special.gobowheelrotccw"), 6);
  EXPECT_TRUE(capture.records().empty());
  EXPECT_EQ(specialGoboOrderIndex("special.strange"), 0);
  EXPECT_TRUE(
      capture.contains("*** WARNING: Cannot determine order index for special gobo identifier "
                       "\"special.strange\"."));
}

}  // namespace
}  // namespace tarnovel
