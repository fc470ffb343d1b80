// Pictures of the dark outline in its states, the flat buttons, boxes,
// light-theme cells and stack views (build/…/ui-shots), for a person to
// look at; and the long outline that keeps widgets only for the rows on
// screen while it scrolls.

#include "app/ui/controls/ZQBox.h"
#include "app/ui/controls/ZQButtonCell.h"
#include "app/ui/controls/ZQDarkOutlineView.h"
#include "app/ui/controls/ZQDarkTableCellView.h"
#include "app/ui/controls/ZQDarkTableRowView.h"
#include "app/ui/controls/ZQDarkTableTextField.h"
#include "app/ui/controls/ZQFlatButtonCell.h"
#include "app/ui/controls/ZQLightButtonCell.h"
#include "app/ui/controls/ZQLightComboBoxCell.h"
#include "app/ui/controls/ZQStackView.h"
#include "app/ui/controls/ZQUIColors.h"
#include "app/ui/controls/tests/ControlsTestSupport.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PaintHelpers.h"
#include "platform/ui/Window.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

using platform::IndexSet;
using platform::ui::Image;
using platform::ui::OutlineItem;

struct Node {
  std::string name;
  double progress = -1;  // none below 0
  std::vector<Node> children;
};

// A name and, for running items, a thin progress bar.
class NodeCellView final : public ZQDarkTableBaseCellView {
 public:
  NodeCellView() {
    setIdentifier("Node");
    field = new ZQDarkTableTextField(this);
    setTextField(field);
    progress = new ZQDarkTableProgressIndicator(this);
    progress->setFixedSize(101, 3);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 8, 2);
    layout->addWidget(field, 1);
    layout->addWidget(progress);
  }
  ZQDarkTableTextField* field;
  ZQDarkTableProgressIndicator* progress;
};

// A row with a faint plate while the mouse is over it.
class HoverRowView final : public ZQDarkTableRowView {
 public:
  bool tracksMouseInside() const override { return true; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (isMouseInside() && !isSelected()) {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.fillPath(platform::ui::roundedRectPath(QRectF(rect()).adjusted(10, 0, -10, 0), 9),
                       zq_white(1, 0.06));
    }
    ZQDarkTableRowView::paintEvent(event);
  }
};

class Tree final : public platform::ui::OutlineViewDataSource, public ZQDarkOutlineViewDelegate {
 public:
  std::vector<Node> roots;
  std::size_t numberOfChildrenOfItem(platform::ui::OutlineView&, OutlineItem item) override {
    return item == nullptr ? roots.size() : static_cast<const Node*>(item)->children.size();
  }
  OutlineItem childOfItem(platform::ui::OutlineView&, std::size_t index, OutlineItem item) override {
    return item == nullptr ? &roots[index] : &static_cast<const Node*>(item)->children[index];
  }
  bool isItemExpandable(platform::ui::OutlineView&, OutlineItem item) override {
    return !static_cast<const Node*>(item)->children.empty();
  }
  QWidget* viewForItem(platform::ui::OutlineView& outline, const platform::ui::TableColumn&,
                       OutlineItem item) override {
    auto* cell = static_cast<NodeCellView*>(outline.makeViewWithIdentifier("Node"));
    if (cell == nullptr) cell = new NodeCellView();
    const Node& node = *static_cast<const Node*>(item);
    cell->field->setText(QString::fromStdString(node.name));
    cell->progress->setVisible(node.progress >= 0);
    cell->progress->setDoubleValue(node.progress);
    return cell;
  }
  platform::ui::TableRowView* rowViewForItem(platform::ui::OutlineView&, OutlineItem) override {
    return new HoverRowView();
  }
};

class ListAndCellScreenshotTests : public test::UiTest {
 protected:
  void shoot(QWidget* widget, const char* name) {
    processEvents();
    EXPECT_FALSE(test::writeScreenshot(widget, name).empty());
  }
  static QLabel* caption(const QString& text, bool dark) {
    auto* label = new QLabel(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, dark ? QColor(255, 255, 255, 160) : QColor(0, 0, 0, 170));
    label->setPalette(palette);
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    return label;
  }
};

