#include "app/ui/controls/ZQDarkTableCellView.h"

#include "app/ui/controls/ZQButton.h"
#include "app/ui/controls/ZQDarkTableTextField.h"
#include "app/ui/controls/ZQTransactionExtensions.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/PaintHelpers.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtCore/QEvent>
#include <QtGui/QCursor>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <cmath>

namespace tarnovel {

using platform::ui::BackgroundStyle;
using platform::ui::DraggingImageComponent;

ZQDarkTableBaseCellView::ZQDarkTableBaseCellView(QWidget* parent) : TableCellView(parent) {
  // The dark look for the whole subtree.
  setPalette(platform::ui::darkPalette());
}

void ZQDarkTableBaseCellView::setBackgroundStyle(BackgroundStyle style) {
  if (style == backgroundStyle()) return;
  TableCellView::setBackgroundStyle(style);
  // Plain buttons turn black on a selected row and back, without animation.
  zq_doWithActionsDisabled([&] {
    // Our views have no Qt meta-objects of their own: found by their C++ type.
    for (QWidget* view : findChildren<QWidget*>()) {
      auto* button = dynamic_cast<ZQButton*>(view);
      if (button == nullptr) continue;
      const ZQButtonBezelStyle bezel = button->bezelStyle();
      if (bezel == ZQButtonBezelStyleNone || bezel == ZQButtonBezelStyleNoneWhite)
        button->setForegroundColor(style == BackgroundStyle::emphasized ? QColor(Qt::black) : QColor());
    }
  });
  // The fields' text colour follows now, not at their next paint: a picture
  // of the row taken at once must not show the old colour.
  for (QWidget* view : findChildren<QWidget*>()) {
    if (auto* field = dynamic_cast<ZQDarkTableTextField*>(view)) field->updateLayer();
    if (auto* numeric = dynamic_cast<ZQDarkTableNumericTextField*>(view)) numeric->updateLayer();
  }
}

namespace {

// The image over a soft dark halo: its shadow (offset by its height, blur 4,
// black at 2/3) cast into the area, then the image itself.
QImage imageOverHalo(const QImage& image) {
  const double ratio = image.devicePixelRatio();
  QImage halo = platform::ui::blurredAlpha(image, 4 * ratio);
  QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
  result.setDevicePixelRatio(ratio);
  result.fill(Qt::transparent);
  QPainter painter(&result);
  QImage shadow = platform::ui::tintedImage(halo, QColor::fromRgbF(0, 0, 0, 2.0f / 3.0f));
  shadow.setDevicePixelRatio(ratio);
  painter.drawImage(QPointF(0, 0), shadow);
  painter.drawImage(QPointF(0, 0), image);
  return result;
}

}  // namespace

std::vector<DraggingImageComponent> ZQDarkTableBaseCellView::draggingImageComponents() {
  renderingDragImage_ = true;
  std::vector<DraggingImageComponent> components = TableCellView::draggingImageComponents();
  renderingDragImage_ = false;
  for (DraggingImageComponent& component : components) {
    if (component.contents.isNull()) continue;
    if (component.key == platform::ui::kDraggingImageComponentLabelKey) {
      // Only as wide as the text needs (at least one point).
      QLineEdit* field = textField();
      double needed = 1;
      if (field != nullptr) {
        const QFontMetricsF metrics(field->font());
        needed = std::max(1.0, std::ceil(metrics.horizontalAdvance(field->text()) + 4));
      }
      const double width = std::min(needed, component.frame.width());
      const double ratio = component.contents.devicePixelRatio();
      QImage trimmed = component.contents.copy(0, 0, static_cast<int>(std::ceil(width * ratio)),
                                               component.contents.height());
      trimmed.setDevicePixelRatio(ratio);
      component.contents = trimmed;
      component.frame.setWidth(width);
      component.key = kZQDraggingImageComponentLabelKey;
    }
    component.contents = imageOverHalo(component.contents);
  }
  // The image spans the whole row.
  for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
    if (auto* rowView = dynamic_cast<platform::ui::TableRowView*>(w)) {
      const QRectF rowInCell(mapFrom(rowView, QPoint(0, 0)), QSizeF(rowView->size()));
      components.push_back({kZQDraggingImageComponentFrameKey, QImage(), rowInCell});
      break;
    }
  return components;
}

bool ZQDarkTableBaseCellView::mouseIsInside() const {
  return isVisible() && rect().contains(mapFromGlobal(QCursor::pos())) && underMouse();
}

void ZQDarkTableBaseCellView::updateTrackingAreas() {
  if (!tracksMouseInside() || zqIsDuringLiveReszing()) {
    if (trackingArea_ != 0) removeTrackingArea(trackingArea_);
    trackingArea_ = 0;
    mouseInside_ = false;
    return;
  }
  if (trackingArea_ == 0) {
    trackingArea_ = addTrackingArea(QRectF(), TrackingArea::enteredAndExited | TrackingArea::inVisibleRect);
    mouseInside_ = mouseIsInside();
  }
}

void ZQDarkTableBaseCellView::mouseEntered(const platform::ui::Event&) {
  if (tracksMouseInside()) mouseInside_ = true;
}

void ZQDarkTableBaseCellView::mouseExited(const platform::ui::Event&) {
  mouseInside_ = false;
}

void ZQDarkTableBaseCellView::zqLiveResizingDidBegin() {
  updateTrackingAreas();
  TableCellView::zqLiveResizingDidBegin();
}

void ZQDarkTableBaseCellView::zqLiveResizingDidEnd() {
  updateTrackingAreas();
  TableCellView::zqLiveResizingDidEnd();
}

bool ZQDarkTableBaseCellView::event(QEvent* event) {
  if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
    QWidget* window = this->window();
    if (window != observedWindow_.data()) {
      windowObservers_.clear();
      observedWindow_ = window;
      updateTrackingAreas();
      auto* ours = dynamic_cast<platform::ui::Window*>(window);
      platform::NotificationCenter* center = platform::ui::uiServices().notifications;
      if (ours != nullptr && center != nullptr && tracksMouseInside()) {
        windowObservers_.push_back(
            center->addObserver(platform::ui::kWindowDidBecomeKeyNotification, ours,
                                [this](const platform::Notification&) { mouseInside_ = mouseIsInside(); }));
        windowObservers_.push_back(
            center->addObserver(platform::ui::kWindowDidResignKeyNotification, ours,
                                [this](const platform::Notification&) { mouseInside_ = false; }));
      }
    }
    if (event->type() == QEvent::Show && tracksMouseInside()) mouseInside_ = mouseIsInside();
  }
  return TableCellView::event(event);
}

