// Arrow-key selection in a collection view (no selection, edges, ragged
// columns, a refusing delegate) and scrolling a rectangle into view.

#include "app/ui/support/CollectionViewConveniences.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"

#include <QtWidgets/QScrollBar>

namespace tarnovel {
namespace {

using platform::ui::IndexPath;

class Refusing final : public platform::ui::CollectionViewDelegate {
 public:
  bool refuse = false;
  int told = 0;
  std::set<IndexPath> shouldSelectItemsAtIndexPaths(platform::ui::CollectionView&,
                                                    std::set<IndexPath> paths) override {
    return refuse ? std::set<IndexPath>{} : paths;
  }
  void didSelectItemsAtIndexPaths(platform::ui::CollectionView&, const std::set<IndexPath>&) override {
    ++told;
  }
};

class CollectionViewTests : public test::UiTest {
 protected:
  // Nine 30-point items, three to a row of 100 points.
  CollectionViewTests() {
    window = makeWindow(QSize(100, 200), "Grid");
    grid = new platform::ui::CollectionView();
    grid->setItemSize({30, 30});
    grid->setSpacing(5);
    std::vector<QWidget*> items;
    for (int i = 0; i < 9; ++i) items.push_back(new QWidget());
    grid->setContent(items);
    grid->setDelegate(&delegate);
    window->setContentView(grid);
    processEvents();
  }
  std::optional<IndexPath> target(char32_t key) { return indexPathToSelectForArrowKey(*grid, key); }
  static IndexPath at(std::size_t item) { return {0, item}; }

  platform::ui::Window* window = nullptr;
  platform::ui::CollectionView* grid = nullptr;
  Refusing delegate;
};

TEST_F(CollectionViewTests, ArrowKeysMoveTheSelectionThroughTheGrid) {
  ASSERT_EQ(zq_itemIndexPaths(*grid).size(), 9u);
  ASSERT_EQ(grid->frameForItem(at(3)).topLeft(), QPointF(0, 35));  // the second row
  EXPECT_EQ(target(kZQDownArrowKey), at(0));                       // no selection: the first
  EXPECT_EQ(target(kZQRightArrowKey), at(0));
  EXPECT_EQ(target(kZQUpArrowKey), at(8));  // or the last
  EXPECT_EQ(target(kZQLeftArrowKey), at(8));
  EXPECT_EQ(target(U'a'), std::nullopt);

  struct Case {
    std::size_t from;
    char32_t key;
    std::size_t to;
  };
  const Case cases[] = {
      {4, kZQUpArrowKey, 1},    {4, kZQDownArrowKey, 7},  {4, kZQLeftArrowKey, 3}, {4, kZQRightArrowKey, 5},
      {0, kZQLeftArrowKey, 0},  {8, kZQRightArrowKey, 8}, {1, kZQUpArrowKey, 1},   {7, kZQDownArrowKey, 7},
      {2, kZQRightArrowKey, 3},  // right runs on to the next row
  };
  for (const Case& c : cases) {
    grid->setSelectionIndexPaths({at(c.from)});
    EXPECT_EQ(target(c.key), at(c.to)) << c.from << " " << static_cast<int>(c.key);
  }

  grid->setSelectionIndexPaths({at(4)});
  EXPECT_TRUE(doArrowKeySelection(*grid, kZQDownArrowKey));
  EXPECT_EQ(grid->selectionIndexPaths(), std::set<IndexPath>{at(7)});
  EXPECT_EQ(delegate.told, 1);
  delegate.refuse = true;
  doArrowKeySelection(*grid, kZQUpArrowKey);
  EXPECT_EQ(grid->selectionIndexPaths(), std::set<IndexPath>{at(7)});  // refused: unchanged
  EXPECT_EQ(delegate.told, 1);
}

TEST_F(CollectionViewTests, RaggedColumnsHaveNoUpOrDown) {
  grid->setSizeForItem(at(3), {40, 30});  // the second row's items move right
  grid->setSelectionIndexPaths({at(4)});
  EXPECT_EQ(target(kZQUpArrowKey), at(4));
  EXPECT_EQ(target(kZQDownArrowKey), at(4));
  EXPECT_EQ(target(kZQLeftArrowKey), at(3));
}

TEST_F(CollectionViewTests, ScrollingARectangleIntoViewMovesOnlyWhenNeeded) {
  std::vector<QWidget*> items;
  for (int i = 0; i < 60; ++i) items.push_back(new QWidget());
  grid->setContent(items);
  processEvents();
  QWidget* content = grid->widget();
  const int visible = grid->viewport()->height();
  ASSERT_GT(content->height(), visible);
  EXPECT_FALSE(zq_scrollRectToVisible(content, QRectF(0, 0, 30, 30), false));  // already visible
  EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(zq_scrollRectToVisible(content, QRectF(0, 300, 30, 30), false));
  EXPECT_EQ(grid->verticalScrollBar()->value(), 330 - visible);
  // Taller than the visible area: its far edge is aligned.
  grid->verticalScrollBar()->setValue(0);
  EXPECT_TRUE(zq_scrollRectToVisible(content, QRectF(0, 10, 30, visible + 100), false));
  EXPECT_EQ(grid->verticalScrollBar()->value(), 10 + visible + 100 - visible);
}

}  // namespace
}  // namespace tarnovel
