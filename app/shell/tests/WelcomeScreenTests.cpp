// The welcome screen with a recording projects service: the strip, the
// selection from the keyboard and the mouse, opening, dropping, the
// recent-count menu and the tiles.

#include "app/shell/ShellWindowServices.h"
#include "app/shell/ZQProjectSnapshotStore.h"
#include "app/shell/ZQProjectThumbnailViewController.h"
#include "app/shell/ZQWelcomeViewController.h"

#include "platform/core/Error.h"
#include "platform/dispatch/Group.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>

#include <QtCore/QUrl>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <fstream>

using namespace tarnovel;

namespace welcome_screen_tests {

class RecordingProjects final : public ProjectsService {
 public:
  void validateRecentURLs() override { calls.push_back("validateRecentURLs"); }
  std::vector<std::filesystem::path> recentProjectURLs() const override { return recents; }
  void clearRecentProjects() override {
    calls.push_back("clearRecentProjects");
    recents.clear();
  }
  std::vector<std::filesystem::path> demoProjectURLs() const override { return demos; }
  void checkDemoProjects() override { calls.push_back("checkDemoProjects"); }
  void resetDemoProjects() override { calls.push_back("resetDemoProjects"); }
  bool hasCurrentProject() const override { return hasProject; }
  void openProject(const std::filesystem::path& file,
                   std::function<void(std::optional<platform::Error>)> completion) override {
    calls.push_back("open " + file.filename().string());
    pendingCompletion = std::move(completion);
  }
  void newProject() override { calls.push_back("newProject"); }

  std::vector<std::filesystem::path> recents;
  std::vector<std::filesystem::path> demos;
  bool hasProject = false;
  std::vector<std::string> calls;
  std::function<void(std::optional<platform::Error>)> pendingCompletion;
};

class WelcomeTest : public test::UiTest {
 public:
  WelcomeTest() : folder(test::makeTestFolder("welcome")) {
    for (const char* name :
         {"Club.tarnovelproj", "Theatre.tarnovelproj", "Festival.tarnovelproj", "Church.tarnovelproj",
          "Demo Project.tarnovelproj", "Effects Showcase.tarnovelproj"})
      std::ofstream(folder / name) << "project";
    projects->demos = {file("Demo Project"), file("Effects Showcase")};
    projects->recents = {file("Club"), file("Theatre"),  file("Demo Project"),
                         file("Club"), file("Festival"), file("Church")};
    auto services = ShellWindowServices::nulls();
    services.projects = projects;
    scoped = std::make_unique<ScopedShellWindowServices>(std::move(services));
    store = std::make_unique<ZQProjectSnapshotStore>(platform::Scheduler::real(),
                                                     folder / "Project Snapshots", scheduler().mainQueue());
    welcome = std::make_unique<ZQWelcomeViewController>();
    welcome->setSnapshotStore(store.get());
  }
  ~WelcomeTest() override {
    welcome.reset();
    store.reset();
    scoped.reset();
  }
  std::filesystem::path file(const std::string& name) { return folder / (name + ".tarnovelproj"); }
  std::vector<std::string> labels() {
    std::vector<std::string> result;
    for (auto* tile : welcome->thumbnailViewControllers()) result.push_back(tile->label());
    return result;
  }
  platform::ui::Window* show() {
    auto* window = makeWindow(QSize(1100, 640), "Welcome");
    window->setContentViewController(welcome.get());
    welcome->viewDidShow();
    processEvents();
    return window;
  }
  ZQProjectThumbnailViewController* tile(std::size_t index) {
    return welcome->thumbnailViewControllers().at(index);
  }
  // Waits for the pictures to be read on the store's queue and delivered.
  void deliverPictures() {
    platform::Group group;
    store->fileAccessQueue()->async(group, [] {});
    group.wait();
    processEvents();
  }
  void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }

