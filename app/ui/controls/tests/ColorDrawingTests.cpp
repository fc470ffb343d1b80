#include "app/ui/controls/ZQColorDrawing.h"

#include "TarnovelBase/ZQColor.h"
#include "platform/log/Log.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarnovel {
namespace {

class ColorDrawingTests : public test::UiTest {
 protected:
  // A swatch drawn over grey (so that untouched pixels show).
  static QImage swatch(const ZQColor& color, ZQColorDrawingOptions options, QSize size = QSize(60, 60),
                       QPainter::CompositionMode operation = QPainter::CompositionMode_SourceOver) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    ZQColorDrawInRect(color, painter, QRectF(QPointF(0, 0), QSizeF(size)), operation, options);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    return image;
  }
  // The rows holding pixels that pass the test.
  static std::pair<int, int> rowsWhere(const QImage& image, const std::function<bool(QColor)>& test) {
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (test(image.pixelColor(x, y))) {
          if (first < 0) first = y;
          last = y;
        }
    return {first, last};
  }
  static int countWhere(const QImage& image, const std::function<bool(QColor)>& test) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) count += test(image.pixelColor(x, y));
    return count;
  }
};

QColor ultravioletColor() {
  return QColor::fromHsvF(0.7f, 1, 0.7f).toRgb();
}

bool isBlack(QColor c) {
  return c.lightness() < 40;
}
bool isWhite(QColor c) {
  return c.lightness() > 230;
}

TEST_F(ColorDrawingTests, PlainColoursFillAndNumberedColoursNeedTheirLabels) {
  const QImage red =
      swatch(*ZQColor::colorWithRed(1, 0, 0), 0, QSize(20, 20), QPainter::CompositionMode_Source);
  EXPECT_EQ(red.pixelColor(10, 10), QColor(255, 0, 0));
  const QImage cmy = swatch(*ZQColor::colorWithCyan(1, 0, 0), 0, QSize(20, 20));
  EXPECT_EQ(cmy.pixelColor(10, 10).red(), 0);

  auto twelve = ZQColor::numericColorWithNumber(12);
  const QImage bare = swatch(*twelve, 0);
  EXPECT_EQ(countWhere(bare, [](QColor c) { return c != QColor(128, 128, 128); }), 0);
  const QImage plate = swatch(*twelve, ZQColorDrawingOptionLabels);
  EXPECT_TRUE(isWhite(plate.pixelColor(2, 2)));
  EXPECT_GT(countWhere(plate, isBlack), 20);
  const QImage dark = swatch(*twelve, ZQColorDrawingOptionLabels | ZQColorDrawingOptionDarkBackground);
  EXPECT_EQ(dark.pixelColor(2, 2), QColor(128, 128, 128));  // no plate
  EXPECT_EQ(countWhere(dark, isBlack), 0);
  EXPECT_GT(countWhere(dark, [](QColor c) { return c.lightness() > 200; }), 20);
}

TEST_F(ColorDrawingTests, AGelShowsItsNumberInBlackOnlyWhenVeryLight) {
  std::shared_ptr<const ZQIndexedColor> light, deep;
  for (const char* maker : {"Lee Filters", "Roscolux", "GamColor"})
    if (const auto* gels = ZQColor::indexedColorsForManufacturer(maker))
      for (const auto& gel : *gels) {
        const auto [r, g, b] = gel->rgbComponents();
        const double rec709 = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        if (rec709 > 0.85 && !light) light = gel;
        if (rec709 < 0.4 && !deep) deep = gel;
      }
  ASSERT_TRUE(light && deep);
  const QImage onLight = swatch(*light, ZQColorDrawingOptionLabels);
  const QImage onDeep = swatch(*deep, ZQColorDrawingOptionLabels);
  EXPECT_GT(countWhere(onLight, isBlack), 10);
  EXPECT_GT(countWhere(onDeep, isWhite), 10);
  // The number stands in the lower part of the swatch.
  EXPECT_GE(rowsWhere(onLight, isBlack).first, 19);
  EXPECT_EQ(countWhere(swatch(*light, 0), isBlack), 0);
}

