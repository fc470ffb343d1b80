#pragma once

// View-based tables and outlines: a list of rows, each a row view holding
// one cell view per column, of which only the rows on screen exist as
// widgets (a list of thousands of rows stays fast). A data source tells the
// rows (or an outline's items and their children); a delegate makes the cell
// views and row views, gives heights and hears about the selection.
//
//   class PresetRows final : public TableViewDataSource, public TableViewDelegate {
//     std::size_t numberOfRows(TableView&) override { return presets.size(); }
//     QWidget* viewForColumn(TableView& table, const TableColumn& column, std::size_t row) override {
//       auto* cell = static_cast<TableCellView*>(table.makeViewWithIdentifier("Preset"));
//       if (cell == nullptr) cell = new PresetCell(), cell->setIdentifier("Preset");   // reused after this
//       cell->show(presets[row]);
//       return cell;
//     }
//   };
//   auto* table = new TableView();
//   table->addTableColumn({"name", 200});
//   table->setDataSource(&rows);
//   table->setDelegate(&rows);
//   table->reloadData();
//
// Cell views that leave the screen are kept per identifier and handed out
// again by makeViewWithIdentifier; row views are made anew by the delegate
// (or are plain TableRowViews) and told prepareForReuse when they leave.
//
// Selection: clicks select (Shift extends to the row, Command toggles it),
// arrow keys move it (Shift extends), selectRowIndexes does it in code; the
// row views are told which rows are selected (and whether their neighbours
// are). clickedRow is the row of the last click (also of a right click for
// a context menu). Rows are dragged as pasteboard items of the data source
// with an image made of their cell views' dragging-image components; drops
// go on a row or between rows ("above" a row).
//
// An outline shows items in a tree: each row is an item at a level; an
// expandable item has a disclosure button left of its first column, indented
// by its level.
//
// Coordinates: rows are laid out from the top; rectOfRow is in the
// coordinates of the whole content (scrolled out of view or not).
//
// Main thread only.

#include "platform/core/IndexSet.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/ui/DragAndDrop.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractScrollArea>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QPainter;

namespace tarnovel::platform::ui {

class Menu;
class TableView;
class TrackingSession;

enum class BackgroundStyle { normal, emphasized };

// One part of the image of a dragged row.
struct DraggingImageComponent {
  std::string key;
  QImage contents;
  // In the coordinates of the cell view.
  QRectF frame;
};
inline constexpr const char* kDraggingImageComponentIconKey = "icon";
inline constexpr const char* kDraggingImageComponentLabelKey = "label";

// The identifier of an outline's disclosure buttons (makeViewWithIdentifier).
inline constexpr const char* kOutlineViewDisclosureButtonKey = "NSOutlineViewDisclosureButtonKey";

class TableRowView : public View {
 public:
  enum class SelectionHighlightStyle { none = -1, regular = 0 };

  explicit TableRowView(QWidget* parent = nullptr);

  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  // Emphasised while the table has the keyboard focus in a key window.
  bool isEmphasized() const { return emphasized_; }
  virtual void setEmphasized(bool emphasized);
  bool isPreviousRowSelected() const { return previousRowSelected_; }
  virtual void setPreviousRowSelected(bool selected);
  bool isNextRowSelected() const { return nextRowSelected_; }
  virtual void setNextRowSelected(bool selected);
  SelectionHighlightStyle selectionHighlightStyle() const { return highlightStyle_; }
  virtual void setSelectionHighlightStyle(SelectionHighlightStyle style);
  // Emphasised on a selected row (of the regular highlight), else normal.
  virtual BackgroundStyle interiorBackgroundStyle() const;
  // Before the row view shows another row (or leaves the table).
  virtual void prepareForReuse() {}

  // The row shown (-1 when none) and the table.
  int row() const { return row_; }
  TableView* tableView() const;
  // The cell view of a column, null when none.
  QWidget* viewAtColumn(std::size_t column) const;
  const std::vector<QWidget*>& cellViews() const { return cells_; }
  // The outline's disclosure button of the row, null when none.
  QWidget* disclosureButton() const { return disclosure_; }

