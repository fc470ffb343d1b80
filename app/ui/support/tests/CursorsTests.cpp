// The drawn cursors: hot spots, shapes, the angle cursor's reuse, and a
// picture of every cursor.

#include "app/ui/support/ZQCursors.h"
#include "platform/ui/Window.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

#include <functional>

namespace tarnovel {
namespace {

class CursorsTests : public test::UiTest {};

TEST_F(CursorsTests, HotSpotsSitAtTheShapesCentres) {
  struct Case {
    const char* name;
    const QCursor& cursor;
    QSize size;
    QPoint hotSpot;
  };
  const Case cases[] = {
      {"resize H", ZQCursors::whiteResizeHorizontallyCursor(), {26, 26}, {13, 13}},
      {"resize V", ZQCursors::whiteResizeVerticallyCursor(), {26, 26}, {13, 13}},
      {"bold H", ZQCursors::whiteBoldResizeHorizontallyCursor(), {30, 30}, {15, 15}},
      {"crosshair", ZQCursors::whiteCrosshairCursor(), {22, 22}, {11, 11}},
      {"move", ZQCursors::whiteMoveCursor(), {26, 26}, {13, 13}},
      {"elevator", ZQCursors::whiteElevatorArrowsCursor(), {24, 24}, {12, 12}},
      {"coloured crosshair", ZQCursors::coloredCrosshairCursor(), {15, 15}, {7, 7}},
      {"resize H picture", ZQCursors::resizeHorizontallyCursor(), {24, 24}, {12, 12}},
      {"move picture", ZQCursors::moveCursor(), {24, 24}, {12, 12}},
      {"control point", ZQCursors::whiteControlPointCursor(), {20, 20}, {3, 3}},
      {"get info", ZQCursors::getInfoCursor(), {26, 26}, {13, 11}},
      {"show properties", ZQCursors::showPropertiesCursor(), {26, 26}, {13, 11}},
      {"rotation", ZQCursors::whiteRotationCursorWithAngle(0), {26, 26}, {13, 13}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.cursor.pixmap().size(), c.size) << c.name;
    EXPECT_EQ(c.cursor.hotSpot(), c.hotSpot) << c.name;
  }
  const QImage crosshair = ZQCursors::coloredCrosshairCursor().pixmap().toImage();
  EXPECT_EQ(crosshair.pixelColor(0, 7), QColor(0, 122, 255));
  EXPECT_EQ(crosshair.pixelColor(7, 14), QColor(0, 122, 255));
  EXPECT_EQ(crosshair.pixelColor(0, 0).alpha(), 0);
}

TEST_F(CursorsTests, ShapesAreWhiteOutlinedAndTurnWithTheirAngle) {
  // The horizontal arrow's tips lie on the horizontal middle; turned by 90
  // degrees they lie on the vertical one.
  const QImage horizontal = ZQDrawnCursorImage(ZQCursorShape::resizeArrow, {26, 26}, 0, 0.7);
  const QImage vertical = ZQDrawnCursorImage(ZQCursorShape::resizeArrow, {26, 26}, 90, 0.7);
  EXPECT_EQ(horizontal.pixelColor(13, 13), QColor(Qt::white));
  EXPECT_EQ(horizontal.pixelColor(6, 13), QColor(Qt::white));  // inside the left head
  EXPECT_LT(horizontal.pixelColor(13, 6).alpha(), 200);        // nothing drawn above the shaft
  EXPECT_EQ(vertical.pixelColor(13, 6), QColor(Qt::white));
  EXPECT_LT(vertical.pixelColor(6, 13).alpha(), 200);
  // The outline is dark: somewhere an opaque pixel is far from white
  // (the 1-point line falls between pixels, so it shows as dark grey).
  int darkest = 255;
  for (int x = 0; x < 26; ++x)
    for (int y = 0; y < 26; ++y)
      if (horizontal.pixelColor(x, y).alpha() > 200)
        darkest = std::min(darkest, horizontal.pixelColor(x, y).value());
  EXPECT_LT(darkest, 140);

  // 30, then 30.5 (within a degree: the same), then 32: two cursors.
  const qint64 first = ZQCursors::whiteResizeCursorWithAngle(30).pixmap().cacheKey();
  EXPECT_EQ(ZQCursors::whiteResizeCursorWithAngle(30.5).pixmap().cacheKey(), first);
  EXPECT_NE(ZQCursors::whiteResizeCursorWithAngle(32).pixmap().cacheKey(), first);
}

TEST_F(CursorsTests, EveryCursor) {
  const std::vector<std::pair<const char*, std::function<const QCursor&()>>> cursors{
      {"resize H", [] -> const QCursor& { return ZQCursors::whiteResizeHorizontallyCursor(); }},
      {"resize V", [] -> const QCursor& { return ZQCursors::whiteResizeVerticallyCursor(); }},
      {"diag up", [] -> const QCursor& { return ZQCursors::whiteResizeDiagonallyUpCursor(); }},
      {"diag down", [] -> const QCursor& { return ZQCursors::whiteResizeDiagonallyDownCursor(); }},
      {"20°", [] -> const QCursor& { return ZQCursors::whiteResizeCursorWithAngle(20); }},
      {"bold H", [] -> const QCursor& { return ZQCursors::whiteBoldResizeHorizontallyCursor(); }},
      {"bold V", [] -> const QCursor& { return ZQCursors::whiteBoldResizeVerticallyCursor(); }},
      {"crosshair", [] -> const QCursor& { return ZQCursors::whiteCrosshairCursor(); }},
      {"move", [] -> const QCursor& { return ZQCursors::whiteMoveCursor(); }},
      {"elevator", [] -> const QCursor& { return ZQCursors::whiteElevatorArrowsCursor(); }},
      {"blue cross", [] -> const QCursor& { return ZQCursors::coloredCrosshairCursor(); }},
      {"pic H", [] -> const QCursor& { return ZQCursors::resizeHorizontallyCursor(); }},
      {"pic V", [] -> const QCursor& { return ZQCursors::resizeVerticallyCursor(); }},
      {"pic up", [] -> const QCursor& { return ZQCursors::resizeDiagonallyUpCursor(); }},
      {"pic down", [] -> const QCursor& { return ZQCursors::resizeDiagonallyDownCursor(); }},
      {"pic move", [] -> const QCursor& { return ZQCursors::moveCursor(); }},
      {"rotate 30°", [] -> const QCursor& { return ZQCursors::whiteRotationCursorWithAngle(30); }},
      {"ctrl point", [] -> const QCursor& { return ZQCursors::whiteControlPointCursor(); }},
      {"get info", [] -> const QCursor& { return ZQCursors::getInfoCursor(); }},
      {"properties", [] -> const QCursor& { return ZQCursors::showPropertiesCursor(); }},
  };
  QImage sheet(static_cast<int>(cursors.size()) * 60, 70, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(QColor(90, 90, 90));
  {
    QPainter painter(&sheet);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    for (std::size_t i = 0; i < cursors.size(); ++i) {
      const QCursor& cursor = cursors[i].second();
      const int x = static_cast<int>(i) * 60;
      painter.drawPixmap(x + 30 - cursor.hotSpot().x(), 25 - cursor.hotSpot().y(), cursor.pixmap());
      painter.fillRect(x + 29, 24, 2, 2, Qt::red);  // the hot spot
      painter.drawText(QRect(x, 52, 60, 14), Qt::AlignCenter, cursors[i].first);
    }
  }
  auto* label = new QLabel();
  label->setPixmap(QPixmap::fromImage(sheet));
  label->resize(sheet.size());
  auto* window = makeWindow(sheet.size(), "Cursors");
  window->setContentView(label);
  processEvents();
  EXPECT_FALSE(test::writeScreenshot(window, "Cursors").empty());
}

}  // namespace
}  // namespace tarnovel
