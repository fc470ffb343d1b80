#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace tarnovel::platform::ui {
namespace {

// The screenshots are for a person to look at (build/…/ui-shots); the test
// checks only that each was drawn.
class ScreenshotTests : public test::UiTest {
 protected:
  class Actions final : public ApplicationDelegate {
   public:
    Actions() {
      for (const char* action : {"newDocument:", "openDocument:", "saveDocument:", "undo:", "copy:", "paste:",
                                 "toggleBlindMode:", "toggleFreeze:", "showErrors:"})
        registerAction(action, [](UserInterfaceItem*) {});
    }
    std::optional<bool> validateUserInterfaceItem(UserInterfaceItem& item) override {
      if (item.action() == "paste:") return false;
      if (auto* menuItem = dynamic_cast<MenuItem*>(&item); menuItem && item.action() == "toggleBlindMode:")
        menuItem->setState(kStateOn);
      return std::nullopt;
    }
  };

  class Items final : public ToolbarDelegate {
   public:
    std::vector<std::string> defaultItemIdentifiers(Toolbar&) override {
      return {"blind", "freeze", kToolbarFlexibleSpaceIdentifier, "status", kToolbarFlexibleSpaceIdentifier,
              "errors"};
    }
    std::shared_ptr<ToolbarItem> itemForIdentifier(Toolbar&, const std::string& identifier, bool) override {
      auto item = ToolbarItem::make(identifier);
      QStyle* style = QApplication::style();
      if (identifier == "blind") {
        item->setLabel("Blind");
        item->setImage(style->standardIcon(QStyle::SP_DialogNoButton));
        item->setAction("toggleBlindMode:");
      } else if (identifier == "freeze") {
        item->setLabel("Freeze");
        item->setImage(style->standardIcon(QStyle::SP_MediaPause));
        item->setAction("toggleFreeze:");
      } else if (identifier == "errors") {
        item->setLabel("Errors");
        item->setImage(style->standardIcon(QStyle::SP_MessageBoxWarning));
        item->setAction("showErrors:");
      } else if (identifier == "status") {
        auto* status = new QLabel("Demo Project — 12 fixtures");
        status->setAlignment(Qt::AlignCenter);
        status->setMinimumWidth(220);
        item->setView(status);
      }
      return item;
    }
  };

  ScreenshotTests() {
    Application::shared()->setDelegate(&actions);
    auto mainMenu = Menu::make();
    auto file = Menu::make("File");
    file->addItem(MenuItem::make("New Project", "newDocument:", "n"));
    file->addItem(MenuItem::make("Open…", "openDocument:", "o"));
    file->addItem(MenuItem::separator());
    file->addItem(MenuItem::make("Save", "saveDocument:", "s"));
    file->addItem(MenuItem::make("Save As…", "saveDocumentAs:", "S"));
    auto edit = Menu::make("Edit");
    edit->addItem(MenuItem::make("Undo", "undo:", "z"));
    edit->addItem(MenuItem::make("Copy", "copy:", "c"));
    edit->addItem(MenuItem::make("Paste", "paste:", "v"));
    auto view = Menu::make("View");
    view->addItem(MenuItem::make("Blind Mode", "toggleBlindMode:", "b"));
    auto freeze = view->addItem(MenuItem::make("Freeze Output", "toggleFreeze:", "f"));
    freeze->setKeyEquivalentModifierMask(ModifierFlags::command | ModifierFlags::option);
    for (auto& menu : {file, edit, view}) mainMenu->addItem(MenuItem::withSubmenu(menu));
    Application::shared()->setMainMenu(mainMenu);

    window = makeWindow(QSize(720, 420), "Demo Project");
    toolbar = Toolbar::make("Main");
    toolbar->setDelegate(&items);
    toolbar->setCenteredItemIdentifiers({"status"});
    window->setToolbar(toolbar);
    auto* list = new QListWidget();
    for (const char* cue : {"1  Walk-in", "2  Preshow", "3  House to half", "4  Blackout", "5  Opening"})
      list->addItem(cue);
    window->setContentView(list);
    processEvents();
  }

  void expectDrawn(const std::filesystem::path& path) {
    ASSERT_FALSE(path.empty());
    const QImage image(QString::fromStdString(path.string()));
    EXPECT_GE(image.width(), 700);
    EXPECT_GE(image.height(), 400);
  }

  Actions actions;
  Items items;
  Window* window = nullptr;
  std::shared_ptr<Toolbar> toolbar;
};

TEST_F(ScreenshotTests, AWindowWithMenuBarToolbarAndAnOpenMenu) {
  QMenuBar* bar = window->windowMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 3);
  QMenu* fileMenu = bar->actions()[0]->menu();
  const QRect at = bar->actionGeometry(bar->actions()[0]);
  fileMenu->popup(bar->mapToGlobal(at.bottomLeft()));
  processEvents();
  expectDrawn(test::writeScreenshot(window, "Window-MenuBar-Toolbar-OpenMenu"));
  fileMenu->close();

  QMenu* viewMenu = bar->actions()[2]->menu();
  viewMenu->popup(bar->mapToGlobal(bar->actionGeometry(bar->actions()[2]).bottomLeft()));
  processEvents();
  expectDrawn(test::writeScreenshot(window, "Window-ViewMenu-Validated"));
  viewMenu->close();
  processEvents();
}

TEST_F(ScreenshotTests, AWindowWithASheet) {
  useRealPresenter();
  auto alert = Alert::make();
  alert->setMessageText("Do you want to quit Tarnovel?");
  alert->setInformativeText("The output stops and every light goes to zero.");
  alert->addButton("Quit");
  alert->addButton("Cancel");
  alert->setShowsSuppressionButton(true);
  alert->run(window, [](int) {});
  processEvents();
  expectDrawn(test::writeScreenshot(window, "Window-Sheet"));
  alert->dismiss(kAlertSecondButtonReturn);
}

TEST_F(ScreenshotTests, AWindowWithAPopover) {
  auto popover = Popover::make();
  auto* content = new QLabel("Two fixtures share DMX channel 1.12.\nPatch one of them elsewhere.");
  content->setMargin(6);
  popover->setContentView(content);
  popover->setBehavior(Popover::Behavior::transient);
  QWidget* anchor = toolbar->itemWithIdentifier("errors")->widget();
  ASSERT_NE(anchor, nullptr);
  popover->show(anchor->rect(), anchor, Popover::Edge::bottom);
  processEvents();
  ASSERT_TRUE(popover->isShown());
  expectDrawn(test::writeScreenshot(window, "Window-Popover"));
}

}  // namespace
}  // namespace tarnovel::platform::ui
