#include "TarnovelBase/ImageHelpers.h"

#include "platform/log/Assert.h"

#include <QColorSpace>
#include <QPainter>

#include <climits>
#include <cmath>

namespace tarnovel {

using platform::Rect;
using platform::Size;
using platform::softAssert;

std::optional<QImage> singleResolutionImage(Size size, bool flipped,
                                            const std::function<void(QPainter&, const Rect&)>& handler) {
  bool valid = static_cast<bool>(softAssert(size.width >= 1.0, "An image needs a width of at least 1"));
  valid = softAssert(size.height >= 1.0, "An image needs a height of at least 1") && valid;
  if (!valid) return std::nullopt;
  const double width = std::round(size.width);
  const double height = std::round(size.height);
  // QImage refuses sizes it cannot hold (and allocations that fail) with a null image.
  if (width > INT_MAX || height > INT_MAX) return std::nullopt;
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGBA8888_Premultiplied);
  if (image.isNull()) return std::nullopt;
  image.fill(Qt::transparent);
  if (handler) {
    QPainter painter(&image);
    if (!flipped) painter.setTransform(QTransform(1, 0, 0, -1, 0, height));
    handler(painter, Rect{{0, 0}, size});
  }
  return image;
}

std::optional<QImage> bitmapWithMaximumPixels(const QImage& image, int maxWidth, int maxHeight) {
  bool valid = static_cast<bool>(softAssert(maxWidth > 0, "The largest width must be above 0"));
  valid = softAssert(maxHeight > 0, "The largest height must be above 0") && valid;
  if (!valid) return std::nullopt;
  if (image.width() <= maxWidth && image.height() <= maxHeight) return image;
  const double scale = std::min(double(maxWidth) / image.width(), double(maxHeight) / image.height());
  const int width = static_cast<int>(std::round(image.width() * scale));
  const int height = static_cast<int>(std::round(image.height() * scale));
  if (width <= 0 || height <= 0) return std::nullopt;
  QImage scaled(width, height, QImage::Format_ARGB32_Premultiplied);
  if (scaled.isNull()) return std::nullopt;
  scaled.setColorSpace(image.colorSpace());
  scaled.fill(Qt::transparent);
  {
    QPainter painter(&scaled);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(0, 0, width, height), image);
  }
  return scaled;
}

std::optional<QImage> imageWithMaximumSize(const QImage& image, Size maxSize) {
  if (!softAssert(maxSize.width > 0.0 && maxSize.height > 0.0, "The largest size must be above 0 both ways"))
    return std::nullopt;
  if (image.isNull()) return image;
  auto whole = [](double side) { return side >= INT_MAX ? INT_MAX : static_cast<int>(side); };
  return bitmapWithMaximumPixels(image, whole(maxSize.width), whole(maxSize.height));
}

QImage imageWithNormalizedSize(const QImage& image) {
  if (image.devicePixelRatio() == 1.0) return image;
  QImage copy = image.copy();
  copy.setDevicePixelRatio(1.0);
  return copy;
}

std::optional<QImage> imageWithSizeFilledWithColor(Size size, const QColor& color) {
  if (!softAssert(size.width > 0 && size.height > 0, "An image needs a size above 0 both ways"))
    return std::nullopt;
  const double width = std::ceil(size.width);
  const double height = std::ceil(size.height);
  if (width > INT_MAX || height > INT_MAX) return std::nullopt;
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::nullopt;
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.fillRect(QRectF(0, 0, width, height), color);
  return image;
}

const QImage& emptyImage() {
  static const QImage image = [] {
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(Qt::transparent);
    return pixel;
  }();
  return image;
}

const std::array<QColor, 2>& CTOIconColors() {
  static const std::array<QColor, 2> colors{QColor::fromRgbF(1, 1, 1),
                                            QColor::fromRgbF(1, 245 / 255.f, 224 / 255.f)};
  return colors;
}

const std::array<QColor, 2>& CTBIconColors() {
  static const std::array<QColor, 2> colors{QColor::fromRgbF(1, 1, 1), QColor::fromRgbF(0.92f, 0.957f, 1)};
  return colors;
}

const std::array<QColor, 2>& ultravioletIconColors() {
  static const std::array<QColor, 2> colors{QColor::fromHsvF(0.7f, 1, 0.7f), QColor(Qt::black)};
  return colors;
}

}  // namespace tarnovel
