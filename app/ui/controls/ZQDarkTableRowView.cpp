#include "app/ui/controls/ZQDarkTableRowView.h"

#include "app/ui/controls/ZQUIColors.h"
#include "platform/ui/Layer.h"
#include "platform/ui/MainLoop.h"
#include "platform/ui/PaintHelpers.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtCore/QChildEvent>
#include <QtCore/QEvent>
#include <QtGui/QCursor>
#include <QtGui/QPainter>

#include <cmath>

namespace tarnovel {

using platform::ui::BackgroundStyle;

namespace {

constexpr double kHighlightInset = 10;
constexpr double kHighlightCornerRadius = 9;
constexpr const char* kFlashTimer = "flashSelection";

// The ring of an open context menu, drawn over the plates and the cells
// (the row's own drawing lies beneath both).
class ContextMenuRingView final : public QWidget {
 public:
  explicit ContextMenuRingView(platform::ui::TableRowView* rowView) : QWidget(rowView), rowView_(rowView) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    platform::ui::TableView* table = rowView_->tableView();
    if (table == nullptr || rowView_->row() < 0 || table->contextMenuRow() != rowView_->row()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    table->drawContextMenuHighlightForRow(painter, *rowView_);
  }

 private:
  platform::ui::TableRowView* rowView_;
};

}  // namespace

// ---- highlight plates

ZQDarkTableRowSelectionHighlightView::ZQDarkTableRowSelectionHighlightView(ZQDarkTableRowView* rowView)
    : QWidget(rowView), rowView_(rowView) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

unsigned ZQDarkTableRowSelectionHighlightView::roundedCorners() const {
  platform::ui::TableView* table = rowView_->tableView();
  if (table == nullptr || !table->allowsMultipleSelection()) return platform::ui::kAllCorners;
  unsigned corners = 0;
  if (!rowView_->isPreviousRowSelected())
    corners |= platform::ui::kMinXMinYCorner | platform::ui::kMaxXMinYCorner;
  if (!rowView_->isNextRowSelected())
    corners |= platform::ui::kMinXMaxYCorner | platform::ui::kMaxXMaxYCorner;
  return corners;
}

QColor ZQDarkTableRowSelectionHighlightView::color() const {
  return rowView_->isEmphasized() ? zq_activeSelectionColor() : zq_inactiveSelectionColor();
}

void ZQDarkTableRowSelectionHighlightView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(platform::ui::roundedRectPath(QRectF(rect()), kHighlightCornerRadius, roundedCorners()),
                   color());
}

ZQDarkTableRowEditHighlightView::ZQDarkTableRowEditHighlightView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor ZQDarkTableRowEditHighlightView::color() {
  return QColor(255, 214, 10);  // the system's yellow in the dark look
}

void ZQDarkTableRowEditHighlightView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color());
  painter.drawRoundedRect(QRectF(rect()), kHighlightCornerRadius, kHighlightCornerRadius);
}

// ---- row

ZQDarkTableRowView::ZQDarkTableRowView(QWidget* parent) : TableRowView(parent) {
  TableRowView::setSelectionHighlightStyle(SelectionHighlightStyle::none);
  ring_ = new ContextMenuRingView(this);
}

ZQDarkTableRowView::~ZQDarkTableRowView() {
  // A running flash ends with the row.
  platform::ui::DelayedPerforms::cancelAll(this);
}

void ZQDarkTableRowView::ensureSelectionHighlight() {
  if (selectionHighlight_ != nullptr) return;
  selectionHighlight_ = new ZQDarkTableRowSelectionHighlightView(this);
  selectionHighlight_->setGeometry(QRectF(rect()).adjusted(kHighlightInset, 0, -kHighlightInset, 0).toRect());
  selectionHighlight_->lower();
}

void ZQDarkTableRowView::ensureEditHighlight() {
  if (editHighlight_ != nullptr) return;
  editHighlight_ = new ZQDarkTableRowEditHighlightView(this);
  editHighlight_->setGeometry(QRectF(rect()).adjusted(kHighlightInset, 0, -kHighlightInset, 0).toRect());
  editHighlight_->lower();
}

