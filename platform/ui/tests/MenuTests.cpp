#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace tarnovel::platform::ui {
namespace {

class Target final : public Responder {
 public:
  Target() {
    for (const char* action : {"lampOnOff:", "newPreset:", "zoomIn:", "hiddenAction:"})
      registerAction(action, [this, action](UserInterfaceItem* sender) {
        performed.push_back(action);
        senders.push_back(sender);
      });
  }
  std::vector<std::string> performed;
  std::vector<UserInterfaceItem*> senders;
};

class MenuTests : public test::UiTest {
 protected:
  MenuTests() { window = makeWindow(); }
  Window* window = nullptr;
  Target target;
};

TEST_F(MenuTests, TheDelegateFillsTheMenuBeforeItShowsAndBeforeAKeySearch) {
  class Filler final : public MenuDelegate {
   public:
    explicit Filler(Target& t) : target(t) {}
    void menuNeedsUpdate(Menu& menu) override {
      ++updates;
      menu.removeAllItems();
      auto item = MenuItem::make("Preset " + std::to_string(updates), "newPreset:", "p");
      item->setTarget(&target);
      menu.addItem(item);
    }
    void menuWillOpen(Menu&) override { ++opened; }
    void menuDidClose(Menu&) override { ++closed; }
    Target& target;
    int updates = 0, opened = 0, closed = 0;
  } filler(target);
  auto menu = Menu::make("Preset");
  menu->setDelegate(&filler);
  menu->popUp(nullptr, QPoint(5, 5), window);
  processEvents();
  ASSERT_NE(menu->openQMenu(), nullptr);
  EXPECT_EQ(menu->openQMenu()->actions()[0]->text(), QStringLiteral("Preset 1\tCtrl+P"));
  EXPECT_EQ(filler.opened, 1);
  menu->cancelTracking();
  processEvents();
  EXPECT_EQ(filler.closed, 1);
  EXPECT_TRUE(menu->performKeyEquivalent(Event::key(EventType::keyDown, 0x23, {ModifierFlags::command})));
  EXPECT_EQ(filler.updates, 2);
  EXPECT_EQ(target.performed, std::vector<std::string>{"newPreset:"});
}

TEST_F(MenuTests, TheDelegateMayResolveAKeyEquivalentWithoutItems) {
  class Resolver final : public MenuDelegate {
   public:
    explicit Resolver(Target& t) : t_(t) {}
    bool menuHasKeyEquivalent(Menu&, const Event& event, Responder*& target, std::string& action) override {
      if (event.firstCharacterIgnoringModifiers() != U'=') return false;
      target = &t_;
      action = "zoomIn:";
      return true;
    }
    Target& t_;
  } resolver(target);
  auto mainMenu = Menu::make();
  auto view = Menu::make("View");
  view->setDelegate(&resolver);
  mainMenu->addItem(MenuItem::withSubmenu(view));
  Application::shared()->setMainMenu(mainMenu);
  keyClick(window, Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(target.performed, std::vector<std::string>{"zoomIn:"});
}

TEST_F(MenuTests, HiddenItemsStayOutOfTheMenuButKeepTheirKeyEquivalents) {
  auto menu = Menu::make();
  auto shown = menu->addItem(MenuItem::make("Lamp On", "lampOnOff:"));
  auto hidden = menu->addItem(MenuItem::make("Console", "hiddenAction:", "k"));
  shown->setTarget(&target);
  hidden->setTarget(&target);
  hidden->setHidden(true);
  menu->popUp(nullptr, QPoint(5, 5), window);
  processEvents();
  ASSERT_NE(menu->openQMenu(), nullptr);
  EXPECT_EQ(menu->openQMenu()->actions().size(), 1);
  menu->cancelTracking();
  EXPECT_TRUE(menu->performKeyEquivalent(Event::key(EventType::keyDown, 0x28, {ModifierFlags::command})));
  EXPECT_EQ(target.performed, std::vector<std::string>{"hiddenAction:"});
}

TEST_F(MenuTests, APopUpReportsTheChosenItemAndSendsItsAction) {
  auto menu = Menu::make();
  auto on = menu->addItem(MenuItem::make("Lamp On", "lampOnOff:"));
  on->setTag(100);
  on->setTarget(&target);
  on->setRepresentedObject(PropertyValue(std::string("lamp")));
  MenuItem* chosen = nullptr;
  bool reported = false;
  menu->popUp(on.get(), QPoint(30, 30), window, [&](MenuItem* item) {
    chosen = item;
    reported = true;
  });
  processEvents();
  menu->openQMenu()->actions()[0]->trigger();
  processEvents();
  EXPECT_TRUE(reported);
  EXPECT_EQ(chosen, on.get());
  ASSERT_EQ(target.senders.size(), 1u);
  EXPECT_EQ(target.senders[0]->tag(), 100);
  EXPECT_EQ(static_cast<MenuItem*>(target.senders[0])->representedObject(),
            PropertyValue(std::string("lamp")));

  reported = false;
  menu->popUp(nullptr, QPoint(30, 30), window, [&](MenuItem* item) {
    chosen = item;
    reported = true;
  });
  processEvents();
  menu->cancelTracking();
  processEvents();
  EXPECT_TRUE(reported);
  EXPECT_EQ(chosen, nullptr);
}

TEST_F(MenuTests, ARightClickShowsTheViewsContextMenu) {
  class WithMenu final : public View {
   public:
    std::shared_ptr<Menu> menuForEvent(const Event& event) override {
      asked.push_back(event.type);
      return menu;
    }
    std::shared_ptr<Menu> menu = Menu::make();
    std::vector<EventType> asked;
  };
  auto* view = new WithMenu();
  view->menu->addItem(MenuItem::make("Copy Properties"));
  window->setContentView(view);
  processEvents();
  click(view, QPoint(40, 40), Qt::RightButton);
  EXPECT_TRUE(view->menu->isOpen());
  view->menu->cancelTracking();
  processEvents();
  // A Control click is a context click too.
  click(view, QPoint(40, 40), Qt::LeftButton, Qt::MetaModifier);
  EXPECT_TRUE(view->menu->isOpen());
  EXPECT_EQ(view->asked, (std::vector<EventType>{EventType::rightMouseDown, EventType::leftMouseDown}));
  view->menu->cancelTracking();
}

TEST_F(MenuTests, TheMenuBarFollowsTheModelAndEscapesAmpersands) {
  auto mainMenu = Menu::make();
  auto file = Menu::make("File & Show");
  file->addItem(MenuItem::make("Open"));
  mainMenu->addItem(MenuItem::withSubmenu(file));
  Application::shared()->setMainMenu(mainMenu);
  processEvents();
  QMenuBar* bar = window->windowMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("File && Show"));
  auto dev = Menu::make("Developer");
  mainMenu->addItem(MenuItem::withSubmenu(dev));
  processEvents();
  EXPECT_EQ(window->windowMenuBar()->actions().size(), 2);
}

class WindowTests : public test::UiTest {};

TEST_F(WindowTests, ReturnClicksTheDefaultButton) {
  Window* window = makeWindow();
  auto* content = new QWidget();
  auto* layout = new QVBoxLayout(content);
  auto* button = new QPushButton("Apply");
  layout->addWidget(button);
  window->setContentView(content);
  window->setDefaultButton(button);
  processEvents();
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  keyClick(window, Qt::Key_Return);
  EXPECT_EQ(clicks, 1);
  button->setEnabled(false);
  keyClick(window, Qt::Key_Return);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(beeper().count(), 1);
}

TEST_F(WindowTests, AWindowHookMayConsumeEventsBeforeDispatch) {
  class Consuming final : public Window {
   public:
    bool willSendEvent(const Event& event) override {
      if (!event.isContextClick()) return false;
      ++consumed;
      return true;
    }
    int consumed = 0;
  };
  auto* window = new Consuming();
  window->resize(300, 200);
  window->makeKeyAndOrderFront();
  auto* button = new QPushButton("Blind");
  window->setContentView(button);
  processEvents();
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  click(button, QPoint(5, 5), Qt::RightButton);
  click(button);
  EXPECT_EQ(window->consumed, 1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(WindowTests, ACentredToolbarItemSitsInTheMiddleOfTheBar) {
  class Items final : public ToolbarDelegate {
   public:
    std::vector<std::string> defaultItemIdentifiers(Toolbar&) override { return {"a", "b", "status", "c"}; }
    std::shared_ptr<ToolbarItem> itemForIdentifier(Toolbar&, const std::string& identifier, bool) override {
      auto item = ToolbarItem::make(identifier);
      if (identifier == "status") {
        auto* label = new QLabel("status");
        label->setFixedWidth(120);
        item->setView(label);
      } else {
        item->setLabel("Item " + identifier);
      }
      return item;
    }
  } items;
  Window* window = makeWindow(QSize(800, 300));
  auto toolbar = Toolbar::make("Main");
  toolbar->setDelegate(&items);
  toolbar->setCenteredItemIdentifiers({"status"});
  window->setToolbar(toolbar);
  processEvents();
  QWidget* status = toolbar->itemWithIdentifier("status")->widget();
  ASSERT_NE(status, nullptr);
  const int centre = status->mapTo(window, status->rect().center()).x();
  EXPECT_NEAR(centre, window->width() / 2, 6);
}

TEST_F(WindowTests, TheLookUsesDejaVuSansInPixels) {
  const QFont font = QApplication::font();
  EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(font.pixelSize(), kSystemFontSize);
  EXPECT_EQ(QApplication::font("QToolButton").pixelSize(), kSmallSystemFontSize);
}

TEST_F(WindowTests, LiveResizesNestAndOnlyTheOutermostIsTold) {
  class Counting final : public Window {
   public:
    void liveResizingDidBegin() override { ++began; }
    void liveResizingDidEnd() override { ++ended; }
    int began = 0, ended = 0;
  } window;
  window.beginLiveResizing();
  window.beginLiveResizing();
  EXPECT_TRUE(window.isDuringLiveResizing());
  window.endLiveResizing();
  EXPECT_TRUE(window.isDuringLiveResizing());
  window.endLiveResizing();
  EXPECT_FALSE(window.isDuringLiveResizing());
  EXPECT_EQ(window.began, 1);
  EXPECT_EQ(window.ended, 1);
}

}  // namespace
}  // namespace tarnovel::platform::ui
