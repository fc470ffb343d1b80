// The live window of dual-window mode: the live view moving in and out, its
// hidden state following the main window's screen and layout mode, the
// Command-Return rule, the title button's live pages menu, the insert items
// following the edit mode, and window restoration's errors.

#include "app/ui/frame/BaseViewController.h"
#include "app/ui/frame/LiveWindowController.h"
#include "app/ui/frame/tests/FrameTestSupport.h"
#include "app/ui/support/ZQMiniExplainerViewController.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Menu.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace tarnovel {
namespace live_window_tests {

using frame_test_support::joined;

// A placeholder live page: a title, a field, and the page's grid of buttons.
class PlaceholderLiveView final : public LiveWindowLiveView {
 public:
  PlaceholderLiveView() {
    page->setObjectName("PlaceholderLivePage");
    auto* layout = new QVBoxLayout(page);
    auto* title = new QLabel("Live page 1 · Cuelist “Main”");
    title->setStyleSheet("color: rgba(255,255,255,200); font-size: 15px;");
    layout->addWidget(title);
    field = new QLineEdit("Cue 3");
    layout->addWidget(field);
    editLabel = new QLabel();
    editLabel->setStyleSheet("color: rgb(255, 190, 80);");
    layout->addWidget(editLabel);
    layout->addStretch(1);
  }
  ~PlaceholderLiveView() override {
    // The live window deletes a page it still holds when it goes.
    if (page && page->parent() == nullptr) delete page.data();
  }
  QWidget* view() override { return page; }
  bool isInEditMode() const override { return editing; }
  void setInEditMode(bool on) override {
    editing = on;
    editLabel->setText(on ? "Editing: drag items to move them" : "");
    calls.push_back(on ? "edit on" : "edit off");
  }
  void setShowsBeatControls(bool shows) override {
    calls.push_back(shows ? "beat controls" : "no beat controls");
  }
  void startBeatAnimation() override { calls.push_back("start beat"); }
  void stopBeatAnimation() override { calls.push_back("stop beat"); }
  void updateLeftLayout() override { calls.push_back("left layout"); }
  void setInLiveWindow(bool in) override { calls.push_back(in ? "in live window" : "in main window"); }
  const void* controlPanelController() const override { return &controlPanel; }
  std::shared_ptr<platform::ui::Menu> makeLivePagesMenu() override {
    menu = platform::ui::Menu::make();
    menu->addItem(platform::ui::MenuItem::make("Live page 1"));
    menu->addItem(platform::ui::MenuItem::make("Live page 2"));
    return menu;
  }
  QWidget* initialFirstResponder() override { return field; }

  QPointer<QWidget> page = new QWidget();
  QLineEdit* field = nullptr;
  QLabel* editLabel = nullptr;
  bool editing = false;
  int controlPanel = 0;
  std::shared_ptr<platform::ui::Menu> menu;
  std::vector<std::string> calls;
};

class RecordingTopBar final : public LiveWindowTopBar {
 public:
  RecordingTopBar() {
    bar->setText("Cuelist  ·  Go  ·  Stop");
    bar->setStyleSheet("color: rgba(255,255,255,150);");
  }
  QWidget* view() override { return bar; }
  void setAccessoryViewsProvider(LiveWindowLiveView* next) override { provider = next; }
  void updateAccessoryViews() override { ++updates; }
  QLabel* bar = new QLabel();
  LiveWindowLiveView* provider = nullptr;
  int updates = 0;
};

// The main window and the base view as far as the live window sees them;
// switching dual-window mode moves the live view as the application
// delegate does.
class RecordingEnvironment final : public LiveWindowEnvironment {
 public:
  RecordingEnvironment() {
    main.onDualWindowModeChange = [this](bool dual) {
      if (controller == nullptr) return;
      if (dual) {
        controller->installLiveView();
        controller->showWindow(nullptr);
      } else {
        controller->close();
        controller->detachLiveView();
      }
    };
  }
  BaseViewMainWindow* mainWindow() override { return hasMainWindow ? &main : nullptr; }
  bool hasContextViewController() const override { return contextView; }
  LiveWindowLiveView* liveViewController() override { return hasMainWindow && contextView ? &live : nullptr; }
  bool isInLayoutMode() const override { return layoutMode; }
  void performAfterDocumentRestoration(std::function<void()> work) override {
    if (restored)
      work();
    else
      waiting.push_back(std::move(work));
  }
  bool hasCurrentDocument() const override { return document; }

