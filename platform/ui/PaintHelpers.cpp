#include "platform/ui/PaintHelpers.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarnovel::platform::ui {

QPainterPath roundedRectPath(const QRectF& rect, double radius, unsigned cornerMask,
                             const QTransform* transform) {
  const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
  const double x0 = rect.left(), y0 = rect.top(), x1 = rect.right(), y1 = rect.bottom();
  QPainterPath path;
  path.moveTo(x0, y0 + rect.height() / 2);
  // Corners in drawing order: (min x, min y), (max x, min y), (max x, max y), (min x, max y).
  if (r > 0 && (cornerMask & 1)) {
    path.lineTo(x0, y0 + r);
    path.arcTo(QRectF(x0, y0, 2 * r, 2 * r), 180, -90);
  } else {
    path.lineTo(x0, y0);
  }
  if (r > 0 && (cornerMask & 2)) {
    path.lineTo(x1 - r, y0);
    path.arcTo(QRectF(x1 - 2 * r, y0, 2 * r, 2 * r), 90, -90);
  } else {
    path.lineTo(x1, y0);
  }
  if (r > 0 && (cornerMask & 8)) {
    path.lineTo(x1, y1 - r);
    path.arcTo(QRectF(x1 - 2 * r, y1 - 2 * r, 2 * r, 2 * r), 0, -90);
  } else {
    path.lineTo(x1, y1);
  }
  if (r > 0 && (cornerMask & 4)) {
    path.lineTo(x0 + r, y1);
    path.arcTo(QRectF(x0, y1 - 2 * r, 2 * r, 2 * r), 270, -90);
  } else {
    path.lineTo(x0, y1);
  }
  path.closeSubpath();
  return transform != nullptr ? transform->map(path) : path;
}

void drawInTransparencyLayer(QPainter& painter, const QRectF& area,
                             const std::function<void(QPainter&)>& draw, double opacity) {
  const QRect pixels = area.toAlignedRect();
  if (pixels.isEmpty() || !draw) return;
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  QImage image(pixels.size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  {
    QPainter inner(&image);
    inner.setRenderHints(painter.renderHints());
    inner.translate(-pixels.topLeft());
    draw(inner);
  }
  painter.save();
  painter.setOpacity(painter.opacity() * opacity);
  painter.drawImage(pixels.topLeft(), image);
  painter.restore();
}

void fillSourceAtop(QPainter& painter, const QRectF& rect, const QColor& color) {
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  painter.fillRect(rect, color);
  painter.restore();
}

QImage tintedImage(const QImage& image, const QColor& color) {
  QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&tinted);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(tinted.rect(), color);
  return tinted;
}

QColor blendedColor(const QColor& a, const QColor& b, double fraction) {
  const double t = std::clamp(fraction, 0.0, 1.0);
  const QColor ca = a.toRgb(), cb = b.toRgb();
  auto mix = [t](float x, float y) { return static_cast<float>(x + (y - x) * t); };
  return QColor::fromRgbF(mix(ca.redF(), cb.redF()), mix(ca.greenF(), cb.greenF()),
                          mix(ca.blueF(), cb.blueF()), mix(ca.alphaF(), cb.alphaF()));
}

QImage blurredAlpha(const QImage& source, double radius) {
  QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int r = static_cast<int>(std::ceil(radius / 2));
  if (r <= 0) return image;
  const int w = image.width(), h = image.height();
  std::vector<int> alpha(static_cast<std::size_t>(w) * h), tmp(alpha.size());
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) alpha[static_cast<std::size_t>(y) * w + x] = qAlpha(line[x]);
  }
  // Three box passes each way come close to a Gaussian.
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {
      int sum = 0;
      const std::size_t row = static_cast<std::size_t>(y) * w;
      for (int x = -r; x <= r; ++x) sum += alpha[row + std::clamp(x, 0, w - 1)];
      for (int x = 0; x < w; ++x) {
        tmp[row + x] = sum / (2 * r + 1);
        sum += alpha[row + std::min(x + r + 1, w - 1)] - alpha[row + std::max(x - r, 0)];
      }
    }
    for (int x = 0; x < w; ++x) {
      int sum = 0;
      for (int y = -r; y <= r; ++y) sum += tmp[static_cast<std::size_t>(std::clamp(y, 0, h - 1)) * w + x];
      for (int y = 0; y < h; ++y) {
        alpha[static_cast<std::size_t>(y) * w + x] = sum / (2 * r + 1);
        sum += tmp[static_cast<std::size_t>(std::min(y + r + 1, h - 1)) * w + x] -
               tmp[static_cast<std::size_t>(std::max(y - r, 0)) * w + x];
      }
    }
  }
  QImage result(w, h, QImage::Format_ARGB32_Premultiplied);
  result.setDevicePixelRatio(source.devicePixelRatio());
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int a = alpha[static_cast<std::size_t>(y) * w + x];
      line[x] = qRgba(0, 0, 0, a);
    }
  }
  return result;
}

}  // namespace tarnovel::platform::ui