  // Presses on the row (and on cells that pass them on) go to the table.
  void mouseDown(const Event& event) override;
  void rightMouseDown(const Event& event) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class TableView;
  friend class OutlineView;
  int row_ = -1;
  bool selected_ = false;
  bool emphasized_ = false;
  bool previousRowSelected_ = false;
  bool nextRowSelected_ = false;
  SelectionHighlightStyle highlightStyle_ = SelectionHighlightStyle::regular;
  std::vector<QWidget*> cells_;
  QPointer<QWidget> disclosure_;
};

class TableCellView : public View {
 public:
  explicit TableCellView(QWidget* parent = nullptr);

  const std::string& identifier() const { return identifier_; }
  void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
  BackgroundStyle backgroundStyle() const { return backgroundStyle_; }
  virtual void setBackgroundStyle(BackgroundStyle style);
  // The cell's text field (owned by the cell through Qt), null when none.
  QLineEdit* textField() const;
  void setTextField(QLineEdit* field);
  // The parts of the image of the dragged row: the text field's text
  // ("label") and the cell's own picture ("icon").
  virtual std::vector<DraggingImageComponent> draggingImageComponents();

 private:
  std::string identifier_;
  BackgroundStyle backgroundStyle_ = BackgroundStyle::normal;
  QPointer<QWidget> textField_;
};

struct TableColumn {
  std::string identifier;
  double width = 100;
};

enum class TableDropOperation { on, above };

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual std::size_t numberOfRows(TableView& table) {
    (void)table;
    return 0;
  }
  // What a dragged row puts on the pasteboard; none: the row is not dragged.
  virtual std::optional<PasteboardItem> pasteboardItemForRow(TableView& table, std::size_t row) {
    (void)table, (void)row;
    return std::nullopt;
  }
  // The operation a drop would make on (or above) the row; the data source
  // may move the target with retargetDrop.
  virtual unsigned validateDrop(TableView& table, const DraggingInfo& info, std::size_t row,
                                TableDropOperation operation) {
    (void)table, (void)info, (void)row, (void)operation;
    return DragOperation::none;
  }
  virtual bool acceptDrop(TableView& table, const DraggingInfo& info, std::size_t row,
                          TableDropOperation operation) {
    (void)table, (void)info, (void)row, (void)operation;
    return false;
  }
};

class TableViewDelegate {
 public:
  virtual ~TableViewDelegate() = default;
  // The cell view of a column of a row (see makeViewWithIdentifier).
  virtual QWidget* viewForColumn(TableView& table, const TableColumn& column, std::size_t row) {
    (void)table, (void)column, (void)row;
    return nullptr;
  }
  // None: a plain TableRowView.
  virtual TableRowView* rowViewForRow(TableView& table, std::size_t row) {
    (void)table, (void)row;
    return nullptr;
  }
  // None: the table's row height.
  virtual std::optional<double> heightOfRow(TableView& table, std::size_t row) {
    (void)table, (void)row;
    return std::nullopt;
  }
  virtual bool shouldSelectRow(TableView& table, std::size_t row) {
    (void)table, (void)row;
    return true;
  }
  virtual void selectionDidChange(TableView& table) { (void)table; }
  virtual void didAddRowView(TableView& table, TableRowView& rowView, std::size_t row) {
    (void)table, (void)rowView, (void)row;
  }
  virtual void didRemoveRowView(TableView& table, TableRowView& rowView, std::size_t row) {
    (void)table, (void)rowView, (void)row;
  }
};

inline constexpr const char* kTableViewSelectionDidChangeNotification = "TableViewSelectionDidChange";

class TableView : public QAbstractScrollArea, public Responder {
 public:
  explicit TableView(QWidget* parent = nullptr);
  ~TableView() override;

