#include "app/ui/controls/ZQButtonCell.h"

#include "app/ui/controls/ZQUIColors.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PaintHelpers.h"

#include <QtGui/QPainter>

#include <cmath>

namespace tarnovel {

namespace {

// The look's text colour: what the platform's text colour is in each look.
QColor textColorFor(const ZQCell& cell) {
  return cell.isDarkish() ? QColor(Qt::white) : QColor(Qt::black);
}

}  // namespace

ZQCellTitle ZQBorderlessButtonCell::attributedTitle() const {
  ZQCellTitle title = ZQBaseButtonCell::attributedTitle();
  title.color = textColorFor(*this);
  return title;
}

ZQCellTitle ZQBorderlessPopUpButtonCell::attributedTitle() const {
  ZQCellTitle title = ZQBasePopUpButtonCell::attributedTitle();
  title.color = textColorFor(*this);
  return title;
}

QRectF ZQButtonCell::templateImageRect(const platform::ui::Image& image, const QRectF& frame) const {
  if (controlView() == nullptr) return {};
  return ZQAlignRectToPixels(ZQImageRectForScaling(image.size(), frame, imageScaling()),
                             controlView()->devicePixelRatioF());
}

QColor ZQButtonCell::templateImageColor() const {
  return isHighlighted() ? zq_white(0, 1) : zq_white(0.25, 1);
}

void ZQButtonCell::drawImage(QPainter& painter, const platform::ui::Image& image, const QRectF& frame) {
  if (!image.isTemplate()) {
    ZQBorderlessButtonCell::drawImage(painter, image, frame);
    return;
  }
  const QRectF rect = templateImageRect(image, frame);
  if (rect.isEmpty()) return;
  const QColor colour = templateImageColor();
  platform::ui::drawInTransparencyLayer(
      painter, rect,
      [&](QPainter& layer) {
        image.draw(layer, rect);
        platform::ui::fillSourceAtop(layer, rect, colour);
      },
      isEnabled() ? 1.0 : 0.5);
}

void ZQMenuItemTemplateImageTextAttachmentCell::drawWithFrame(QPainter& painter, const QRectF& frame,
                                                              bool darkAppearance) const {
  if (!image_) return;
  if (!darkAppearance) {
    image_.draw(painter, frame);
    return;
  }
  platform::ui::drawInTransparencyLayer(painter, frame, [&](QPainter& layer) {
    image_.draw(layer, frame);
    platform::ui::fillSourceAtop(layer, frame, Qt::white);
  });
}

QRectF ZQMenuTextFieldCell::arrowRectForFrame(const QRectF& frame) const {
  const platform::ui::Image arrow = platform::ui::Image::named("PullDownArrowYTemplate");
  const double height =
      arrow && arrow.size().width() > 0 ? std::round(7 * arrow.size().height() / arrow.size().width()) : 4;
  return {frame.right() - kZQMenuTextFieldArrowWidth, frame.top() + 9, 7, height};
}

void ZQMenuTextFieldCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame) {
  ZQBaseTextFieldCell::drawInteriorWithFrame(painter, frame.adjusted(0, 0, -kZQMenuTextFieldArrowWidth, 0));
  const platform::ui::Image arrow = platform::ui::Image::named("PullDownArrowYTemplate");
  if (!arrow) return;
  const QRectF rect = arrowRectForFrame(frame);
  const QColor colour = isDarkish() ? QColor(Qt::white) : QColor(Qt::black);
  platform::ui::drawInTransparencyLayer(
      painter, rect,
      [&](QPainter& layer) {
        arrow.draw(layer, rect);
        platform::ui::fillSourceAtop(layer, rect, colour);
      },
      isEnabled() ? 1.0 : 0.5);
}

QRectF ZQMenuTextFieldCell::editingFrameForFrame(const QRectF& frame) const {
  return frame.adjusted(0, 0, -kZQMenuTextFieldArrowWidth, 0);
}

bool ZQMenuTextFieldCell::trackMouse(QPointF location, const QRectF& frame) {
  const QRectF arrowArea(frame.right() - kZQMenuTextFieldArrowWidth, frame.top(), kZQMenuTextFieldArrowWidth,
                         frame.height());
  if (!arrowArea.contains(location)) return false;
  if (menu() != nullptr && controlView() != nullptr)
    menu()->popUp(nullptr, QPoint(static_cast<int>(frame.left()), static_cast<int>(frame.bottom()) + 5),
                  controlView());
  return true;
}

}  // namespace tarnovel
