#include "platform/ui/TableView.h"

#include "platform/notify/NotificationCenter.h"
#include "platform/ui/Event.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/MainLoop.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TrackingSession.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace tarnovel::platform::ui {

namespace {

constexpr const char* kIdentifierProperty = "tarnovel.tableIdentifier";
constexpr const char* kContextMenuRowPerform = "contextMenuRow";
constexpr double kDragThreshold = 3;

// The identifier a cell view is kept under for reuse ("" for none).
std::string identifierOf(const QWidget* view) {
  if (const auto* cell = dynamic_cast<const TableCellView*>(view)) return cell->identifier();
  if (dynamic_cast<const DisclosureButton*>(view) != nullptr) return kOutlineViewDisclosureButtonKey;
  return view->property(kIdentifierProperty).toString().toStdString();
}

// The text field of a cell view: its own, or the view itself, or the first inside it.
QLineEdit* textFieldOf(QWidget* view) {
  if (view == nullptr) return nullptr;
  if (auto* cell = dynamic_cast<TableCellView*>(view); cell != nullptr && cell->textField() != nullptr)
    return cell->textField();
  if (auto* field = qobject_cast<QLineEdit*>(view)) return field;
  return view->findChild<QLineEdit*>();
}

}  // namespace

// ---- row and cell views

TableRowView::TableRowView(QWidget* parent) : View(parent) {}

TableView* TableRowView::tableView() const {
  for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
    if (auto* table = dynamic_cast<TableView*>(w)) return table;
  return nullptr;
}

void TableRowView::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  update();
}

void TableRowView::setEmphasized(bool emphasized) {
  if (emphasized == emphasized_) return;
  emphasized_ = emphasized;
  update();
}

void TableRowView::setPreviousRowSelected(bool selected) {
  previousRowSelected_ = selected;
  update();
}

void TableRowView::setNextRowSelected(bool selected) {
  nextRowSelected_ = selected;
  update();
}

void TableRowView::setSelectionHighlightStyle(SelectionHighlightStyle style) {
  highlightStyle_ = style;
  update();
}

BackgroundStyle TableRowView::interiorBackgroundStyle() const {
  return selected_ && highlightStyle_ != SelectionHighlightStyle::none ? BackgroundStyle::emphasized
                                                                       : BackgroundStyle::normal;
}

QWidget* TableRowView::viewAtColumn(std::size_t column) const {
  return column < cells_.size() ? cells_[column] : nullptr;
}

void TableRowView::mouseDown(const Event& event) {
  if (TableView* table = tableView())
    table->mouseDownInRow(event, row_);
  else
    View::mouseDown(event);
}

void TableRowView::rightMouseDown(const Event& event) {
  if (TableView* table = tableView()) {
    // The menu is the table's; the row is the one it is about.
    table->rightMouseDown(event);
    return;
  }
  View::rightMouseDown(event);
}

void TableRowView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  TableView* table = tableView();
  if (selected_ && highlightStyle_ == SelectionHighlightStyle::regular)
    painter.fillRect(
        rect(), palette().color(emphasized_ ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
  if (table == nullptr) return;
  if (table->dropRow() == row_) {
    const QColor color = table->dropHighlightColor();
    if (table->dropOperation() == TableDropOperation::on) {
      painter.setPen(QPen(color, 2));
      painter.drawRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 4, 4);
    } else {
      painter.fillRect(QRectF(4, 0, width() - 8, 2), color);
    }
  }
  if (table->contextMenuRow() == row_) table->drawContextMenuHighlightForRow(painter, *this);
}

TableCellView::TableCellView(QWidget* parent) : View(parent) {}

QLineEdit* TableCellView::textField() const {
  return qobject_cast<QLineEdit*>(textField_.data());
}

void TableCellView::setTextField(QLineEdit* field) {
  textField_ = field;
}

void TableCellView::setBackgroundStyle(BackgroundStyle style) {
  if (style == backgroundStyle_) return;
  backgroundStyle_ = style;
  update();
}

