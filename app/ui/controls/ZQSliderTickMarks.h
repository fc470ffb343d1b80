#pragma once

// Tick marks of sliders: the values of the three ranks (major, medial,
// minor) for a range and three intervals, and the drawing of one rank along
// a straight edge (linear sliders) or round a centre (round sliders and dials).
//
//   ZQSliderTickMarkValues(slider, {}, 0, 100, 25, 5, 1);       // 0, 25 ... 100 / 5, 10 ... / 1, 2 ...
//   ZQLinearTickMarksDrawingEnvironment major{&painter, Qt::white, locations, 10, 1, true};
//   ZQDrawLinearTickMarks(major);                                 // marks hang down from y = 0
//
// Drawing happens in the painter's coordinates, y down: a linear mark at x
// runs from (x, 0) to (x, length), so that a painter translated to a top
// edge draws marks hanging into the view. Main thread for the slider; the
// computations are pure.

#include <QtCore/QPointF>
#include <QtGui/QColor>
#include <QtGui/QPainter>

#include <cstdint>
#include <functional>
#include <vector>

namespace tarnovel {

class ZQSlider;

struct ZQTickMarkValues {
  std::vector<double> major;
  std::vector<double> medial;
  std::vector<double> minor;
  friend bool operator==(const ZQTickMarkValues&, const ZQTickMarkValues&) = default;
};

// Maps each tick value before it is stored (a slider working in other units
// than its intervals); none is the identity.
using ZQTickMarkValueTransformation = std::function<double(double)>;

// The three ranks for the range lo...hi of a slider whose function spans
// functionMin...functionMax: the ends of a sub-range are major marks (the
// ends of the function's range are not), then the multiples of each
// positive interval up to hi (within a ten-thousandth of the range), a
// lower rank leaving out the multiples of the higher ones. An interval of 0
// or less leaves its rank empty; lo not below hi leaves all three empty.
ZQTickMarkValues ZQComputeSliderTickMarkValues(double functionMin, double functionMax,
                                               const ZQTickMarkValueTransformation& transformation, double lo,
                                               double hi, double majorInterval, double medialInterval,
                                               double minorInterval);
// The same, set on the slider (major, medial, minor in this order).
void ZQSliderTickMarkValues(ZQSlider& slider, const ZQTickMarkValueTransformation& transformation, double lo,
                            double hi, double majorInterval, double medialInterval, double minorInterval);

struct ZQLinearTickMarksDrawingEnvironment {
  QPainter* painter = nullptr;
  QColor color;
  // Places along the x axis.
  std::vector<double> locations;
  double length = 0;
  double lineWidth = 1;
  // Each mark moved onto the pixel grid (a 1-point line covers one pixel column).
  bool alignsToPixels = false;
};
void ZQDrawLinearTickMarks(const ZQLinearTickMarksDrawingEnvironment& environment);

struct ZQRadialTickMarksDrawingEnvironment {
  QPainter* painter = nullptr;
  QColor color;
  QPainter::CompositionMode blendMode = QPainter::CompositionMode_SourceOver;
  QPointF center;
  // The outer end of every mark.
  double radius = 0;
  // Radians; marks are drawn only where their angle lies in minAngle...maxAngle.
  double startAngle = 0;
  double minAngle = 0;
  double maxAngle = 0;
  // Degrees between neighbouring marks; must be positive.
  double marksSpacing = 0;
  // Every n-th mark (from the first, counting from 0) is medial / major; 0 or less: none.
  std::int64_t medialEvery = 0;
  std::int64_t majorEvery = 0;
};
// Marks of 10 (major), 8 (medial) or 6 points pointing inwards from the
// radius. A spacing of 0 or less is reported and draws nothing. The
// painter's state is left as it was found.
void DrawRadialTickMarks(const ZQRadialTickMarksDrawingEnvironment& environment);

}  // namespace tarnovel
