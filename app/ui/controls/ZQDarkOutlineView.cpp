#include "app/ui/controls/ZQDarkOutlineView.h"

#include "app/ui/controls/ZQDarkTableRowView.h"
#include "app/ui/controls/ZQUIColors.h"
#include "app/ui/controls/ZQUIUtilities.h"
#include "platform/log/Assert.h"
#include "platform/ui/Event.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/MainLoop.h"
#include "platform/ui/PaintHelpers.h"
#include "platform/ui/UiServices.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>

#include <cmath>
#include <limits>

namespace tarnovel {

using platform::IndexSet;
using platform::ui::Event;
using platform::ui::KeyCharacter;
using platform::ui::ModifierFlags;
using platform::ui::TableRowView;
using platform::ui::TableView;

namespace {

constexpr double kContextRingRadius = 8;
constexpr double kContextRingInset = 10;
constexpr double kMultiRowEditingDelay = 0.5;
constexpr const char* kMultiRowEditingTimer = "multiRowEditing";

// The white ring of an open context menu; joined with the rings of
// neighbouring selected rows, whose rounded ends fall outside the clip.
void drawDarkContextMenuHighlight(const TableView& table, QPainter& painter, TableRowView& rowView) {
  const double r = kContextRingRadius;
  const QRectF R = QRectF(rowView.rect()).adjusted(kContextRingInset, 0, -kContextRingInset, 0);
  QRectF R2 = R;
  const int row = rowView.row();
  if (row >= 0 && table.isRowSelected(static_cast<std::size_t>(row))) {
    if (row > 0 && table.isRowSelected(static_cast<std::size_t>(row - 1))) R2.setTop(R2.top() - r);
    if (static_cast<std::size_t>(row) + 1 < table.numberOfRows() &&
        table.isRowSelected(static_cast<std::size_t>(row + 1)))
      R2.setHeight(R2.height() + r);
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipRect(R);
  painter.setPen(QPen(Qt::white, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(R2.adjusted(1, 1, -1, -1), r, r);
  painter.restore();
}

void refreshSelectionPlates(TableView& table) {
  table.enumerateAvailableRowViews([](TableRowView& rowView, std::size_t) {
    if (auto* dark = dynamic_cast<ZQDarkTableRowView*>(&rowView); dark != nullptr && dark->isSelected())
      dark->updateSelectionHighlight();
  });
}

// The first text field below the view, depth first, that can take the focus.
QLineEdit* firstEditableField(QWidget* view) {
  for (QObject* child : view->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget == nullptr || widget->isWindow()) continue;
    if (auto* field = qobject_cast<QLineEdit*>(widget);
        field != nullptr && field->isEnabled() && !field->isReadOnly() && field->focusPolicy() != Qt::NoFocus)
      return field;
    if (QLineEdit* inner = firstEditableField(widget)) return inner;
  }
  return nullptr;
}

// The text field of the row at a point of the row view (text fields let
// the mouse through while not edited, so Qt's childAt does not see them).
QLineEdit* textFieldAt(TableRowView& rowView, QPointF point) {
  for (QLineEdit* field : rowView.findChildren<QLineEdit*>())
    if (field->isVisible() && QRectF(field->rect()).contains(field->mapFrom(&rowView, point))) return field;
  return nullptr;
}

void moveFocusAlongKeyViews(QWidget* from, bool forward) {
  for (QWidget* next = forward ? from->nextInFocusChain() : from->previousInFocusChain();
       next != nullptr && next != from;
       next = forward ? next->nextInFocusChain() : next->previousInFocusChain()) {
    if (next->window() == from->window() && next->isVisible() && next->isEnabled() &&
        (next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
      next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  }
}

}  // namespace

// ---- disclosure

QColor ZQDarkDisclosureButton::chevronColor() const {
  return backgroundStyle() == platform::ui::BackgroundStyle::emphasized ? QColor(Qt::black)
                                                                        : QColor(Qt::white);
}

void ZQDarkDisclosureButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The symbol at its own size (9 points), centred on whole pixels.
  const QImage chevron = platform::ui::ImageCatalog::shared().image(
      state() ? "chevron.down" : "chevron.right", QSize(9, 9), chevronColor(), devicePixelRatioF(), true);
  const QPointF at(std::round((width() - 9) / 2.0), std::round((height() - 9) / 2.0));
  painter.drawImage(at, chevron);
}

// ---- scroller

ZQDarkScroller::ZQDarkScroller(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

void ZQDarkScroller::setDrawsKnobSlotBackground(bool value) {
  drawsKnobSlotBackground_ = value;
  update();
}

QRectF ZQDarkScroller::knobRect() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  QRectF knob = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  if (isHorizontal()) {
    knob.adjust(1, 3, -1, -3);
    knob.setTop(knob.top() + 1);
  } else {
    knob.adjust(3, 1, -3, -1);
    knob.setLeft(knob.left() + 1);
  }
  return knob;
}

void ZQDarkScroller::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (drawsKnobSlotBackground_)
    painter.fillRect(QRectF(1, 0, width() - 1, height()), zq_disabledControlBackgroundColor());
  if (maximum() <= minimum()) return;
  painter.setPen(Qt::NoPen);
  painter.setBrush(zq_white(1, 0.25));
  painter.drawRoundedRect(knobRect(), 4, 4);
}

// ---- table

ZQDarkTableView::ZQDarkTableView(QWidget* parent) : TableView(parent) {
  setVerticalScrollBar(new ZQDarkScroller(Qt::Vertical));
  setSelectionHighlightStyle(TableRowView::SelectionHighlightStyle::none);
  registerAction("selectNone:", [this](platform::ui::UserInterfaceItem*) {
    if (selectedRowIndexes().empty())
      platform::ui::uiServices().beep();
    else
      selectRowIndexes(IndexSet(), false);
  });
}

TableRowView* ZQDarkTableView::makeDefaultRowView() {
  return new ZQDarkTableRowView();
}

bool ZQDarkTableView::isRowSelected(std::size_t row) const {
  return !preparingDropFeedback_ && TableView::isRowSelected(row);
}

void ZQDarkTableView::selectRowIndexes(const IndexSet& indexes, bool extendingSelection) {
  TableView::selectRowIndexes(indexes, extendingSelection);
  refreshSelectionPlates(*this);
}

void ZQDarkTableView::drawContextMenuHighlightForRow(QPainter& painter, TableRowView& rowView) {
  drawDarkContextMenuHighlight(*this, painter, rowView);
}

void ZQDarkTableView::prepareDraggingDestination(std::size_t row, bool on) {
  preparingDropFeedback_ = true;
  TableView::prepareDraggingDestination(row, on);
  preparingDropFeedback_ = false;
}

// ---- outline

ZQDarkOutlineView::ZQDarkOutlineView(QWidget* parent) : OutlineView(parent) {
  setVerticalScrollBar(new ZQDarkScroller(Qt::Vertical));
  setSelectionHighlightStyle(TableRowView::SelectionHighlightStyle::none);
  registerAction("selectNone:", [this](platform::ui::UserInterfaceItem*) {
    if (selectedRowIndexes().empty())
      platform::ui::uiServices().beep();
    else
      selectRowIndexes(IndexSet(), false);
  });
  registerAction("cancelOperation:", [this](platform::ui::UserInterfaceItem*) {
    if (ZQDarkOutlineViewDelegate* delegate = darkDelegate()) delegate->darkOutlineViewCancelOperation(*this);
    // Then as the outline would: editing inside it ends.
    if (isAncestorOf(QApplication::focusWidget())) setFocus(Qt::OtherFocusReason);
  });
}

ZQDarkOutlineView::~ZQDarkOutlineView() {
  platform::ui::DelayedPerforms::cancelAll(this);
}

ZQDarkOutlineViewDelegate* ZQDarkOutlineView::darkDelegate() const {
  return dynamic_cast<ZQDarkOutlineViewDelegate*>(outlineDelegate());
}

TableRowView* ZQDarkOutlineView::makeDefaultRowView() {
  return new ZQDarkTableRowView();
}

platform::ui::DisclosureButton* ZQDarkOutlineView::makeDisclosureButton() {
  if (auto* kept = dynamic_cast<ZQDarkDisclosureButton*>(
          makeViewWithIdentifier(platform::ui::kOutlineViewDisclosureButtonKey)))
    return kept;
  return new ZQDarkDisclosureButton();
}

QRectF ZQDarkOutlineView::frameOfOutlineCellAtRow(std::size_t row) const {
  return OutlineView::frameOfOutlineCellAtRow(row).translated(leftMargin_, 0);
}

bool ZQDarkOutlineView::isRowSelected(std::size_t row) const {
  return !preparingDropFeedback_ && OutlineView::isRowSelected(row);
}

void ZQDarkOutlineView::selectRowIndexes(const IndexSet& indexes, bool extendingSelection) {
  OutlineView::selectRowIndexes(indexes, extendingSelection);
  refreshSelectionPlates(*this);
}

void ZQDarkOutlineView::drawContextMenuHighlightForRow(QPainter& painter, TableRowView& rowView) {
  drawDarkContextMenuHighlight(*this, painter, rowView);
}

void ZQDarkOutlineView::prepareDraggingDestination(std::size_t row, bool on) {
  preparingDropFeedback_ = true;
  OutlineView::prepareDraggingDestination(row, on);
  preparingDropFeedback_ = false;
}

void ZQDarkOutlineView::mouseDownInRow(const Event& event, int row) {
  // A press while an editing is pending is the second click of a double
  // click: it cancels the editing and schedules none.
  const bool secondClick = hasPendingMultiRowEditing() || event.clickCount > 1;
  cancelMultiRowEditingTimer();
  setFocus(Qt::MouseFocusReason);
  // A click, or a drag beyond one point; no hold.
  QPointer<ZQDarkOutlineView> self(this);
  ZQTrackMouseDownGesture(viewport(), event, 1, std::numeric_limits<double>::infinity(),
                          [self, event, row, secondClick](ZQMouseDownGesture gesture) {
                            if (!self) return;
                            if (gesture == ZQMouseDownGesture::drag) {
                              self->OutlineView::mouseDownInRow(event, row);
                              return;
                            }
                            Event up = event;
                            up.type = platform::ui::EventType::leftMouseUp;
                            if (!secondClick && self->checkForMultiRowEditing(up, row)) return;
                            self->setClickedRow(row);
                            self->selectForClick(row, event.modifierFlags.bits);
                          });
}

bool ZQDarkOutlineView::checkForMultiRowEditing(const Event& mouseUp, int row) {
  platform::softAssert(mouseUp.type == platform::ui::EventType::leftMouseUp,
                       "Multi-row editing is checked on a left mouse-up only");
  if (row < 0) return false;
  if ((mouseUp.modifierFlags.bits & (ModifierFlags::shift | ModifierFlags::command)) != 0) return false;
  if (mouseUp.clickCount > 1) return false;
  if (selectedRowIndexes().count() < 2 || !isRowSelected(static_cast<std::size_t>(row))) return false;
  TableRowView* rowView = rowViewAtRow(static_cast<std::size_t>(row), false);
  if (rowView == nullptr) return false;
  const QPointF point =
      rowView->mapFrom(window(), QPointF(mouseUp.locationInWindow.x, mouseUp.locationInWindow.y));
  QLineEdit* field = textFieldAt(*rowView, point);
  ZQDarkOutlineViewDelegate* delegate = darkDelegate();
  if (field == nullptr || delegate == nullptr ||
      !delegate->darkOutlineViewShouldAllowMultiRowEditing(*this, static_cast<std::size_t>(row), field))
    return false;
  scheduleMultiRowEditingTimer(static_cast<std::size_t>(row), field);
  return true;
}

void ZQDarkOutlineView::scheduleMultiRowEditingTimer(std::size_t, QLineEdit* textField) {
  if (!platform::softAssert(textField != nullptr, "Multi-row editing was scheduled without a text field"))
    return;
  cancelMultiRowEditingTimer();
  pendingField_ = textField;
  platform::ui::DelayedPerforms::perform(this, kMultiRowEditingTimer, kMultiRowEditingDelay, [this] {
    QLineEdit* field = pendingField_.data();
    pendingField_.clear();
    if (field != nullptr) beginMultiRowEditing(field);
  });
}

void ZQDarkOutlineView::beginMultiRowEditing(QLineEdit* textField) {
  // The one field is edited; the selection of several rows stays.
  textField->setFocus(Qt::OtherFocusReason);
}

void ZQDarkOutlineView::cancelMultiRowEditingTimer() {
  platform::ui::DelayedPerforms::cancel(this, kMultiRowEditingTimer);
  pendingField_.clear();
}

bool ZQDarkOutlineView::hasPendingMultiRowEditing() const {
  return platform::ui::DelayedPerforms::pendingCount(this) > 0 && pendingField_;
}

void ZQDarkOutlineView::keyDown(const Event& event) {
  const char32_t c = event.firstCharacterIgnoringModifiers();
  const bool command = event.modifierFlags.has(ModifierFlags::command);
  if ((c == KeyCharacter::carriageReturn || c == KeyCharacter::enter) && !command) {
    QLineEdit* field = nullptr;
    if (selectedRowIndexes().count() == 1)
      if (TableRowView* rowView = rowViewAtRow(static_cast<std::size_t>(selectedRow()), true))
        field = firstEditableField(rowView);
    if (field == nullptr) {
      platform::ui::uiServices().beep();
      return;
    }
    field->setFocus(Qt::OtherFocusReason);
    return;
  }
  if ((c == KeyCharacter::carriageReturn || c == KeyCharacter::enter) && command) {
    passToNextResponder(event);
    return;
  }
  if (c == KeyCharacter::tab) {
    moveFocusAlongKeyViews(this, true);
    return;
  }
  if (c == KeyCharacter::backTab) {
    moveFocusAlongKeyViews(this, false);
    return;
  }
  OutlineView::keyDown(event);
}

}  // namespace tarnovel