std::vector<DraggingImageComponent> TableCellView::draggingImageComponents() {
  std::vector<DraggingImageComponent> components;
  const double ratio = devicePixelRatioF();
  auto render = [ratio](QWidget* widget) {
    QImage image((QSizeF(widget->size()) * ratio).toSize().expandedTo(QSize(1, 1)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
  };
  if (QLineEdit* field = textField(); field != nullptr && field->isVisible()) {
    components.push_back({kDraggingImageComponentLabelKey, render(field), QRectF(field->geometry())});
  }
  // The cell's picture without its text: what it draws itself.
  QImage icon = render(this);
  components.insert(components.begin(), {kDraggingImageComponentIconKey, icon, QRectF(rect())});
  return components;
}

// ---- drops

class TableView::DropTarget final : public DraggingDestination {
 public:
  explicit DropTarget(TableView& table) : table_(table) {}

  unsigned draggingEntered(const DraggingInfo& info) override { return update(info); }
  unsigned draggingUpdated(const DraggingInfo& info) override { return update(info); }
  void draggingExited() override { table_.setDropRow(-1, TableDropOperation::on); }
  bool performDragOperation(const DraggingInfo& info) override {
    const int row = table_.dropRow();
    const TableDropOperation operation = table_.dropOperation();
    table_.setDropRow(-1, TableDropOperation::on);
    if (row < 0) return false;
    return table_.modelAcceptDrop(info, static_cast<std::size_t>(row), operation);
  }

 private:
  unsigned update(const DraggingInfo& info) {
    const QPointF point = table_.contentPointFromViewport(QPointF(info.location.x, info.location.y));
    int row = table_.rowAtPoint(point);
    TableDropOperation operation = TableDropOperation::on;
    if (row < 0) {
      // Below the last row: between the last row and the end.
      row = static_cast<int>(table_.numberOfRows());
      operation = TableDropOperation::above;
    } else {
      // The outer quarters of a row drop between rows.
      const QRectF rect = table_.rectOfRow(static_cast<std::size_t>(row));
      if (point.y() < rect.top() + rect.height() / 4) {
        operation = TableDropOperation::above;
      } else if (point.y() > rect.bottom() - rect.height() / 4) {
        operation = TableDropOperation::above;
        ++row;
      }
    }
    table_.setDropRow(row, operation);
    const unsigned answer = table_.modelValidateDrop(info, static_cast<std::size_t>(row), operation);
    if (answer == DragOperation::none) table_.setDropRow(-1, TableDropOperation::on);
    return answer;
  }

  TableView& table_;
};

// ---- table

TableView::TableView(QWidget* parent)
    : QAbstractScrollArea(parent), dropTarget_(std::make_unique<DropTarget>(*this)) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(false);
  registerAction("selectAll:", [this](UserInterfaceItem*) {
    if (!allowsMultipleSelection_ || numberOfRows() == 0) return;
    selectRowIndexes(IndexSet(IndexRange{0, numberOfRows()}), false);
  });
}

TableView::~TableView() {
  DelayedPerforms::cancelAll(this);
  if (session_) session_->end();
}

void TableView::addTableColumn(TableColumn column) {
  columns_.push_back(std::move(column));
}

void TableView::setRowHeight(double height) {
  rowHeight_ = height;
  recomputeHeights();
  updateVisibleRows();
}

std::size_t TableView::modelRowCount() {
  return dataSource_ != nullptr ? dataSource_->numberOfRows(*this) : 0;
}

double TableView::modelHeightOfRow(std::size_t row) {
  if (delegate_ != nullptr)
    if (auto height = delegate_->heightOfRow(*this, row)) return *height;
  return rowHeight_;
}

QWidget* TableView::makeCellView(std::size_t column, std::size_t row) {
  return delegate_ != nullptr ? delegate_->viewForColumn(*this, columns_[column], row) : nullptr;
}

TableRowView* TableView::makeRowView(std::size_t row) {
  TableRowView* rowView = delegate_ != nullptr ? delegate_->rowViewForRow(*this, row) : nullptr;
  return rowView != nullptr ? rowView : makeDefaultRowView();
}

TableRowView* TableView::makeDefaultRowView() {
  return new TableRowView();
}

std::optional<PasteboardItem> TableView::modelPasteboardItemForRow(std::size_t row) {
  return dataSource_ != nullptr ? dataSource_->pasteboardItemForRow(*this, row) : std::nullopt;
}

unsigned TableView::modelValidateDrop(const DraggingInfo& info, std::size_t row,
                                      TableDropOperation operation) {
  return dataSource_ != nullptr ? dataSource_->validateDrop(*this, info, row, operation)
                                : DragOperation::none;
}

bool TableView::modelAcceptDrop(const DraggingInfo& info, std::size_t row, TableDropOperation operation) {
  return dataSource_ != nullptr && dataSource_->acceptDrop(*this, info, row, operation);
}

void TableView::recomputeHeights() {
  const std::size_t count = modelRowCount();
  offsets_.assign(count + 1, 0);
  for (std::size_t row = 0; row < count; ++row)
    offsets_[row + 1] = offsets_[row] + std::max(1.0, modelHeightOfRow(row));
  updateScrollBar();
}

void TableView::updateScrollBar() {
  const double total = offsets_.empty() ? 0 : offsets_.back();
  const int page = viewport()->height();
  verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(total)) - page));
  verticalScrollBar()->setPageStep(page);
  verticalScrollBar()->setSingleStep(static_cast<int>(rowHeight_));
}

