// The dark outline: editing by Return, Tab and Back-tab, multi-row editing
// on the virtual clock, the delegate's veto, the editing notifications,
// selection plates, flashes, progress bars, drag images and fixture pictures.

#include "app/ui/controls/ZQDarkOutlineView.h"
#include "app/ui/controls/ZQDarkTableCellView.h"
#include "app/ui/controls/ZQDarkTableRowView.h"
#include "app/ui/controls/ZQDarkTableTextField.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

using platform::IndexSet;

struct Preset {
  std::string name;
};

// A cell with the preset's name in a dark text field.
class NameCellView final : public ZQDarkTableBaseCellView {
 public:
  NameCellView() {
    setIdentifier("Name");
    field = new ZQDarkTableTextField(this);
    setTextField(field);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(field);
  }
  ZQDarkTableTextField* field;
};

class Presets final : public platform::ui::OutlineViewDataSource, public ZQDarkOutlineViewDelegate {
 public:
  std::vector<Preset> presets{{"Warm"}, {"Cold"}, {"Strobe"}, {"Blackout"}, {"Sunset"}};
  bool allowsEditing = true;
  std::size_t numberOfChildrenOfItem(platform::ui::OutlineView&, platform::ui::OutlineItem item) override {
    return item == nullptr ? presets.size() : 0;
  }
  platform::ui::OutlineItem childOfItem(platform::ui::OutlineView&, std::size_t index,
                                        platform::ui::OutlineItem) override {
    return &presets[index];
  }
  bool isItemExpandable(platform::ui::OutlineView&, platform::ui::OutlineItem) override { return false; }
  QWidget* viewForItem(platform::ui::OutlineView& outline, const platform::ui::TableColumn&,
                       platform::ui::OutlineItem item) override {
    auto* cell = static_cast<NameCellView*>(outline.makeViewWithIdentifier("Name"));
    if (cell == nullptr) cell = new NameCellView();
    cell->field->setText(QString::fromStdString(static_cast<const Preset*>(item)->name));
    return cell;
  }
  bool darkOutlineViewShouldAllowMultiRowEditing(ZQDarkOutlineView&, std::size_t, QLineEdit*) override {
    return true;
  }
  bool darkOutlineViewShouldAllowEditingTextField(ZQDarkOutlineView&, QLineEdit*) override {
    return allowsEditing;
  }
};

class DarkOutlineTests : public test::UiTest {
 protected:
  DarkOutlineTests() {
    window = makeWindow(QSize(320, 240));
    outline = new ZQDarkOutlineView();
    outline->addTableColumn({"name", 320});
    outline->setDataSource(&presets);
    outline->setDelegate(&presets);
    outline->setAllowsMultipleSelection(true);
    window->setContentView(outline);
    outline->reloadData();
    processEvents();
    for (const char* name : {kZQDarkTableTextFieldCellDidBeginEditingNotification,
                             kZQDarkTableTextFieldCellDidEndEditingNotification})
      observers.push_back(
          notifications().addObserver(name, nullptr, [this, name](const platform::Notification& n) {
            log.push_back(
                std::string(name == std::string(kZQDarkTableTextFieldCellDidBeginEditingNotification)
                                ? "begin "
                                : "end ") +
                std::to_string(cellRow(n.sender)));
          }));
  }
  NameCellView* cell(std::size_t row) {
    return static_cast<NameCellView*>(outline->viewAtColumn(0, row, true));
  }
  int cellRow(const void* sender) {
    for (std::size_t row = 0; row < outline->numberOfRows(); ++row)
      if (auto* view = static_cast<NameCellView*>(outline->viewAtColumn(0, row, false));
          view != nullptr && platform::senderIdentity(&view->field->cell()) == sender)
        return static_cast<int>(row);
    return -1;
  }
  // The row whose text field has the focus, -1 when none has.
  int editedRow() {
    for (std::size_t row = 0; row < outline->numberOfRows(); ++row)
      if (auto* view = static_cast<NameCellView*>(outline->viewAtColumn(0, row, false));
          view != nullptr && view->field->hasFocus())
        return static_cast<int>(row);
    return -1;
  }
  void clickField(std::size_t row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    platform::ui::TableRowView* rowView = outline->rowViewAtRow(row, false);
    QTest::mouseClick(rowView, Qt::LeftButton, modifiers, QPoint(30, 12));
    processEvents();
  }

