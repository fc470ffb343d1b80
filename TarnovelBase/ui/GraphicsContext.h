#pragma once

// Scopes around drawing code: a saved painter state, a drawing written with
// y up (as the controls' geometry is given) in a painter whose y runs down,
// and transparency layers (what is drawn inside is put down as one image,
// so compositing modes used inside affect only it).
//
//   zq_doWithSavedGraphicsState(painter, [&] { painter.setOpacity(0.5); ... });
//   zq_drawInContext(painter, layer.bounds(), false, [&](QPainter& p) { ... });   // y up inside
//   zq_withTransparencyLayerInRect(painter, rect, [&](QPainter& p) { ... });
//
// A missing block does nothing. Any thread that owns the painter.

#include <QtCore/QRectF>

#include <functional>

class QPainter;

namespace tarnovel {

void zq_doWithSavedGraphicsState(QPainter& painter, const std::function<void()>& block);

// Runs the block with the painter's state saved; unless flipped, the
// coordinates inside have their origin at the bounds' lower-left corner and
// y growing upwards.
void zq_drawInContext(QPainter& painter, const QRectF& bounds, bool flipped,
                      const std::function<void(QPainter&)>& block);

// A transparency layer over everything the painter can draw on, or over the rectangle.
void zq_doWithTransparencyLayer(QPainter& painter, const std::function<void(QPainter&)>& block);
void zq_withTransparencyLayerInRect(QPainter& painter, const QRectF& rect,
                                    const std::function<void(QPainter&)>& block);

}  // namespace tarnovel
