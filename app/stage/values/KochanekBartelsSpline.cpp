#include "app/stage/values/KochanekBartelsSpline.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <fmt/core.h>
#include <QtGui/QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnovel {

namespace {

using Point = platform::Point;

Point scaled(Point p, double factor) {
  return {p.x * factor, p.y * factor};
}

double distance(Point a, Point b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

}  // namespace

std::shared_ptr<KochanekBartelsSpline> KochanekBartelsSpline::make(std::vector<Point> controlPoints,
                                                                   double tension, double continuity,
                                                                   double bias, int accuracy, bool isClosed) {
  if (accuracy < 1 || controlPoints.size() < 2)
    platform::fatal(
        fmt::format("A Kochanek-Bartels spline needs two points and an accuracy of 1 ({} points, {})",
                    controlPoints.size(), accuracy));
  auto spline = std::make_shared<KochanekBartelsSpline>();
  spline->controlPoints_ = std::move(controlPoints);
  spline->tension_ = tension;
  spline->continuity_ = continuity;
  spline->bias_ = bias;
  spline->accuracy_ = accuracy;
  spline->isClosed_ = isClosed;
  return spline;
}

const std::vector<Point>& KochanekBartelsSpline::extendedPoints() const {
  if (!extendedPoints_) {
    const auto& p = controlPoints_;
    std::vector<Point> extended;
    if (isClosed_) {
      extended.push_back(p.back());
      extended.insert(extended.end(), p.begin(), p.end());
      extended.push_back(p[0]);
      extended.push_back(p[1]);
    } else {
      extended.push_back(p.front());
      extended.insert(extended.end(), p.begin(), p.end());
      extended.push_back(p.back());
    }
    extendedPoints_ = std::move(extended);
  }
  return *extendedPoints_;
}

std::size_t KochanekBartelsSpline::segmentsCount() const {
  if (!segmentsCount_) segmentsCount_ = extendedPoints().size() - 3;
  return *segmentsCount_;
}

void KochanekBartelsSpline::computeTangents() const {
  if (incoming_) return;
  const auto& e = extendedPoints();
  const double t = tension_, c = continuity_, b = bias_;
  std::vector<Point> incoming, outgoing;
  for (std::size_t k = 0; k <= segmentsCount(); ++k) {
    const Point prev = e[k + 1] - e[k];
    const Point next = e[k + 2] - e[k + 1];
    incoming.push_back(scaled(prev, (1 - t) * (1 + b) * (1 - c) / 2) +
                       scaled(next, (1 - t) * (1 - b) * (1 + c) / 2));
    outgoing.push_back(scaled(prev, (1 - t) * (1 + b) * (1 + c) / 2) +
                       scaled(next, (1 - t) * (1 - b) * (1 - c) / 2));
  }
  incoming_ = std::move(incoming);
  outgoing_ = std::move(outgoing);
}

const std::vector<Point>& KochanekBartelsSpline::incomingTangents() const {
  computeTangents();
  return *incoming_;
}

const std::vector<Point>& KochanekBartelsSpline::outgoingTangents() const {
  computeTangents();
  return *outgoing_;
}

Point KochanekBartelsSpline::pointOnSegment(std::size_t i, double s) const {
  const auto& e = extendedPoints();
  const double s2 = s * s, s3 = s2 * s;
  const double h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = 3 * s2 - 2 * s3, h11 = s3 - s2;
  return scaled(e[i + 1], h00) + scaled(outgoingTangents()[i], h10) + scaled(e[i + 2], h01) +
         scaled(incomingTangents()[i + 1], h11);
}

std::vector<double> KochanekBartelsSpline::sampleParameters() const {
  const int steps = controlPoints_.size() == 2 ? 1 : accuracy_;
  const double step = 1.0 / steps;
  std::vector<double> parameters;
  double s = 0;
  for (int i = 0; i < steps; ++i) parameters.push_back(s += step);
  return parameters;
}

const std::vector<double>& KochanekBartelsSpline::segmentLengths() const {
  if (!segmentLengths_) {
    const auto& e = extendedPoints();
    const auto parameters = sampleParameters();
    std::vector<double> lengths;
    Point start = controlPoints_.front();
    for (std::size_t i = 0; i < segmentsCount(); ++i) {
      double length = 0;
      Point last = start;
      for (double s : parameters) {
        const auto p = pointOnSegment(i, s);
        length += distance(last, p);
        last = p;
      }
      length += distance(last, e[i + 2]);
      lengths.push_back(length);
      start = e[i + 2];
    }
    segmentLengths_ = std::move(lengths);
  }
  return *segmentLengths_;
}

double KochanekBartelsSpline::lengthOfSegment(std::size_t index) const {
  if (index >= segmentsCount())
    platform::fatal(fmt::format("Segment {} of a spline of {} segments", index, segmentsCount()));
  return segmentLengths()[index];
}

double KochanekBartelsSpline::totalLength() const {
  if (!totalLength_) {
    double total = 0;
    for (double length : segmentLengths()) total += length;
    totalLength_ = total;
  }
  return *totalLength_;
}

platform::Rect KochanekBartelsSpline::boundingRect() const {
  if (!boundingRect_) {
    double minX = controlPoints_.front().x, maxX = minX, minY = controlPoints_.front().y, maxY = minY;
    for (const auto& p : controlPoints_) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    boundingRect_ = platform::Rect{{minX, minY}, {maxX - minX, maxY - minY}};
  }
  return *boundingRect_;
}

double KochanekBartelsSpline::distanceForControlPoint(std::size_t index) const {
  if (index >= controlPoints_.size())
    platform::fatal(fmt::format("Control point {} of a spline of {} points", index, controlPoints_.size()));
  double sum = 0;
  for (std::size_t i = 0; i < index; ++i) sum += segmentLengths()[i];
  return sum;
}

Point KochanekBartelsSpline::pointAtDistance(double d) const {
  const auto& e = extendedPoints();
  d = std::clamp(d, 0.0, totalLength());
  std::size_t segment = 0;
  Point start = controlPoints_.front();
  while (segment + 1 < segmentsCount() && d >= segmentLengths()[segment]) {
    d -= segmentLengths()[segment];
    start = e[segment + 2];
    ++segment;
  }
  Point last = start;
  for (double s : sampleParameters()) {
    const auto p = pointOnSegment(segment, s);
    const double v = distance(last, p);
    if (d <= v) return v > 0 ? last + scaled(p - last, d / v) : last;
    d -= v;
    last = p;
  }
  const Point end = e[segment + 2];
  const double v = distance(last, end);
  if (d <= v && v > 0) return last + scaled(end - last, d / v);
  return end;
}

void KochanekBartelsSpline::enumeratePoints(
    const std::function<void(Point point, bool& stop)>& visitor) const {
  const auto& e = extendedPoints();
  bool stop = false;
  visitor(controlPoints_.front(), stop);
  const auto parameters = sampleParameters();
  for (std::size_t i = 0; i < segmentsCount() && !stop; ++i) {
    for (double s : parameters) {
      visitor(pointOnSegment(i, s), stop);
      if (stop) return;
    }
    visitor(e[i + 2], stop);
  }
}

std::shared_ptr<KochanekBartelsSpline> KochanekBartelsSpline::copyByApplyingTransform(
    const QTransform& transform) const {
  std::vector<Point> mapped;
  for (const auto& p : controlPoints_) {
    const auto q = transform.map(QPointF(p.x, p.y));
    mapped.push_back({q.x(), q.y()});
  }
  return make(std::move(mapped), tension_, continuity_, bias_, accuracy_, isClosed_);
}

void KochanekBartelsSpline::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeValue(platform::ArchiveValue::arrayOf(controlPoints_), "controlPoints");
  coder.encodeDouble(tension_, "tension");
  coder.encodeDouble(continuity_, "continuity");
  coder.encodeDouble(bias_, "bias");
  coder.encodeInt64(accuracy_, "accuracy");
  coder.encodeBool(isClosed_, "isClosed");
}

