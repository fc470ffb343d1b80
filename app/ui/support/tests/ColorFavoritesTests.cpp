// The colour favourites: how many swatches fit, placeholders and padding,
// drags between swatches, copy and paste, set to the current colour, the
// click the hosts hear, undo, and the popover grid.

#include "app/document/Document.h"
#include "app/ui/controls/ZQButton.h"
#include "app/ui/controls/tests/ControlsTestSupport.h"
#include "app/ui/support/ColorFavoritesView.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/ui/Window.h"
#include "platform/undo/UndoManager.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

ExtendedComponentColor rgb(double r, double g, double b) {
  return ExtendedComponentColor(ComponentColor::rgb(r, g, b));
}

class ColorFavoritesTests : public test::UiTest {
 protected:
  void SetUp() override {
    document = Document::make();
    undo = std::make_shared<platform::UndoManager>();
    document->setUndoManager(undo);
    ColorFavoritesViewModel::setCurrentDocumentProvider([this] { return document; }, this);
    document->setColorFavorites(
        {rgb(1, 0, 0), rgb(0, 0, 1), rgb(0, 1, 0), rgb(1, 1, 0), rgb(0, 1, 1), rgb(1, 0, 1)});
    processEvents();
    undo->removeAllActions();
    window = makeWindow(QSize(440, 240));
    panel = test::makeDarkPanel();
    window->setContentView(panel);
    view = new ColorFavoritesView(panel);
    view->setGeometry(10, 100, 3 * 31 - 3 + 3 + 16 + 3 * 31, 28);  // six swatches and the button
    view->show();
    processEvents();
  }
  void TearDown() override { ColorFavoritesViewModel::setCurrentDocumentProvider({}, nullptr); }

  ColorCell* rowCell(int index) { return view->rowGrid()->cellAt(index); }
  int undoSteps() {
    int steps = 0;
    while (undo->canUndo()) {
      undo->undo();
      ++steps;
    }
    return steps;
  }

  std::shared_ptr<Document> document;
  std::shared_ptr<platform::UndoManager> undo;
  platform::ui::Window* window = nullptr;
  QWidget* panel = nullptr;
  ColorFavoritesView* view = nullptr;
};

TEST_F(ColorFavoritesTests, TheRowShowsAsManySwatchesAsFitBesideTheButton) {
  for (auto [width, columns] :
       std::vector<std::pair<double, int>>{{100, 3}, {27, 0}, {28, 1}, {58, 1}, {59, 2}})
    EXPECT_EQ(ColorFavoritesView::columnsForWidth(width), columns) << width;
  EXPECT_EQ(view->rowGrid()->cellCount(), 6);
  view->resize(100 + 3 + 16, 28);
  processEvents();
  EXPECT_EQ(view->rowGrid()->cellCount(), 3);
  EXPECT_EQ(view->ellipsisButton()->geometry(), QRect(103, 0, 16, 28));
}

TEST_F(ColorFavoritesTests, SwatchesBeyondTheListAreWhiteAndWritingOnePadsTheList) {
  document->setColorFavorites({rgb(1, 0, 0), rgb(0, 0, 1)});
  processEvents();
  EXPECT_EQ(rowCell(1)->color(), rgb(0, 0, 1));
  EXPECT_EQ(rowCell(2)->color(), ExtendedComponentColor::white());
  EXPECT_EQ(rowCell(2)->displayColor(), QColor(255, 255, 255));

  view->setShowsPopover(true);
  ASSERT_NE(view->popoverGrid(), nullptr);
  EXPECT_EQ(view->popoverGrid()->cellCount(), 25);
  // A colour from the colour panel: the desktop's plain colour.
  platform::PasteboardItem panelColor;
  panelColor.setData(platform::kPasteboardTypeColor, *rgb(0, 1, 0).systemColorPasteboardData());
  const auto drop = test::dropItems(view->popoverGrid()->cellAt(10), {panelColor}, QPoint(14, 14));
  EXPECT_TRUE(drop.dropped);
  const auto& stored = document->colorFavorites();
  ASSERT_EQ(stored.size(), 11u);
  EXPECT_EQ(stored[10], rgb(0, 1, 0));
  for (std::size_t i = 2; i < 10; ++i) EXPECT_EQ(stored[i], ExtendedComponentColor::white()) << i;

  // Without a document: white, and edits are dropped.
  ColorFavoritesViewModel::setCurrentDocumentProvider({}, nullptr);
  EXPECT_EQ(rowCell(0)->color(), ExtendedComponentColor::white());
  rowCell(0)->setColor(rgb(0, 0, 0));
  EXPECT_EQ(rowCell(0)->color(), ExtendedComponentColor::white());
}