  TableViewDataSource* dataSource() const { return dataSource_; }
  // Not owned.
  void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
  TableViewDelegate* tableDelegate() const { return delegate_; }
  void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }

  void addTableColumn(TableColumn column);
  const std::vector<TableColumn>& tableColumns() const { return columns_; }
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  // Rows and heights asked again; every row view made anew.
  virtual void reloadData();
  void noteNumberOfRowsChanged();
  std::size_t numberOfRows() const { return offsets_.empty() ? 0 : offsets_.size() - 1; }

  // -- geometry
  QRectF rectOfRow(std::size_t row) const;
  // The row at a point of the content (scrolled coordinates), -1 when none.
  int rowAtPoint(QPointF point) const;
  // The point of a viewport widget in content coordinates.
  QPointF contentPointFromViewport(QPointF point) const;
  void scrollRowToVisible(std::size_t row);
  // The rows shown now (first, one past the last).
  std::pair<std::size_t, std::size_t> rowsInVisibleRect() const;

  // -- views
  // A cell view kept for the identifier (one that left the screen), null when none.
  QWidget* makeViewWithIdentifier(const std::string& identifier);
  // The row view of a row, made (scrolling nothing) when asked for.
  TableRowView* rowViewAtRow(std::size_t row, bool makeIfNecessary);
  QWidget* viewAtColumn(std::size_t column, std::size_t row, bool makeIfNecessary);
  // The row a widget of the table belongs to, -1 when none.
  int rowForView(const QWidget* view) const;
  // Row views alive now (the rows on screen and those asked for).
  std::size_t numberOfRowViews() const { return rowViews_.size(); }
  void enumerateAvailableRowViews(const std::function<void(TableRowView&, std::size_t row)>& block) const;

  // -- selection
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool value) { allowsMultipleSelection_ = value; }
  bool allowsEmptySelection() const { return allowsEmptySelection_; }
  void setAllowsEmptySelection(bool value) { allowsEmptySelection_ = value; }
  TableRowView::SelectionHighlightStyle selectionHighlightStyle() const { return highlightStyle_; }
  void setSelectionHighlightStyle(TableRowView::SelectionHighlightStyle style);
  const IndexSet& selectedRowIndexes() const { return selection_; }
  // The last selected row, -1 when none.
  int selectedRow() const;
  virtual void selectRowIndexes(const IndexSet& indexes, bool extendingSelection);
  void deselectAll();
  virtual bool isRowSelected(std::size_t row) const;
  // The row of the last click, -1 when none.
  int clickedRow() const { return clickedRow_; }
  int clickedColumn() const { return clickedColumn_; }

  // -- editing
  // Starts editing the text field of the cell (scrolled to it).
  bool editColumn(std::size_t column, std::size_t row);

  // -- drag and drop
  // Where the drop would go now (-1 row when none).
  int dropRow() const { return dropRow_; }
  TableDropOperation dropOperation() const { return dropOperation_; }
  // Makes the drop go elsewhere (the data source, while validating).
  void setDropRow(int row, TableDropOperation operation);
  // The image components of a row's cell views, in the row view's coordinates.
  virtual std::vector<DraggingImageComponent> draggingImageComponentsForRow(std::size_t row);
  // Takes drags of the types.
  void registerForDraggedTypes(std::vector<std::string> types);

  // The menu of right clicks; the clicked row shows the context-menu ring
  // while it is open.
  void setMenu(std::shared_ptr<Menu> menu) { menu_ = std::move(menu); }
  std::shared_ptr<Menu> menuForEvent(const Event& event) override;
  // The row whose context menu is open, -1 when none.
  int contextMenuRow() const { return contextMenuRow_; }
  // The colour of the drop feedback.
  virtual QColor dropHighlightColor() const;

  // -- hooks for subclasses
  // A press on a row (its view got it): selects, and tracks a drag.
  virtual void mouseDownInRow(const Event& event, int row);
  // The selection change a click makes (on the mouse-down, or at the
  // mouse-up for a row of a multiple selection that may be dragged).
  void selectForClick(int row, std::uint64_t modifierFlags);
  // Draws the ring of an open context menu around the row (in the row view's painter).
  virtual void drawContextMenuHighlightForRow(QPainter& painter, TableRowView& rowView);
  // While the drop feedback is drawn (no row looks selected meanwhile).
  virtual void prepareDraggingDestination(std::size_t row, bool on);

  // Responder
  bool acceptsFirstResponder() const override { return true; }
  void keyDown(const Event& event) override;
  Responder* defaultNextResponder() const override;
  std::string responderDescription() const override;

 protected:
  // What the rows are made of: a table asks its data source and delegate;
  // an outline its items.
  virtual std::size_t modelRowCount();
  virtual QWidget* makeCellView(std::size_t column, std::size_t row);
  virtual TableRowView* makeRowView(std::size_t row);
  // The row view when the delegate makes none.
  virtual TableRowView* makeDefaultRowView();
  virtual double modelHeightOfRow(std::size_t row);
  // Places the cell views (and an outline's disclosure button) in the row view.
  virtual void layoutRowView(TableRowView& rowView, std::size_t row);
  // After the selection changed.
  virtual void selectionDidChange();
  // For subclasses that take a click themselves.
  void setClickedRow(int row) { clickedRow_ = row; }
  virtual std::optional<PasteboardItem> modelPasteboardItemForRow(std::size_t row);
  virtual unsigned modelValidateDrop(const DraggingInfo& info, std::size_t row, TableDropOperation operation);
  virtual bool modelAcceptDrop(const DraggingInfo& info, std::size_t row, TableDropOperation operation);
  // The row view is gone from the row (kept cells go back to the pool).
  void recycleRowView(std::size_t row);
  void updateVisibleRows();

  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  class DropTarget;
  void recomputeHeights();
  void updateScrollBar();
  void placeRowView(TableRowView& rowView, std::size_t row);
  void updateRowSelectionState(TableRowView& rowView, std::size_t row);
  void moveSelection(bool down, bool extend);
  void beginDrag(int row, const Event& event);

  TableViewDataSource* dataSource_ = nullptr;
  TableViewDelegate* delegate_ = nullptr;
  std::vector<TableColumn> columns_;
  double rowHeight_ = 24;
  std::vector<double> offsets_;  // the top of each row, and the end
  std::map<std::size_t, TableRowView*> rowViews_;
  std::map<std::string, std::vector<QPointer<QWidget>>, std::less<>> reusable_;
  IndexSet selection_;
  std::optional<std::size_t> anchor_;
  bool allowsMultipleSelection_ = false;
  bool allowsEmptySelection_ = true;
  TableRowView::SelectionHighlightStyle highlightStyle_ = TableRowView::SelectionHighlightStyle::regular;
  int clickedRow_ = -1;
  int clickedColumn_ = -1;
  int dropRow_ = -1;
  TableDropOperation dropOperation_ = TableDropOperation::on;
  std::unique_ptr<DropTarget> dropTarget_;
  std::shared_ptr<Menu> menu_;
  int contextMenuRow_ = -1;
  std::shared_ptr<TrackingSession> session_;
  bool updatingRows_ = false;
};

