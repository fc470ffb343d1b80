// View-based tables and outlines: rows on screen only, reuse, selection by
// clicks and keys, outline levels, drops on and between rows.

#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace tarnovel::platform::ui {
namespace {

// A cell with a label, kept for reuse under "Name".
class NameCell final : public TableCellView {
 public:
  NameCell() {
    setIdentifier("Name");
    label = new QLabel(this);
    ++made;
  }
  QLabel* label;
  static inline int made = 0;
};

class Rows final : public TableViewDataSource, public TableViewDelegate {
 public:
  std::size_t count = 20;
  std::vector<std::string> drops;
  std::size_t numberOfRows(TableView&) override { return count; }
  QWidget* viewForColumn(TableView& table, const TableColumn&, std::size_t row) override {
    auto* cell = static_cast<NameCell*>(table.makeViewWithIdentifier("Name"));
    if (cell == nullptr) cell = new NameCell();
    cell->label->setText(QString::number(row));
    return cell;
  }
  unsigned validateDrop(TableView&, const DraggingInfo&, std::size_t row,
                        TableDropOperation operation) override {
    drops.push_back((operation == TableDropOperation::on ? "on " : "above ") + std::to_string(row));
    return DragOperation::copy;
  }
  bool acceptDrop(TableView&, const DraggingInfo&, std::size_t row, TableDropOperation operation) override {
    drops.push_back((operation == TableDropOperation::on ? "dropped on " : "dropped above ") +
                    std::to_string(row));
    return true;
  }
};

class TableViewTests : public test::UiTest {
 protected:
  TableViewTests() {
    window = makeWindow(QSize(300, 240));
    table = new TableView();
    table->addTableColumn({"name", 300});
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    table->setAllowsMultipleSelection(true);
    window->setContentView(table);
    processEvents();
    table->reloadData();
    processEvents();
  }
  void clickRow(std::size_t row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    table->scrollRowToVisible(row);
    processEvents();
    TableRowView* rowView = table->rowViewAtRow(row, false);
    ASSERT_NE(rowView, nullptr);
    QTest::mouseClick(rowView, Qt::LeftButton, modifiers, QPoint(20, 10));
    processEvents();
  }
  std::vector<std::uint64_t> selected() const {
    std::vector<std::uint64_t> rows;
    for (std::uint64_t row = 0; row < table->numberOfRows(); ++row)
      if (table->isRowSelected(row)) rows.push_back(row);
    return rows;
  }

  Rows rows;
  Window* window = nullptr;
  TableView* table = nullptr;
};

TEST_F(TableViewTests, OnlyTheRowsOnScreenHaveViewsAndCellsAreReused) {
  rows.count = 10000;
  NameCell::made = 0;
  table->reloadData();
  processEvents();
  const auto [first, end] = table->rowsInVisibleRect();
  EXPECT_EQ(first, 0u);
  EXPECT_LE(end - first, 11u);  // 24-point rows in a view of about 240
  EXPECT_EQ(table->numberOfRowViews(), end - first);
  const int madeAtFirst = NameCell::made;
  for (int step = 0; step < 50; ++step) {
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->value() + 1000);
    processEvents();
    EXPECT_LE(table->numberOfRowViews(), 11u);
  }
  // Cells come back from the pool: scrolling makes only a screenful more.
  EXPECT_LE(NameCell::made, madeAtFirst * 2 + 2);
  const auto [lastFirst, lastEnd] = table->rowsInVisibleRect();
  EXPECT_EQ(lastFirst, 50000u / 24);  // 50 steps of 1000 points
  auto* cell = static_cast<NameCell*>(table->viewAtColumn(0, lastFirst, false));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->label->text().toStdString(), std::to_string(lastFirst));
  EXPECT_EQ(table->rowAtPoint(QPointF(5, 24.0 * 9999 + 1)), 9999);
}

