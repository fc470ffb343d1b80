#pragma once

// A picture that draws itself at any size and pixel density: a drawing of
// the image catalogue, a bitmap, or a drawing handler run each time the
// image is drawn. Controls hold Images where a picture is a property (a
// button's image, a cell's icon) and draw them into the rectangle the
// layout gave them.
//
//   Image arrow = Image::named("MenuArrowDownTemplate");     // a template: only its shape counts
//   Image swatch = Image::withDrawingHandler({16, 16}, [](QPainter& p, const QRectF& r) {
//     p.fillRect(r, Qt::red);
//   });
//   arrow.draw(painter, QRectF(4, 4, 9, 5));                  // stretched into the rectangle
//
// A template image is a black drawing whose shape counts; the code drawing
// it tints it (PaintHelpers.h: fillSourceAtop inside a transparency layer).
// Images are values; copies share the picture, and two Images are equal
// when they share it (the same image object, not equal pixels).
//
// Bitmaps and handler drawings may be drawn on any thread; catalogue
// drawings on the main thread (the catalogue reads its files there), and so
// is a catalogue drawing's bitmapRepresentation made.

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QPainter;

namespace tarnovel::platform::ui {

class Image {
 public:
  using DrawingHandler = std::function<void(QPainter& painter, const QRectF& destination)>;

  // No image.
  Image() = default;

  // A drawing of the image catalogue at its own size; none for an unknown
  // name (logged once by the catalogue). Templates unless the catalogue
  // names the drawing a coloured one.
  static Image named(std::string_view name);
  static Image symbol(std::string_view name);
  // A bitmap; its size in points is its pixel size over its pixel ratio.
  static Image fromImage(QImage image, bool isTemplate = false, std::string name = {});
  // A drawing made by the handler every time the image is drawn, into the
  // destination rectangle it is drawn into.
  static Image withDrawingHandler(QSizeF size, DrawingHandler handler, bool isTemplate = false,
                                  std::string name = {});

  bool isNull() const { return rep_ == nullptr; }
  explicit operator bool() const { return rep_ != nullptr; }
  // The size in points (empty for none).
  QSizeF size() const;
  bool isTemplate() const;
  // The catalogue name, or the name given; "" for none.
  const std::string& name() const;

  // Draws the whole image stretched into the rectangle, with the painter's
  // composition mode and the opacity (times the painter's).
  void draw(QPainter& painter, const QRectF& rect, double opacity = 1) const;
  // The image as a bitmap of the size in points at the pixel ratio; a null
  // image for none or an empty size.
  QImage render(QSizeF size, double devicePixelRatio = 1) const;
  // The bitmap the image was made from; null for a drawing.
  QImage bitmap() const;
  // The bitmap, or for a drawing the drawing rendered once at the largest
  // pixel ratio of the screens (1 without screens) and kept with the image
  // (copies share it).
  QImage bitmapRepresentation() const;

  friend bool operator==(const Image& a, const Image& b) { return a.rep_ == b.rep_; }

  struct Rep;

 private:
  explicit Image(std::shared_ptr<const Rep> rep) : rep_(std::move(rep)) {}
  std::shared_ptr<const Rep> rep_;
};

}  // namespace tarnovel::platform::ui
