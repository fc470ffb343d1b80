#include "app/ui/controls/ZQLightComboBoxCell.h"

#include "app/ui/controls/ZQUIColors.h"
#include "platform/ui/Application.h"
#include "platform/ui/PaintHelpers.h"

#include <QtGui/QPainter>

#include <cmath>

namespace tarnovel {

namespace {

double fontSize(const QFont& font) {
  return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

QColor disabledControlTextColor() {
  return zq_white(0, 0.25);
}

// The arrow image placed at (x, y) with the width; its height keeps the
// image's proportions, rounded to whole points.
std::optional<QRectF> arrowRect(double x, double y, double width) {
  const platform::ui::Image arrow = platform::ui::Image::named("PullDownArrowYTemplate");
  if (!arrow || arrow.size().width() <= 0) return QRectF(x, y, width, width / 2);
  return QRectF(x, y, width, std::round(width * arrow.size().height() / arrow.size().width()));
}

void drawArrow(QPainter& painter, const QRectF& rect, bool enabled) {
  const platform::ui::Image arrow = platform::ui::Image::named("PullDownArrowYTemplate");
  if (!arrow) return;
  platform::ui::drawInTransparencyLayer(
      painter, rect,
      [&](QPainter& layer) {
        arrow.draw(layer, rect);
        platform::ui::fillSourceAtop(layer, rect, Qt::black);
      },
      enabled ? 1.0 : 0.5);
}

// Draws with the cell enabled for the while (its text undimmed), then puts
// its state back.
template <typename Draw>
void drawUndimmed(ZQCell& cell, bool undimmed, Draw draw) {
  if (!undimmed) {
    draw();
    return;
  }
  const bool enabled = cell.isEnabled();
  cell.setEnabled(true);
  draw();
  cell.setEnabled(enabled);
}

}  // namespace

ZQLightSizeClass ZQLightSizeClassOf(ZQControlSize size, const QFont& font) {
  if (size == ZQControlSizeSmall) return ZQLightSizeClass::small;
  if (size != ZQControlSizeRegular) return ZQLightSizeClass::other;
  const double points = fontSize(font);
  if (points == platform::ui::kSystemFontSize) return ZQLightSizeClass::regularSystem;
  if (points == 18) return ZQLightSizeClass::regular18;
  return ZQLightSizeClass::other;
}

// ---- ZQLightComboBoxCell

ZQLightComboBoxCell::ZQLightComboBoxCell() {
  setBezeled(false);
}

QRectF ZQLightComboBoxCell::interiorFrameForFrame(const QRectF& frame) const {
  if (isBordered()) return frame;
  switch (sizeClass()) {
    case ZQLightSizeClass::regularSystem:
      return {frame.x() + 3, frame.y() + 2, frame.width() - 3, frame.height()};
    case ZQLightSizeClass::regular18:
      return {frame.x() + 1, frame.y() - 2, frame.width() - 21, frame.height()};
    case ZQLightSizeClass::small:
      return {frame.x() + 2, frame.y() + 3, frame.width() - 22, frame.height()};
    case ZQLightSizeClass::other:
      break;
  }
  return frame;
}

std::optional<QRectF> ZQLightComboBoxCell::arrowRectForFrame(const QRectF& frame) const {
  if (isButtonBordered() || !hasArrow_) return std::nullopt;
  if (fontSize(font()) == 18) return arrowRect(frame.right() - 14, frame.y() + 8, 10);
  if (controlSize() == ZQControlSizeSmall) return arrowRect(frame.right() - 8, frame.y() + 7, 6);
  return std::nullopt;
}

QRectF ZQLightComboBoxCell::editingFrameForFrame(const QRectF& frame) const {
  if (isButtonBordered()) return ZQBaseComboBoxCell::editingFrameForFrame(frame);
  const QRectF interior = interiorFrameForFrame(frame);
  switch (sizeClass()) {
    case ZQLightSizeClass::regularSystem:
      return {interior.x() - 2, interior.y() - 2, interior.width() + 2, interior.height() + 2};
    case ZQLightSizeClass::regular18:
      return {interior.x() - 4, interior.y() - 2, interior.width(), interior.height()};
    case ZQLightSizeClass::small:
      return {interior.x() - 2, interior.y() - 1.5, interior.width() + 2, interior.height() + 2};
    case ZQLightSizeClass::other:
      break;
  }
  return interior;
}

QRectF ZQLightComboBoxCell::buttonRectForFrame(const QRectF& frame) const {
  if (isButtonBordered()) return ZQBaseComboBoxCell::buttonRectForFrame(frame);
  // The arrow opens the list (a little more than the arrow, for the finger).
  if (const std::optional<QRectF> arrow = arrowRectForFrame(frame))
    return arrow->adjusted(-3, -arrow->top() + frame.top(), 3, frame.bottom() - arrow->bottom());
  return {};
}

void ZQLightComboBoxCell::drawWithFrame(QPainter& painter, const QRectF& frame) {
  if (isButtonBordered()) {
    ZQBaseComboBoxCell::drawWithFrame(painter, frame);
    return;
  }
  drawInteriorWithFrame(painter, frame);
  if (const std::optional<QRectF> arrow = arrowRectForFrame(frame)) drawArrow(painter, *arrow, isEnabled());
}

void ZQLightComboBoxCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame) {
  drawUndimmed(*this, textStaysUndimmed_, [&] {
    ZQBaseComboBoxCell::drawInteriorWithFrame(painter,
                                              isButtonBordered() ? frame : interiorFrameForFrame(frame));
  });
}

QPainterPath ZQLightComboBoxCell::focusRingMaskWithFrame(const QRectF& frame) const {
  QPainterPath path;
  if (fontSize(font()) == 18) {
    path.addRect(frame.x(), frame.y(), frame.width(), frame.height() - 3);
    return path;
  }
  if (controlSize() == ZQControlSizeSmall) {
    path.addRect(frame.x(), frame.y() + 3, frame.width(), frame.height() - 8);
    return path;
  }
  return ZQBaseComboBoxCell::focusRingMaskWithFrame(frame);
}

// ---- ZQLightPopUpButtonCell

ZQLightPopUpButtonCell::ZQLightPopUpButtonCell() {
  setShowsFirstResponder(false);
}

std::optional<QRectF> ZQLightPopUpButtonCell::pullDownArrowRect(const QRectF& frame) const {
  const double right = frame.right();
  const double y = frame.y();
  const bool regular = controlSize() == ZQControlSizeRegular;
  const bool small = controlSize() == ZQControlSizeSmall;
  switch (bezelStyle()) {
    case ZQBezelStyleRoundRect:
      if (regular) return arrowRect(right - 16, y + 7, 7);
      return std::nullopt;
    case ZQBezelStyleTexturedRounded:
      if (regular) return arrowRect(right - 14, y + 10, 8);
      if (small) return arrowRect(right - 13, y + 8, 7);
      return std::nullopt;
    default:
      if (regular) return arrowRect(right - 22, y + 10, 8);
      if (small) return arrowRect(right - 20, y + 8, 7);
      return std::nullopt;
  }
}

std::optional<QColor> ZQLightPopUpButtonCell::contentTint() const {
  if (bezelStyle() != ZQBezelStylePush && bezelStyle() != ZQBezelStyleTexturedRounded) return std::nullopt;
  if (isHighlighted()) return QColor(Qt::black);
  if (isEnabled()) return zq_UIAccentColorLight();
  return std::nullopt;
}

QRectF ZQLightPopUpButtonCell::titleRectForBounds(const QRectF& bounds) const {
  const QRectF rect = ZQBasePopUpButtonCell::titleRectForBounds(bounds);
  return bezelStyle() == ZQBezelStyleTexturedRounded ? rect.translated(-3, 0) : rect;
}

void ZQLightPopUpButtonCell::drawTintedContent(QPainter& painter, const QRectF& frame, bool interiorOnly) {
  const std::optional<QColor> tint = contentTint();
  platform::ui::drawInTransparencyLayer(painter, frame, [&](QPainter& layer) {
    if (interiorOnly) {
      ZQBasePopUpButtonCell::drawInteriorWithFrame(layer, frame);
    } else {
      ZQBasePopUpButtonCell::drawWithFrame(layer, frame);
    }
    if (tint) platform::ui::fillSourceAtop(layer, frame, *tint);
  });
}

void ZQLightPopUpButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame) {
  if (isBordered()) {
    ZQBasePopUpButtonCell::drawWithFrame(painter, frame);
    return;
  }
  drawTintedContent(painter, frame, false);
}