  frame_test_support::RecordingMainWindow main;
  PlaceholderLiveView live;
  LiveWindowController* controller = nullptr;
  bool hasMainWindow = true;
  bool contextView = true;
  bool layoutMode = false;
  bool restored = true;
  bool document = true;
  std::vector<std::function<void()>> waiting;
};

class Receiver final : public platform::ui::Responder {
 public:
  Receiver() {
    registerAction("toggleLiveEditMode:", [this](platform::ui::UserInterfaceItem*) { ++toggles; });
  }
  int toggles = 0;
};

class LiveWindowTests : public test::UiTest {
 protected:
  LiveWindowTests() {
    controller = std::make_unique<LiveWindowController>(environment);
    controller->setTopBarController(&topBar);
    environment.controller = controller.get();
    LiveWindowController::setShared(controller.get());
  }
  ~LiveWindowTests() override {
    environment.controller = nullptr;
    controller.reset();
  }
  void enterDualWindowMode() {
    environment.main.setInDualWindowMode(true);
    processEvents();
  }
  void postDisplayMode(int mode) {
    environment.main.mode = mode;
    notifications().post(std::string(kMainWindowDisplayModeDidChangeNotification));
    processEvents();
  }
  QWidget* liveView() { return environment.live.page; }
  std::string liveCalls() {
    std::string text = joined(environment.live.calls);
    environment.live.calls.clear();
    return text;
  }