void ZQDarkTableRowView::childEvent(QChildEvent* event) {
  TableRowView::childEvent(event);
  // Cells arrive after the ring: it stays on top.
  if (event->added() && ring_ != nullptr && event->child() != ring_) ring_->raise();
}

void ZQDarkTableRowView::resizeEvent(QResizeEvent* event) {
  TableRowView::resizeEvent(event);
  if (ring_ != nullptr) ring_->setGeometry(rect());
  const QRect plate = QRectF(rect()).adjusted(kHighlightInset, 0, -kHighlightInset, 0).toRect();
  for (QWidget* view : {static_cast<QWidget*>(selectionHighlight_), static_cast<QWidget*>(editHighlight_)})
    if (view != nullptr) view->setGeometry(plate);
}

void ZQDarkTableRowView::updateHighlightVisibility() {
  if (editHighlight_ != nullptr) editHighlight_->setVisible(editing_);
  if (selectionHighlight_ != nullptr)
    selectionHighlight_->setVisible(isSelected() && !editing_ && !selectionHidden_);
}

void ZQDarkTableRowView::setSelected(bool selected) {
  if (selected == isSelected()) return;
  TableRowView::setSelected(selected);
  ensureSelectionHighlight();
  updateHighlightVisibility();
  updateCellBackgroundStyles();
}

void ZQDarkTableRowView::setEditing(bool editing) {
  if (editing == editing_) return;
  editing_ = editing;
  ensureEditHighlight();
  updateHighlightVisibility();
  updateCellBackgroundStyles();
}

void ZQDarkTableRowView::setSelectionIndentationLevel(std::int64_t level) {
  if (level == selectionIndentationLevel_) return;
  selectionIndentationLevel_ = level;
  update();
}

void ZQDarkTableRowView::setEmphasized(bool emphasized) {
  if (emphasized == isEmphasized()) return;
  TableRowView::setEmphasized(emphasized);
  if (selectionHighlight_ != nullptr) selectionHighlight_->update();
}

void ZQDarkTableRowView::setPreviousRowSelected(bool selected) {
  TableRowView::setPreviousRowSelected(selected);
  updateSelectionHighlight();
}

void ZQDarkTableRowView::setNextRowSelected(bool selected) {
  TableRowView::setNextRowSelected(selected);
  updateSelectionHighlight();
}

void ZQDarkTableRowView::setSelectionHighlightStyle(SelectionHighlightStyle) {
  TableRowView::setSelectionHighlightStyle(SelectionHighlightStyle::none);
}

void ZQDarkTableRowView::updateSelectionHighlight() {
  if (selectionHighlight_ != nullptr) selectionHighlight_->update();
}

BackgroundStyle ZQDarkTableRowView::interiorBackgroundStyle() const {
  return isSelected() || editing_ ? BackgroundStyle::emphasized : BackgroundStyle::normal;
}

void ZQDarkTableRowView::updateCellBackgroundStyles() {
  const BackgroundStyle style = interiorBackgroundStyle();
  for (QWidget* view : findChildren<QWidget*>()) {
    if (auto* cell = dynamic_cast<platform::ui::TableCellView*>(view)) cell->setBackgroundStyle(style);
    if (auto* disclosure = dynamic_cast<platform::ui::DisclosureButton*>(view))
      disclosure->setBackgroundStyle(style);
  }
}

void ZQDarkTableRowView::paintEvent(QPaintEvent* event) {
  // No selection of the platform's; the context-menu ring and drop feedback stay.
  TableRowView::paintEvent(event);
}

// ---- flash

void ZQDarkTableRowView::flashSelection() {
  selectionHidden_ = true;
  updateHighlightVisibility();
  flashCounter_ = 5;
  platform::ui::DelayedPerforms::cancel(this, kFlashTimer);
  platform::ui::DelayedPerforms::perform(
      this, kFlashTimer, 0.1, [this] { flashStep(); },
      {platform::kDefaultRunLoopMode, platform::kEventTrackingRunLoopMode});
}