// ---- outlines

// An item of an outline: the address of the data source's model object
// (the data source keeps the objects alive while they are shown).
using OutlineItem = const void*;

class OutlineView;

class OutlineViewDataSource {
 public:
  virtual ~OutlineViewDataSource() = default;
  // Drops on rows as for tables (the row's item is itemAtRow).
  virtual unsigned validateDrop(OutlineView& outline, const DraggingInfo& info, std::size_t row,
                                TableDropOperation operation) {
    (void)outline, (void)info, (void)row, (void)operation;
    return DragOperation::none;
  }
  virtual bool acceptDrop(OutlineView& outline, const DraggingInfo& info, std::size_t row,
                          TableDropOperation operation) {
    (void)outline, (void)info, (void)row, (void)operation;
    return false;
  }
  // Children of an item; the null item is the root.
  virtual std::size_t numberOfChildrenOfItem(OutlineView& outline, OutlineItem item) = 0;
  virtual OutlineItem childOfItem(OutlineView& outline, std::size_t index, OutlineItem item) = 0;
  virtual bool isItemExpandable(OutlineView& outline, OutlineItem item) = 0;
  virtual std::optional<PasteboardItem> pasteboardItemForItem(OutlineView& outline, OutlineItem item) {
    (void)outline, (void)item;
    return std::nullopt;
  }
};

