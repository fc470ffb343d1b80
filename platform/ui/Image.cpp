#include "platform/ui/Image.h"

#include "platform/ui/ImageCatalog.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tarnovel::platform::ui {

struct Image::Rep {
  enum class Kind { catalogue, bitmap, handler };
  Kind kind = Kind::bitmap;
  bool symbol = false;
  bool isTemplate = false;
  std::string name;
  QSizeF size;
  QImage bitmap;
  DrawingHandler handler;
  // The rendered bitmap of a drawing, made on first request.
  mutable std::mutex renderedLock;
  mutable QImage rendered;
};

Image Image::named(std::string_view name) {
  const ImageCatalog& catalog = ImageCatalog::shared();
  if (!catalog.contains(name)) {
    catalog.naturalSize(name);  // logs the unknown name once
    return {};
  }
  auto rep = std::make_shared<Rep>();
  rep->kind = Rep::Kind::catalogue;
  rep->name = std::string(name);
  rep->size = catalog.naturalSize(name);
  rep->isTemplate = ImageCatalog::isTemplate(name);
  if (rep->size.isEmpty()) return {};
  return Image(std::move(rep));
}

Image Image::symbol(std::string_view name) {
  const ImageCatalog& catalog = ImageCatalog::shared();
  if (!catalog.contains(name, true)) {
    catalog.naturalSize(name, true);
    return {};
  }
  auto rep = std::make_shared<Rep>();
  rep->kind = Rep::Kind::catalogue;
  rep->symbol = true;
  rep->name = std::string(name);
  rep->size = catalog.naturalSize(name, true);
  rep->isTemplate = true;
  if (rep->size.isEmpty()) return {};
  return Image(std::move(rep));
}

Image Image::fromImage(QImage image, bool isTemplate, std::string name) {
  if (image.isNull()) return {};
  auto rep = std::make_shared<Rep>();
  rep->kind = Rep::Kind::bitmap;
  rep->size = image.deviceIndependentSize();
  rep->bitmap = std::move(image);
  rep->isTemplate = isTemplate;
  rep->name = std::move(name);
  return Image(std::move(rep));
}

Image Image::withDrawingHandler(QSizeF size, DrawingHandler handler, bool isTemplate, std::string name) {
  if (!handler) return {};
  auto rep = std::make_shared<Rep>();
  rep->kind = Rep::Kind::handler;
  rep->size = size;
  rep->handler = std::move(handler);
  rep->isTemplate = isTemplate;
  rep->name = std::move(name);
  return Image(std::move(rep));
}

QSizeF Image::size() const {
  return rep_ ? rep_->size : QSizeF();
}

bool Image::isTemplate() const {
  return rep_ && rep_->isTemplate;
}

const std::string& Image::name() const {
  static const std::string none;
  return rep_ ? rep_->name : none;
}

void Image::draw(QPainter& painter, const QRectF& rect, double opacity) const {
  if (!rep_ || rect.isEmpty() || opacity <= 0) return;
  painter.save();
  painter.setOpacity(painter.opacity() * opacity);
  switch (rep_->kind) {
    case Rep::Kind::catalogue:
      ImageCatalog::shared().draw(rep_->name, rep_->symbol, painter, rect);
      break;
    case Rep::Kind::bitmap:
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(rect, rep_->bitmap);
      break;
    case Rep::Kind::handler:
      rep_->handler(painter, rect);
      break;
  }
  painter.restore();
}

QImage Image::render(QSizeF size, double devicePixelRatio) const {
  const QSize pixels = (size * devicePixelRatio).toSize();
  if (!rep_ || pixels.isEmpty()) return {};
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  image.setDevicePixelRatio(devicePixelRatio);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QRectF(QPointF(0, 0), size));
  }
  return image;
}

QImage Image::bitmap() const {
  return rep_ && rep_->kind == Rep::Kind::bitmap ? rep_->bitmap : QImage();
}

QImage Image::bitmapRepresentation() const {
  if (!rep_) return {};
  if (rep_->kind == Rep::Kind::bitmap) return rep_->bitmap;
  std::lock_guard lock(rep_->renderedLock);
  if (rep_->rendered.isNull()) {
    double ratio = 1;
    for (const QScreen* screen : QGuiApplication::screens())
      ratio = std::max(ratio, screen->devicePixelRatio());
    // Whole pixels, halves away from zero, as the size in points times the ratio.
    const QSizeF pixels(std::round(rep_->size.width() * ratio), std::round(rep_->size.height() * ratio));
    rep_->rendered = render(pixels / ratio, ratio);
  }
  return rep_->rendered;
}

}  // namespace tarnovel::platform::ui
