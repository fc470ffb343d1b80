#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace tarnovel::platform::ui {
namespace {

using Log = std::vector<std::string>;

// A responder of any kind that performs the actions it is told to and
// answers validation as it is told to.
template <typename Base>
class Recorder : public Base {
 public:
  template <typename... Args>
  explicit Recorder(std::string name, Log& log, Args&&... args)
      : Base(std::forward<Args>(args)...), name_(std::move(name)), log_(log) {}

  void implement(const std::string& action) {
    this->registerAction(action,
                         [this, action](UserInterfaceItem*) { log_.push_back(name_ + " " + action); });
  }
  std::optional<bool> validation;
  std::string retitle;
  int state = kStateOff;
  Responder* forwardTo = nullptr;

  std::optional<bool> validateUserInterfaceItem(UserInterfaceItem& item) override {
    if (!validation) return Base::validateUserInterfaceItem(item);
    if (auto* menuItem = dynamic_cast<MenuItem*>(&item)) {
      if (!retitle.empty()) menuItem->setTitle(retitle);
      menuItem->setState(state);
    }
    return validation;
  }
  Responder* forwardingTargetForAction(std::string_view action) const override {
    if (forwardTo != nullptr && forwardTo->respondsToAction(action)) return forwardTo;
    return Base::forwardingTargetForAction(action);
  }
  bool acceptsFirstResponder() const override { return true; }

 private:
  std::string name_;
  Log& log_;
};

class FocusView final : public Recorder<View> {
 public:
  using Recorder<View>::Recorder;
  bool acceptsFirstMouseFocus() const override { return true; }
};

class ContentController final : public Recorder<ViewController> {
 public:
  ContentController(Log& log, FocusView*& focus)
      : Recorder<ViewController>("controller", log), focus_(focus), log_(log) {}

 protected:
  QWidget* makeView() override {
    auto* view = new QWidget();
    auto* layout = new QVBoxLayout(view);
    focus_ = new FocusView("view", log_);
    focus_->setMinimumSize(100, 60);
    layout->addWidget(focus_);
    return view;
  }

 private:
  FocusView*& focus_;
  Log& log_;
};

class TestWindowController final : public Recorder<WindowController> {
 public:
  TestWindowController(Log& log, Window::Style style = {})
      : Recorder<WindowController>("windowController", log), log_(log), style_(style) {}
  Recorder<Window>* testWindow() { return static_cast<Recorder<Window>*>(window()); }

 protected:
  Window* makeWindow() override { return new Recorder<Window>("window", log_, style_); }

 private:
  Log& log_;
  Window::Style style_;
};

class TestDelegate final : public Recorder<ApplicationDelegate> {
 public:
  using Recorder<ApplicationDelegate>::Recorder;
};

class ResponderTests : public test::UiTest {
 protected:
  ResponderTests()
      : content(log, focus), windowController(log), inserted("inserted", log), delegate("delegate", log) {
    Application::shared()->setDelegate(&delegate);
    windowController.setNextResponder(&inserted);
    window()->setContentViewController(&content);
    window()->resize(500, 300);
    windowController.showWindow(nullptr);
    QApplication::setActiveWindow(window());
    processEvents();
    focus->setFocus();
    processEvents();
  }

  Recorder<Window>* window() { return windowController.testWindow(); }

  // The responders of the chain in order, with a way to make each take an action.
  std::vector<std::pair<std::string, std::function<void(const std::string&)>>> chainInOrder() {
    return {{"view", [this](const std::string& a) { focus->implement(a); }},
            {"controller", [this](const std::string& a) { content.implement(a); }},
            {"window", [this](const std::string& a) { window()->implement(a); }},
            {"windowController", [this](const std::string& a) { windowController.implement(a); }},
            {"inserted", [this](const std::string& a) { inserted.implement(a); }},
            {"delegate", [this](const std::string& a) { delegate.implement(a); }}};
  }

