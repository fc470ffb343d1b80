#pragma once

// The application's images by name: named images ("Menu/LampOn",
// "Toolbar/Group", "CheckmarkTemplate") and system-symbol images ("gear",
// "lock.open", "chevron.right"), all our own SVG drawings in
// resources/images/ (symbols in resources/images/symbols/). They are
// templates: black drawings whose shape counts, tinted when drawn with the
// colour of the text around them (or the colour asked for).
//
//   item->setImage(ImageCatalog::shared().named("Menu/LampOn"));
//   QIcon gear = ImageCatalog::shared().symbol("gear");
//   QImage mark = ImageCatalog::shared().image("CheckmarkTemplate", QSize(12, 12), Qt::black);
//
// An unknown name gives a null icon and image and is logged once. Main
// thread (the drawings are read once and kept).

#include <QtCore/QSize>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QImage>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

 private:
  ImageCatalog() = default;
  QSvgRenderer* renderer(std::string_view name, bool symbol) const;
  QIcon icon(std::string_view name, bool symbol) const;

  mutable std::map<std::string, QSvgRenderer*, std::less<>> renderers_;
  mutable std::map<std::string, QIcon, std::less<>> icons_;
};

}  // namespace tarnovel::platform::ui