TEST_F(TableViewTests, ClicksAndKeysSelectRows) {
  clickRow(2);
  EXPECT_EQ(selected(), (std::vector<std::uint64_t>{2}));
  EXPECT_EQ(table->clickedRow(), 2);
  clickRow(5, Qt::ShiftModifier);
  EXPECT_EQ(selected(), (std::vector<std::uint64_t>{2, 3, 4, 5}));
  clickRow(3, Qt::ControlModifier);  // Command toggles
  EXPECT_EQ(selected(), (std::vector<std::uint64_t>{2, 4, 5}));
  TableRowView* rowView = table->rowViewAtRow(4, false);
  EXPECT_TRUE(rowView->isSelected());
  EXPECT_TRUE(rowView->isNextRowSelected());
  EXPECT_FALSE(rowView->isPreviousRowSelected());
  // A plain click on a row of the selection keeps it until the release.
  QTest::mousePress(rowView, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  processEvents();
  EXPECT_EQ(selected(), (std::vector<std::uint64_t>{2, 4, 5}));
  QTest::mouseRelease(rowView, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  processEvents();
  EXPECT_EQ(selected(), (std::vector<std::uint64_t>{4}));

  keyClick(table, Qt::Key_Down);
  EXPECT_EQ(selected(), (std::vector<std::uint64_t>{5}));
  keyClick(table, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(selected(), (std::vector<std::uint64_t>{5, 6}));
  keyClick(table, Qt::Key_Up);
  EXPECT_EQ(selected(), (std::vector<std::uint64_t>{4}));

  table->setAllowsMultipleSelection(false);
  table->selectRowIndexes(IndexSet{1, 7}, false);
  EXPECT_EQ(selected(), (std::vector<std::uint64_t>{7}));
}

TEST_F(TableViewTests, DropsGoOnRowsOrBetweenThem) {
  table->registerForDraggedTypes({"org.tarnovel.tarnovel.preset"});
  PasteboardItem item;
  item.setString("org.tarnovel.tarnovel.preset", "Warm");
  auto drop = test::dropItems(table->viewport(), {item}, QPoint(50, 24 * 3 + 12));  // the middle of row 3
  EXPECT_TRUE(drop.dropped);
  EXPECT_EQ(rows.drops.back(), "dropped on 3");
  test::dropItems(table->viewport(), {item}, QPoint(50, 24 * 3 + 2));  // its top quarter
  EXPECT_EQ(rows.drops.back(), "dropped above 3");
  test::dropItems(table->viewport(), {item}, QPoint(50, 24 * 3 + 22));  // its bottom quarter
  EXPECT_EQ(rows.drops.back(), "dropped above 4");
  EXPECT_EQ(table->dropRow(), -1);
}

// A tree: items are the nodes' addresses.
struct Node {
  std::string name;
  std::vector<Node> children;
};

class Tree final : public OutlineViewDataSource, public OutlineViewDelegate {
 public:
  Node root;
  std::size_t numberOfChildrenOfItem(OutlineView&, OutlineItem item) override {
    return node(item).children.size();
  }
  OutlineItem childOfItem(OutlineView&, std::size_t index, OutlineItem item) override {
    return &node(item).children[index];
  }
  bool isItemExpandable(OutlineView&, OutlineItem item) override { return !node(item).children.empty(); }
  QWidget* viewForItem(OutlineView&, const TableColumn&, OutlineItem item) override {
    auto* label = new QLabel(QString::fromStdString(node(item).name));
    return label;
  }
  const Node& node(OutlineItem item) const {
    return item == nullptr ? root : *static_cast<const Node*>(item);
  }
};

TEST_F(TableViewTests, AnOutlineShowsExpandedItemsIndentedByLevel) {
  Tree tree;
  tree.root.children = {{"Group", {{"Warm", {}}, {"Cold", {}}}}, {"Solo", {}}};
  auto* outline = new OutlineView();
  outline->addTableColumn({"name", 300});
  outline->setDataSource(&tree);
  outline->setDelegate(&tree);
  window->setContentView(outline);
  outline->reloadData();
  processEvents();
  ASSERT_EQ(outline->numberOfRows(), 2u);
  const OutlineItem group = outline->itemAtRow(0);
  TableRowView* groupRow = outline->rowViewAtRow(0, false);
  ASSERT_NE(groupRow->disclosureButton(), nullptr);
  EXPECT_EQ(outline->rowViewAtRow(1, false)->disclosureButton(), nullptr);

  outline->selectRowIndexes(IndexSet{1}, false);  // "Solo"
  QTest::mouseClick(groupRow->disclosureButton(), Qt::LeftButton);
  processEvents();
  ASSERT_EQ(outline->numberOfRows(), 4u);
  EXPECT_EQ(outline->levelForRow(1), 1u);
  EXPECT_EQ(tree.node(outline->itemAtRow(2)).name, "Cold");
  EXPECT_EQ(outline->selectedRow(), 3);  // the selection followed its item
  auto* warm = outline->viewAtColumn(0, 1, false);
  auto* solo = outline->viewAtColumn(0, 3, false);
  EXPECT_EQ(warm->x() - solo->x(), static_cast<int>(outline->indentationPerLevel()));
  outline->collapseItem(group);
  processEvents();
  EXPECT_EQ(outline->numberOfRows(), 2u);
  EXPECT_EQ(outline->selectedRow(), 1);
}

}  // namespace
}  // namespace tarnovel::platform::ui