  Presets presets;
  platform::ui::Window* window = nullptr;
  ZQDarkOutlineView* outline = nullptr;
  std::vector<std::string> log;
  std::vector<platform::NotificationObserver> observers;
};

TEST_F(DarkOutlineTests, ReturnTabAndBackTabMoveTheEditingFromRowToRow) {
  outline->selectRowIndexes(IndexSet{2}, false);
  outline->setFocus();
  processEvents();
  keyClick(outline, Qt::Key_Return);
  EXPECT_EQ(editedRow(), 2);
  EXPECT_TRUE(cell(2)->field->editing().isEditing());
  keyClick(outline, Qt::Key_Tab);
  EXPECT_EQ(editedRow(), 3);
  keyClick(outline, Qt::Key_Tab);
  EXPECT_EQ(editedRow(), 4);
  keyClick(outline, Qt::Key_Tab);  // after the last row: editing ends
  EXPECT_EQ(editedRow(), -1);
  EXPECT_TRUE(outline->hasFocus());

  outline->selectRowIndexes(IndexSet{0}, false);
  keyClick(outline, Qt::Key_Return);
  EXPECT_EQ(editedRow(), 0);
  keyClick(outline, Qt::Key_Backtab, Qt::ShiftModifier);  // on row 0: ends
  EXPECT_EQ(editedRow(), -1);
  EXPECT_EQ(log, (std::vector<std::string>{"begin 2", "end 2", "begin 3", "end 3", "begin 4", "end 4",
                                           "begin 0", "end 0"}));

  // Return with two rows selected beeps.
  outline->selectRowIndexes(IndexSet{1, 2}, false);
  keyClick(outline, Qt::Key_Return);
  EXPECT_EQ(editedRow(), -1);
  EXPECT_EQ(beeper().count(), 1);
}

TEST_F(DarkOutlineTests, TheDelegateMayRefuseEditing) {
  presets.allowsEditing = false;
  outline->selectRowIndexes(IndexSet{1}, false);
  outline->setFocus();
  keyClick(outline, Qt::Key_Return);
  EXPECT_EQ(editedRow(), -1);
  EXPECT_TRUE(outline->hasFocus());
  EXPECT_TRUE(log.empty());
}

TEST_F(DarkOutlineTests, AClickOnAFieldOfSeveralSelectedRowsEditsItAfterHalfASecond) {
  outline->selectRowIndexes(IndexSet{1, 2, 3}, false);
  clickField(2);
  EXPECT_TRUE(outline->hasPendingMultiRowEditing());
  EXPECT_EQ(outline->selectedRowIndexes().count(), 3u);  // the click kept the selection
  advance(0.4);
  EXPECT_EQ(editedRow(), -1);
  advance(0.11);
  EXPECT_EQ(editedRow(), 2);
  EXPECT_EQ(outline->selectedRowIndexes().count(), 3u);

  outline->setFocus();
  processEvents();
  // A double click: the first click schedules the editing, the second,
  // within the half second, cancels it.
  clickField(3);
  EXPECT_TRUE(outline->hasPendingMultiRowEditing());
  clickField(3);
  EXPECT_FALSE(outline->hasPendingMultiRowEditing());
  advance(0.6);
  EXPECT_EQ(editedRow(), -1);

  outline->selectRowIndexes(IndexSet{1, 2, 3}, false);
  clickField(1, Qt::ShiftModifier);  // with Shift: nothing scheduled
  EXPECT_FALSE(outline->hasPendingMultiRowEditing());
}

TEST_F(DarkOutlineTests, SelectNoneBeepsWithNothingSelected) {
  outline->setFocus();
  EXPECT_TRUE(outline->tryToPerform("selectNone:", nullptr));
  EXPECT_EQ(beeper().count(), 1);
  outline->selectRowIndexes(IndexSet{3}, false);
  outline->tryToPerform("selectNone:", nullptr);
  EXPECT_TRUE(outline->selectedRowIndexes().empty());
  EXPECT_EQ(beeper().count(), 1);
}