  std::filesystem::path folder;
  std::shared_ptr<RecordingProjects> projects = std::make_shared<RecordingProjects>();
  std::unique_ptr<ScopedShellWindowServices> scoped;
  std::unique_ptr<ZQProjectSnapshotStore> store;
  std::unique_ptr<ZQWelcomeViewController> welcome;
};

TEST_F(WelcomeTest, TheStripListsRecentProjectsTheNewProjectAndTheDemos) {
  welcome->updateDocuments();
  // Three recents (the default), a demo among them and a repeat left out.
  EXPECT_EQ(labels(), (std::vector<std::string>{"Club", "Theatre", "Festival", "New Project", "Demo Project",
                                                "Effects Showcase"}));
  EXPECT_EQ(tile(0)->headerString(), "RECENT PROJECTS");
  EXPECT_NE(tile(0)->headerMenu(), nullptr);
  EXPECT_EQ(tile(1)->headerString(), "");
  EXPECT_EQ(tile(1)->headerMenu(), nullptr);
  EXPECT_EQ(tile(4)->headerString(), "DEMO PROJECTS");
  EXPECT_FALSE(tile(3)->representedObject());

  // 0 or less lists them all.
  defaults().setInteger(kMaxRecentProjectsKey, 0);
  welcome->updateDocuments();
  EXPECT_EQ(labels().size(), 7u);
  EXPECT_EQ(labels()[3], "Church");
}

TEST_F(WelcomeTest, TheRecentCountMenu) {
  welcome->updateDocuments();
  auto menu = ZQWelcomeViewController::numberOfRecentItemsMenu();
  ASSERT_EQ(menu->numberOfItems(), 5u);
  EXPECT_EQ(menu->itemAtIndex(0)->title(), "");
  EXPECT_EQ(menu->itemAtIndex(0)->action(), "");
  auto one = menu->itemAtIndex(1);
  EXPECT_EQ(one->action(), "changeNumberOfRecentItems:");
  welcome->tryToPerform("changeNumberOfRecentItems:", one.get());
  EXPECT_EQ(defaults().integerForKey(kMaxRecentProjectsKey), 1);
  EXPECT_EQ(labels().size(), 4u);
  welcome->validateUserInterfaceItem(*one);
  EXPECT_EQ(one->state(), 1);
  welcome->validateUserInterfaceItem(*menu->itemAtIndex(2));
  EXPECT_EQ(menu->itemAtIndex(2)->state(), 0);
  welcome->changeNumberOfRecentItems(0);
  EXPECT_EQ(beeper().count(), 1);
  EXPECT_EQ(defaults().integerForKey(kMaxRecentProjectsKey), 1);
}

