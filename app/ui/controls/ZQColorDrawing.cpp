#include "app/ui/controls/ZQColorDrawing.h"

#include "TarnovelBase/GeometryHelpers.h"
#include "TarnovelBase/ImageHelpers.h"
#include "TarnovelBase/ZQColor.h"
#include "app/ui/controls/ZQUIColors.h"
#include "platform/log/Assert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/PaintHelpers.h"
#include "platform/ui/QtGeometry.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QLinearGradient>
#include <QtGui/QPolygonF>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace tarnovel {

namespace {

QFont colorDrawingFont(double pixelSize, bool bold = false) {
  QFont font = QGuiApplication::font();
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
  font.setBold(bold);
  return font;
}

QString colorDrawingText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Draws the lines centred in a box whose top is `top`, one under the other.
void colorDrawingLines(QPainter& painter, const QStringList& lines, const QFont& font, double lineHeight,
                       const QRectF& box, const QColor& color) {
  painter.save();
  painter.setFont(font);
  painter.setPen(color);
  double y = box.top();
  for (const QString& line : lines) {
    painter.drawText(QRectF(box.left(), y, box.width(), lineHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                     line);
    y += lineHeight;
  }
  painter.restore();
}

const std::array<QColor, 2>& colorDrawingListForCorrection(std::int64_t type) {
  return type == 1 ? CTBIconColors() : CTOIconColors();
}

// A colour of one half of a split: component colours their own, a CTO or
// CTB filter its tint, ultraviolet its violet; none otherwise.
std::optional<QColor> colorDrawingSplitHalf(const ZQHomogeneousColor* half) {
  if (half == nullptr) return std::nullopt;
  if (dynamic_cast<const ZQComponentColor*>(half) != nullptr) return half->qColor();
  if (const auto* correction = dynamic_cast<const ZQCorrectionColor*>(half))
    return colorDrawingListForCorrection(correction->type())[1];
  if (const auto* builtIn = dynamic_cast<const ZQBuiltInColor*>(half);
      builtIn && builtIn->name() == "Ultraviolet")
    return ultravioletIconColors()[0];
  return std::nullopt;
}

QRectF colorDrawingFit(QSizeF size, const QRectF& target, bool enlarges) {
  const platform::Rect fitted =
      ZQAspectFitRect(platform::ui::toSize(size), platform::ui::toRect(target), enlarges, false);
  return platform::ui::toQRectF(fitted);
}

void colorDrawingSymbol(QPainter& painter, const std::array<QColor, 2>& colors, const QRectF& rect,
                        QPainter::CompositionMode operation, ZQColorDrawingOptions options,
                        std::string_view label, const QColor& labelColor, bool doubleLine) {
  painter.setCompositionMode(operation);
  platform::ui::drawInTransparencyLayer(painter, rect, [&](QPainter& layer) {
    ZQColorDrawTwoColorBackground(layer, {colors[0], colors[1]}, rect);
    if (options & ZQColorDrawingOptionLabels) {
      if (doubleLine)
        ZQColorDrawDoubleLineLabel(layer, label, rect, labelColor);
      else
        ZQColorDrawSingleLineLabel(layer, label, rect, labelColor);
    }
  });
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace

void ZQColorDrawTwoColorBackground(QPainter& painter, const std::vector<QColor>& colors, const QRectF& rect) {
  if (!platform::softAssert(colors.size() == 2, "A two-colour background needs exactly two colours, not",
                            colors.size()))
    return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect, colors[0]);
  QPainterPath lowerRight;
  lowerRight.addPolygon(QPolygonF({rect.bottomLeft(), rect.topRight(), rect.bottomRight()}));
  lowerRight.closeSubpath();
  painter.fillPath(lowerRight, colors[1]);
  painter.restore();
}

void ZQColorDrawSingleLineLabel(QPainter& painter, std::string_view label, const QRectF& rect,
                                const QColor& color) {
  const QFont font = colorDrawingFont(0.4 * rect.height());
  const double t = QFontMetricsF(font).height();
  // With y up the box sits 2 % of the height above the centre.
  const QRectF box(rect.x(), rect.y() + rect.height() / 2 - t / 2 - 0.02 * rect.height(), rect.width(), t);
  colorDrawingLines(painter, {colorDrawingText(label)}, font, t, box, color);
}

void ZQColorDrawDoubleLineLabel(QPainter& painter, std::string_view label, const QRectF& rect,
                                const QColor& color) {
  const double size = 0.3 * rect.height();
  const QFont font = colorDrawingFont(size);
  const double lineHeight = std::min(QFontMetricsF(font).height(), 1.2 * size);
  const QStringList lines = colorDrawingText(label).split(QLatin1Char('\n'));
  const double t = lineHeight * static_cast<double>(lines.size());
  const QRectF box(rect.x(), rect.y() + rect.height() / 2 - t / 2 - 0.02 * rect.height(), rect.width(), t);
  colorDrawingLines(painter, lines, font, lineHeight, box, color);
}

void ZQColorDrawIndexLabel(QPainter& painter, std::string_view label, const QRectF& rect, const QColor& color,
                           bool wantsShadow, const QColor& gelColor) {
  const QFont font = colorDrawingFont(0.3 * rect.height());
  const double t = QFontMetricsF(font).height();
  // The lower 68 % of the swatch, the text at its top.
  const QRectF box(rect.x(), rect.y() + 0.32 * rect.height(), rect.width(), t);
  if (wantsShadow && gelColor.isValid()) {
    const QColor shadow = clampToMinLuma(gelColor.toRgb(), 0, 0.6);
    const QImage text = [&] {
      QImage image((rect.size() * 2).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(2);
      image.fill(Qt::transparent);
      QPainter p(&image);
      p.translate(-rect.topLeft());
      colorDrawingLines(p, {colorDrawingText(label)}, font, t, box, Qt::black);
      return image;
    }();
    const QImage blurred = platform::ui::tintedImage(platform::ui::blurredAlpha(text, 2 * 2), shadow);
    painter.drawImage(rect, blurred);
  }
  colorDrawingLines(painter, {colorDrawingText(label)}, font, t, box, color);
}

void ZQColorDrawNumericLabel(QPainter& painter, std::string_view label, const QRectF& rect,
                             const QColor& color) {
  const QFont font = colorDrawingFont(18, true);
  const double t = QFontMetricsF(font).height();
  const QRectF box(rect.x(), rect.y() + rect.height() / 2 - t / 2 - 1, rect.width(), t);
  colorDrawingLines(painter, {colorDrawingText(label)}, font, t, box, color);
}

void ZQColorDrawInRect(const ZQColor& color, QPainter& painter, const QRectF& rect,
                       QPainter::CompositionMode operation, ZQColorDrawingOptions options) {
  using platform::ui::Image;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const bool labels = (options & ZQColorDrawingOptionLabels) != 0;
  if (const auto* gel = dynamic_cast<const ZQIndexedColor*>(&color)) {
    painter.setCompositionMode(operation);
    painter.fillRect(rect, gel->qColor());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (labels) {
      const auto [r, g, b] = gel->rgbComponents();
      const double rec709 = 0.2126 * r + 0.7152 * g + 0.0722 * b;
      ZQColorDrawIndexLabel(painter, std::to_string(gel->index()), rect, rec709 > 0.8 ? Qt::black : Qt::white,
                            false, gel->qColor());
    }
  } else if (dynamic_cast<const ZQComponentColor*>(&color) != nullptr) {
    painter.setCompositionMode(operation);
    painter.fillRect(rect, color.qColor());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  } else if (const auto* correction = dynamic_cast<const ZQCorrectionColor*>(&color)) {
    if (correction->type() == 0 || correction->type() == 1) {
      const std::string name = correction->type() == 1 ? "CTB" : "CTO";
      const bool withTemperature = correction->temperature() > 0;
      const std::string label =
          withTemperature ? name + "\n" + std::to_string(std::lround(correction->temperature())) : name;
      colorDrawingSymbol(painter, colorDrawingListForCorrection(correction->type()), rect, operation, options,
                         label, Qt::black, withTemperature);
    }
  } else if (const auto* builtIn = dynamic_cast<const ZQBuiltInColor*>(&color)) {
    if (builtIn->name() == "Ultraviolet")
      colorDrawingSymbol(painter, ultravioletIconColors(), rect, operation, options, "UV", Qt::white, false);
  } else if (const auto* numeric = dynamic_cast<const ZQNumericColor*>(&color)) {
    if (labels) {
      painter.setCompositionMode(operation);
      const bool dark = (options & ZQColorDrawingOptionDarkBackground) != 0;
      platform::ui::drawInTransparencyLayer(painter, rect, [&](QPainter& layer) {
        if (!dark) layer.fillRect(rect, Qt::white);
        ZQColorDrawNumericLabel(layer, std::to_string(numeric->number()), rect,
                                dark ? zq_controlForegroundColor() : QColor(Qt::black));
      });
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
  } else if (const auto* special = dynamic_cast<const ZQSpecialColor*>(&color)) {
    const std::string& name = special->name();
    const char* symbol = name == "Random1"            ? "RandomColor1"
                         : name == "Random2"          ? "RandomColor2"
                         : name == "Random"           ? "RandomColor3"
                         : name == "Sound-Controlled" ? "SoundControlledColor"
                                                      : nullptr;
    if (symbol != nullptr) {
      painter.setCompositionMode(operation);
      if (labels)
        Image::named(symbol).draw(painter, colorDrawingFit(QSizeF(38, 38), rect, false));
      else
        painter.fillRect(rect, Qt::white);
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else if (name == "Rainbow CW" || name == "Rainbow CCW") {
      painter.setCompositionMode(operation);
      Image::named("Rainbow").draw(painter, rect);
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      if (labels) {
        const Image direction =
            Image::named(name == "Rainbow CW" ? "Generic/RainbowCW" : "Generic/RainbowCCW");
        direction.draw(painter, colorDrawingFit(direction.size(), rect, true));
      }
    }
  } else if (const auto* split = dynamic_cast<const ZQSplitColor*>(&color)) {
    const std::optional<QColor> first = colorDrawingSplitHalf(split->color1().get());
    const std::optional<QColor> second = colorDrawingSplitHalf(split->color2().get());
    if (first && second) {
      // A hard edge through the centre along the rising diagonal: the first
      // colour upper left, the second lower right.
      const QPointF centre = rect.center();
      const double reach = (rect.width() + rect.height()) / 4;
      QLinearGradient gradient(centre - QPointF(reach, reach), centre + QPointF(reach, reach));
      gradient.setColorAt(0, *first);
      gradient.setColorAt(0.5, *first);
      gradient.setColorAt(std::nextafter(0.5, 1.0), *second);
      gradient.setColorAt(1, *second);
      painter.setCompositionMode(operation);
      painter.fillRect(rect, gradient);
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
  }
  painter.restore();
}

}  // namespace tarnovel