void TableView::reloadData() {
  for (auto it = rowViews_.begin(); it != rowViews_.end();) {
    const std::size_t row = it->first;
    ++it;
    recycleRowView(row);
  }
  recomputeHeights();
  // The selection keeps the rows that still exist.
  IndexSet kept;
  for (std::size_t row = 0; row < numberOfRows(); ++row)
    if (selection_.contains(row)) kept.insert(row);
  selection_ = kept;
  updateVisibleRows();
}

void TableView::noteNumberOfRowsChanged() {
  reloadData();
}

QRectF TableView::rectOfRow(std::size_t row) const {
  if (row + 1 >= offsets_.size()) return {};
  return {0, offsets_[row], static_cast<double>(viewport()->width()), offsets_[row + 1] - offsets_[row]};
}

int TableView::rowAtPoint(QPointF point) const {
  if (offsets_.size() < 2 || point.y() < 0 || point.y() >= offsets_.back()) return -1;
  const auto it = std::upper_bound(offsets_.begin(), offsets_.end(), point.y());
  return static_cast<int>(it - offsets_.begin()) - 1;
}

QPointF TableView::contentPointFromViewport(QPointF point) const {
  return point + QPointF(0, verticalScrollBar()->value());
}

std::pair<std::size_t, std::size_t> TableView::rowsInVisibleRect() const {
  if (offsets_.size() < 2) return {0, 0};
  const double top = verticalScrollBar()->value();
  const double bottom = top + viewport()->height();
  const auto first = static_cast<std::size_t>(std::max<std::ptrdiff_t>(
      0, std::upper_bound(offsets_.begin(), offsets_.end(), top) - offsets_.begin() - 1));
  const auto end =
      static_cast<std::size_t>(std::lower_bound(offsets_.begin(), offsets_.end(), bottom) - offsets_.begin());
  return {first, std::min(end, numberOfRows())};
}

void TableView::scrollRowToVisible(std::size_t row) {
  const QRectF rect = rectOfRow(row);
  if (rect.isNull()) return;
  QScrollBar* bar = verticalScrollBar();
  if (rect.top() < bar->value())
    bar->setValue(static_cast<int>(std::floor(rect.top())));
  else if (rect.bottom() > bar->value() + viewport()->height())
    bar->setValue(static_cast<int>(std::ceil(rect.bottom() - viewport()->height())));
}

QWidget* TableView::makeViewWithIdentifier(const std::string& identifier) {
  auto it = reusable_.find(identifier);
  if (it == reusable_.end()) return nullptr;
  auto& pool = it->second;
  while (!pool.empty()) {
    QPointer<QWidget> view = pool.back();
    pool.pop_back();
    if (view) return view;
  }
  return nullptr;
}

void TableView::recycleRowView(std::size_t row) {
  auto it = rowViews_.find(row);
  if (it == rowViews_.end()) return;
  TableRowView* rowView = it->second;
  rowViews_.erase(it);
  rowView->prepareForReuse();
  if (delegate_ != nullptr) delegate_->didRemoveRowView(*this, *rowView, row);
  std::vector<QWidget*> kept = rowView->cells_;
  if (rowView->disclosure_) kept.push_back(rowView->disclosure_);
  for (QWidget* cell : kept) {
    if (cell == nullptr) continue;
    const std::string identifier = identifierOf(cell);
    if (identifier.empty()) continue;
    // Kept hidden in the viewport for the next row that asks.
    cell->hide();
    cell->setParent(viewport());
    reusable_[identifier].push_back(cell);
  }
  rowView->cells_.clear();
  rowView->row_ = -1;
  rowView->hide();
  rowView->deleteLater();
}