  RecordingEnvironment environment;
  RecordingTopBar topBar;
  std::unique_ptr<LiveWindowController> controller;
};

TEST_F(LiveWindowTests, TheLiveViewMovesInAndClosingTheWindowGivesItBackAndEndsTheMode) {
  enterDualWindowMode();
  EXPECT_EQ(liveView()->window(), controller->window());
  EXPECT_TRUE(liveView()->isVisible());
  EXPECT_EQ(topBar.provider, &environment.live);
  EXPECT_EQ(liveCalls(), "left layout in live window");
  EXPECT_EQ(controller->defaultFirstResponder(), environment.live.field);
  // The panel sits below the main window's toolbar height, nothing without one.
  environment.main.toolbar = 28;
  controller->updateOverlayTopInset();
  EXPECT_EQ(controller->overlayTopInset(), 28);
  environment.main.toolbar = std::nullopt;
  controller->updateOverlayTopInset();
  EXPECT_EQ(controller->overlayTopInset(), 0);

  controller->window()->performClose(nullptr);
  processEvents();
  EXPECT_FALSE(environment.main.dualWindow);
  EXPECT_EQ(liveView()->parentWidget(), nullptr);
  EXPECT_EQ(topBar.provider, nullptr);
  EXPECT_EQ(liveCalls(), "edit off no beat controls stop beat left layout in main window");
  EXPECT_EQ(controller->defaultFirstResponder(), nullptr);
}

TEST_F(LiveWindowTests, InstallingALiveViewTheContextAreaStillHoldsStopsTheProgram) {
  QWidget contextArea;
  liveView()->setParent(&contextArea);
  EXPECT_DEATH(controller->installLiveView(), "still in the context area");
  liveView()->setParent(nullptr);
  environment.contextView = false;
  EXPECT_DEATH(controller->installLiveView(), "controllers exist");
}

TEST_F(LiveWindowTests, TheLiveViewHidesOutsideTheBaseViewAndInLayoutModeEndingTheEditMode) {
  enterDualWindowMode();
  environment.live.setInEditMode(true);
  liveCalls();
  postDisplayMode(3);  // the setup screen
  EXPECT_TRUE(liveView()->isHidden());
  EXPECT_TRUE(controller->topBarView()->isHidden());
  EXPECT_FALSE(environment.live.editing);
  EXPECT_EQ(liveCalls(), "edit off no beat controls stop beat");
  postDisplayMode(3);  // the state in force: nothing again
  EXPECT_EQ(liveCalls(), "");
  postDisplayMode(BaseViewMainWindow::kBaseViewDisplayMode);
  EXPECT_FALSE(liveView()->isHidden());
  EXPECT_EQ(liveCalls(), "start beat");
  postDisplayMode(BaseViewMainWindow::kBaseViewDisplayMode);
  EXPECT_EQ(liveCalls(), "");
  environment.layoutMode = true;
  notifications().post(std::string(kLayoutModeChangedNotification));
  EXPECT_TRUE(liveView()->isHidden());
  EXPECT_EQ(liveCalls(), "edit off no beat controls stop beat");
}

TEST_F(LiveWindowTests, NothingFollowsTheMainWindowWhileTheLiveViewIsInTheMainWindow) {
  controller->window();
  QWidget contextArea;
  liveView()->setParent(&contextArea);
  liveView()->show();
  postDisplayMode(3);
  EXPECT_FALSE(liveView()->isHidden());
  EXPECT_EQ(liveCalls(), "");
  liveView()->setParent(nullptr);
}

TEST_F(LiveWindowTests, HidingTheLiveViewLeavesNoFirstResponderInsideItAndClosesItsExplainer) {
  enterDualWindowMode();
  controller->window()->activateWindow();
  environment.live.field->setFocus();
  processEvents();
  ASSERT_TRUE(environment.live.field->hasFocus());
  auto& explainer = ZQMiniExplainerViewController::sharedExplainerViewController();
  explainer.showRelativeToRect(QRect(0, 0, 20, 20), environment.live.field,
                               platform::ui::Popover::Edge::bottom,
                               environment.live.controlPanelController());
  ASSERT_EQ(explainer.owner(), environment.live.controlPanelController());
  postDisplayMode(3);
  EXPECT_FALSE(environment.live.field->hasFocus());
  EXPECT_NE(controller->window()->focusWidget(), environment.live.field);
  EXPECT_EQ(explainer.owner(), nullptr);
}

TEST_F(LiveWindowTests, CommandReturnEndsTheEditModeOnlyInEditModeWithTheBaseViewShown) {
  enterDualWindowMode();
  Receiver receiver;
  controller->actionDispatcher().setNextResponder(&receiver);
  controller->window()->activateWindow();
  controller->window()->makeFirstResponder(nullptr);
  processEvents();
  struct Case {
    const char* name;
    bool editing;
    int mode;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int toggles;
  } cases[] = {
      {"command return", true, 2, Qt::Key_Return, Qt::ControlModifier, 1},
      {"command enter", true, 2, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, 1},
      {"plain return", true, 2, Qt::Key_Return, Qt::NoModifier, 0},
      {"not editing", false, 2, Qt::Key_Return, Qt::ControlModifier, 0},
      {"setup screen", true, 3, Qt::Key_Return, Qt::ControlModifier, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    receiver.toggles = 0;
    environment.live.editing = c.editing;
    environment.main.mode = c.mode;
    keyClick(controller->window(), c.key, c.modifiers);
    EXPECT_EQ(receiver.toggles, c.toggles);
  }
}

TEST_F(LiveWindowTests, TheTitleButtonOpensTheLivePagesMenuOnMouseDownAndIsDisabledInLayoutMode) {
  enterDualWindowMode();
  auto titleItem = controller->window()->toolbar()->itemWithIdentifier("TitleButton");
  ASSERT_NE(titleItem, nullptr);
  auto* title = dynamic_cast<LiveWindowTitleButton*>(titleItem->view());
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->title(), "Live");
  EXPECT_EQ(controller->window()->toolbar()->items().front(), titleItem);
  QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, title->rect().center());
  processEvents();
  ASSERT_NE(environment.live.menu, nullptr);
  EXPECT_TRUE(environment.live.menu->isOpen());
  EXPECT_FALSE(test::writeScreenshot(controller->window(), "LiveWindow-live-pages-menu").empty());
  environment.live.menu->cancelTracking();
  QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, title->rect().center());
  processEvents();

  struct Case {
    const char* name;
    std::optional<int> mode;
    bool layoutMode;
    bool enabled;
  } cases[] = {{"base view", 2, false, true},
               {"layout mode", 2, true, false},
               {"setup screen", 3, false, false},
               {"no content", std::nullopt, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    environment.main.mode = c.mode;
    environment.layoutMode = c.layoutMode;
    controller->window()->toolbar()->validateVisibleItems();
    EXPECT_EQ(titleItem->isEnabled(), c.enabled);
  }

  // The title dims while the window is neither key nor main, and while pressed.
  controller->window()->activateWindow();
  processEvents();
  EXPECT_NEAR(title->effectiveForegroundColor().alphaF(), 0.9, 1e-4);
  makeWindow(QSize(200, 100), "Main");
  processEvents();
  EXPECT_NEAR(title->effectiveForegroundColor().alphaF(), 0.25, 1e-4);
  title->setHighlighted(true);
  EXPECT_NEAR(title->effectiveForegroundColor().alphaF(), 0.5, 1e-4);
  title->setHighlighted(false);

  // Another sender, or no live view to ask: a beep and no menu.
  environment.live.menu = nullptr;
  controller->showLivePagesMenu(titleItem.get());
  environment.contextView = false;
  controller->showLivePagesMenu(title);
  EXPECT_EQ(beeper().count(), 2);
  EXPECT_EQ(environment.live.menu, nullptr);
}

