#pragma once

// An interpolating curve through control points with tension, continuity and
// bias (Kochanek-Bartels), each segment a cubic Hermite curve, closed back
// to the first point when asked. Lengths, points at a distance and samples
// are measured on `accuracy` chords per segment (one straight chord when
// there are only two points).
//
//   auto curve = KochanekBartelsSpline::make({{0, 0}, {50, 40}, {100, 0}}, 0, 0, 0, 20, false);
//   auto middle = curve->pointAtDistance(curve->totalLength() / 2);
//
// Archive ("KochanekBartelsSpline"): "controlPoints" (array of points),
// "tension", "continuity", "bias" (numbers, read to single precision),
// "accuracy", "isClosed". An archive without a list of at least two points
// or with an accuracy below 1 makes no curve.
//
// Threads: the caches fill on first use without a lock; share a curve
// between threads only after asking for what they read.

#include "platform/archive/Archivable.h"
#include "platform/core/Geometry.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTransform;

namespace tarnovel {

class KochanekBartelsSpline : public platform::Archivable {
 public:
  using Point = platform::Point;

  // At least two points and an accuracy of 1 or more; anything else is a
  // programming error that stops the program.
  static std::shared_ptr<KochanekBartelsSpline> make(std::vector<Point> controlPoints, double tension,
                                                     double continuity, double bias, int accuracy,
                                                     bool isClosed);
  // For the unarchiver only.
  KochanekBartelsSpline() = default;

  const std::vector<Point>& controlPoints() const { return controlPoints_; }
  double tension() const { return tension_; }
  double continuity() const { return continuity_; }
  double bias() const { return bias_; }
  int accuracy() const { return accuracy_; }
  bool isClosed() const { return isClosed_; }

  // The control points with one neighbour added at each end.
  const std::vector<Point>& extendedPoints() const;
  std::size_t segmentsCount() const;
  void setSegmentsCount(std::size_t count) { segmentsCount_ = count; }
  // Incoming and outgoing tangents of every point (P0 twice when closed).
  const std::vector<Point>& incomingTangents() const;
  const std::vector<Point>& outgoingTangents() const;
  double lengthOfSegment(std::size_t index) const;
  double totalLength() const;
  void setTotalLength(double length) { totalLength_ = length; }
  // Of the control points; the curve may reach beyond it.
  platform::Rect boundingRect() const;
  void setBoundingRect(platform::Rect rect) { boundingRect_ = rect; }
  // The length of the segments before the point.
  double distanceForControlPoint(std::size_t index) const;
  Point pointAtDistance(double distance) const;
  // P0, then each segment's samples followed by its end point.
  void enumeratePoints(const std::function<void(Point point, bool& stop)>& visitor) const;
  std::shared_ptr<KochanekBartelsSpline> copyByApplyingTransform(const QTransform& transform) const;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 private:
  Point pointOnSegment(std::size_t segment, double s) const;
  // The sample parameters of a segment (1/m ... m/m by repeated addition).
  std::vector<double> sampleParameters() const;
  const std::vector<double>& segmentLengths() const;
  void computeTangents() const;

  std::vector<Point> controlPoints_;
  double tension_ = 0;
  double continuity_ = 0;
  double bias_ = 0;
  int accuracy_ = 1;
  bool isClosed_ = false;

  mutable std::optional<std::vector<Point>> extendedPoints_;
  mutable std::optional<std::size_t> segmentsCount_;
  mutable std::optional<std::vector<Point>> incoming_;
  mutable std::optional<std::vector<Point>> outgoing_;
  mutable std::optional<std::vector<double>> segmentLengths_;
  mutable std::optional<double> totalLength_;
  mutable std::optional<platform::Rect> boundingRect_;
};

void registerKochanekBartelsSplineArchivedClass();

}  // namespace tarnovel