class OutlineViewDelegate {
 public:
  virtual ~OutlineViewDelegate() = default;
  virtual QWidget* viewForItem(OutlineView& outline, const TableColumn& column, OutlineItem item) = 0;
  virtual TableRowView* rowViewForItem(OutlineView& outline, OutlineItem item) {
    (void)outline, (void)item;
    return nullptr;
  }
  virtual std::optional<double> heightOfRowByItem(OutlineView& outline, OutlineItem item) {
    (void)outline, (void)item;
    return std::nullopt;
  }
  virtual bool shouldSelectItem(OutlineView& outline, OutlineItem item) {
    (void)outline, (void)item;
    return true;
  }
  virtual void outlineSelectionDidChange(OutlineView& outline) { (void)outline; }
};

// The disclosure triangle of an expandable row; toggles the item.
class DisclosureButton : public View {
 public:
  explicit DisclosureButton(QWidget* parent = nullptr);
  // Expanded.
  bool state() const { return state_; }
  void setState(bool expanded);
  BackgroundStyle backgroundStyle() const { return backgroundStyle_; }
  void setBackgroundStyle(BackgroundStyle style);
  std::function<void()> onToggle;
  void mouseDown(const Event& event) override;
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool state_ = false;
  BackgroundStyle backgroundStyle_ = BackgroundStyle::normal;
};

class OutlineView : public TableView {
 public:
  explicit OutlineView(QWidget* parent = nullptr);

  OutlineViewDataSource* outlineDataSource() const { return outlineSource_; }
  void setDataSource(OutlineViewDataSource* dataSource) { outlineSource_ = dataSource; }
  OutlineViewDelegate* outlineDelegate() const { return outlineDelegate_; }
  void setDelegate(OutlineViewDelegate* delegate) { outlineDelegate_ = delegate; }

  void reloadData() override;
  OutlineItem itemAtRow(std::size_t row) const;
  int rowForItem(OutlineItem item) const;
  std::size_t levelForRow(std::size_t row) const;
  bool isItemExpanded(OutlineItem item) const;
  void expandItem(OutlineItem item, bool expandChildren = false);
  void collapseItem(OutlineItem item);
  double indentationPerLevel() const { return indentation_; }
  void setIndentationPerLevel(double indentation) { indentation_ = indentation; }
  // The column whose cells are indented and carry the disclosure buttons.
  std::size_t outlineTableColumn() const { return 0; }
  // Where the disclosure button of a row goes (in the row view's coordinates).
  virtual QRectF frameOfOutlineCellAtRow(std::size_t row) const;

 protected:
  std::optional<PasteboardItem> modelPasteboardItemForRow(std::size_t row) override;
  unsigned modelValidateDrop(const DraggingInfo& info, std::size_t row,
                             TableDropOperation operation) override;
  bool modelAcceptDrop(const DraggingInfo& info, std::size_t row, TableDropOperation operation) override;
  std::size_t modelRowCount() override;
  QWidget* makeCellView(std::size_t column, std::size_t row) override;
  TableRowView* makeRowView(std::size_t row) override;
  double modelHeightOfRow(std::size_t row) override;
  void layoutRowView(TableRowView& rowView, std::size_t row) override;
  void selectionDidChange() override;
  // The disclosure button of a row (made through makeViewWithIdentifier
  // with the disclosure key, so that a subclass may dress it).
  virtual DisclosureButton* makeDisclosureButton();

 private:
  struct Row {
    OutlineItem item;
    std::size_t level;
  };
  void flatten();
  void appendChildren(OutlineItem item, std::size_t level);

  OutlineViewDataSource* outlineSource_ = nullptr;
  OutlineViewDelegate* outlineDelegate_ = nullptr;
  std::vector<Row> rows_;
  std::vector<OutlineItem> expanded_;
  double indentation_ = 16;
};

}  // namespace tarnovel::platform::ui
