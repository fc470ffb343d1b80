#include "app/document/tests/support/DocumentTestSupport.h"

#include "app/document/CurrentProject.h"
#include "app/document/Document.h"
#include "app/document/DocumentController.h"
#include "app/document/DocumentControllerServices.h"
#include "app/document/OutputSession.h"
#include "app/document/RecentProjectsTracker.h"
#include "platform/defaults/Defaults.h"
#include "platform/document/Bookmarks.h"
#include "platform/files/Files.h"
#include "platform/notify/NotificationCenter.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tarnovel;
using namespace tarnovel::test;
namespace fs = std::filesystem;

namespace document_controller_tests {

using Calls = std::vector<std::string>;

struct RecordingHue : HueOutputCoordinatorService {
  explicit RecordingHue(Calls& calls) : calls(calls) {}
  void cancelFindBridges() override { calls.push_back("hue.cancelFindBridges"); }
  void updatePatchingErrors() override { calls.push_back("hue.updatePatchingErrors"); }
  Calls& calls;
};

// Keeps the repatch's completion, so a test runs it when the repatch "ends".
struct RecordingDMX : DMXOutputCoordinatorService {
  explicit RecordingDMX(Calls& calls) : calls(calls) {}
  void repatchUniverses(std::function<void()> done) override {
    calls.push_back("dmx.repatchUniverses");
    pending.push_back(std::move(done));
  }
  void updateErrorsAfterPatching(bool notify) override {
    calls.push_back(notify ? "dmx.updateErrorsAfterPatching(true)" : "dmx.updateErrorsAfterPatching(false)");
  }
  void stopObservingInputUniverses() override { calls.push_back("dmx.stopObservingInputUniverses"); }
  void startObservingInputUniverses() override { calls.push_back("dmx.startObservingInputUniverses"); }
  void finishRepatches() {
    auto done = std::move(pending);
    pending.clear();
    for (auto& closure : done) closure();
  }
  Calls& calls;
  std::vector<std::function<void()>> pending;
};

struct RecordingWindow : MainWindowControllerService {
  explicit RecordingWindow(Calls& calls) : calls(calls) {}
  bool hasWindow() const override { return true; }
  void prepareForDocumentChange() override { calls.push_back("window.prepareForDocumentChange"); }
  void adoptCurrentDocument() override { calls.push_back("window.adoptCurrentDocument"); }
  void updatePatchingStatus() override { calls.push_back("window.updatePatchingStatus"); }
  void presentError(const platform::Error& error) override { presented.push_back(error); }
  Calls& calls;
  std::vector<platform::Error> presented;
};

struct RecordingSession : OutputSessionService {
  explicit RecordingSession(Calls& calls) : calls(calls) {}
  bool sessionExists() const override { return true; }
  bool isInBlindMode() const override { return false; }
  bool isResetting() const override { return resetting; }
  void reset(const std::shared_ptr<Document>& document, std::function<void()> update) override {
    calls.push_back(document == currentProject() ? "session.reset(current)" : "session.reset(other)");
    if (update) update();
  }
  void tearDown(std::function<void()> update) override {
    calls.push_back("session.tearDown");
    if (update) update();
  }
  Calls& calls;
  bool resetting = false;
};

struct Keyboard : LaunchKeyboardService {
  bool isOptionKeyDown() const override { return optionDown; }
  bool optionDown = false;
};

struct Shell : DocumentShellServices {
  bool didFinishRestoringWindows() const override { return restored; }
  void synchronizeWindowTitleWithDocumentName() override {}
  bool restored = true;
};

class DocumentControllerTest : public ::testing::Test {
 protected:
  DocumentControllerTest() {
    folder = fs::temp_directory_path() / ("tarnovel-controller-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    controller.resetForTesting();
    clearDefaults();
    RecentProjectsTracker::sharedTracker().validateURLs();
    for (const char* name : {"currentDocumentWillChange", "currentDocumentDidChange"})
      observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
          name, &controller, [this, name](const platform::Notification&) {
            calls.push_back(std::string("note.") + name + (currentProject() ? "(project)" : "(none)"));
          }));
  }
  ~DocumentControllerTest() override {
    controller.resetForTesting();
    clearDefaults();
    fs::remove_all(folder);
  }
  static void clearDefaults() {
    auto& defaults = platform::Defaults::standard();
    defaults.removeObjectForKey(kOpenDocumentURLBookmarkKey);
    defaults.removeObjectForKey("RecentProjects");
  }