void ZQDarkTableRowView::flashStep() {
  --flashCounter_;
  selectionHidden_ = !selectionHidden_;
  updateHighlightVisibility();
  if (flashCounter_ > 0)
    platform::ui::DelayedPerforms::perform(
        this, kFlashTimer, 0.1, [this] { flashStep(); },
        {platform::kDefaultRunLoopMode, platform::kEventTrackingRunLoopMode});
}

// ---- hover

bool ZQDarkTableRowView::mouseIsInRow() const {
  return isVisible() && rect().contains(mapFromGlobal(QCursor::pos())) && underMouse();
}

void ZQDarkTableRowView::updateTrackingAreas() {
  if (!tracksMouseInside() || zqIsDuringLiveReszing()) {
    if (trackingArea_ != 0) removeTrackingArea(trackingArea_);
    trackingArea_ = 0;
    mouseInside_ = false;
    return;
  }
  if (trackingArea_ == 0) {
    trackingArea_ = addTrackingArea(QRectF(), TrackingArea::enteredAndExited | TrackingArea::inVisibleRect);
    mouseInside_ = mouseIsInRow();
  }
}

void ZQDarkTableRowView::mouseEntered(const platform::ui::Event&) {
  if (tracksMouseInside()) mouseInside_ = true;
}

void ZQDarkTableRowView::mouseExited(const platform::ui::Event&) {
  mouseInside_ = false;
}

void ZQDarkTableRowView::prepareForReuse() {
  TableRowView::prepareForReuse();
  mouseInside_ = false;
}

void ZQDarkTableRowView::zqLiveResizingDidBegin() {
  updateTrackingAreas();
  TableRowView::zqLiveResizingDidBegin();
}

void ZQDarkTableRowView::zqLiveResizingDidEnd() {
  updateTrackingAreas();
  TableRowView::zqLiveResizingDidEnd();
}

bool ZQDarkTableRowView::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
      observeWindow();
      if (event->type() == QEvent::Show && tracksMouseInside()) mouseInside_ = mouseIsInRow();
      break;
    default:
      break;
  }
  return TableRowView::event(event);
}

void ZQDarkTableRowView::observeWindow() {
  QWidget* window = this->window();
  if (window == observedWindow_.data()) return;
  windowObservers_.clear();
  observedWindow_ = window;
  updateTrackingAreas();
  auto* ours = dynamic_cast<platform::ui::Window*>(window);
  platform::NotificationCenter* center = platform::ui::uiServices().notifications;
  if (ours == nullptr || center == nullptr || !tracksMouseInside()) return;
  windowObservers_.push_back(
      center->addObserver(platform::ui::kWindowDidBecomeKeyNotification, ours,
                          [this](const platform::Notification&) { mouseInside_ = mouseIsInRow(); }));
  windowObservers_.push_back(
      center->addObserver(platform::ui::kWindowDidResignKeyNotification, ours,
                          [this](const platform::Notification&) { mouseInside_ = false; }));
}

// ---- progress

ZQDarkTableProgressIndicator::ZQDarkTableProgressIndicator(QWidget* parent) : LayerView(parent) {
  rootLayer()->setDelegate(this);
  fill_ = platform::ui::Layer::make();
  fill_->setName("fill");
  fill_->setBackgroundColor(zq_activeSelectionColor());
  fill_->setActionForKey("position", false);
  fill_->setActionForKey("bounds", false);
  rootLayer()->addSublayer(fill_);
  rootLayer()->setNeedsLayout();
}

ZQDarkTableProgressIndicator::~ZQDarkTableProgressIndicator() {
  rootLayer()->setDelegate(nullptr);
}

void ZQDarkTableProgressIndicator::setDoubleValue(double value) {
  if (value == doubleValue_) return;
  if (!std::isfinite(value)) value = 0;
  doubleValue_ = std::clamp(value, 0.0, 1.0);
  rootLayer()->setNeedsLayout();
  rootLayer()->layoutIfNeeded();
}

void ZQDarkTableProgressIndicator::layoutSublayers(platform::ui::Layer& layer) {
  if (&layer != rootLayer().get()) return;
  QRectF frame = layer.bounds();
  frame.setWidth(std::round(doubleValue_ * frame.width()));
  fill_->setFrame(frame);
}

}  // namespace tarnovel
