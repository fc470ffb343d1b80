#include "app/ui/controls/ZQDrawingUtilities.h"

#include "platform/log/Assert.h"
#include "platform/ui/PaintHelpers.h"

#include <QtGui/QPainter>

#include <map>
#include <mutex>
#include <tuple>

namespace tarnovel {

using platform::ui::Image;

QPainterPath ZQCreateRoundedRectPath(std::uint64_t cornerMask, const QTransform* transform, double radius,
                                     const QRectF& rect) {
  return platform::ui::roundedRectPath(rect, radius, static_cast<unsigned>(cornerMask & 15), transform);
}

Image makeCheckboxImageWithSize(QSizeF size, std::int64_t state, bool highlighted) {
  platform::softAssert(size.width() > 0 && size.height() > 0,
                       "A checkbox picture needs a size with an area, not", size.width(), "x", size.height());
  const double cornerFraction = 0.375;  // 6 points on a 16-point box
  return Image::withDrawingHandler(
      size,
      [state, highlighted, cornerFraction](QPainter& painter, const QRectF& rect) {
        // Drawn as one picture of its own, so that the source-atop fills
        // touch only the checkbox, never what lies below it.
        platform::ui::drawInTransparencyLayer(painter, rect, [&](QPainter& image) {
          image.setRenderHint(QPainter::Antialiasing);
          const double radius = cornerFraction * rect.width();
          QPainterPath box;
          box.addRoundedRect(rect, radius, radius);
          image.fillPath(box, QColor::fromRgbF(1, 1, 1, state != 0 ? 0.7f : 0.4f));
          if (state != 0) {
            const Image mark = Image::named(state == -1 ? "DashTemplate" : "CheckmarkTemplate");
            platform::ui::drawInTransparencyLayer(image, rect, [&](QPainter& layer) {
              mark.draw(layer, rect);
              platform::ui::fillSourceAtop(layer, rect, Qt::black);
            });
          }
          if (highlighted) platform::ui::fillSourceAtop(image, rect, QColor::fromRgbF(0, 0, 0, 0.3f));
        });
      },
      false, "Checkbox");
}

Image checkboxImageWithSize(QSizeF size, std::int64_t state, bool highlighted) {
  using Key = std::tuple<double, double, std::int64_t, bool>;
  static std::mutex lock;
  static std::map<Key, Image> cache;
  const Key key{size.width(), size.height(), state, highlighted};
  std::lock_guard guard(lock);
  auto [entry, inserted] = cache.try_emplace(key);
  if (inserted) entry->second = makeCheckboxImageWithSize(size, state, highlighted);
  return entry->second;
}

}  // namespace tarnovel
