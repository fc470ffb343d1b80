#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

namespace tarnovel::platform::ui {
namespace {

class StageDelegate final : public ApplicationDelegate {
 public:
  void applicationWillFinishLaunching() override { stages.push_back("willFinishLaunching"); }
  void openFiles(const std::vector<std::filesystem::path>& paths) override {
    stages.push_back("openFiles");
    files = paths;
  }
  void applicationDidFinishLaunching() override { stages.push_back("didFinishLaunching"); }
  void applicationDidFinishRestoringWindows() override { stages.push_back("didFinishRestoringWindows"); }
  TerminateReply applicationShouldTerminate() override {
    stages.push_back("shouldTerminate");
    return reply;
  }
  void applicationWillTerminate() override { stages.push_back("willTerminate"); }

  std::vector<std::string> stages;
  std::vector<std::filesystem::path> files;
  TerminateReply reply = TerminateReply::cancel;
};

class ApplicationTests : public test::UiTest {
 protected:
  ApplicationTests() { application().setDelegate(&delegate); }
  Application& application() { return *Application::shared(); }
  StageDelegate delegate;
};

TEST_F(ApplicationTests, LaunchingRunsTheStagesInOrderAndBringsTheWindowsBack) {
  // What the last run left: the inspector was open at this place.
  DefaultsDictionary inspector;
  inspector.emplace("identifier", DefaultsValue("Inspector"));
  inspector.emplace("frame", DefaultsValue("120 90 420 260 0 0 800 600"));
  DefaultsDictionary unknown;
  unknown.emplace("identifier", DefaultsValue("NoRestorerForThis"));
  defaults().setObject("RestorableWindows", DefaultsArray{DefaultsValue(inspector), DefaultsValue(unknown)});

  Window* restored = nullptr;
  application().registerWindowRestorer("Inspector", [&](const std::string& identifier, auto completion) {
    delegate.stages.push_back("restore " + identifier);
    restored = new Window();
    completion(restored);
  });
  const auto folder = test::makeTestFolder("launch");
  const auto file = folder / "Show.tarnovelproj";
  std::ofstream(file) << "x";
  application().launch(
      {"-NSDocumentRevisionsDebugMode", file.string(), (folder / "missing.tarnovelproj").string()});

  EXPECT_EQ(delegate.stages,
            (std::vector<std::string>{"willFinishLaunching", "openFiles", "didFinishLaunching",
                                      "restore Inspector", "didFinishRestoringWindows"}));
  EXPECT_EQ(delegate.files, std::vector<std::filesystem::path>{file});
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->frame(), (Rect{{120, 90}, {420, 260}}));
  EXPECT_TRUE(restored->isVisible());
  EXPECT_EQ(restored->identifier(), "Inspector");
  EXPECT_TRUE(application().didFinishRestoringWindows());

  // The list now names what is open: the inspector at its new place.
  restored->setFrame({{140, 100}, {400, 250}});
  application().saveRestorableState();
  auto saved = defaults().arrayForKey("RestorableWindows");
  ASSERT_TRUE(saved && saved->size() == 1);
  const auto& entry = *saved->front().get<DefaultsDictionary>();
  EXPECT_EQ(*entry.at("identifier").get<std::string>(), "Inspector");
  EXPECT_EQ(entry.at("frame").get<std::string>()->substr(0, 15), "140 100 400 250");
}

TEST_F(ApplicationTests, AnAutosavedFrameComesBackUnderItsName) {
  {
    Window first;
    first.setFrame({{60, 70}, {300, 200}});
    first.setFrameAutosaveName("Preferences");
    first.setFrame({{80, 50}, {350, 220}});
  }
  EXPECT_EQ(defaults().stringForKey("NSWindow Frame Preferences")->substr(0, 14), "80 50 350 220 ");
  Window second;
  second.setFrameAutosaveName("Preferences");
  EXPECT_EQ(second.frame(), (Rect{{80, 50}, {350, 220}}));
  // Damaged entries leave the frame alone.
  defaults().setString(Window::frameDefaultsKey("Broken"), "wide and tall");
  Window third;
  third.setFrame({{10, 10}, {200, 100}});
  third.setFrameAutosaveName("Broken");
  EXPECT_EQ(third.frame(), (Rect{{10, 10}, {200, 100}}));
}

TEST_F(ApplicationTests, TerminationWaitsForTheDelegatesDeferredAnswer) {
  delegate.reply = ApplicationDelegate::TerminateReply::later;
  application().sendAction("terminate:", nullptr, nullptr);
  EXPECT_EQ(delegate.stages, std::vector<std::string>{"shouldTerminate"});
  // A second Quit while the answer is pending asks nothing more.
  application().sendAction("terminate:", nullptr, nullptr);
  EXPECT_EQ(delegate.stages.size(), 1u);
  application().replyToApplicationShouldTerminate(false);
  EXPECT_FALSE(application().isTerminating());
  application().sendAction("terminate:", nullptr, nullptr);
  application().replyToApplicationShouldTerminate(true);
  EXPECT_EQ(delegate.stages,
            (std::vector<std::string>{"shouldTerminate", "shouldTerminate", "willTerminate"}));
  EXPECT_TRUE(application().isTerminating());
}

TEST_F(ApplicationTests, TermAndInterruptSignalsTakeTheQuitPath) {
  for (int signal : {SIGTERM, SIGINT}) {
    delegate.stages.clear();
    ::raise(signal);
    processEvents();
    EXPECT_EQ(delegate.stages, std::vector<std::string>{"shouldTerminate"}) << signal;
  }
}

TEST_F(ApplicationTests, KeyAndMainWindowsFollowActivation) {
  int keyNotifications = 0;
  auto observer = notifications().addObserver(kWindowDidBecomeKeyNotification, nullptr,
                                              [&](const Notification&) { ++keyNotifications; });
  Window* first = makeWindow(QSize(300, 200), "First");
  Window* second = makeWindow(QSize(300, 200), "Second");
  EXPECT_EQ(application().keyWindow(), second);
  EXPECT_EQ(application().mainWindow(), second);
  EXPECT_TRUE(second->isKeyWindow());
  EXPECT_FALSE(first->isKeyWindow());
  EXPECT_EQ(keyNotifications, 2);
  second->closeWindow();
  EXPECT_EQ(application().keyWindow(), nullptr);
  EXPECT_EQ(application().mainWindow(), nullptr);
}

}  // namespace
}  // namespace tarnovel::platform::ui