  Log log;
  FocusView* focus = nullptr;
  ContentController content;
  TestWindowController windowController;
  Recorder<Responder> inserted;
  TestDelegate delegate;
};

TEST_F(ResponderTests, TheChainRunsFromTheFocusedViewToTheDelegate) {
  EXPECT_EQ(window()->firstResponder(), focus);
  std::vector<Responder*> expected{
      focus, &content, window(), &windowController, &inserted, Application::shared(), &delegate};
  EXPECT_EQ(responderChain(window()->firstResponder()), expected);
}

TEST_F(ResponderTests, AnItemWithoutTargetReachesEachKindOfResponderInChainOrder) {
  // Row n: the responders from the n-th on take the action; the n-th gets it.
  const auto chain = chainInOrder();
  for (std::size_t first = 0; first < chain.size(); ++first) {
    const std::string action = "act" + std::to_string(first) + ":";
    for (std::size_t i = first; i < chain.size(); ++i) chain[i].second(action);
    auto item = MenuItem::make("Act", action);
    auto menu = Menu::make();
    menu->addItem(item);
    menu->update();
    EXPECT_TRUE(item->isEnabled()) << action;
    log.clear();
    EXPECT_TRUE(Application::shared()->sendAction(action, nullptr, item.get()));
    EXPECT_EQ(log, Log{chain[first].first + " " + action});
  }
  // The application itself takes "terminate:" (its delegate declines here).
  auto quit = MenuItem::make("Quit", "terminate:", "q");
  auto menu = Menu::make();
  menu->addItem(quit);
  menu->update();
  EXPECT_TRUE(quit->isEnabled());
  EXPECT_EQ(Application::shared()->targetForAction("terminate:"), Application::shared());
}

TEST_F(ResponderTests, AnActionNobodyTakesDisablesItsItemAndIsNotSent) {
  auto item = MenuItem::make("Nobody", "nobodyTakesThis:");
  auto menu = Menu::make();
  menu->addItem(item);
  menu->update();
  EXPECT_FALSE(item->isEnabled());
  EXPECT_FALSE(Application::shared()->sendAction("nobodyTakesThis:", nullptr, item.get()));
}

TEST_F(ResponderTests, AnItemWithATargetGoesOnlyThere) {
  content.implement("both:");
  delegate.implement("both:");
  auto item = MenuItem::make("Both", "both:");
  item->setTarget(&delegate);
  auto menu = Menu::make();
  menu->addItem(item);
  menu->update();
  EXPECT_TRUE(item->isEnabled());
  Application::shared()->sendAction(item->action(), item->target(), item.get());
  EXPECT_EQ(log, Log{"delegate both:"});
}

TEST_F(ResponderTests, AForwardingTargetTakesTheActionAndItsValidation) {
  Recorder<Responder> outside("outside", log);
  outside.implement("forwarded:");
  inserted.forwardTo = &outside;
  auto item = MenuItem::make("Forwarded", "forwarded:");
  auto menu = Menu::make();
  menu->addItem(item);
  menu->update();
  EXPECT_TRUE(item->isEnabled());
  outside.validation = false;
  menu->update();
  EXPECT_FALSE(item->isEnabled());
  Application::shared()->sendAction("forwarded:", nullptr, item.get());
  EXPECT_EQ(log, Log{"outside forwarded:"});
}

TEST_F(ResponderTests, ValidationDisablesRetitlesAndChecksTheShownItems) {
  delegate.implement("toggleBlindMode:");
  delegate.validation = false;
  delegate.retitle = "Blind Mode (locked)";
  delegate.state = kStateOn;
  auto mainMenu = Menu::make();
  auto view = Menu::make("View");
  auto blind = view->addItem(MenuItem::make("Blind Mode", "toggleBlindMode:", "b"));
  auto other = view->addItem(MenuItem::make("Other", "nobodyTakesThis:"));
  mainMenu->addItem(MenuItem::withSubmenu(view));
  Application::shared()->setMainMenu(mainMenu);
  processEvents();

  view->popUp(nullptr, QPoint(10, 10), window());
  processEvents();
  QMenu* shown = view->openQMenu();
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->actions().size(), 2);
  QAction* blindAction = shown->actions()[0];
  EXPECT_EQ(blindAction->text(), QStringLiteral("Blind Mode (locked)\tCtrl+B"));
  EXPECT_FALSE(blindAction->isEnabled());
  EXPECT_TRUE(blindAction->isChecked());
  EXPECT_FALSE(shown->actions()[1]->isEnabled());
  // Qt shortcuts are never set: the framework performs key equivalents.
  EXPECT_TRUE(blindAction->shortcut().isEmpty());
  view->cancelTracking();
  processEvents();
  (void)blind;
  (void)other;
}

