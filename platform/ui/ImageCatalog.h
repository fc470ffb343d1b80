#pragma once

// The application's images by name: named images ("Menu/LampOn",
// "Toolbar/Group", "CheckmarkTemplate") and system-symbol images ("gear",
// "lock.open", "chevron.right"), all our own SVG drawings in
// resources/images/ (symbols in resources/images/symbols/). Most are
// templates: black drawings whose shape counts, tinted when drawn with the
// colour of the text around them (or the colour asked for); a few are
// drawings in colour shown as they are (the fixture pictures "Fixtures/...",
// the rainbow and the random-colour symbols: isTemplate).
//
//   item->setImage(ImageCatalog::shared().named("Menu/LampOn"));
//   QIcon gear = ImageCatalog::shared().symbol("gear");
//   QImage mark = ImageCatalog::shared().image("CheckmarkTemplate", QSize(12, 12), Qt::black);
//
// An unknown name gives a null icon and image and is logged once. Main
// thread (the drawings are read once and kept).

#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QImage>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;
class QSvgRenderer;

namespace tarnovel::platform::ui {

class ImageCatalog {
 public:
  static ImageCatalog& shared();
  ~ImageCatalog();

  // The names of the table.
  static const std::vector<std::string>& namedImageNames();
  static const std::vector<std::string>& symbolNames();

  QIcon named(std::string_view name) const;
  QIcon symbol(std::string_view name) const;
  // The drawing at the size (points) and pixel ratio, tinted with the colour
  // (none: black); a symbol when `symbol` is set.
  QImage image(std::string_view name, QSize size, std::optional<QColor> tint = std::nullopt,
               double devicePixelRatio = 1, bool symbol = false) const;
  bool contains(std::string_view name, bool symbol = false) const;
  // Whether the drawing is a template (a black shape tinted where it is
  // drawn); the few coloured drawings (colour symbols, the rainbow) are not.
  static bool isTemplate(std::string_view name, bool symbol = false);
  // The drawing's own size in points (empty for an unknown name).
  QSizeF naturalSize(std::string_view name, bool symbol = false) const;
  // Draws the drawing stretched into the rectangle with the painter's state.
  void draw(std::string_view name, bool symbol, QPainter& painter, const QRectF& rect) const;

 private:
  ImageCatalog() = default;
  QSvgRenderer* renderer(std::string_view name, bool symbol) const;
  QIcon icon(std::string_view name, bool symbol) const;

  mutable std::map<std::string, QSvgRenderer*, std::less<>> renderers_;
  mutable std::map<std::string, QIcon, std::less<>> icons_;
};

}  // namespace tarnovel::platform::ui