  // A project file on disk.
  fs::path saveProject(const std::string& name) {
    auto project = Document::makeNewProject();
    const fs::path url = folder / (name + ".tarnovelproj");
    project->saveProjectToURL(url, platform::SaveOperation::saveAs, nullptr);
    project->waitForPendingSave();
    EXPECT_TRUE(fs::exists(url));
    return url;
  }

  struct Opened {
    std::shared_ptr<platform::PlatformDocument> document;
    bool alreadyOpen = false;
    std::optional<platform::Error> error;
  };
  Opened openURL(const fs::path& url) {
    Opened opened;
    controller.openDocumentWithContentsOfURL(url, true, [&](auto document, bool alreadyOpen, auto error) {
      opened = {std::move(document), alreadyOpen, std::move(error)};
    });
    return opened;
  }

  DocumentTestEnvironment environment;
  DocumentController& controller = DocumentController::shared();
  Calls calls;
  std::shared_ptr<RecordingHue> hue = std::make_shared<RecordingHue>(calls);
  std::shared_ptr<RecordingDMX> dmx = std::make_shared<RecordingDMX>(calls);
  std::shared_ptr<RecordingWindow> window = std::make_shared<RecordingWindow>(calls);
  std::shared_ptr<RecordingSession> session = std::make_shared<RecordingSession>(calls);
  std::shared_ptr<Keyboard> keyboard = std::make_shared<Keyboard>();
  std::shared_ptr<Shell> shell = std::make_shared<Shell>();
  ScopedService<HueOutputCoordinatorService> hueSlot{hue};
  ScopedService<DMXOutputCoordinatorService> dmxSlot{dmx};
  ScopedService<MainWindowControllerService> windowSlot{window};
  ScopedService<OutputSessionService> sessionSlot{session};
  ScopedService<LaunchKeyboardService> keyboardSlot{keyboard};
  ScopedService<DocumentShellServices> shellSlot{shell};
  std::vector<platform::NotificationObserver> observers;
  fs::path folder;
};

const Calls kSwitchToProject{"hue.cancelFindBridges",
                             "session.tearDown",
                             "window.prepareForDocumentChange",
                             "note.currentDocumentWillChange(none)",
                             "note.currentDocumentDidChange(project)",
                             "dmx.repatchUniverses",
                             "hue.updatePatchingErrors",
                             "session.reset(current)",
                             "window.adoptCurrentDocument"};
const Calls kAfterRepatch{"window.updatePatchingStatus", "dmx.updateErrorsAfterPatching(true)",
                          "dmx.stopObservingInputUniverses", "dmx.startObservingInputUniverses"};

TEST_F(DocumentControllerTest, TwoProjectsAreSwitchedInOrderAndASecondOneIsRefused) {
  const fs::path first = saveProject("First");
  const fs::path second = saveProject("Second");

  auto opened = openURL(first);
  ASSERT_FALSE(opened.error) << opened.error->debugDescription();
  auto project = std::dynamic_pointer_cast<Document>(opened.document);
  ASSERT_TRUE(project);
  EXPECT_EQ(calls, kSwitchToProject);
  calls.clear();
  dmx->finishRepatches();
  EXPECT_EQ(calls, kAfterRepatch);
  EXPECT_EQ(controller.currentTarnovelDocument(), project);
  EXPECT_EQ(currentProject(), project);
  EXPECT_TRUE(controller.documentOpenDate());
  EXPECT_FALSE(controller.validateAction("newDocument:"));
  EXPECT_FALSE(controller.validateAction("_openRecentDocument:"));
  EXPECT_TRUE(controller.validateAction("saveDocument:"));

  // A second project is refused; the first one's own file answers with it.
  calls.clear();
  auto refused = openURL(second);
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->code, 1000);
  EXPECT_EQ(refused.error->userInfo.at("NSLocalizedRecoverySuggestion"),
            "Tarnovel works on one project at a time. Close the open project first.");
  EXPECT_FALSE(refused.document);
  auto again = openURL(first);
  EXPECT_FALSE(again.error);
  EXPECT_TRUE(again.alreadyOpen);
  EXPECT_EQ(again.document, project);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(controller.openUntitledDocumentAndDisplay(true).error().code, 1000);

  // Closing: the switch-over to none, without a reset.
  controller.removeDocument(project);
  EXPECT_EQ(calls,
            (Calls{"hue.cancelFindBridges", "session.tearDown", "window.prepareForDocumentChange",
                   "note.currentDocumentWillChange(project)", "note.currentDocumentDidChange(none)",
                   "dmx.repatchUniverses", "hue.updatePatchingErrors", "window.adoptCurrentDocument"}));
  EXPECT_FALSE(controller.documentOpenDate());
  EXPECT_EQ(currentProject(), nullptr);

  calls.clear();
  auto next = openURL(second);
  ASSERT_FALSE(next.error);
  EXPECT_EQ(calls, kSwitchToProject);
  EXPECT_EQ(std::dynamic_pointer_cast<Document>(next.document)->fileURL(), second);
}