TableRowView* TableView::rowViewAtRow(std::size_t row, bool makeIfNecessary) {
  if (auto it = rowViews_.find(row); it != rowViews_.end()) return it->second;
  if (!makeIfNecessary || row >= numberOfRows()) return nullptr;
  TableRowView* rowView = makeRowView(row);
  rowView->setParent(viewport());
  rowView->row_ = static_cast<int>(row);
  rowView->setSelectionHighlightStyle(highlightStyle_);
  for (std::size_t column = 0; column < columns_.size(); ++column) {
    QWidget* cell = makeCellView(column, row);
    if (cell != nullptr) {
      cell->setParent(rowView);
      cell->show();
    }
    rowView->cells_.push_back(cell);
  }
  rowViews_[row] = rowView;
  placeRowView(*rowView, row);
  updateRowSelectionState(*rowView, row);
  rowView->show();
  if (delegate_ != nullptr) delegate_->didAddRowView(*this, *rowView, row);
  return rowView;
}

QWidget* TableView::viewAtColumn(std::size_t column, std::size_t row, bool makeIfNecessary) {
  TableRowView* rowView = rowViewAtRow(row, makeIfNecessary);
  return rowView != nullptr ? rowView->viewAtColumn(column) : nullptr;
}

int TableView::rowForView(const QWidget* view) const {
  for (const QWidget* w = view; w != nullptr && w != this; w = w->parentWidget())
    if (const auto* rowView = dynamic_cast<const TableRowView*>(w)) return rowView->row();
  return -1;
}

void TableView::enumerateAvailableRowViews(
    const std::function<void(TableRowView&, std::size_t)>& block) const {
  for (const auto& [row, rowView] : rowViews_) block(*rowView, row);
}

void TableView::placeRowView(TableRowView& rowView, std::size_t row) {
  const QRectF rect = rectOfRow(row);
  rowView.setGeometry(QRect(0, static_cast<int>(std::lround(rect.top())) - verticalScrollBar()->value(),
                            viewport()->width(), static_cast<int>(std::lround(rect.height()))));
  layoutRowView(rowView, row);
}

void TableView::layoutRowView(TableRowView& rowView, std::size_t) {
  double x = 0;
  for (std::size_t column = 0; column < rowView.cells_.size(); ++column) {
    const bool last = column + 1 == rowView.cells_.size();
    const double width = last ? std::max(0.0, rowView.width() - x) : columns_[column].width;
    if (QWidget* cell = rowView.cells_[column])
      cell->setGeometry(QRect(static_cast<int>(x), 0, static_cast<int>(width), rowView.height()));
    x += width;
  }
}

void TableView::updateVisibleRows() {
  if (updatingRows_) return;
  updatingRows_ = true;
  const auto [first, end] = rowsInVisibleRect();
  for (auto it = rowViews_.begin(); it != rowViews_.end();) {
    const std::size_t row = it->first;
    ++it;
    // A row being edited stays (its text field has the focus).
    TableRowView* rowView = rowViews_[row];
    const bool editing = rowView->isAncestorOf(QApplication::focusWidget());
    if ((row < first || row >= end) && !editing) recycleRowView(row);
  }
  for (std::size_t row = first; row < end; ++row) rowViewAtRow(row, true);
  for (const auto& [row, rowView] : rowViews_) placeRowView(*rowView, row);
  updatingRows_ = false;
}

bool TableView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // A press below the rows (on no row view).
    auto* mouse = static_cast<QMouseEvent*>(event);
    mouseDownInRow(Event::fromQt(*mouse, viewport()),
                   rowAtPoint(contentPointFromViewport(mouse->position())));
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void TableView::scrollContentsBy(int, int) {
  updateVisibleRows();
}

void TableView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBar();
  updateVisibleRows();
}

// ---- selection

void TableView::setSelectionHighlightStyle(TableRowView::SelectionHighlightStyle style) {
  highlightStyle_ = style;
  for (const auto& [row, rowView] : rowViews_) rowView->setSelectionHighlightStyle(style);
}

int TableView::selectedRow() const {
  auto last = selection_.last();
  return last ? static_cast<int>(*last) : -1;
}

bool TableView::isRowSelected(std::size_t row) const {
  return selection_.contains(row);
}

void TableView::selectRowIndexes(const IndexSet& indexes, bool extendingSelection) {
  IndexSet next = extendingSelection ? selection_ : IndexSet();
  next.insert(indexes);
  if (!allowsMultipleSelection_ && next.count() > 1) {
    const auto last = indexes.last() ? indexes.last() : next.last();
    next = IndexSet{*last};
  }
  if (next == selection_) return;
  selection_ = next;
  for (const auto& [row, rowView] : rowViews_) updateRowSelectionState(*rowView, row);
  selectionDidChange();
}