TEST_F(ListAndCellScreenshotTests, DarkOutlineInItsStates) {
  Tree tree;
  tree.roots = {{"Front Wash", -1, {{"Wash 1", 0.5}, {"Wash 2", 0.25}, {"Wash 3", -1}}},
                {"Back Light", -1, {{"Spot 1"}, {"Spot 2"}}},
                {"Effects", -1, {{"Chase"}}},
                {"House"}};
  auto* window = makeWindow(QSize(360, 280), "Outline");
  QWidget* panel = test::makeDarkPanel();
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 8, 0, 8);
  auto* outline = new ZQDarkOutlineView();
  outline->addTableColumn({"name", 360});
  outline->setDataSource(&tree);
  outline->setDelegate(&tree);
  outline->setAllowsMultipleSelection(true);
  auto menu = platform::ui::Menu::make();
  menu->addItem(platform::ui::MenuItem::make("Rename"));
  outline->setMenu(menu);
  layout->addWidget(outline);
  window->setContentView(panel);
  outline->reloadData();
  outline->expandItem(&tree.roots[0]);
  outline->expandItem(&tree.roots[1]);
  processEvents();
  const auto rowView = [&](std::size_t row) {
    return static_cast<ZQDarkTableRowView*>(outline->rowViewAtRow(row, false));
  };

  // Chevrons (right and down), a progress bar half full on row 1.
  outline->selectRowIndexes(IndexSet{2}, false);
  shoot(window, "DarkOutline-chevrons-single-selection");
  auto* progress = static_cast<NodeCellView*>(outline->viewAtColumn(0, 1, false))->progress;
  EXPECT_EQ(progress->fillLayer()->frame().width(), 51);

  outline->selectRowIndexes(IndexSet(platform::IndexRange{1, 3}), false);
  rowView(5)->mouseEntered(platform::ui::Event{});  // hover on an unselected row
  rowView(5)->update();
  shoot(window, "DarkOutline-multiple-selection-and-hover");
  EXPECT_EQ(rowView(2)->selectionHighlightView()->roundedCorners(), 0u);
  auto* selectedCell = static_cast<NodeCellView*>(outline->viewAtColumn(0, 2, false));
  EXPECT_EQ(selectedCell->backgroundStyle(), platform::ui::BackgroundStyle::emphasized);
  EXPECT_EQ(selectedCell->field->currentTextColor(), QColor(Qt::black));  // black on the plate
  EXPECT_EQ(selectedCell->field->palette().color(QPalette::Text), QColor(Qt::black));

  rowView(2)->setEditing(true);
  shoot(window, "DarkOutline-edit-highlight");
  rowView(2)->setEditing(false);

  // The context-menu ring joins the selected rows around the middle one.
  QTest::mouseClick(rowView(2), Qt::RightButton, Qt::NoModifier, QPoint(40, 10));
  processEvents();
  EXPECT_EQ(outline->contextMenuRow(), 2);
  // The ring shows over the selection plate (its left side, mid-row).
  const QPoint ringPoint = rowView(2)->mapTo(window, QPoint(11, rowView(2)->height() / 2));
  EXPECT_EQ(window->grab().toImage().pixelColor(ringPoint), QColor(Qt::white));
  shoot(window, "DarkOutline-context-menu");
  menu->cancelTracking();
  processEvents();

  outline->setDropRow(6, platform::ui::TableDropOperation::on);
  shoot(window, "DarkOutline-drop-target");
  outline->setDropRow(-1, platform::ui::TableDropOperation::on);
}

