#include "app/ui/controls/ZQBox.h"

#include "app/ui/controls/ZQUIColors.h"
#include "platform/ui/PaintHelpers.h"

#include <QtCore/QChildEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegion>

namespace tarnovel {

ZQBoxBackgroundView::ZQBoxBackgroundView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZQBoxBackgroundView::setDrawsBackground(bool value) {
  if (value == drawsBackground_) return;
  drawsBackground_ = value;
  update();
}

void ZQBoxBackgroundView::setEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  update();
}

void ZQBoxBackgroundView::setShowsFocus(bool value) {
  if (value == showsFocus_) return;
  showsFocus_ = value;
  update();
}

void ZQBoxBackgroundView::setBackgroundCornerRadius(double radius) {
  if (radius == backgroundCornerRadius_) return;
  backgroundCornerRadius_ = radius;
  update();
}

QColor ZQBoxBackgroundView::backgroundColor() const {
  if (!drawsBackground_) return {};
  if (showsFocus_) return zq_focussedControlBackgroundColor();
  return enabled_ ? zq_controlBackgroundColor() : zq_disabledControlBackgroundColor();
}

void ZQBoxBackgroundView::paintEvent(QPaintEvent*) {
  const QColor colour = backgroundColor();
  if (!colour.isValid()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(platform::ui::roundedRectPath(QRectF(rect()), backgroundCornerRadius_), colour);
}

ZQBox::ZQBox(QWidget* parent) : QWidget(parent) {
  background_ = new ZQBoxBackgroundView(this);
  background_->setGeometry(rect());
  background_->setDrawsBackground(true);
  background_->setBackgroundCornerRadius(0);
  background_->lower();
}

void ZQBox::setRoundedCorners(unsigned corners) {
  roundedCorners_ = corners;
  updateClipping();
}

void ZQBox::setClipsToBounds(bool clips) {
  clipsToBounds_ = clips;
  updateClipping();
}

void ZQBox::awakeFromNib() {
  updateClipping();
}

void ZQBox::updateClipping() {
  background_->setBackgroundCornerRadius(clipsToBounds_ ? 0 : cornerRadius());
  if (!clipsToBounds_ || width() <= 0 || height() <= 0) {
    clearMask();
    return;
  }
  const QPainterPath outline = platform::ui::roundedRectPath(QRectF(rect()), cornerRadius(), roundedCorners_);
  setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void ZQBox::resizeEvent(QResizeEvent* event) {
  background_->setGeometry(rect());
  updateClipping();
  QWidget::resizeEvent(event);
}

void ZQBox::childEvent(QChildEvent* event) {
  // Content added later must stay in front of the background.
  if (event->added() && background_ != nullptr && event->child() != background_) background_->lower();
  QWidget::childEvent(event);
}

}  // namespace tarnovel