TEST_F(ResponderTests, ADisabledItemsKeyEquivalentOnlyBeeps) {
  delegate.implement("saveDocument:");
  delegate.validation = false;
  auto mainMenu = Menu::make();
  auto file = Menu::make("File");
  file->addItem(MenuItem::make("Save", "saveDocument:", "s"));
  mainMenu->addItem(MenuItem::withSubmenu(file));
  Application::shared()->setMainMenu(mainMenu);

  keyClick(window(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(beeper().count(), 1);

  delegate.validation = true;
  keyClick(window(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(log, Log{"delegate saveDocument:"});
  EXPECT_EQ(beeper().count(), 1);
}

TEST_F(ResponderTests, KeyEquivalentsAskTheWindowsViewsBeforeTheMenus) {
  class Claiming final : public View {
   public:
    bool performKeyEquivalent(const Event& event) override {
      return event.firstCharacterIgnoringModifiers() == U'k' && ++claimed > 0;
    }
    int claimed = 0;
  };
  auto* claiming = new Claiming();
  focus->parentWidget()->layout()->addWidget(claiming);
  processEvents();
  delegate.implement("keep:");
  auto mainMenu = Menu::make();
  auto edit = Menu::make("Edit");
  edit->addItem(MenuItem::make("Keep", "keep:", "k"));
  mainMenu->addItem(MenuItem::withSubmenu(edit));
  Application::shared()->setMainMenu(mainMenu);

  keyClick(window(), Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(claiming->claimed, 1);
  EXPECT_TRUE(log.empty());
}

TEST_F(ResponderTests, TextFieldsTakeTheEditingActionsWhileFocused) {
  auto* field = new QLineEdit(QStringLiteral("cue one"));
  focus->parentWidget()->layout()->addWidget(field);
  field->setFocus();
  processEvents();
  delegate.implement("selectAll:");
  auto item = MenuItem::make("Select All", "selectAll:", "a");
  auto menu = Menu::make();
  menu->addItem(item);
  Application::shared()->sendAction("selectAll:", nullptr, item.get());
  EXPECT_EQ(field->selectedText(), QStringLiteral("cue one"));
  EXPECT_TRUE(log.empty());

  focus->setFocus();
  processEvents();
  Application::shared()->sendAction("selectAll:", nullptr, item.get());
  EXPECT_EQ(log, Log{"delegate selectAll:"});
}

TEST_F(ResponderTests, KeysNobodyHandlesBeepAndEscapeFindsCancelOperation) {
  keyClick(window(), Qt::Key_Escape);
  EXPECT_EQ(beeper().count(), 1);
  content.implement("cancelOperation:");
  keyClick(window(), Qt::Key_Escape);
  EXPECT_EQ(log, Log{"controller cancelOperation:"});
  EXPECT_EQ(beeper().count(), 1);
  // A command of the key bindings, run by a view that interprets its keys.
  content.implement("moveUp:");
  focus->interpretKeyEvent(Event::key(EventType::keyDown, KeyCode::upArrow));
  EXPECT_EQ(log.back(), "controller moveUp:");
}

TEST_F(ResponderTests, AnActionGoesToTheMainWindowsChainWhenTheKeyWindowIsAPanel) {
  Log panelLog;
  TestWindowController panelController(panelLog, Window::Style{.panel = true});
  panelController.showWindow(nullptr);
  QApplication::setActiveWindow(panelController.window());
  processEvents();
  EXPECT_EQ(Application::shared()->keyWindow(), panelController.window());
  EXPECT_EQ(Application::shared()->mainWindow(), window());
  content.implement("inspect:");
  EXPECT_TRUE(Application::shared()->sendAction("inspect:", nullptr, nullptr));
  EXPECT_EQ(log, Log{"controller inspect:"});
}

TEST_F(ResponderTests, ToolbarItemsAreValidatedOncePerTurnAndSendTheirAction) {
  class Delegate final : public ToolbarDelegate {
   public:
    std::vector<std::string> defaultItemIdentifiers(Toolbar&) override {
      return {"blind", kToolbarFlexibleSpaceIdentifier, "freeze"};
    }
    std::shared_ptr<ToolbarItem> itemForIdentifier(Toolbar&, const std::string& identifier, bool) override {
      auto item = ToolbarItem::make(identifier);
      item->setLabel(identifier);
      item->setAction(identifier + ":");
      return item;
    }
  } toolbarDelegate;
  auto toolbar = Toolbar::make("Main");
  toolbar->setDelegate(&toolbarDelegate);
  window()->setToolbar(toolbar);
  delegate.implement("blind:");
  processEvents();
  const auto passes = toolbar->validationPasses();
  EndOfTurn::run();
  EXPECT_EQ(toolbar->validationPasses(), passes + 1);
  EXPECT_TRUE(toolbar->itemWithIdentifier("blind")->isEnabled());
  EXPECT_FALSE(toolbar->itemWithIdentifier("freeze")->isEnabled());
  auto* button = qobject_cast<QToolButton*>(toolbar->itemWithIdentifier("blind")->widget());
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->hasFocus());
  click(button);
  EXPECT_EQ(log, Log{"delegate blind:"});
  // A click never takes the focus from the view.
  EXPECT_EQ(window()->firstResponder(), focus);
}

TEST_F(ResponderTests, ButtonsTakeTheFocusByTabOnly) {
  auto* button = new QPushButton(QStringLiteral("Go"));
  focus->parentWidget()->layout()->addWidget(button);
  button->show();
  processEvents();
  EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
  click(button);
  EXPECT_FALSE(button->hasFocus());
  keyClick(window(), Qt::Key_Tab);
  EXPECT_TRUE(button->hasFocus());
}

}  // namespace
}  // namespace tarnovel::platform::ui