void ZQLightPopUpButtonCell::drawBezelWithFrame(QPainter& painter, const QRectF& frame) {
  const ArrowPosition arrow = arrowPosition();
  setArrowPosition(noArrow);
  if (bezelStyle() == ZQBezelStyleRoundRect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isHighlighted() ? zq_white(0, 0.15) : zq_white(0, 0.08));
    painter.drawRoundedRect(QRectF(frame.x(), frame.y(), frame.width(), frame.height() - 1), 3, 3);
    painter.restore();
  } else {
    ZQBasePopUpButtonCell::drawBezelWithFrame(painter, frame);
  }
  setArrowPosition(arrow);
}

void ZQLightPopUpButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame) {
  setShowsFirstResponder(false);
  const bool textured = bezelStyle() == ZQBezelStyleTexturedRounded;
  const bool bordered = isBordered();
  if (textured) setBordered(false);
  if (bordered) {
    drawTintedContent(painter, frame, true);
  } else {
    ZQBasePopUpButtonCell::drawInteriorWithFrame(painter, frame);
  }
  if (textured) setBordered(bordered);
}

void ZQLightPopUpButtonCell::drawArrowWithFrame(QPainter& painter, const QRectF& frame) {
  if (const std::optional<QRectF> rect = pullDownArrowRect(frame)) drawArrow(painter, *rect, isEnabled());
}

