#include "platform/ui/Image.h"

#include "platform/ui/ImageCatalog.h"

#include <QtGui/QPainter>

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

}  // namespace tarnovel::platform::ui
