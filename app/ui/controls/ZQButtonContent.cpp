// The content of ZQButton: where the image and the title go, how titles
// are measured, truncated and drawn, how images are tinted, and which
// points of a borderless button take a click.

#include "app/ui/controls/ZQButton.h"

#include "app/ui/controls/ZQUIColors.h"
#include "platform/ui/PaintHelpers.h"
#include "platform/ui/QtGeometry.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>

namespace tarnovel {

using platform::ui::Image;
using platform::ui::Layer;
using platform::ui::Mirror;

namespace {

// Every edge to the nearest whole point.
QRectF buttonIntegralRect(const QRectF& rect) {
  const double left = std::round(rect.left()), top = std::round(rect.top());
  const double right = std::round(rect.right()), bottom = std::round(rect.bottom());
  return {left, top, right - left, bottom - top};
}

Qt::Alignment buttonTextAlignment(std::int64_t alignment) {
  switch (alignment) {
    case kZQTextAlignmentLeft:
      return Qt::AlignLeft;
    case kZQTextAlignmentRight:
      return Qt::AlignRight;
    default:
      return Qt::AlignHCenter;
  }
}

}  // namespace

struct ZQButton::TitleMetrics {
  QSizeF used;
  bool truncated = false;
};

QTextLayout& ZQButton::sharedTextLayout() {
  static QTextLayout layout;
  return layout;
}

// Lays the title out in the shared text layout for a container; the layout
// holds the lines afterwards (drawTitle draws them).
ZQButton::TitleMetrics ZQButton::layoutTitle(QSizeF container) const {
  TitleMetrics metrics;
  QTextLayout& layout = sharedTextLayout();
  const QFont titleFont = font();
  QString text = QString::fromStdString(title_);
  QTextOption option(buttonTextAlignment(alignment_));
  if (wraps_) {
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    option.setWrapMode(QTextOption::WordWrap);
  } else {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    option.setWrapMode(QTextOption::NoWrap);
    const QFontMetricsF fontMetrics(titleFont);
    if (fontMetrics.horizontalAdvance(text) > container.width() + 0.01) {
      text = fontMetrics.elidedText(text, Qt::ElideRight, container.width());
      metrics.truncated = true;
    }
  }
  layout.clearLayout();
  layout.setFont(titleFont);
  layout.setText(text);
  layout.setTextOption(option);
  layout.beginLayout();
  double height = 0, width = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(0.0, container.width()));
    line.setPosition(QPointF(0, height));
    height += line.height();
    width = std::max(width, static_cast<double>(line.naturalTextWidth()));
  }
  layout.endLayout();
  metrics.used = QSizeF(text.isEmpty() ? 0 : width, text.isEmpty() ? 0 : height);
  return metrics;
}

QSizeF ZQButton::calcTitleSizeWithBoundingSize(QSizeF size) const {
  const QSizeF used = layoutTitle(size).used;
  return {std::ceil(used.width()), std::ceil(used.height())};
}

QPointF ZQButton::imageOriginWithSize(QSizeF size, const QRectF& bounds, std::uint64_t alignment) {
  double x = bounds.x() + (bounds.width() - size.width()) / 2;
  double y = bounds.y() + (bounds.height() - size.height()) / 2;
  switch (alignment) {
    case ZQImageAlignTopLeft:
    case ZQImageAlignLeft:
    case ZQImageAlignBottomLeft:
      x = bounds.x();
      break;
    case ZQImageAlignTopRight:
    case ZQImageAlignBottomRight:
    case ZQImageAlignRight:
      x = bounds.x() + bounds.width() - size.width();
      break;
    default:
      break;
  }
  switch (alignment) {
    case ZQImageAlignTop:
    case ZQImageAlignTopLeft:
    case ZQImageAlignTopRight:
      y = bounds.y() + bounds.height() - size.height();
      break;
    case ZQImageAlignBottom:
    case ZQImageAlignBottomLeft:
    case ZQImageAlignBottomRight:
      y = bounds.y();
      break;
    default:
      break;
  }
  return {x, y};
}

