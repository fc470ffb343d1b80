// Main-menu descent, committing an edit when a popover closes, a combo
// box's open list, a toolbar item's frame, the error sheet's completion, the
// question before a document with changes closes.

#include "app/ui/support/PlatformConveniences.h"
#include "platform/core/Error.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace tarnovel {
namespace {

using platform::ui::Menu;
using platform::ui::MenuItem;

class PlatformConveniencesTests : public test::UiTest {};

TEST_F(PlatformConveniencesTests, OnlyItemsOfTheMainMenuTreeDescendFromIt) {
  auto mainMenu = Menu::make();
  auto edit = Menu::make("Edit");
  auto find = Menu::make("Find");
  auto findItem = find->addItem(MenuItem::make("Find…", "performFindPanelAction:"));
  edit->addItem(MenuItem::withSubmenu(find));
  auto undo = edit->addItem(MenuItem::make("Undo", "undo:"));
  mainMenu->addItem(MenuItem::withSubmenu(edit));
  platform::ui::Application::shared()->setMainMenu(mainMenu);
  auto context = Menu::make();
  auto rename = context->addItem(MenuItem::make("Rename", "rename:"));

  EXPECT_TRUE(zq_descendsFromMainMenu(*mainMenu->itemAtIndex(0)));
  EXPECT_TRUE(zq_descendsFromMainMenu(*undo));
  EXPECT_TRUE(zq_descendsFromMainMenu(*findItem));
  EXPECT_FALSE(zq_descendsFromMainMenu(*rename));
  EXPECT_FALSE(zq_descendsFromMainMenu(*MenuItem::make("Loose")));
}

TEST_F(PlatformConveniencesTests, ClosingAPopoverCommitsTheEditInIt) {
  auto* window = makeWindow(QSize(300, 200), "Popover");
  auto* anchor = new QWidget();
  window->setContentView(anchor);
  processEvents();
  auto* content = new QWidget();
  auto* layout = new QVBoxLayout(content);
  auto* name = new QLineEdit();
  layout->addWidget(name);
  int commits = 0;
  bool shownAtCommit = false;
  auto popover = platform::ui::Popover::make();
  // The edit is committed while the popover still shows, before it closes.
  QObject::connect(name, &QLineEdit::editingFinished, [&] {
    ++commits;
    shownAtCommit = popover->isShown();
  });
  popover->setContentView(content);
  popover->show(QRect(10, 10, 20, 20), anchor, platform::ui::Popover::Edge::bottom);
  processEvents();
  name->setFocus();
  QTest::keyClicks(name, "Wash");
  zq_performCloseAndCommitEditing(*popover);
  processEvents();
  EXPECT_EQ(commits, 1);
  EXPECT_TRUE(shownAtCommit);
  EXPECT_FALSE(popover->isShown());
}

TEST_F(PlatformConveniencesTests, AComboBoxOpensAndClosesItsList) {
  auto* window = makeWindow(QSize(200, 80), "Combo");
  auto* combo = new QComboBox();
  combo->addItems({"L201", "L202"});
  window->setContentView(combo);
  processEvents();
  EXPECT_FALSE(zq_isExpanded(*combo));
  zq_setExpanded(*combo, true);
  processEvents();
  EXPECT_TRUE(zq_isExpanded(*combo));
  zq_setExpanded(*combo, false);
  processEvents();
  EXPECT_FALSE(zq_isExpanded(*combo));
}

class TwoItems final : public platform::ui::ToolbarDelegate {
 public:
  std::vector<std::string> defaultItemIdentifiers(platform::ui::Toolbar&) override {
    return {"blind", "freeze"};
  }
  std::shared_ptr<platform::ui::ToolbarItem> itemForIdentifier(platform::ui::Toolbar&,
                                                               const std::string& identifier, bool) override {
    auto item = platform::ui::ToolbarItem::make(identifier);
    item->setLabel(identifier);
    item->setAction("toggle:");
    return item;
  }
};

TEST_F(PlatformConveniencesTests, AToolbarItemsFrameIsWhereItsWidgetIsInTheWindow) {
  auto* window = makeWindow();
  TwoItems delegate;
  auto toolbar = platform::ui::Toolbar::make("Test");
  toolbar->setDelegate(&delegate);
  window->setToolbar(toolbar);
  processEvents();
  ASSERT_EQ(toolbar->items().size(), 2u);
  const auto& blind = *toolbar->items()[0];
  const auto& freeze = *toolbar->items()[1];
  const auto blindFrame = zq_frameOfToolbarItem(*window, blind);
  const auto freezeFrame = zq_frameOfToolbarItem(*window, freeze);
  ASSERT_TRUE(blindFrame && freezeFrame);
  EXPECT_EQ(*blindFrame, QRectF(QRect(blind.widget()->mapTo(window, QPoint(0, 0)), blind.widget()->size())));
  EXPECT_LT(blindFrame->right(), freezeFrame->left());
  EXPECT_FALSE(blindFrame->isEmpty());

  // An item of another window's toolbar has no frame here.
  auto* other = makeWindow();
  EXPECT_FALSE(zq_frameOfToolbarItem(*other, blind).has_value());
}

TEST_F(PlatformConveniencesTests, AnErrorSheetCompletesWithoutRecovery) {
  auto* window = makeWindow();
  std::optional<bool> recovered;
  zq_presentError(platform::Error("Test", 3, "The file could not be read."), window,
                  [&](bool didRecover) { recovered = didRecover; });
  processEvents();
  ASSERT_EQ(presenter().errors().size(), 1u);
  EXPECT_EQ(presenter().errors()[0].code, 3);
  EXPECT_EQ(recovered, std::optional<bool>(false));
}

class RecordingDocument final : public ClosableDocument {
 public:
  bool isDocumentEdited() const override { return edited; }
  std::string displayName() const override { return "Show 12"; }
  void saveDocument(std::function<void(bool saved)> completion) override {
    ++saves;
    completion(saveSucceeds);
  }
  bool edited = true;
  bool saveSucceeds = true;
  int saves = 0;
};

TEST_F(PlatformConveniencesTests, ADocumentWithChangesClosesOnlyAsTheUserAnswers) {
  auto* window = makeWindow();
  using platform::ui::kAlertFirstButtonReturn;
  struct Case {
    const char* name;
    bool edited;
    std::optional<int> response;  // none: no question asked
    bool saveSucceeds;
    bool closes;
    int saves;
  } cases[] = {
      {"unchanged", false, std::nullopt, true, true, 0},
      {"save", true, kAlertFirstButtonReturn, true, true, 1},
      {"failed save", true, kAlertFirstButtonReturn, false, false, 1},
      {"cancel", true, kAlertFirstButtonReturn + 1, true, false, 0},
      {"don't save", true, kAlertFirstButtonReturn + 2, true, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = std::make_shared<RecordingDocument>();
    document->edited = c.edited;
    document->saveSucceeds = c.saveSucceeds;
    const std::size_t asked = presenter().alerts().size();
    if (c.response) presenter().scriptAlertResponse(*c.response);
    std::vector<bool> answers;
    zq_documentCanClose(document, window, [&](bool closes) { answers.push_back(closes); });
    processEvents();
    EXPECT_EQ(answers, std::vector<bool>{c.closes});
    EXPECT_EQ(document->saves, c.saves);
    EXPECT_EQ(presenter().alerts().size(), asked + (c.response ? 1 : 0));
    if (c.response) {
      EXPECT_EQ(presenter().alerts().back().window, window);
      EXPECT_NE(presenter().alerts().back().alert->messageText().find("Show 12"), std::string::npos);
    }
  }

  // The document goes while the question shows: nothing is saved or closed.
  auto document = std::make_shared<RecordingDocument>();
  std::vector<bool> answers;
  zq_documentCanClose(document, window, [&](bool closes) { answers.push_back(closes); });
  document.reset();
  ASSERT_TRUE(presenter().answerPendingAlert(kAlertFirstButtonReturn));
  processEvents();
  EXPECT_EQ(answers, std::vector<bool>{false});
}

}  // namespace
}  // namespace tarnovel