TEST_F(DarkOutlineTests, SelectionPlatesJoinAcrossSelectedRowsAndFlashes) {
  outline->selectRowIndexes(IndexSet(platform::IndexRange{1, 3}), false);
  processEvents();
  auto plate = [&](std::size_t row) {
    return static_cast<ZQDarkTableRowView*>(outline->rowViewAtRow(row, false))->selectionHighlightView();
  };
  using namespace platform::ui;
  EXPECT_EQ(plate(1)->roundedCorners(), kMinXMinYCorner | kMaxXMinYCorner);  // top only
  EXPECT_EQ(plate(2)->roundedCorners(), 0u);
  EXPECT_EQ(plate(3)->roundedCorners(), kMinXMaxYCorner | kMaxXMaxYCorner);  // bottom only
  outline->setAllowsMultipleSelection(false);
  EXPECT_EQ(plate(2)->roundedCorners(), kAllCorners);

  auto* row = static_cast<ZQDarkTableRowView*>(outline->rowViewAtRow(2, false));
  row->setEditing(true);
  EXPECT_FALSE(plate(2)->isVisible());
  EXPECT_TRUE(row->editHighlightView()->isVisible());
  row->setEditing(false);
  EXPECT_TRUE(plate(2)->isVisible());

  row->flashSelection();
  EXPECT_FALSE(plate(2)->isVisible());
  advance(0.1);
  EXPECT_TRUE(plate(2)->isVisible());
  for (int i = 0; i < 4; ++i) advance(0.1);
  EXPECT_TRUE(plate(2)->isVisible());
  EXPECT_EQ(platform::ui::DelayedPerforms::pendingCount(row), 0u);
}

TEST_F(DarkOutlineTests, ADraggedRowHasATrimmedLabelAndSpansTheRow) {
  const auto components = cell(0)->draggingImageComponents();
  const auto find = [&](const char* key) {
    return std::find_if(components.begin(), components.end(), [key](const auto& c) { return c.key == key; });
  };
  const auto label = find(kZQDraggingImageComponentLabelKey);
  ASSERT_NE(label, components.end());
  EXPECT_LT(label->frame.width(), 60);  // "Warm" in a field some 300 points wide
  EXPECT_GT(label->frame.width(), 10);
  const auto frame = find(kZQDraggingImageComponentFrameKey);
  ASSERT_NE(frame, components.end());
  EXPECT_EQ(frame->frame.size(), QSizeF(outline->rowViewAtRow(0, false)->size()));
}

TEST(DarkTableCells, AFixturePictureCentresItsAlignmentRectangle) {
  struct Case {
    const char* what;
    QRectF imageAlignment;  // y up from the image's bottom
    QRectF cellAlignment;
    bool flipped;
    QRectF drawn;
  };
  // A 40 x 40 picture in a 20 x 20 frame at (0, 0).
  const Case cases[] = {
      {"whole picture, fitted and centred", {}, {}, true, {0, 0, 20, 20}},
      // The upper half (40 x 20) fits by its width: 20 x 10, centred; the lower half spills below.
      {"its upper half, centred", {0, 20, 40, 20}, {}, true, {0, 5, 20, 20}},
      {"the same unflipped (y up): the lower half below", {0, 20, 40, 20}, {}, false, {0, -5, 20, 20}},
      {"a small part grows to fill the cell", {10, 10, 20, 20}, {}, true, {-10, -10, 40, 40}},
      {"into a part of the cell", {}, {10, 10, 10, 10}, true, {10, 10, 10, 10}},
  };
  QImage pixels(40, 40, QImage::Format_ARGB32);
  pixels.fill(Qt::red);
  for (const Case& c : cases) {
    ZQFixtureImageCell cell;
    cell.setImage(platform::ui::Image::fromImage(pixels), c.imageAlignment);
    cell.setAlignmentRect(c.cellAlignment);
    EXPECT_EQ(cell.imageRectForFrame(QRectF(0, 0, 20, 20), c.flipped), c.drawn) << c.what;
  }
}

TEST(DarkTableCells, AProgressBarFillsItsShareOfWholePoints) {
  ZQDarkTableProgressIndicator bar;
  bar.resize(101, 4);
  bar.show();
  bar.rootLayer()->layoutIfNeeded();
  bar.setDoubleValue(0.5);
  EXPECT_EQ(bar.fillLayer()->frame().width(), 51);
  bar.setDoubleValue(2);
  EXPECT_EQ(bar.fillLayer()->frame().width(), 101);
  bar.setDoubleValue(NAN);
  EXPECT_EQ(bar.fillLayer()->frame().width(), 0);
}

}  // namespace
}  // namespace tarnovel