TEST_F(DocumentControllerTest, ASwitchDuringAnOutputResetSkipsOnlyTheSessionSteps) {
  session->resetting = true;
  auto project = Document::makeNewProject();
  controller.addDocument(project);
  Calls expected = kSwitchToProject;
  std::erase(expected, "session.tearDown");
  std::erase(expected, "session.reset(current)");
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(controller.currentTarnovelDocument(), project);
}

TEST_F(DocumentControllerTest, ErrorsOfTheSingleProjectRule) {
  EXPECT_EQ(controller.duplicateDocumentWithContentsOfURL(folder / "x.tarnovelproj").error().code, 1001);
  shell->restored = false;
  auto early = controller.openUntitledDocumentAndDisplay(true);
  ASSERT_FALSE(early);
  EXPECT_EQ(early.error().code, 2333);
  EXPECT_TRUE(controller.presentError(early.error()));
  EXPECT_FALSE(controller.presentError(platform::Error(platform::kZQErrorDomain, 1000)));
  EXPECT_TRUE(controller.validateAction("openDocument:"));
  EXPECT_TRUE(controller.validateAction(""));

  // Reopening by the platform is switched off.
  bool called = false;
  controller.reopenDocumentForURL(
      folder / "x.tarnovelproj",
      [&](auto document, bool alreadyOpen, auto error) { called = !document && !alreadyOpen && !error; });
  EXPECT_TRUE(called);
}

TEST_F(DocumentControllerTest, ANewProjectIsSavedWhereTheUserChoseAndRemembered) {
  const fs::path url = folder / "My Show.tarnovelproj";
  ASSERT_TRUE(controller.newDocumentAtURL(url));
  auto project = controller.currentTarnovelDocument();
  ASSERT_TRUE(project);
  EXPECT_EQ(project->fileURL(), url);
  EXPECT_TRUE(fs::exists(url));
  auto bookmark = platform::Defaults::standard().dataForKey(kOpenDocumentURLBookmarkKey);
  ASSERT_TRUE(bookmark);
  EXPECT_EQ(platform::resolvingBookmarkData(*bookmark)->path, url);
  ASSERT_FALSE(RecentProjectsTracker::sharedTracker().recentProjectURLs().empty());
  EXPECT_EQ(RecentProjectsTracker::sharedTracker().recentProjectURLs().front(), url);

  // A second new project is refused on the main window.
  EXPECT_FALSE(controller.newDocumentAtURL(folder / "Other.tarnovelproj"));
  ASSERT_EQ(window->presented.size(), 1u);
  EXPECT_EQ(window->presented[0].code, 1000);
  EXPECT_FALSE(fs::exists(folder / "Other.tarnovelproj"));
}

// The next launch reopens the project of the bookmark before the windows
// that waited for it are restored.
TEST_F(DocumentControllerTest, TheOpenProjectIsRestoredAtTheNextLaunch) {
  const fs::path url = saveProject("Show");
  ASSERT_FALSE(openURL(url).error);
  ASSERT_TRUE(platform::Defaults::standard().dataForKey(kOpenDocumentURLBookmarkKey));

  controller.resetForTesting();  // the next launch
  RecentProjectsTracker::sharedTracker().validateURLs();
  Calls order;
  controller.performAfterDocumentRestoration([&] {
    order.push_back("main window");
    EXPECT_TRUE(controller.currentTarnovelDocument());
  });
  controller.performAfterDocumentRestoration([&] { order.push_back("live window"); });
  EXPECT_EQ(order, (Calls{"main window", "live window"}));
  ASSERT_TRUE(controller.currentTarnovelDocument());
  EXPECT_EQ(controller.currentTarnovelDocument()->fileURL(), url);
  EXPECT_EQ(RecentProjectsTracker::sharedTracker().recentProjectURLs().front(), url);
  controller.performAfterDocumentRestoration([&] { order.push_back("later"); });
  EXPECT_EQ(order.back(), "later");
}

