#pragma once

// The application's own mouse cursors that are drawn in code: white shapes
// with a black outline over a soft shadow (resize arrows at any angle, bold
// resize arrows, a plus sign, a four-way arrow, elevator arrows) and a thin
// blue crosshair. Each is made on first use and kept; the angle-dependent
// one keeps the last cursor and makes a new one only for an angle more than a
// degree away from it.
//
//   view->setCursor(ZQCursors::whiteResizeCursorWithAngle(handleAngle));
//
// Main thread only.

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtGui/QCursor>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>

namespace tarnovel {

enum class ZQCursorShape { resizeArrow, boldResizeArrow, plus, fourWayArrow, elevatorArrows };

// The outline of a shape, about its centre, y up, not rotated.
QPainterPath ZQCursorShapePath(ZQCursorShape shape);
// The shape drawn white with a black outline, rotated by the angle
// (degrees, anticlockwise), centred in an image of the size (points), over
// a shadow 1 point down of the given darkness.
QImage ZQDrawnCursorImage(ZQCursorShape shape, QSizeF size, double degrees, double shadowAlpha);

namespace ZQCursors {
const QCursor& whiteResizeHorizontallyCursor();
const QCursor& whiteResizeVerticallyCursor();
const QCursor& whiteResizeDiagonallyUpCursor();
const QCursor& whiteResizeDiagonallyDownCursor();
const QCursor& whiteResizeCursorWithAngle(double degrees);
const QCursor& whiteBoldResizeHorizontallyCursor();
const QCursor& whiteBoldResizeVerticallyCursor();
const QCursor& whiteCrosshairCursor();
const QCursor& whiteMoveCursor();
const QCursor& whiteElevatorArrowsCursor();
const QCursor& coloredCrosshairCursor();
// Pictures of the catalogue.
const QCursor& resizeHorizontallyCursor();
const QCursor& resizeVerticallyCursor();
const QCursor& resizeDiagonallyUpCursor();
const QCursor& resizeDiagonallyDownCursor();
const QCursor& moveCursor();
const QCursor& whiteRotationCursorWithAngle(double degrees);
const QCursor& whiteControlPointCursor();
// A missing picture stops the program: these two are part of the application.
const QCursor& getInfoCursor();
const QCursor& showPropertiesCursor();
}  // namespace ZQCursors

}  // namespace tarnovel