TEST_F(ColorDrawingTests, CorrectionsShowTheirKindAndTemperatureOnTwoColours) {
  const QImage plain = swatch(*ZQColor::correctionColorWithType(1, 0), ZQColorDrawingOptionLabels);
  const QImage warm = swatch(*ZQColor::correctionColorWithType(1, 3200), ZQColorDrawingOptionLabels);
  const auto [plainTop, plainBottom] = rowsWhere(plain, isBlack);
  const auto [warmTop, warmBottom] = rowsWhere(warm, isBlack);
  ASSERT_GE(plainTop, 0);
  ASSERT_GE(warmTop, 0);
  // Two lines reach further than one, on both sides of the middle.
  EXPECT_LT(warmTop, plainTop);
  EXPECT_GT(warmBottom, plainBottom);
  // The lower-right half takes the second colour.
  const QImage cto = swatch(*ZQColor::correctionColorWithType(0, 0), 0);
  EXPECT_EQ(cto.pixelColor(3, 3), QColor(255, 255, 255));
  EXPECT_EQ(cto.pixelColor(56, 56), QColor(255, 245, 224));
  EXPECT_EQ(countWhere(swatch(*ZQColor::correctionColorWithType(2, 3200), ZQColorDrawingOptionLabels),
                       [](QColor c) { return c != QColor(128, 128, 128); }),
            0);
  const QImage uv = swatch(*ZQColor::builtInColorWithName("Ultraviolet"), ZQColorDrawingOptionLabels);
  EXPECT_EQ(uv.pixelColor(56, 56), QColor(Qt::black));
  EXPECT_GT(countWhere(uv, isWhite), 10);
}

TEST_F(ColorDrawingTests, SplitsDivideAlongTheRisingDiagonalOrDrawNothing) {
  auto red = ZQColor::colorWithRed(1, 0, 0);
  auto blue = ZQColor::colorWithRed(0, 0, 1);
  const QImage split = swatch(*ZQColor::splitColorWithColor1(red, blue), 0);
  EXPECT_EQ(split.pixelColor(5, 5), QColor(255, 0, 0));
  EXPECT_EQ(split.pixelColor(54, 54), QColor(0, 0, 255));
  EXPECT_EQ(split.pixelColor(5, 50), QColor(255, 0, 0));   // just above the diagonal
  EXPECT_EQ(split.pixelColor(10, 54), QColor(0, 0, 255));  // just below it
  EXPECT_EQ(split.pixelColor(50, 5), QColor(255, 0, 0));
  EXPECT_EQ(split.pixelColor(58, 20), QColor(0, 0, 255));

  const QImage uvAndCto = swatch(*ZQColor::splitColorWithColor1(ZQColor::builtInColorWithName("Ultraviolet"),
                                                                ZQColor::correctionColorWithType(0, 0)),
                                 0);
  EXPECT_EQ(uvAndCto.pixelColor(54, 54), QColor(255, 245, 224));
  const QColor violet = uvAndCto.pixelColor(5, 5);
  EXPECT_NEAR(violet.red(), ultravioletColor().red(), 1);
  EXPECT_NEAR(violet.green(), ultravioletColor().green(), 1);
  EXPECT_NEAR(violet.blue(), ultravioletColor().blue(), 1);
}

TEST_F(ColorDrawingTests, SpecialColoursDrawTheirSymbols) {
  auto random = ZQColor::specialColorWithName("Random1");
  EXPECT_EQ(swatch(*random, 0).pixelColor(30, 30), QColor(Qt::white));
  const QImage symbol = swatch(*random, ZQColorDrawingOptionLabels);
  EXPECT_EQ(symbol.pixelColor(2, 2), QColor(128, 128, 128));  // 38 x 38, centred
  EXPECT_NE(symbol.pixelColor(30, 30), QColor(128, 128, 128));
  const QImage rainbow = swatch(*ZQColor::specialColorWithName("Rainbow CW"), 0);
  EXPECT_GT(rainbow.pixelColor(1, 30).red(), 200);
  EXPECT_GT(rainbow.pixelColor(30, 30).blue(), 150);
}

TEST_F(ColorDrawingTests, TheTwoColourBackgroundNeedsExactlyTwoColours) {
  QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::gray);
  QPainter painter(&image);
  platform::LogCapture log;
  ZQColorDrawTwoColorBackground(painter, {Qt::red, Qt::green, Qt::blue}, QRectF(0, 0, 10, 10));
  painter.end();
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::gray));
  EXPECT_TRUE(log.contains("Assertion failed: A two-colour background needs exactly two colours, not 3"));
}

}  // namespace
}  // namespace tarnovel
