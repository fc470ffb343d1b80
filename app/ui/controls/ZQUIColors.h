#pragma once

// The named colours of the application's own controls and dark views, and
// the colour arithmetic they share. The controls take their colours from
// here rather than from the desktop's theme, so that the dark screens look
// the same whatever the desktop wears.
//
//   bezel->setBackgroundColor(zq_controlBackgroundColor());
//   QColor hover = zq_highlightWithLevel(zq_controlBackgroundColor(), 0.1);
//   QColor shadow = clampToMinLuma(gel, 0, 0.6);
//   QColor box = zq_mediumBoxColor(this);           // by the look of the widget drawing
//
// The accent colours follow the highlight colour of the application's
// palette; the two derived from it are cached and made again after a
// palette change (Qt's ApplicationPaletteChange). Any thread may read the
// colours; the cache is locked.

#include <QtGui/QColor>

class QWidget;

namespace tarnovel {

QColor zq_activeSelectionColor();
QColor zq_inactiveSelectionColor();
QColor zq_controlForegroundColor();
QColor zq_controlBackgroundColor();
QColor zq_disabledControlBackgroundColor();
QColor zq_focussedControlBackgroundColor();
QColor zq_selectedControlBackgroundColor();
QColor zq_selectedControlBackgroundColorInsideBox();
QColor zq_inactiveSelectedControlBackgroundColor();
QColor zq_highlightedControlBackgroundColor();
QColor zq_controlBackgroundColorInsideBox();
QColor zq_disabledControlBackgroundColorInsideBox();
// The accent colour of the application (its palette's highlight).
QColor zq_UIAccentColorDark();
QColor zq_UIAccentColorLight();
// The accent colour a little darker and more saturated.
QColor zq_UIAccentColorDarker();
// A pale tint of the accent colour.
QColor zq_lighterUIAccentColor();
// For the look of the widget being drawn (the light look without one).
QColor zq_mediumBoxColor(const QWidget* drawing = nullptr);
QColor zq_strongBoxColor(const QWidget* drawing = nullptr);
QColor zq_HUDInnerBorderColor();
QColor zq_wheelBackgroundColor();
QColor zq_beamLayoutBackgroundColor();
QColor zq_mothballColor();
QColor zq_defaultHandleColor();
QColor zq_inactiveHandleColor();
QColor zq_fadeDurationColor();
QColor zq_presetUpdateButtonColor();

// A grey of whiteness w and alpha a.
inline QColor zq_white(double white, double alpha) {
  return QColor::fromRgbF(static_cast<float>(white), static_cast<float>(white), static_cast<float>(white),
                          static_cast<float>(alpha));
}

// The colour blended with white (highlight) or black (shadow) by the level
// (0 gives the colour, 1 white or black).
QColor zq_highlightWithLevel(const QColor& color, double level);
QColor zq_shadowWithLevel(const QColor& color, double level);

// 0.299 R + 0.587 G + 0.114 B. A colour of another model than RGB is
// reported ("Invalid color space") and read as its RGB form.
double luma(const QColor& color);
// The colour with the same chroma and its luma limited to [minimum,
// maximum] (the minimum when the two cross), opaque; the components are
// not limited to 0...1 (an extended RGB colour can result).
QColor clampToMinLuma(const QColor& color, double minimumLuma, double maximumLuma);

}  // namespace tarnovel
