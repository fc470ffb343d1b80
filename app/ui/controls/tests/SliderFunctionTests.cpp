// Slider functions and tick-mark values: pure tables of the mappings and
// of the marks, and the drawing of single marks.

#include "TarnovelBase/BaseFunctions.h"
#include "app/ui/controls/ZQSliderFunction.h"
#include "app/ui/controls/ZQSliderTickMarks.h"
#include "platform/log/Log.h"
#include "platform/ui/ValueTransformer.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tarnovel {
namespace {

// Shown ten times the stored value.
class TimesTenTransformer final : public platform::ui::ValueTransformer {
 public:
  platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override {
    return platform::PropertyValue(value.as<double>().value_or(NAN) * 10);
  }
  platform::PropertyValue reverseTransformedValue(const platform::PropertyValue& value) const override {
    return platform::PropertyValue(value.as<double>().value_or(NAN) / 10);
  }
  bool allowsReverseTransformation() const override { return true; }
};

TEST(SliderFunctions, ValuesMapToPositionsAndBack) {
  struct Case {
    const char* what;
    std::shared_ptr<const ZQSliderFunction> function;
    double value;
    double unit;
  };
  const auto linear = std::make_shared<const ZQSliderFunction>();
  const auto inverted = ZQSliderFunction::make(0, 100, true);
  const auto log10 = ZQTranslationSliderFunction::make("Log10", 0, 100);
  const auto invertedLog = ZQTranslationSliderFunction::make("Log10", 0, 100, true);
  const auto unknown = ZQTranslationSliderFunction::make("Cubic", 0, 100);
  const auto timesTen = ZQValueTransformerSliderFunction::make(std::make_shared<TimesTenTransformer>(), 0, 5);
  const Case cases[] = {
      {"linear inside", linear, 0.25, 0.25},
      {"linear at the minimum", linear, 0, 0},
      {"linear at the maximum", linear, 1, 1},
      {"linear above", linear, 1.5, -1},
      {"linear below", linear, -2, -1},
      {"linear NaN", linear, NAN, -1},
      {"inverted at 0", inverted, 0, 1},
      {"inverted at 100", inverted, 100, 0},
      {"inverted at 25", inverted, 25, 0.75},
      {"Log10 at half the range", log10, 50, std::log10(9 * 0.5 + 1)},
      {"Log10 inverted: inverted first, then bent", invertedLog, 25, std::log10(9 * 0.75 + 1)},
      {"an unknown curve is linear", unknown, 30, 0.3},
      {"transformed into range", timesTen, 0.25, 0.5},
      {"transformed out of range although the value is not", timesTen, 0.8, -1},
  };
  for (const Case& c : cases) {
    const double unit = c.function->unitValueForDoubleValue(c.value);
    EXPECT_NEAR(unit, c.unit, 1e-12) << c.what;
    // The way back lands on the value (no value: one below the minimum).
    const double back = c.function->doubleValueForUnitValue(unit);
    if (c.unit >= 0)
      EXPECT_NEAR(back, c.value, 1e-9) << c.what;
    else
      EXPECT_EQ(back, c.function->minValue() - 1) << c.what;
  }
  EXPECT_EQ(inverted->doubleValueForUnitValue(0.75), 25);
  EXPECT_EQ(linear->doubleValueForUnitValue(NAN), -1);
  EXPECT_EQ(linear->doubleValueForUnitValue(1.5), 1.5);  // beyond 1 is not clamped
}

TEST(SliderFunctions, ARangeOfOneValueAndMissingPartsAreSafe) {
  // Mended: the one value of an empty range stands at the start instead of
  // dividing by zero.
  const auto single = ZQSliderFunction::make(5, 5);
  EXPECT_EQ(single->unitValueForDoubleValue(5), 0);
  EXPECT_EQ(single->unitValueForDoubleValue(6), -1);
  EXPECT_EQ(single->doubleValueForUnitValue(0.5), 5);
  EXPECT_EQ(ZQTranslationSliderFunction::make("Log50", 5, 5)->unitValueForDoubleValue(5), 0);

  platform::LogCapture log;
  const auto noCurve =
      ZQTranslationSliderFunction::make(static_cast<const ZQTranslationFunction*>(nullptr), 0, 10);
  EXPECT_TRUE(
      log.contains("Assertion failed: A translated slider function was given no translation function"));
  EXPECT_EQ(noCurve->unitValueForDoubleValue(2.5), 0.25);
  const auto noTransformer = ZQValueTransformerSliderFunction::make(nullptr, 0, 10);
  EXPECT_TRUE(log.contains("Assertion failed: A transformer slider function was given no value transformer"));
  EXPECT_EQ(noTransformer->doubleValueForUnitValue(0.5), 5);

  EXPECT_TRUE(ZQSliderFunction::make(0, 1)->isEqual(ZQSliderFunction()));
  EXPECT_FALSE(ZQSliderFunction::make(0, 1, true)->isEqual(ZQSliderFunction()));
  EXPECT_FALSE(ZQTranslationSliderFunction::make("Log10", 0, 1)->isEqual(ZQSliderFunction()));
  EXPECT_TRUE(ZQTranslationSliderFunction::make("Log10", 0, 1)
                  ->isEqual(*ZQTranslationSliderFunction::make("Log10", 0, 1)));
}

std::vector<double> integersNotMultiplesOf(int from, int to, int step) {
  std::vector<double> out;
  for (int i = from; i <= to; ++i)
    if (i % step != 0) out.push_back(i);
  return out;
}

TEST(SliderTickMarks, RanksLeaveOutTheMultiplesOfTheHigherOnes) {
  const ZQTickMarkValues full = ZQComputeSliderTickMarkValues(0, 100, {}, 0, 100, 25, 5, 1);
  EXPECT_EQ(full.major, (std::vector<double>{0, 25, 50, 75, 100}));
  std::vector<double> medial;
  for (int i = 5; i < 100; i += 5)
    if (i % 25 != 0) medial.push_back(i);
  EXPECT_EQ(full.medial, medial);
  EXPECT_EQ(full.medial.size(), 16u);
  EXPECT_EQ(full.minor, integersNotMultiplesOf(0, 100, 5));
  EXPECT_EQ(full.minor.size(), 80u);

  // A maximum just short of a multiple still gets its mark.
  const ZQTickMarkValues nearly = ZQComputeSliderTickMarkValues(0, 99.9999999, {}, 0, 99.9999999, 10, 0, 0);
  EXPECT_EQ(nearly.major.back(), 100);

  // The ends of a sub-range are major marks; those of the function's range are not.
  const ZQTickMarkValues sub = ZQComputeSliderTickMarkValues(0, 10, {}, 3, 7, 5, 0, 0);
  EXPECT_EQ(sub.major, (std::vector<double>{3, 5, 7}));
  EXPECT_TRUE(sub.medial.empty() && sub.minor.empty());

  const ZQTickMarkValues noMedial = ZQComputeSliderTickMarkValues(0, 40, {}, 0, 40, 10, 0, 2);
  EXPECT_TRUE(noMedial.medial.empty());
  EXPECT_EQ(noMedial.minor,
            (std::vector<double>{2, 4, 6, 8, 12, 14, 16, 18, 22, 24, 26, 28, 32, 34, 36, 38}));

  const ZQTickMarkValues scaled = ZQComputeSliderTickMarkValues(
      0, 1, [](double v) { return v / 100; }, 0, 100, 50, 0, 0);
  EXPECT_EQ(scaled.major, (std::vector<double>{0, 0.5, 1}));

  EXPECT_EQ(ZQComputeSliderTickMarkValues(0, 10, {}, 7, 7, 1, 0, 0), ZQTickMarkValues{});
  EXPECT_EQ(ZQComputeSliderTickMarkValues(0, 10, {}, 8, 2, 1, 0, 0), ZQTickMarkValues{});
}

// The columns of the image with drawn pixels in the row.
std::vector<int> drawnColumns(const QImage& image, int row) {
  std::vector<int> columns;
  for (int x = 0; x < image.width(); ++x)
    if (qAlpha(image.pixel(x, row)) > 0) columns.push_back(x);
  return columns;
}

TEST(SliderTickMarks, LinearMarksSnapToPixelsAndRadialMarksHaveThreeLengths) {
  QImage image(20, 12, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    ZQDrawLinearTickMarks({&painter, Qt::white, {10.3}, 10, 1, true});
  }
  // Moved to 10.5: one whole column, from the top down 10 points.
  EXPECT_EQ(drawnColumns(image, 5), std::vector<int>{10});
  EXPECT_EQ(drawnColumns(image, 11), std::vector<int>{});

  // Only the first mark (angle 0) lies in the range; every 18th is major: 10 points long.
  QImage dial(60, 60, QImage::Format_ARGB32_Premultiplied);
  dial.fill(Qt::transparent);
  {
    QPainter painter(&dial);
    ZQRadialTickMarksDrawingEnvironment env;
    env.painter = &painter;
    env.color = Qt::white;
    env.center = QPointF(0, 30.5);
    env.radius = 40;
    env.startAngle = 0;
    env.minAngle = 0;
    env.maxAngle = 0;
    env.marksSpacing = 5;
    env.majorEvery = 18;
    env.medialEvery = 6;
    DrawRadialTickMarks(env);
  }
  const std::vector<int> mark = drawnColumns(dial, 30);
  ASSERT_FALSE(mark.empty());
  EXPECT_EQ(mark.front(), 30);  // 10 points in from the radius of 40: a major mark
  EXPECT_GE(mark.back(), 39);
  EXPECT_TRUE(drawnColumns(dial, 10).empty());

  platform::LogCapture log;
  ZQRadialTickMarksDrawingEnvironment none;
  QPainter painter(&dial);
  none.painter = &painter;
  DrawRadialTickMarks(none);
  EXPECT_TRUE(log.contains("Assertion failed: Radial tick marks need a spacing above 0, not 0"));
}

}  // namespace
}  // namespace tarnovel
