#pragma once

// Every colour of the colour model drawn as a swatch: plain colours fill
// the rectangle; colours that are no single colour (colour correction,
// ultraviolet, numbered colours, random, sound-controlled and rainbow
// colours, splits) draw a symbol and, with the labels option, a short
// label (the gel's number, "CTO" with its temperature, "UV", the number).
//
//   ZQColorDrawInRect(*gel, painter, swatchRect, QPainter::CompositionMode_SourceOver,
//                     ZQColorDrawingOptionLabels);
//   ZQColorDrawInRect(*numbered, painter, r, QPainter::CompositionMode_SourceOver,
//                     ZQColorDrawingOptionLabels | ZQColorDrawingOptionDarkBackground);
//
// The painter's coordinates are Qt's (y down); "lower right" is as seen.
// Whatever composition mode a kind sets, it leaves source-over behind.
// Main thread (labels use the application's fonts).

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QPainter>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tarnovel {

class ZQColor;

using ZQColorDrawingOptions = std::uint64_t;
// Labels and symbol overlays; without it only the background is drawn.
inline constexpr ZQColorDrawingOptions ZQColorDrawingOptionLabels = 1;
// The swatch stands on a dark background: a numbered colour draws its
// number in the control foreground colour, without its white plate.
inline constexpr ZQColorDrawingOptions ZQColorDrawingOptionDarkBackground = 2;

void ZQColorDrawInRect(const ZQColor& color, QPainter& painter, const QRectF& rect,
                       QPainter::CompositionMode operation, ZQColorDrawingOptions options);

// The rectangle in the first colour with its lower-right half (below the
// rising diagonal) in the second. Exactly two colours (else reported, and
// nothing is drawn).
void ZQColorDrawTwoColorBackground(QPainter& painter, const std::vector<QColor>& colors, const QRectF& rect);
// One or two centred lines of text, vertically centred a little high.
void ZQColorDrawSingleLineLabel(QPainter& painter, std::string_view label, const QRectF& rect,
                                const QColor& color);
void ZQColorDrawDoubleLineLabel(QPainter& painter, std::string_view label, const QRectF& rect,
                                const QColor& color);
// A gel's number in the lower part of the swatch; with a shadow of the gel's
// colour (darkened to luma 0.6 at most) when asked.
void ZQColorDrawIndexLabel(QPainter& painter, std::string_view label, const QRectF& rect, const QColor& color,
                           bool wantsShadow, const QColor& gelColor);
// A numbered colour's number, bold 18.
void ZQColorDrawNumericLabel(QPainter& painter, std::string_view label, const QRectF& rect,
                             const QColor& color);

}  // namespace tarnovel