TEST_F(DocumentControllerTest, ALaunchWithOptionOrAGoneFileOpensNothingButRunsTheRestorers) {
  const fs::path url = saveProject("Show");
  ASSERT_FALSE(openURL(url).error);
  const auto stored = platform::Defaults::standard().dataForKey(kOpenDocumentURLBookmarkKey);
  ASSERT_TRUE(stored);

  controller.resetForTesting();
  keyboard->optionDown = true;
  int restored = 0;
  controller.performAfterDocumentRestoration([&] { ++restored; });
  EXPECT_EQ(restored, 1);
  EXPECT_FALSE(controller.currentTarnovelDocument());

  controller.resetForTesting();
  keyboard->optionDown = false;
  fs::remove(url);
  controller.performAfterDocumentRestoration([&] { ++restored; });
  EXPECT_EQ(restored, 2);
  EXPECT_FALSE(controller.currentTarnovelDocument());
  // The bookmark stays for a file that may come back.
  EXPECT_EQ(platform::Defaults::standard().dataForKey(kOpenDocumentURLBookmarkKey), stored);
}

TEST_F(DocumentControllerTest, RecentProjectsKeepTheTenLatestAndDropGoneOrTrashedFiles) {
  auto& tracker = RecentProjectsTracker::sharedTracker();
  std::vector<fs::path> files;
  for (int i = 0; i < 11; ++i) {
    files.push_back(folder / ("Show " + std::to_string(i) + ".tarnovelproj"));
    ASSERT_TRUE(platform::writeFileAtomically(files.back(), std::string_view("x")));
    tracker.addURL(files.back());
  }
  ASSERT_EQ(tracker.recentProjectURLs().size(), 10u);
  EXPECT_EQ(tracker.recentProjectURLs().front(), files[10]);
  EXPECT_EQ(tracker.recentProjectURLs().back(), files[1]);
  tracker.addURL(files[10]);
  EXPECT_EQ(tracker.recentProjectURLs()[0], files[10]);
  EXPECT_EQ(tracker.recentProjectURLs()[1], files[10]);

  // Gone and trashed files drop out at the next load; renamed ones are gone
  // too (the bookmark is the path).
  fs::remove(files[9]);
  const fs::path trash = RecentProjectsTracker::trashDirectory() / "files";
  fs::create_directories(trash);
  fs::rename(files[8], trash / files[8].filename());
  ASSERT_TRUE(platform::bookmarkDataWithFallback(trash / files[8].filename()));
  tracker.setRecentProjectURLs({trash / files[8].filename(), files[7], files[9]});
  tracker.addURL(files[6]);
  tracker.validateURLs();
  EXPECT_EQ(tracker.recentProjectURLs(), (std::vector<fs::path>{files[6], files[7]}));

  // A stored list with a foreign element reads as empty.
  platform::DefaultsArray mixed{platform::DefaultsValue(*platform::bookmarkDataWithFallback(files[7])),
                                platform::DefaultsValue("not a bookmark")};
  platform::Defaults::standard().setObject("RecentProjects", platform::DefaultsValue(std::move(mixed)));
  tracker.validateURLs();
  EXPECT_TRUE(tracker.recentProjectURLs().empty());

  tracker.addURL(files[7]);
  tracker.clear();
  tracker.validateURLs();
  EXPECT_TRUE(tracker.recentProjectURLs().empty());
  ASSERT_TRUE(platform::Defaults::standard().arrayForKey("RecentProjects"));
  EXPECT_TRUE(platform::Defaults::standard().arrayForKey("RecentProjects")->empty());
  fs::remove_all(RecentProjectsTracker::trashDirectory());
}

}  // namespace document_controller_tests