ZQCellTitle ZQLightPopUpButtonCell::attributedTitle() const {
  ZQCellTitle title = ZQBasePopUpButtonCell::attributedTitle();
  if (!isBordered()) title.color = isEnabled() ? QColor(Qt::black) : disabledControlTextColor();
  return title;
}

QPainterPath ZQLightPopUpButtonCell::focusRingMaskWithFrame(const QRectF& frame) const {
  QPainterPath path;
  if (bezelStyle() == ZQBezelStylePush) {
    QRectF ring = frame;
    if (controlSize() == ZQControlSizeRegular) {
      ring = frame.adjusted(7, 3, -7, -3);
      ring.setHeight(ring.height() - 1);
    } else if (controlSize() == ZQControlSizeSmall) {
      ring = frame.adjusted(6, 2, -6, -2);
      ring.setHeight(ring.height() - 2);
    }
    path.addRoundedRect(ring, 4, 4);
    return path;
  }
  if (bezelStyle() == ZQBezelStyleTexturedRounded) {
    path.addRect(frame.x() + 6, frame.y(), frame.width() - 5, frame.height());
    return path;
  }
  return ZQBasePopUpButtonCell::focusRingMaskWithFrame(frame);
}

QRectF ZQLightPopUpButtonCell::trackingFrameForFrame(const QRectF& frame) const {
  if (bezelStyle() == ZQBezelStyleTexturedRounded) return frame.translated(-4, 0);
  if (!isBordered()) return frame.translated(-2, -3);
  return frame;
}

// ---- ZQLightTextFieldCell

void ZQLightTextFieldCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame) {
  drawUndimmed(*this, textStaysUndimmed_,
               [&] { ZQBaseTextFieldCell::drawInteriorWithFrame(painter, frame); });
}

QPainterPath ZQLightTextFieldCell::focusRingMaskWithFrame(const QRectF& frame) const {
  if (isBezeled()) return ZQBaseTextFieldCell::focusRingMaskWithFrame(frame);
  QPainterPath path;
  path.addRect(focusRingMaskBoundsForFrame(frame));
  return path;
}

QRectF ZQLightTextFieldCell::focusRingMaskBoundsForFrame(const QRectF& frame) const {
  if (isBezeled()) return ZQBaseTextFieldCell::focusRingMaskBoundsForFrame(frame);
  return frame.adjusted(-2, -2, 2, 2);
}

}  // namespace tarnovel