void TableView::deselectAll() {
  if (selection_.empty()) return;
  selection_.clear();
  for (const auto& [row, rowView] : rowViews_) updateRowSelectionState(*rowView, row);
  selectionDidChange();
}

void TableView::selectionDidChange() {
  if (delegate_ != nullptr) delegate_->selectionDidChange(*this);
  if (NotificationCenter* center = uiServices().notifications)
    center->post(kTableViewSelectionDidChangeNotification, this);
}

void TableView::updateRowSelectionState(TableRowView& rowView, std::size_t row) {
  const bool emphasized = hasFocus() || isAncestorOf(QApplication::focusWidget());
  rowView.setEmphasized(emphasized);
  rowView.setSelected(isRowSelected(row));
  rowView.setPreviousRowSelected(row > 0 && isRowSelected(row - 1));
  rowView.setNextRowSelected(row + 1 < numberOfRows() && isRowSelected(row + 1));
  const BackgroundStyle style = rowView.interiorBackgroundStyle();
  for (QWidget* cell : rowView.cells_)
    if (auto* cellView = dynamic_cast<TableCellView*>(cell)) cellView->setBackgroundStyle(style);
  if (auto* disclosure = dynamic_cast<DisclosureButton*>(rowView.disclosure_.data()))
    disclosure->setBackgroundStyle(style);
}

void TableView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  for (const auto& [row, rowView] : rowViews_) updateRowSelectionState(*rowView, row);
}

void TableView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  for (const auto& [row, rowView] : rowViews_) updateRowSelectionState(*rowView, row);
}

void TableView::selectForClick(int row, std::uint64_t modifierFlags) {
  if (row < 0) {
    if (allowsEmptySelection_) deselectAll();
    return;
  }
  const auto index = static_cast<std::size_t>(row);
  if (delegate_ != nullptr && !delegate_->shouldSelectRow(*this, index)) return;
  const bool command = (modifierFlags & ModifierFlags::command) != 0;
  const bool shift = (modifierFlags & ModifierFlags::shift) != 0;
  if (allowsMultipleSelection_ && command) {
    IndexSet next = selection_;
    if (next.contains(index)) {
      if (next.count() > 1 || allowsEmptySelection_) next.remove(index);
    } else {
      next.insert(index);
    }
    anchor_ = index;
    if (next != selection_) {
      selection_ = next;
      for (const auto& [r, rowView] : rowViews_) updateRowSelectionState(*rowView, r);
      selectionDidChange();
    }
    return;
  }
  if (allowsMultipleSelection_ && shift && anchor_) {
    const std::size_t from = std::min(*anchor_, index), to = std::max(*anchor_, index);
    selectRowIndexes(IndexSet(IndexRange{from, to - from + 1}), false);
    return;
  }
  anchor_ = index;
  selectRowIndexes(IndexSet{index}, false);
}

void TableView::mouseDownInRow(const Event& event, int row) {
  setFocus(Qt::MouseFocusReason);
  clickedRow_ = row;
  const QPointF inTable = mapFrom(window(), QPointF(event.locationInWindow.x, event.locationInWindow.y));
  clickedColumn_ = -1;
  double x = 0;
  for (std::size_t column = 0; column < columns_.size(); ++column) {
    x += columns_[column].width;
    if (inTable.x() < x || column + 1 == columns_.size()) {
      clickedColumn_ = static_cast<int>(column);
      break;
    }
  }
  const std::uint64_t flags = event.modifierFlags.bits;
  const bool plain = (flags & (ModifierFlags::command | ModifierFlags::shift)) == 0;
  // A press on a row of a larger selection keeps it for a drag; the release
  // selects the row alone.
  const bool deferred =
      plain && row >= 0 && isRowSelected(static_cast<std::size_t>(row)) && selection_.count() > 1;
  if (!deferred) selectForClick(row, flags);
  if (row < 0) return;
  const Point start = event.locationInWindow;
  session_ = TrackingSession::begin(
      this, event, eventMask(EventType::leftMouseUp) | eventMask(EventType::leftMouseDragged),
      [this, start, row, deferred, event](const Event& next) {
        if (next.type == EventType::leftMouseDragged) {
          if (std::hypot(next.locationInWindow.x - start.x, next.locationInWindow.y - start.y) <
              kDragThreshold)
            return TrackingSession::keepTracking;
          beginDrag(row, event);
          return TrackingSession::stop;
        }
        if (deferred) selectForClick(row, 0);
        return TrackingSession::stop;
      },
      [this] { session_.reset(); });
}