TEST_F(WelcomeTest, KeyboardSelectionAndOpening) {
  platform::ui::Window* window = show();
  QWidget* screen = welcome->view();
  ASSERT_EQ(window->firstResponder(), dynamic_cast<platform::ui::Responder*>(welcome->welcomeView()));
  keyClick(screen, Qt::Key_Left);  // none selected: the last tile
  EXPECT_EQ(welcome->selectedThumbnailIndex(), 5);
  keyClick(screen, Qt::Key_Right);  // never beyond the last
  EXPECT_EQ(welcome->selectedThumbnailIndex(), 5);
  keyClick(screen, Qt::Key_Return);
  EXPECT_EQ(projects->calls.back(), "open Effects Showcase.tarnovelproj");
  EXPECT_TRUE(tile(5)->thumbnailView()->showsSpinner());
  projects->pendingCompletion(platform::Error("Test", 3, "Damaged"));
  EXPECT_FALSE(tile(5)->thumbnailView()->showsSpinner());
  processEvents();
  ASSERT_EQ(presenter().errors().size(), 1u);

  for (int i = 0; i < 3; ++i) keyClick(screen, Qt::Key_Left);
  EXPECT_EQ(welcome->selectedThumbnailIndex(), 2);
  keyClick(screen, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(projects->calls.back(), "open Festival.tarnovelproj");
  // The keyboard reaches the new-project tile; Return there beeps.
  keyClick(screen, Qt::Key_Right);
  EXPECT_FALSE(welcome->selectedThumbnailViewController()->representedObject());
  const int beeps = beeper().count();
  keyClick(screen, Qt::Key_Enter);
  EXPECT_EQ(beeper().count(), beeps + 1);
  // The selection survives a rebuild while its project is listed.
  keyClick(screen, Qt::Key_Left);
  welcome->updateDocuments();
  EXPECT_EQ(welcome->selectedThumbnailViewController()->label(), "Festival");
  projects->recents = {file("Club")};
  welcome->updateDocuments();
  EXPECT_EQ(welcome->selectedThumbnailIndex(), -1);
  (void)window;
}

TEST_F(WelcomeTest, DroppedFiles) {
  show();
  ZQWelcomeView* screen = welcome->welcomeView();
  auto fileItem = [](const std::filesystem::path& path) {
    platform::PasteboardItem item;
    item.setString(platform::kPasteboardTypeFileURL,
                   QUrl::fromLocalFile(QString::fromStdString(path.string())).toString().toStdString());
    return item;
  };
  std::ofstream(folder / "Notes.txt") << "text";
  const auto foreign = test::dropItems(screen, {fileItem(folder / "Notes.txt")}, QPoint(50, 50));
  EXPECT_EQ(foreign.acceptedOperation, 0u);
  EXPECT_FALSE(foreign.dropped);
  const auto two =
      test::dropItems(screen, {fileItem(file("Club")), fileItem(file("Church"))}, QPoint(50, 50));
  EXPECT_FALSE(two.dropped);
  EXPECT_FALSE(screen->showsDropHighlight());
  const auto one = test::dropItems(screen, {fileItem(file("Church"))}, QPoint(50, 50));
  EXPECT_TRUE(one.dropped);
  EXPECT_FALSE(screen->showsDropHighlight());
  EXPECT_EQ(projects->calls.back(), "open Church.tarnovelproj");
}

TEST_F(WelcomeTest, TheNewProjectTileMakesAProjectOnlyWhenLetGoOnIt) {
  show();
  ZQProjectThumbnailView* newTile = tile(3)->thumbnailView();
  const QPoint inside = newTile->pictureRect().center().toPoint();
  const QPoint outside(inside.x(), newTile->height() + 40);
  sendMouse(newTile, QEvent::MouseButtonPress, inside, Qt::LeftButton);
  EXPECT_TRUE(newTile->showsLightOverlay());
  sendMouse(newTile, QEvent::MouseMove, outside, Qt::LeftButton);
  EXPECT_FALSE(newTile->showsLightOverlay());
  sendMouse(newTile, QEvent::MouseButtonRelease, outside, Qt::NoButton);
  EXPECT_EQ(std::ranges::count(projects->calls, "newProject"), 0);

  sendMouse(newTile, QEvent::MouseButtonPress, inside, Qt::LeftButton);
  sendMouse(newTile, QEvent::MouseMove, outside, Qt::LeftButton);
  sendMouse(newTile, QEvent::MouseMove, inside, Qt::LeftButton);
  EXPECT_TRUE(newTile->showsLightOverlay());
  sendMouse(newTile, QEvent::MouseButtonRelease, inside, Qt::NoButton);
  EXPECT_EQ(std::ranges::count(projects->calls, "newProject"), 1);
  // The mouse never selects the new-project tile.
  EXPECT_EQ(welcome->selectedThumbnailIndex(), -1);
}

TEST_F(WelcomeTest, ClicksSelectAndDoubleClicksOpen) {
  show();
  ZQProjectThumbnailView* club = tile(0)->thumbnailView();
  click(club, club->pictureRect().center().toPoint());
  EXPECT_EQ(welcome->selectedThumbnailIndex(), 0);
  EXPECT_EQ(projects->calls.back(), "validateRecentURLs");
  ZQProjectThumbnailView* theatre = tile(1)->thumbnailView();
  // As Qt delivers a double click: a click, then the double click.
  click(theatre, theatre->pictureRect().center().toPoint());
  EXPECT_EQ(projects->calls.back(), "validateRecentURLs");
  QTest::mouseDClick(theatre, Qt::LeftButton, Qt::NoModifier, theatre->pictureRect().center().toPoint());
  QTest::mouseRelease(theatre, Qt::LeftButton, Qt::NoModifier, theatre->pictureRect().center().toPoint());
  processEvents();
  EXPECT_EQ(projects->calls.back(), "open Theatre.tarnovelproj");
  EXPECT_EQ(std::ranges::count(projects->calls, "open Theatre.tarnovelproj"), 1);

  // Context menus: the recent tile clears the recents, the demo resets the demos.
  auto recentMenu = tile(1)->menuForProjectThumbnailView();
  ASSERT_EQ(recentMenu->numberOfItems(), 4u);
  EXPECT_EQ(recentMenu->itemAtIndex(3)->action(), "clearRecentProjects:");
  EXPECT_EQ(tile(4)->menuForProjectThumbnailView()->itemAtIndex(3)->action(), "resetDemoProjects:");
  EXPECT_EQ(tile(3)->menuForProjectThumbnailView()->numberOfItems(), 0u);
  tile(1)->showInFinder();
  EXPECT_EQ(urlOpener().revealed, std::vector<std::string>{file("Theatre").string()});
}

TEST_F(WelcomeTest, TileLabelsAndPictures) {
  ZQProjectThumbnailViewController tileController(welcome.get());
  tileController.setRepresentedObject(file("Club"));
  EXPECT_EQ(tileController.label(), "Club");
  tileController.setRepresentedObject(folder / "Notes.txt");
  EXPECT_EQ(tileController.label(), "Notes.txt");
  const int reloads = tileController.imageReloads();
  tileController.setRepresentedObject(folder / "Notes.txt");  // equal: no new request
  EXPECT_EQ(tileController.imageReloads(), reloads);

  QImage stage(320, 200, QImage::Format_RGB32);
  stage.fill(QColor(40, 90, 160));
  store->storeSnapshot(stage, file("Club"));
  tileController.setRepresentedObject(file("Club"));
  EXPECT_FALSE(tileController.hasLoadedImage());
  deliverPictures();
  ASSERT_TRUE(tileController.hasLoadedImage());
  EXPECT_GT(QColor(tileController.image().pixel(100, 100)).blue(), 120);
}

TEST_F(WelcomeTest, Screenshot) {
  for (const auto& [name, colour] :
       std::vector<std::pair<std::string, QColor>>{{"Club", QColor(150, 40, 120)},
                                                   {"Theatre", QColor(200, 120, 40)},
                                                   {"Demo Project", QColor(40, 110, 170)}}) {
    QImage stage(480, 300, QImage::Format_RGB32);
    stage.fill(QColor(12, 14, 18));
    QPainter painter(&stage);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int beam = 0; beam < 5; ++beam) {
      QRadialGradient light(QPointF(60 + beam * 90, 40), 160);
      light.setColorAt(0, colour.lighter(140));
      light.setColorAt(1, Qt::transparent);
      painter.setBrush(light);
      painter.setPen(Qt::NoPen);
      painter.drawPolygon(QPolygonF({QPointF(50 + beam * 90, 20), QPointF(70 + beam * 90, 20),
                                     QPointF(110 + beam * 90, 300), QPointF(10 + beam * 90, 300)}));
    }
    painter.end();
    store->storeSnapshot(stage, file(name));
  }
  platform::ui::Window* window = show();
  window->resize(1180, 720);
  deliverPictures();
  welcome->setSelectedThumbnailIndex(1);
  processEvents();
  EXPECT_FALSE(test::writeScreenshot(window, "Welcome-Screen").empty());
}

}  // namespace welcome_screen_tests