// ---- image cells

void ZQDarkTableIconImageCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame) const {
  if (image_.isNull()) return;
  const QSizeF own = image_.size();
  const double scale = std::min({1.0, frame.width() / own.width(), frame.height() / own.height()});
  const QSizeF size = own * scale;
  const QRectF target(frame.center() - QPointF(size.width() / 2, size.height() / 2), size);
  if (image_.isTemplate() && style_ == BackgroundStyle::emphasized) {
    platform::ui::drawInTransparencyLayer(painter, frame, [&](QPainter& layer) {
      image_.draw(layer, target);
      platform::ui::fillSourceAtop(layer, frame, Qt::black);
    });
  } else if (image_.isTemplate()) {
    platform::ui::drawInTransparencyLayer(painter, frame, [&](QPainter& layer) {
      image_.draw(layer, target);
      platform::ui::fillSourceAtop(layer, frame, Qt::white);
    });
  } else {
    image_.draw(painter, target);
  }
}

void ZQFixtureImageCell::setImage(platform::ui::Image image, QRectF imageAlignmentRect) {
  image_ = std::move(image);
  imageAlignmentRect_ = imageAlignmentRect;
}

QRectF ZQFixtureImageCell::alignmentRect() const {
  std::lock_guard guard(lock_);
  return alignmentRect_;
}

void ZQFixtureImageCell::setAlignmentRect(QRectF rect) {
  std::lock_guard guard(lock_);
  alignmentRect_ = rect;
}

QRectF ZQFixtureImageCell::imageRectForFrame(const QRectF& frame, bool flipped) const {
  if (image_.isNull()) return {};
  const QSizeF size = image_.size();
  const QRectF own = alignmentRect();
  const QRectF T = own.isEmpty() ? frame : own;
  const QRectF S = imageAlignmentRect_.isEmpty() ? QRectF(QPointF(0, 0), size) : imageAlignmentRect_;
  const double k = std::min(T.width() / S.width(), T.height() / S.height());
  const double x = (T.x() + T.width() / 2) - (S.x() + S.width() / 2) * k;
  // S's centre from the image's bottom (y up), or from its top in a flipped view.
  const double s = flipped ? size.height() - (S.y() + S.height() / 2) : S.y() + S.height() / 2;
  const double y = (T.y() + T.height() / 2) - s * k;
  return {x, y, size.width() * k, size.height() * k};
}

void ZQFixtureImageCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, bool flipped) const {
  if (image_.isNull()) return;
  image_.draw(painter, imageRectForFrame(frame, flipped));
}

void ZQFixtureImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Qt's views are flipped (y down).
  cell_.drawInteriorWithFrame(painter, QRectF(rect()), true);
}

}  // namespace tarnovel