void TableView::moveSelection(bool down, bool extend) {
  const std::size_t count = numberOfRows();
  if (count == 0) return;
  std::size_t row = 0;
  if (auto current = down ? selection_.last() : selection_.first())
    row = down ? std::min(*current + 1, count - 1) : (*current > 0 ? *current - 1 : 0);
  if (delegate_ != nullptr && !delegate_->shouldSelectRow(*this, row)) return;
  if (extend && allowsMultipleSelection_) {
    selectRowIndexes(IndexSet{row}, true);
  } else {
    anchor_ = row;
    selectRowIndexes(IndexSet{row}, false);
  }
  scrollRowToVisible(row);
}

void TableView::keyDown(const Event& event) {
  for (const std::string& command : commandsForKeyEvent(event)) {
    if (command == "moveUp:" || command == "moveDown:") {
      moveSelection(command == "moveDown:", false);
      return;
    }
    if (command == "moveUpAndModifySelection:" || command == "moveDownAndModifySelection:") {
      moveSelection(command == "moveDownAndModifySelection:", true);
      return;
    }
  }
  passToNextResponder(event);
}

void TableView::keyPressEvent(QKeyEvent* qtEvent) {
  const Event event = Event::fromQt(*qtEvent, this);
  if (event.type == EventType::flagsChanged)
    flagsChanged(event);
  else
    keyDown(event);
}

Responder* TableView::defaultNextResponder() const {
  return responderAboveWidget(this);
}

std::string TableView::responderDescription() const {
  return "TableView \"" + objectName().toStdString() + "\"";
}

std::shared_ptr<Menu> TableView::menuForEvent(const Event& event) {
  if (!menu_) return nullptr;
  const QPointF inViewport =
      viewport()->mapFrom(window(), QPointF(event.locationInWindow.x, event.locationInWindow.y));
  clickedRow_ = rowAtPoint(contentPointFromViewport(inViewport));
  contextMenuRow_ = clickedRow_;
  if (TableRowView* rowView =
          contextMenuRow_ >= 0 ? rowViewAtRow(static_cast<std::size_t>(contextMenuRow_), false) : nullptr)
    rowView->update();
  // Runs once the menu has closed (menus run the loop in the event-tracking mode).
  DelayedPerforms::cancel(this, kContextMenuRowPerform);
  DelayedPerforms::perform(this, kContextMenuRowPerform, 0, [this] {
    const int row = contextMenuRow_;
    contextMenuRow_ = -1;
    if (TableRowView* rowView = row >= 0 ? rowViewAtRow(static_cast<std::size_t>(row), false) : nullptr)
      rowView->update();
  });
  return menu_;
}

QColor TableView::dropHighlightColor() const {
  return palette().color(QPalette::Highlight);
}

void TableView::drawContextMenuHighlightForRow(QPainter& painter, TableRowView& rowView) {
  painter.save();
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(rowView.rect()).adjusted(1, 1, -1, -1));
  painter.restore();
}

void TableView::prepareDraggingDestination(std::size_t, bool) {}

void TableView::setDropRow(int row, TableDropOperation operation) {
  const int before = dropRow_;
  dropRow_ = row;
  dropOperation_ = operation;
  for (int changed : {before, row})
    if (TableRowView* rowView =
            changed >= 0 ? rowViewAtRow(static_cast<std::size_t>(changed), false) : nullptr)
      rowView->update();
  if (row >= 0)
    prepareDraggingDestination(static_cast<std::size_t>(row), operation == TableDropOperation::on);
}

void TableView::registerForDraggedTypes(std::vector<std::string> types) {
  ui::registerForDraggedTypes(viewport(), std::move(types), dropTarget_.get());
}

std::vector<DraggingImageComponent> TableView::draggingImageComponentsForRow(std::size_t row) {
  std::vector<DraggingImageComponent> components;
  TableRowView* rowView = rowViewAtRow(row, true);
  if (rowView == nullptr) return components;
  for (QWidget* cell : rowView->cells_) {
    auto* cellView = dynamic_cast<TableCellView*>(cell);
    if (cellView == nullptr) continue;
    for (DraggingImageComponent& component : cellView->draggingImageComponents()) {
      component.frame.translate(cellView->pos());
      components.push_back(std::move(component));
    }
  }
  return components;
}

