#include "app/ui/controls/ZQSliderTickMarks.h"

#include "app/ui/controls/ZQSlider.h"
#include "app/ui/controls/ZQSliderFunction.h"
#include "platform/log/Assert.h"

#include <QtGui/QPen>

#include <cmath>
#include <numbers>

namespace tarnovel {

ZQTickMarkValues ZQComputeSliderTickMarkValues(double functionMin, double functionMax,
                                               const ZQTickMarkValueTransformation& transformation, double lo,
                                               double hi, double majorInterval, double medialInterval,
                                               double minorInterval) {
  ZQTickMarkValues values;
  if (!(lo < hi)) return values;
  auto T = [&](double value) { return transformation ? transformation(value) : value; };
  const double tolerance = (hi - lo) * 0.0001;
  const double end = hi + tolerance;
  auto onGrid = [&](double t, double interval) {
    return interval > 0 && std::abs(std::remainder(t, interval)) < tolerance;
  };
  // Each value is computed from its index, so that long runs do not add up rounding.
  auto forEachMultiple = [&](double interval, const std::function<void(double)>& body) {
    if (!(interval > 0)) return;
    const double first = std::ceil(lo / interval);
    for (double i = 0;; ++i) {
      const double t = (first + i) * interval;
      if (!(t < end)) break;
      body(t);
    }
  };
  if (lo > functionMin) values.major.push_back(T(lo));
  forEachMultiple(majorInterval, [&](double t) { values.major.push_back(T(t)); });
  if (hi < functionMax) values.major.push_back(T(hi));
  forEachMultiple(medialInterval, [&](double t) {
    if (!onGrid(t, majorInterval)) values.medial.push_back(T(t));
  });
  forEachMultiple(minorInterval, [&](double t) {
    if (!onGrid(t, majorInterval) && !onGrid(t, medialInterval)) values.minor.push_back(T(t));
  });
  return values;
}

void ZQSliderTickMarkValues(ZQSlider& slider, const ZQTickMarkValueTransformation& transformation, double lo,
                            double hi, double majorInterval, double medialInterval, double minorInterval) {
  const auto& function = slider.function();
  ZQTickMarkValues values =
      ZQComputeSliderTickMarkValues(function->minValue(), function->maxValue(), transformation, lo, hi,
                                    majorInterval, medialInterval, minorInterval);
  slider.setMajorTickMarkValues(std::move(values.major));
  slider.setMedialTickMarkValues(std::move(values.medial));
  slider.setMinorTickMarkValues(std::move(values.minor));
}

void ZQDrawLinearTickMarks(const ZQLinearTickMarksDrawingEnvironment& environment) {
  QPainter* painter = environment.painter;
  if (painter == nullptr) return;
  painter->save();
  QPen pen(environment.color, environment.lineWidth);
  pen.setCapStyle(Qt::FlatCap);
  painter->setPen(pen);
  const double w = environment.lineWidth;
  for (double x : environment.locations) {
    // Halves away from zero, as a 1-point line on a half pixel covers one column.
    if (environment.alignsToPixels) x = std::round(x - w / 2) + w / 2;
    painter->drawLine(QPointF(x, 0), QPointF(x, environment.length));
  }
  painter->restore();
}

void DrawRadialTickMarks(const ZQRadialTickMarksDrawingEnvironment& environment) {
  QPainter* painter = environment.painter;
  if (!platform::softAssert(environment.marksSpacing > 0, "Radial tick marks need a spacing above 0, not",
                            environment.marksSpacing) ||
      painter == nullptr)
    return;
  constexpr double kTolerance = 0.0017453292519943296;  // 0.1 degree
  const auto count = static_cast<std::int64_t>(std::floor(360 / environment.marksSpacing));
  const double step = environment.marksSpacing * std::numbers::pi / 180;
  painter->save();
  painter->setPen(QPen(environment.color, 1));
  painter->setCompositionMode(environment.blendMode);
  painter->translate(environment.center);
  painter->rotate(environment.startAngle * 180 / std::numbers::pi);
  double angle = environment.startAngle;
  for (std::int64_t i = 0; i < count; ++i) {
    if (angle >= environment.minAngle - kTolerance && angle <= environment.maxAngle + kTolerance) {
      double length = 6;
      if (environment.majorEvery > 0 && i % environment.majorEvery == 0)
        length = 10;
      else if (environment.medialEvery > 0 && i % environment.medialEvery == 0)
        length = 8;
      painter->drawLine(QPointF(environment.radius, 0), QPointF(environment.radius - length, 0));
    }
    painter->rotate(environment.marksSpacing);
    angle += step;
    if (angle > environment.maxAngle + kTolerance) angle -= 2 * std::numbers::pi;
  }
  painter->restore();
}

}  // namespace tarnovel
