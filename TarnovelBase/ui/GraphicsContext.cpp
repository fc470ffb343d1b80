#include "TarnovelBase/ui/GraphicsContext.h"

#include "platform/ui/PaintHelpers.h"

#include <QtGui/QPainter>

namespace tarnovel {

void zq_doWithSavedGraphicsState(QPainter& painter, const std::function<void()>& block) {
  if (!block) return;
  painter.save();
  block();
  painter.restore();
}

void zq_drawInContext(QPainter& painter, const QRectF& bounds, bool flipped,
                      const std::function<void(QPainter&)>& block) {
  if (!block) return;
  painter.save();
  if (!flipped) {
    painter.translate(0, bounds.top() + bounds.bottom());
    painter.scale(1, -1);
  }
  block(painter);
  painter.restore();
}

void zq_doWithTransparencyLayer(QPainter& painter, const std::function<void(QPainter&)>& block) {
  if (!block) return;
  // The whole device, in the painter's current coordinates.
  const QRectF area = painter.transform().inverted().mapRect(QRectF(painter.viewport()));
  platform::ui::drawInTransparencyLayer(painter, area, block);
}

void zq_withTransparencyLayerInRect(QPainter& painter, const QRectF& rect,
                                    const std::function<void(QPainter&)>& block) {
  if (!block) return;
  platform::ui::drawInTransparencyLayer(painter, rect, block);
}

}  // namespace tarnovel