void TableView::beginDrag(int row, const Event&) {
  const auto index = static_cast<std::size_t>(row);
  std::vector<std::size_t> rows;
  if (isRowSelected(index))
    for (std::size_t r = 0; r < numberOfRows(); ++r) {
      if (isRowSelected(r)) rows.push_back(r);
    }
  else
    rows.push_back(index);
  std::vector<PasteboardItem> items;
  for (std::size_t r : rows)
    if (auto item = modelPasteboardItemForRow(r)) items.push_back(std::move(*item));
  if (items.empty()) return;
  // The image of the pressed row, made of its cells' components.
  TableRowView* rowView = rowViewAtRow(index, true);
  QPixmap image(rowView->size().expandedTo(QSize(1, 1)));
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    for (const DraggingImageComponent& component : draggingImageComponentsForRow(index))
      if (!component.contents.isNull()) painter.drawImage(component.frame, component.contents);
  }
  beginDraggingSession(viewport(), items, image, QPoint(image.width() / 2, image.height() / 2),
                       DragOperation::copy | DragOperation::move);
}

bool TableView::editColumn(std::size_t column, std::size_t row) {
  if (row >= numberOfRows()) return false;
  scrollRowToVisible(row);
  QLineEdit* field = textFieldOf(viewAtColumn(column, row, true));
  if (field == nullptr) return false;
  if (auto* ours = dynamic_cast<Window*>(window())) {
    if (Responder* responder = responderForWidget(field);
        responder != nullptr && responderForWidget(field) != this)
      return ours->makeFirstResponder(responder);
  }
  field->setFocus(Qt::OtherFocusReason);
  return field->hasFocus();
}

// ---- outline

DisclosureButton::DisclosureButton(QWidget* parent) : View(parent) {}

void DisclosureButton::setState(bool expanded) {
  if (expanded == state_) return;
  state_ = expanded;
  update();
}

void DisclosureButton::setBackgroundStyle(BackgroundStyle style) {
  if (style == backgroundStyle_) return;
  backgroundStyle_ = style;
  update();
}

void DisclosureButton::mouseDown(const Event&) {
  if (onToggle) onToggle();
}

void DisclosureButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QImage chevron =
      ImageCatalog::shared().image(state_ ? "chevron.down" : "chevron.right", QSize(10, 10),
                                   palette().color(QPalette::WindowText), devicePixelRatioF(), true);
  painter.drawImage(QPointF((width() - 10) / 2.0, (height() - 10) / 2.0), chevron);
}

OutlineView::OutlineView(QWidget* parent) : TableView(parent) {}

void OutlineView::appendChildren(OutlineItem item, std::size_t level) {
  if (outlineSource_ == nullptr) return;
  const std::size_t count = outlineSource_->numberOfChildrenOfItem(*this, item);
  for (std::size_t i = 0; i < count; ++i) {
    OutlineItem child = outlineSource_->childOfItem(*this, i, item);
    rows_.push_back({child, level});
    if (isItemExpanded(child) && outlineSource_->isItemExpandable(*this, child))
      appendChildren(child, level + 1);
  }
}

void OutlineView::flatten() {
  rows_.clear();
  appendChildren(nullptr, 0);
}

void OutlineView::reloadData() {
  // The selection follows its items to their new rows.
  std::vector<OutlineItem> selected;
  for (std::size_t row = 0; row < rows_.size(); ++row)
    if (isRowSelected(row)) selected.push_back(rows_[row].item);
  flatten();
  TableView::reloadData();
  IndexSet rows;
  for (OutlineItem item : selected)
    if (int row = rowForItem(item); row >= 0) rows.insert(static_cast<std::size_t>(row));
  if (rows != selectedRowIndexes()) selectRowIndexes(rows, false);
}

OutlineItem OutlineView::itemAtRow(std::size_t row) const {
  return row < rows_.size() ? rows_[row].item : nullptr;
}

int OutlineView::rowForItem(OutlineItem item) const {
  for (std::size_t row = 0; row < rows_.size(); ++row)
    if (rows_[row].item == item) return static_cast<int>(row);
  return -1;
}

std::size_t OutlineView::levelForRow(std::size_t row) const {
  return row < rows_.size() ? rows_[row].level : 0;
}