TEST_F(ListAndCellScreenshotTests, FlatButtonsAndBoxes) {
  auto* window = makeWindow(QSize(520, 300), "Flat");
  QWidget* panel = test::makeDarkPanel();
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(16, 16, 16, 16);
  grid->setSpacing(10);

  auto* plain = new ZQFlatButtonMatrix(1, 3);
  plain->setTitles({"Stage", "Patch", "Live"});
  plain->setRadioMode(true);
  plain->cellAt(0, 1).setState(1);
  plain->setFixedSize(240, 26);
  grid->addWidget(caption("border mask 10, one lit", true), 0, 0);
  grid->addWidget(plain, 0, 1);

  auto* rounded = new ZQFlatButtonMatrix(1, 3);
  rounded->setTitles({"Left", "Middle", "Right"});
  for (int column = 0; column < 3; ++column) {
    ZQFlatButtonCell& cell = rounded->cellAt(0, column);
    cell.setBorderMask(15);
    cell.setCornerRadius(6);
  }
  rounded->cellAt(0, 0).setRoundedCornerMask(kZQFlatCornerTopLeft | kZQFlatCornerBottomLeft);
  rounded->cellAt(0, 2).setRoundedCornerMask(kZQFlatCornerTopRight | kZQFlatCornerBottomRight);
  rounded->cellAt(0, 0).setHighlighted(true);
  rounded->setFixedSize(240, 26);
  grid->addWidget(caption("all borders, outer corners, pressed", true), 1, 0);
  grid->addWidget(rounded, 1, 1);

  auto* dialog = new ZQFlatButtonMatrix(1, 2);
  dialog->setTitles({"Cancel", "OK"});
  dialog->cellAt(0, 1).setShowsDefaultButtonState(true);
  dialog->cellAt(0, 1).setDefaultButton(true);
  dialog->setFixedSize(160, 26);
  grid->addWidget(caption("default button", true), 2, 0);
  grid->addWidget(dialog, 2, 1);

  auto* boxes = new QWidget();
  auto* row = new QHBoxLayout(boxes);
  row->setContentsMargins(0, 0, 0, 0);
  for (int state = 0; state < 3; ++state) {
    auto* box = new ZQBox();
    box->setFixedSize(90, 50);
    auto* label = caption(state == 0 ? "enabled" : state == 1 ? "disabled" : "focused", true);
    auto* inner = new QVBoxLayout(box);
    inner->addWidget(label, 0, Qt::AlignCenter);
    if (state == 1) box->setEnabled(false);
    if (state == 2) box->setShowsFocus(true);
    row->addWidget(box);
  }
  grid->addWidget(caption("boxes", true), 3, 0);
  grid->addWidget(boxes, 3, 1);
  window->setContentView(panel);
  shoot(window, "FlatButtons-and-boxes-active");

  auto* other = makeWindow(QSize(80, 80), "Other");  // the first window is no longer key or main
  other->move(1200, 900);
  processEvents();
  EXPECT_EQ(plain->cellAt(0, 1).fillColor(), QColor(128, 128, 128));
  shoot(window, "FlatButtons-and-boxes-inactive-window");
  other->closeWindow();
}