TEST_F(ColorFavoritesTests, DraggingSwatchThreeOntoFiveCopiesItAndOntoItselfIsRefused) {
  const auto items = rowCell(3)->pasteboardItemsForDrag();
  const auto onto = test::dropItems(rowCell(5), items, QPoint(14, 14));
  EXPECT_TRUE(onto.dropped);
  EXPECT_EQ(rowCell(5)->color(), rgb(1, 1, 0));
  EXPECT_EQ(rowCell(3)->color(), rgb(1, 1, 0));
  EXPECT_FALSE(rowCell(5)->isTargeted());

  const auto self = test::dropItems(rowCell(3), rowCell(3)->pasteboardItemsForDrag(), QPoint(14, 14));
  EXPECT_FALSE(self.dropped);
  EXPECT_EQ(self.acceptedOperation, 0u);
  EXPECT_FALSE(rowCell(3)->isTargeted());

  processEvents();
  EXPECT_EQ(undoSteps(), 1);
  EXPECT_EQ(document->colorFavorites()[5], rgb(1, 0, 1));
}

TEST_F(ColorFavoritesTests, CopyAndPasteTheFavouriteTypeAndBeepAtWhatIsNotAColour) {
  rowCell(1)->copy();
  EXPECT_TRUE(platform::Pasteboard::general().canReadType(ExtendedComponentColor::pasteboardType()));
  rowCell(4)->paste();
  EXPECT_EQ(rowCell(4)->color(), rgb(0, 0, 1));
  processEvents();
  EXPECT_EQ(beeper().count(), 0);

  // Pasting the colour the swatch already has changes nothing and is no step.
  rowCell(4)->paste();
  processEvents();
  EXPECT_EQ(undoSteps(), 1);
  EXPECT_EQ(rowCell(4)->color(), rgb(0, 1, 1));

  const auto before = document->colorFavorites();
  platform::Pasteboard::general().setData(ExtendedComponentColor::pasteboardType(), {'{', 'x'});
  rowCell(4)->paste();
  platform::Pasteboard::general().setString(platform::kPasteboardTypeString, "red");
  rowCell(4)->paste();
  EXPECT_EQ(beeper().count(), 2);
  EXPECT_EQ(document->colorFavorites(), before);
}

TEST_F(ColorFavoritesTests, SetToCurrentColorNeedsAShownColourOtherThanTheSwatchs) {
  EXPECT_FALSE(rowCell(0)->canSetToCurrentColor());  // the host shows none
  view->setSelectedColor(rgb(1, 0, 0));
  view->rowGrid()->setNumColumns(5);                 // grids copy the colour when they are built
  EXPECT_FALSE(rowCell(0)->canSetToCurrentColor());  // its own colour
  EXPECT_TRUE(rowCell(2)->canSetToCurrentColor());
  rowCell(2)->setToCurrentColor();
  EXPECT_EQ(document->colorFavorites()[2], rgb(1, 0, 0));
}

TEST_F(ColorFavoritesTests, AClickTellsTheHostWhichSwatchAndADoubleClickInThePopoverClosesIt) {
  click(rowCell(2), QPoint(14, 14));
  EXPECT_EQ(view->clickedIndex(), -1);  // no action: nothing sent

  test::ActionRecorder host({"applyColorFavorite:"});
  view->setTarget(&host);
  view->setAction("applyColorFavorite:");
  click(rowCell(2), QPoint(14, 14));
  EXPECT_EQ(view->clickedIndex(), 2);
  ASSERT_EQ(host.received.size(), 1u);
  EXPECT_EQ(host.senders[0], view);

  click(view->ellipsisButton(), QPoint(8, 14));
  ASSERT_TRUE(view->showsPopover());
  ASSERT_NE(view->popoverGrid(), nullptr);
  EXPECT_FALSE(test::writeScreenshot(window, "ColorFavorites-row-and-popover").empty());
  click(view->popoverGrid()->cellAt(6), QPoint(14, 14));
  EXPECT_EQ(view->clickedIndex(), 6);
  // As Qt delivers a double click: a click, then the double click.
  click(view->popoverGrid()->cellAt(7), QPoint(14, 14));
  QTest::mouseDClick(view->popoverGrid()->cellAt(7), Qt::LeftButton, Qt::NoModifier, QPoint(14, 14));
  processEvents();
  EXPECT_EQ(view->clickedIndex(), 7);
  EXPECT_FALSE(view->showsPopover());
  EXPECT_EQ(view->popoverGrid(), nullptr);

  // Escape closes it too.
  view->setShowsPopover(true);
  ASSERT_NE(view->popoverGrid(), nullptr);
  QTest::keyClick(view->popoverGrid()->parentWidget(), Qt::Key_Escape);
  processEvents();
  EXPECT_FALSE(view->showsPopover());
}

}  // namespace
}  // namespace tarnovel