bool OutlineView::isItemExpanded(OutlineItem item) const {
  return std::find(expanded_.begin(), expanded_.end(), item) != expanded_.end();
}

void OutlineView::expandItem(OutlineItem item, bool expandChildren) {
  if (outlineSource_ == nullptr || item == nullptr) return;
  if (!isItemExpanded(item)) expanded_.push_back(item);
  if (expandChildren) {
    const std::size_t count = outlineSource_->numberOfChildrenOfItem(*this, item);
    for (std::size_t i = 0; i < count; ++i) {
      OutlineItem child = outlineSource_->childOfItem(*this, i, item);
      if (outlineSource_->isItemExpandable(*this, child) && !isItemExpanded(child))
        expanded_.push_back(child);
    }
  }
  reloadData();
}

void OutlineView::collapseItem(OutlineItem item) {
  std::erase(expanded_, item);
  reloadData();
}

std::size_t OutlineView::modelRowCount() {
  return rows_.size();
}

double OutlineView::modelHeightOfRow(std::size_t row) {
  if (outlineDelegate_ != nullptr)
    if (auto height = outlineDelegate_->heightOfRowByItem(*this, itemAtRow(row))) return *height;
  return rowHeight();
}

QWidget* OutlineView::makeCellView(std::size_t column, std::size_t row) {
  return outlineDelegate_ != nullptr
             ? outlineDelegate_->viewForItem(*this, tableColumns()[column], itemAtRow(row))
             : nullptr;
}

TableRowView* OutlineView::makeRowView(std::size_t row) {
  TableRowView* rowView =
      outlineDelegate_ != nullptr ? outlineDelegate_->rowViewForItem(*this, itemAtRow(row)) : nullptr;
  if (rowView == nullptr) rowView = makeDefaultRowView();
  OutlineItem item = itemAtRow(row);
  if (outlineSource_ != nullptr && outlineSource_->isItemExpandable(*this, item)) {
    DisclosureButton* button = makeDisclosureButton();
    button->setParent(rowView);
    button->setState(isItemExpanded(item));
    button->onToggle = [this, item] { isItemExpanded(item) ? collapseItem(item) : expandItem(item); };
    button->show();
    rowView->disclosure_ = button;
  }
  return rowView;
}

DisclosureButton* OutlineView::makeDisclosureButton() {
  if (auto* kept = dynamic_cast<DisclosureButton*>(makeViewWithIdentifier(kOutlineViewDisclosureButtonKey)))
    return kept;
  return new DisclosureButton();
}

QRectF OutlineView::frameOfOutlineCellAtRow(std::size_t row) const {
  const QRectF rect = rectOfRow(row);
  return {indentation_ * static_cast<double>(levelForRow(row)), 0, indentation_, rect.height()};
}

void OutlineView::layoutRowView(TableRowView& rowView, std::size_t row) {
  TableView::layoutRowView(rowView, row);
  // The outline column's cell starts after the level's indentation and the
  // disclosure button's place.
  const double inset = indentation_ * static_cast<double>(levelForRow(row) + 1);
  if (QWidget* cell = rowView.viewAtColumn(outlineTableColumn())) {
    QRect frame = cell->geometry();
    frame.setLeft(frame.left() + static_cast<int>(inset));
    cell->setGeometry(frame);
  }
  if (QWidget* button = rowView.disclosureButton()) {
    button->setGeometry(frameOfOutlineCellAtRow(row).toRect());
    button->raise();
  }
}

void OutlineView::selectionDidChange() {
  TableView::selectionDidChange();
  if (outlineDelegate_ != nullptr) outlineDelegate_->outlineSelectionDidChange(*this);
}

std::optional<PasteboardItem> OutlineView::modelPasteboardItemForRow(std::size_t row) {
  return outlineSource_ != nullptr ? outlineSource_->pasteboardItemForItem(*this, itemAtRow(row))
                                   : std::nullopt;
}

unsigned OutlineView::modelValidateDrop(const DraggingInfo& info, std::size_t row,
                                        TableDropOperation operation) {
  return outlineSource_ != nullptr ? outlineSource_->validateDrop(*this, info, row, operation)
                                   : DragOperation::none;
}

bool OutlineView::modelAcceptDrop(const DraggingInfo& info, std::size_t row, TableDropOperation operation) {
  return outlineSource_ != nullptr && outlineSource_->acceptDrop(*this, info, row, operation);
}

}  // namespace tarnovel::platform::ui