TEST_F(ListAndCellScreenshotTests, LightThemeCellsInTheirStates) {
  auto* window = makeWindow(QSize(560, 420), "Light");
  auto* panel = new QWidget();
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, QColor(236, 236, 236));
  panel->setPalette(palette);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(16, 16, 16, 16);
  grid->setSpacing(10);
  int line = 0;
  const auto add = [&](const char* text, QWidget* widget) {
    grid->addWidget(caption(text, false), line, 0);
    grid->addWidget(widget, line++, 1, Qt::AlignLeft);
  };

  auto* separator = new ZQLightBox();
  separator->setBoxType(ZQLightBox::separator);
  separator->setFixedSize(240, 5);
  add("separator box", separator);

  auto* buttons = new QWidget();
  auto* buttonRow = new QHBoxLayout(buttons);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  const auto lightButton = [&](const char* title, std::int32_t style, bool bordered,
                               const std::function<void(ZQLightButtonCell&)>& dress) {
    auto* button = new ZQCellButton(std::make_unique<ZQLightButtonCell>());
    auto& cell = static_cast<ZQLightButtonCell&>(button->cell());
    cell.setTitle(title);
    cell.setBezelStyle(style);
    cell.setBordered(bordered);
    dress(cell);
    button->setFixedSize(button->sizeHint().expandedTo(QSize(70, 24)));
    buttonRow->addWidget(button);
    return button;
  };
  lightButton("Square", ZQBezelStyleSmallSquare, true, [](ZQLightButtonCell&) {});
  lightButton("Pressed", ZQBezelStyleSmallSquare, true, [](ZQLightButtonCell& c) { c.setHighlighted(true); });
  lightButton("Round", ZQBezelStyleRoundRect, true, [](ZQLightButtonCell&) {});
  lightButton("Accent", ZQBezelStylePush, false, [](ZQLightButtonCell&) {});
  lightButton("Disabled", ZQBezelStylePush, false, [](ZQLightButtonCell&) {})->setEnabled(false);
  add("button cells", buttons);

  auto* toggles = new QWidget();
  auto* toggleRow = new QHBoxLayout(toggles);
  toggleRow->setContentsMargins(0, 0, 0, 0);
  for (int state = 0; state < 3; ++state) {
    auto* button = new ZQCellButton(std::make_unique<ZQLightButtonCell>());
    auto& cell = static_cast<ZQLightButtonCell&>(button->cell());
    cell.setBordered(false);
    cell.setStateTogglesContentColor(true);
    cell.setTitle(state == 0 ? "Off" : state == 1 ? "On" : "Off, pressed");
    cell.setImage(Image::named("PullDownArrowYTemplate"));
    cell.setState(state == 1 ? 1 : 0);
    cell.setHighlighted(state == 2);
    button->setFixedSize(button->sizeHint().expandedTo(QSize(60, 24)));
    toggleRow->addWidget(button);
  }
  add("state toggles colour", toggles);

  auto* tabs = new QWidget();
  auto* tabRow = new QHBoxLayout(tabs);
  tabRow->setContentsMargins(0, 0, 0, 0);
  for (int index = 0; index < 3; ++index) {
    auto* tab = new ZQLightTabButton();
    tab->tabCell().setTitle(index == 0 ? "Fixtures" : index == 1 ? "Groups (hover)" : "Presets");
    tab->tabCell().setState(index == 0 ? 1 : 0);
    tab->tabCell().setMouseInside(index == 1);
    tab->setFixedSize(tab->sizeHint());
    tabRow->addWidget(tab);
  }
  add("tab buttons", tabs);

  const auto popUp = [&](std::int32_t style, bool bordered, bool pullsDown) {
    auto* button = new ZQCellPopUpButton(std::make_unique<ZQLightPopUpButtonCell>());
    ZQBasePopUpButtonCell& cell = button->popUpCell();
    cell.setBezelStyle(style);
    cell.setBordered(bordered);
    cell.setPullsDown(pullsDown);
    cell.setItemTitles({"All Fixtures", "Moving Heads"});
    button->setFixedSize(130, 26);
    return button;
  };
  auto* popUps = new QWidget();
  auto* popUpRow = new QHBoxLayout(popUps);
  popUpRow->setContentsMargins(0, 0, 0, 0);
  popUpRow->addWidget(popUp(ZQBezelStyleRoundRect, true, true));
  popUpRow->addWidget(popUp(ZQBezelStylePush, false, true));
  auto* pressed = popUp(ZQBezelStyleTexturedRounded, false, false);
  pressed->popUpCell().setHighlighted(true);
  popUpRow->addWidget(pressed);
  add("pop-ups: round rect, push, pressed", popUps);

  auto* combos = new QWidget();
  auto* comboRow = new QHBoxLayout(combos);
  comboRow->setContentsMargins(0, 0, 0, 0);
  for (int kind = 0; kind < 3; ++kind) {
    auto* combo = new ZQCellComboBox(std::make_unique<ZQLightComboBoxCell>());
    auto& cell = static_cast<ZQLightComboBoxCell&>(combo->comboCell());
    cell.setItemTitles({"L201", "L202"});
    QFont font = combo->font();
    font.setPixelSize(kind == 1 ? 18 : 13);
    combo->setFont(font);
    cell.setFont(font);
    cell.setButtonBordered(kind == 0);
    combo->setText(kind == 1 ? "Full CT Blue" : "L201");
    if (kind == 2) {
      cell.setControlSize(ZQControlSizeSmall);
      cell.setTextDimsWhenDisabled(false);
      combo->setEnabled(false);
    }
    combo->setFixedSize(kind == 1 ? 170 : 110, kind == 1 ? 28 : 22);
    comboRow->addWidget(combo);
  }
  add("combo boxes: button, 18 pt, small undimmed disabled", combos);

  auto* fields = new QWidget();
  auto* fieldRow = new QHBoxLayout(fields);
  fieldRow->setContentsMargins(0, 0, 0, 0);
  ZQCellTextField* focused = nullptr;
  for (int kind = 0; kind < 3; ++kind) {
    auto* field = new ZQCellTextField(std::make_unique<ZQLightTextFieldCell>());
    auto& cell = static_cast<ZQLightTextFieldCell&>(field->cell());
    cell.setBezeled(kind == 0);
    field->setText(kind == 2 ? "Dimmed" : "Rig A");
    if (kind == 2) field->setEnabled(false);
    field->setFixedSize(100, 22);
    fieldRow->addWidget(field);
    if (kind == 1) focused = field;
  }
  add("text fields: bezeled, focused, disabled", fields);

  auto* menuField = new ZQCellTextField(std::make_unique<ZQMenuTextFieldCell>());
  menuField->setText("Universe 1");
  menuField->setFixedSize(140, 22);
  add("menu text field", menuField);

  window->setContentView(panel);
  processEvents();
  focused->setFocus();
  shoot(window, "LightTheme-cells");
}