ZQButtonContentLayout ZQButton::calcLayoutForBounds(const QRectF& bounds) const {
  const double padding = horizontalPadding();
  ZQButtonContentLayout layout =
      calcLayoutForInteriorBounds(bounds.adjusted(padding, 0, -padding, 0).normalized());
  layout.minWidth += 2 * padding;
  return layout;
}

ZQButtonContentLayout ZQButton::calcLayoutForInteriorBounds(const QRectF& bounds) const {
  ZQButtonContentLayout layout;
  const Image picture = image();
  const QSizeF I = imageSize_.isEmpty() ? picture.size() : imageSize_;
  const bool hasImage = !picture.isNull() && I.width() > 0 && I.height() > 0;
  const bool hasTitle = !title_.empty();
  const double S = innerSpacing();
  const bool centred = alignment_ != kZQTextAlignmentLeft;
  const double x = bounds.x(), y = bounds.y(), w = bounds.width(), h = bounds.height();
  if (hasImage && hasTitle) {
    if (imagePosition_ == kZQImageAbove) {
      const QSizeF T = calcTitleSizeWithBoundingSize({w, h});
      const double titleX = x + (centred ? (w - T.width()) / 2 : 0);
      const double titleY = y + (h - (S + I.height() + T.height())) / 2;
      layout.titleRect = QRectF(QPointF(titleX, titleY), T);
      layout.imageRect = QRectF(QPointF(x + (w - I.width()) / 2, layout.titleRect.bottom() + S), I);
      layout.minWidth = std::max(T.width(), I.width());
    } else if (imagePosition_ == kZQImageRight && imageHugsTitle_) {
      const QSizeF T = calcTitleSizeWithBoundingSize({w - (I.width() + S), h});
      const double total = S + T.width() + I.width();
      const double left = x + (centred ? (w - total) / 2 : 0);
      layout.titleRect = QRectF(left, y, T.width(), h);
      layout.imageRect = QRectF(QPointF(layout.titleRect.right() + S, y + (h - I.height()) / 2), I);
      layout.minWidth = total;
    } else if (imagePosition_ == kZQImageRight) {
      const QRectF slice(x + w - I.width(), y, I.width(), h);
      const QRectF rest(x, y, std::max(0.0, w - I.width() - S), h);
      const QSizeF T = calcTitleSizeWithBoundingSize(rest.size());
      layout.titleRect = QRectF(rest.x() + (centred ? (rest.width() - T.width()) / 2 : 0), rest.y(),
                                T.width(), rest.height());
      layout.imageRect = QRectF(QPointF(slice.x(), slice.y() + (slice.height() - I.height()) / 2), I);
      layout.minWidth = T.width() + S + I.width();
    } else {
      const QSizeF T = calcTitleSizeWithBoundingSize({w - (I.width() + S), h});
      const double total = S + T.width() + I.width();
      const double left = x + (centred ? (w - total) / 2 : 0);
      layout.imageRect = QRectF(QPointF(left, y + (h - I.height()) / 2), I);
      layout.titleRect = QRectF(layout.imageRect.right() + S, y, T.width(), h);
      layout.minWidth = total;
    }
  } else if (hasImage) {
    layout.imageRect = QRectF(imageOriginWithSize(I, bounds, imageAlignment_), I);
    layout.minWidth = I.width();
  } else if (hasTitle) {
    const QSizeF T = calcTitleSizeWithBoundingSize({w, h});
    layout.titleRect = QRectF(x + (centred ? (w - T.width()) / 2 : 0), y, T.width(), h);
    layout.minWidth = T.width();
  }
  if (!layout.titleRect.isNull()) layout.titleRect = buttonIntegralRect(layout.titleRect);
  if (!layout.imageRect.isNull()) layout.imageRect = buttonIntegralRect(layout.imageRect);
  return layout;
}