bool KochanekBartelsSpline::initWithCoder(platform::KeyedUnarchiver& coder) {
  using platform::OnRefusal;
  const auto value =
      coder.decodeValue("controlPoints", {platform::ValueClass::array, platform::ValueClass::geometry},
                        OnRefusal::readAsMissing);
  const auto* elements = value.arrayValue();
  if (!elements) return false;
  std::vector<Point> points;
  for (const auto& element : *elements) {
    const auto point = element.pointValue();
    if (!point) return false;
    points.push_back(*point);
  }
  const auto accuracy = coder.decodeInt64("accuracy", OnRefusal::readAsMissing);
  // A curve needs two points and at least one sample per segment.
  if (points.size() < 2 || accuracy < 1 || accuracy > std::numeric_limits<int>::max()) {
    platform::Logger::main().error("*** ERROR: A spline of {} points and accuracy {} was not read.",
                                   points.size(), accuracy);
    return false;
  }
  controlPoints_ = std::move(points);
  tension_ = static_cast<float>(coder.decodeDouble("tension", OnRefusal::readAsMissing));
  continuity_ = static_cast<float>(coder.decodeDouble("continuity", OnRefusal::readAsMissing));
  bias_ = static_cast<float>(coder.decodeDouble("bias", OnRefusal::readAsMissing));
  accuracy_ = static_cast<int>(accuracy);
  isClosed_ = coder.decodeBool("isClosed", OnRefusal::readAsMissing);
  return true;
}

void registerKochanekBartelsSplineArchivedClass() {
  platform::ClassRegistry::shared().registerClass<KochanekBartelsSpline>("KochanekBartelsSpline");
}

}  // namespace tarnovel