TEST_F(LiveWindowTests, TheInsertItemsShowOnlyInTheLiveEditMode) {
  enterDualWindowMode();
  auto& toolbar = controller->toolbarController();
  const auto identifiers = [&] {
    std::string shown;
    for (const auto& item : controller->window()->toolbar()->items())
      if (!item->isHidden() && item->identifier() != platform::ui::kToolbarFlexibleSpaceIdentifier)
        shown += (shown.empty() ? "" : " ") + item->identifier();
    return shown;
  };
  EXPECT_EQ(identifiers(), "TitleButton EditLiveView");
  ASSERT_NE(toolbar.addFrameItem()->widget(), nullptr);
  EXPECT_FALSE(toolbar.addFrameItem()->widget()->isVisible());
  EXPECT_FALSE(test::writeScreenshot(controller->window(), "LiveWindow-normal").empty());
  environment.live.setInEditMode(true);
  notifications().post(std::string(kLiveViewEditModeDidChangeNotification));
  processEvents();
  EXPECT_EQ(identifiers(), "TitleButton AddButton AddFrame AddTextItem EditLiveView");
  ASSERT_NE(toolbar.addFrameItem()->widget(), nullptr);
  EXPECT_TRUE(toolbar.addFrameItem()->widget()->isVisible());
  EXPECT_EQ(toolbar.addFrameItem()->toolTip(), "Add a frame to the live page");
  EXPECT_FALSE(test::writeScreenshot(controller->window(), "LiveWindow-edit-mode").empty());
  environment.live.setInEditMode(false);
  notifications().post(std::string(kLiveViewEditModeDidChangeNotification));
  EXPECT_EQ(identifiers(), "TitleButton EditLiveView");
  // Without the live view's controller they stay hidden.
  environment.live.editing = true;
  environment.contextView = false;
  notifications().post(std::string(kDocumentSelectedControlPanelDidChangeNotification));
  EXPECT_EQ(identifiers(), "TitleButton EditLiveView");
  EXPECT_GE(toolbar.toolbarControlInvalidations(), 3);
}

TEST_F(LiveWindowTests, RestorationWaitsForTheProjectAndFailsWithItsErrors) {
  struct Outcome {
    platform::ui::Window* window = nullptr;
    std::optional<platform::Error> error;
    bool called = false;
  };
  const auto restore = [&](const std::string& identifier) {
    auto outcome = std::make_shared<Outcome>();
    LiveWindowController::restoreWindow(
        identifier, environment,
        [outcome](platform::ui::Window* window, std::optional<platform::Error> error) {
          *outcome = {window, std::move(error), true};
        });
    return outcome;
  };
  struct Case {
    const char* name;
    std::string identifier;
    bool dual;
    bool document;
    const char* description;
  } cases[] = {
      {"other window", "Preferences", true, true, "Unknown window identifier."},
      {"single window mode", "LiveWindow", false, true, "Not in dual window mode."},
      {"no project", "LiveWindow", true, false, "There's no open document."},
      {"restored", "LiveWindow", true, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    environment.main.dualWindow = c.dual;
    environment.document = c.document;
    const auto outcome = restore(c.identifier);
    ASSERT_TRUE(outcome->called);
    if (c.description == nullptr) {
      EXPECT_EQ(outcome->window, controller->window());
      EXPECT_FALSE(outcome->error);
      continue;
    }
    EXPECT_EQ(outcome->window, nullptr);
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->domain, "ZQErrorDomain");
    EXPECT_EQ(outcome->error->code, 2400);
    EXPECT_EQ(outcome->error->localizedDescription, c.description);
    EXPECT_TRUE(outcome->error->userInfo.empty());
  }
  // While the project is still being reopened the answer waits for it.
  environment.restored = false;
  environment.main.dualWindow = true;
  const auto waiting = restore("LiveWindow");
  EXPECT_FALSE(waiting->called);
  ASSERT_EQ(environment.waiting.size(), 1u);
  environment.waiting.front()();
  EXPECT_EQ(waiting->window, controller->window());
}

}  // namespace live_window_tests
}  // namespace tarnovel