double ZQButton::calcMinWidth() const {
  return calcLayoutForBounds(QRectF(0, 0, 10000, 10000)).minWidth;
}

namespace {

// The image's own size made to fit the rectangle (never enlarged), placed
// by the alignment; rect with y down, alignment named with y up.
QRectF buttonImageTarget(QSizeF own, const QRectF& rect, std::uint64_t alignment) {
  double scale = 1;
  if (own.width() > 0 && own.height() > 0)
    scale = std::min({1.0, rect.width() / own.width(), rect.height() / own.height()});
  const QSizeF size = own * scale;
  const Mirror mirror{rect.height()};
  const QRectF local(QPointF(0, 0), rect.size());
  const QPointF origin = ZQButton::imageOriginWithSize(size, local, alignment);
  return mirror.rect(QRectF(origin, size)).translated(rect.topLeft());
}

}  // namespace

QRectF ZQButton::imageRect() const {
  const Image picture = image();
  if (picture.isNull() || !imageLayer_) return {};
  return buttonImageTarget(picture.size(), imageLayer_->frame(), imageAlignment_);
}

void ZQButton::drawImage(const Image& picture, QPainter& painter, const QRectF& rect) {
  const QRectF target = buttonImageTarget(picture.size(), rect, imageAlignment_);
  const ZQButtonBezelStyle style = bezelStyle();
  const bool borderless = style == ZQButtonBezelStyleNone || style == ZQButtonBezelStyleNoneWhite;
  QColor tint;
  if (borderless && state() != 0 && showsState_)
    tint = zq_UIAccentColorDark();
  else if (picture.isTemplate())
    tint = effectiveForegroundColor();
  if (tint.isValid()) {
    picture.draw(painter, target, tint.alphaF());
    QColor opaque = tint;
    opaque.setAlphaF(1);
    platform::ui::fillSourceAtop(painter, rect, opaque);
  } else {
    picture.draw(painter, target);
  }
  if (borderless && isHighlighted()) {
    if (highlightStyle_ == ZQButtonHighlightStyleLighten)
      platform::ui::fillSourceAtop(painter, rect, zq_white(1, 0.5));
    else if (highlightStyle_ != ZQButtonHighlightStyleNone)
      platform::ui::fillSourceAtop(painter, rect, zq_white(0, 0.3));
  }
}

void ZQButton::drawLayer(Layer& layer, QPainter& painter) {
  if (&layer == titleLayer_.get()) {
    drawTitle(layer, painter);
  } else if (&layer == imageLayer_.get()) {
    const Image picture = image();
    if (!picture.isNull()) drawImage(picture, painter, layer.bounds());
  }
}

void ZQButton::drawTitle(Layer& layer, QPainter& painter) {
  const QRectF bounds = layer.bounds();
  const TitleMetrics metrics = layoutTitle(bounds.size());
  if (!title_.empty()) {
    painter.save();
    painter.setPen(effectiveForegroundColor());
    const QPointF origin(bounds.x(), std::floor(bounds.y() + (bounds.height() - metrics.used.height()) / 2));
    sharedTextLayout().draw(&painter, origin);
    painter.restore();
  }
  titleIsTruncated_ = metrics.truncated;
  updateToolTip();
}

void ZQButton::updateToolTip() {
  setToolTip(titleIsTruncated_ ? QString::fromStdString(title_) : QString());
}

platform::ui::View* ZQButton::hitTest(QPointF point) {
  if (!QRectF(rect()).contains(point)) return nullptr;
  const ZQButtonBezelStyle style = bezelStyle();
  if ((style == ZQButtonBezelStyleNone || style == ZQButtonBezelStyleNoneWhite) && !title_.empty()) {
    QRectF content;
    if (imageLayer_) content |= imageLayer_->frame();
    if (titleLayer_) content |= titleLayer_->frame();
    if (!content.contains(point)) return nullptr;
  }
  return this;
}

}  // namespace tarnovel