TEST_F(ListAndCellScreenshotTests, StackViewsWithSeparatorsAndCentring) {
  auto* window = makeWindow(QSize(420, 260), "Stacks");
  QWidget* panel = test::makeDarkPanel();
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(12, 12, 12, 12);
  const auto block = [](const char* text, QColor colour, QSize size) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setFixedSize(size);
    return label;
  };
  auto* row = new ZQStackView();
  row->setViews({block("Colour", QColor(120, 40, 40), {80, 40}), block("Beam", QColor(40, 100, 40), {80, 40}),
                 block("Shutter", QColor(40, 60, 120), {80, 40})});
  row->setFixedHeight(44);
  layout->addWidget(caption("horizontal, separators", true));
  layout->addWidget(row);

  auto* centred = new ZQStackView();
  centred->setHasSeparatorAfterLastView(true);
  centred->setViews({block("A", QColor(90, 90, 30), {50, 30}), block("B", QColor(30, 90, 90), {50, 30})});
  centred->setFixedHeight(34);
  layout->addWidget(caption("centred, separator after the last", true));
  layout->addWidget(centred);
  centred->setUsesCenterAlignment(true);

  auto* column = new ZQStackView();
  column->setOrientation(ZQStackView::vertical);
  column->setViews(
      {block("Intensity", QColor(80, 80, 80), {120, 22}), block("Pan/Tilt", QColor(70, 50, 90), {120, 22})});
  column->setFixedWidth(140);
  layout->addWidget(caption("vertical", true));
  layout->addWidget(column);
  window->setContentView(panel);
  shoot(window, "StackViews");
}

TEST_F(ListAndCellScreenshotTests, ALongOutlineKeepsWidgetsOnlyForTheRowsOnScreen) {
  Tree tree;
  tree.roots.resize(10'000);
  for (std::size_t i = 0; i < tree.roots.size(); ++i) tree.roots[i].name = "Cue " + std::to_string(i + 1);
  auto* window = makeWindow(QSize(300, 240), "Long");
  auto* outline = new ZQDarkOutlineView();
  outline->addTableColumn({"name", 300});
  outline->setDataSource(&tree);
  outline->setDelegate(&tree);
  window->setContentView(outline);
  outline->reloadData();
  processEvents();
  ASSERT_EQ(outline->numberOfRows(), 10'000u);
  const auto onScreen = [&] {
    const auto [first, end] = outline->rowsInVisibleRect();
    return end - first;
  };
  const std::size_t visible = onScreen();
  EXPECT_GT(visible, 5u);
  EXPECT_LT(visible, 20u);
  for (int step : {1, 50, 400, 2000, 4999, 5000}) {
    outline->verticalScrollBar()->setValue(outline->verticalScrollBar()->maximum() * step / 5000);
    processEvents();
    EXPECT_LE(outline->numberOfRowViews(), visible + 2) << step;
    const auto [first, end] = outline->rowsInVisibleRect();
    for (std::size_t row = first; row < end; ++row)
      ASSERT_NE(outline->rowViewAtRow(row, false), nullptr) << row;
  }
  const auto [first, end] = outline->rowsInVisibleRect();
  EXPECT_EQ(end, 10'000u);  // scrolled to the end
  auto* last = static_cast<NodeCellView*>(outline->viewAtColumn(0, end - 1, false));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->field->text(), "Cue 10000");
}

}  // namespace
}  // namespace tarnovel
