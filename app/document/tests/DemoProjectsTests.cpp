#include "app/document/DemoProjectsController.h"

#include "app/document/Document.h"
#include "app/document/ServiceSlot.h"
#include "platform/defaults/Defaults.h"
#include "platform/files/Files.h"

#include <gtest/gtest.h>
#include <QImage>

#include <unistd.h>

using namespace tarnovel;
namespace fs = std::filesystem;

namespace demo_projects_tests {

struct SnapshotStore : ProjectSaveServices {
  void documentWillSave(const fs::path&, platform::SaveOperation) override {}
  void storeSnapshot(const fs::path& url, const std::shared_ptr<const QImage>& image) override {
    stored.push_back({url.filename().string(), image ? image->width() : 0});
  }
  void noteProjectCopied(const fs::path&, const fs::path&) override {}
  void noteProjectMoved(const fs::path&, const fs::path&) override {}
  std::vector<std::pair<std::string, int>> stored;
};

std::string contents(const fs::path& path) {
  auto data = platform::readFile(path);
  return data ? std::string(data->begin(), data->end()) : "<none>";
}

class DemoProjectsTest : public ::testing::Test {
 protected:
  DemoProjectsTest() {
    fs::create_directories(folder / "resources");
    shipped("shipped v1");
    for (int n = 1; n <= 2; ++n) {
      QImage thumbnail(10 * n, 10, QImage::Format_ARGB32);
      thumbnail.fill(Qt::red);
      thumbnail.save(QString::fromStdString(
          (folder / "resources" / ("DemoProject" + std::to_string(n) + "Thumbnail.png")).string()));
    }
    platform::Defaults::standard().removeObjectForKey(kDemoProjectInstalledVersionKey);
  }
  ~DemoProjectsTest() override {
    platform::Defaults::standard().removeObjectForKey(kDemoProjectInstalledVersionKey);
    fs::remove_all(folder);
  }
  void shipped(std::string_view text) {
    for (const char* name : {"Demo Project.tarnovelproj", "Effects Showcase.tarnovelproj"})
      ASSERT_TRUE(platform::writeFileAtomically(folder / "resources" / name, text));
  }
  std::optional<std::string> recorded() {
    return platform::Defaults::standard().stringForKey(kDemoProjectInstalledVersionKey);
  }

  static fs::path freshFolder() {
    auto folder =
        fs::temp_directory_path() / ("tarnovel-demo-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    return folder;
  }

  fs::path folder = freshFolder();
  std::shared_ptr<SnapshotStore> snapshots = std::make_shared<SnapshotStore>();
  ScopedService<ProjectSaveServices> installed{snapshots};
  DemoProjectsController controller{folder / "resources", folder / "Demo Projects"};
};

TEST_F(DemoProjectsTest, TheFirstCheckInstallsBothWithThumbnailsAndLaterChecksOnlyFillGaps) {
  controller.checkDemoProjects();
  const auto urls = controller.demoProjectURLs();
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[0].filename(), "Demo Project.tarnovelproj");
  for (const auto& url : urls) EXPECT_EQ(contents(url), "shipped v1");
  EXPECT_EQ(snapshots->stored,
            (std::vector<std::pair<std::string, int>>{{"Demo Project.tarnovelproj", 10},
                                                      {"Effects Showcase.tarnovelproj", 20}}));
  EXPECT_EQ(recorded(), "5.3");

  // The user's changes are kept; a deleted copy comes back with its thumbnail.
  ASSERT_TRUE(platform::writeFileAtomically(urls[0], std::string_view("edited")));
  fs::remove(urls[1]);
  snapshots->stored.clear();
  controller.checkDemoProjects();
  EXPECT_EQ(contents(urls[0]), "edited");
  EXPECT_EQ(contents(urls[1]), "shipped v1");
  EXPECT_EQ(snapshots->stored,
            (std::vector<std::pair<std::string, int>>{{"Effects Showcase.tarnovelproj", 20}}));
}

TEST_F(DemoProjectsTest, ANewVersionArchivesTheCopiesUnderFreeNames) {
  controller.checkDemoProjects();
  const auto urls = controller.demoProjectURLs();
  ASSERT_TRUE(platform::writeFileAtomically(urls[0], std::string_view("edited once")));
  platform::Defaults::standard().setString(kDemoProjectInstalledVersionKey, "5.2");
  shipped("shipped v2");
  controller.checkDemoProjects();
  ASSERT_TRUE(platform::writeFileAtomically(urls[0], std::string_view("edited twice")));
  controller.resetDemoProjects();

  const fs::path archive = folder / "Demo Projects" / "Archived Projects";
  EXPECT_EQ(contents(archive / "Demo Project.tarnovelproj"), "edited once");
  EXPECT_EQ(contents(archive / "Demo Project (2).tarnovelproj"), "edited twice");
  EXPECT_EQ(contents(archive / "Effects Showcase (2).tarnovelproj"), "shipped v2");
  for (const auto& url : urls) EXPECT_EQ(contents(url), "shipped v2");
}

TEST_F(DemoProjectsTest, AFailedCopyIsNotRecordedAsInstalled) {
  fs::remove(folder / "resources" / "Effects Showcase.tarnovelproj");
  controller.checkDemoProjects();
  EXPECT_TRUE(fs::exists(controller.demoProjectURLs()[0]));
  EXPECT_FALSE(fs::exists(controller.demoProjectURLs()[1]));
  EXPECT_EQ(snapshots->stored.size(), 1u);

  // A destination that cannot be written: the version stays unrecorded, so
  // the next check tries again.
  platform::Defaults::standard().removeObjectForKey(kDemoProjectInstalledVersionKey);
  fs::remove_all(folder / "Demo Projects");
  ASSERT_TRUE(
      platform::writeFileAtomically(folder / "Demo Projects", std::string_view("a file, not a folder")));
  controller.checkDemoProjects();
  EXPECT_EQ(recorded(), std::nullopt);
}

}  // namespace demo_projects_tests
