#include "app/stage/values/KochanekBartelsSpline.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <gtest/gtest.h>
#include <QtGui/QTransform>

#include <cmath>

using namespace tarnovel;
using platform::Point;

namespace kochanek_bartels_tests {

// An archive of raw keys under the spline's class name.
class RawSpline : public platform::Archivable {
 public:
  std::vector<std::pair<std::string, platform::ArchiveValue>> entries;
  void encodeWithCoder(platform::KeyedArchiver& coder) const override {
    for (const auto& [key, value] : entries) coder.encodeValue(value, key);
  }
  bool initWithCoder(platform::KeyedUnarchiver&) override { return false; }
};

TEST(KochanekBartelsSpline, TwoPointsMakeOneStraightSegment) {
  auto line = KochanekBartelsSpline::make({{0, 0}, {30, 40}}, 0.3, 0.1, -0.2, 20, false);
  EXPECT_EQ(line->segmentsCount(), 1u);
  EXPECT_DOUBLE_EQ(line->totalLength(), 50);
  const auto middle = line->pointAtDistance(25);
  EXPECT_NEAR(middle.x, 15, 1e-9);
  EXPECT_NEAR(middle.y, 20, 1e-9);
  std::vector<Point> points;
  line->enumeratePoints([&](Point p, bool&) { points.push_back(p); });
  EXPECT_EQ(points, (std::vector<Point>{{0, 0}, {30, 40}, {30, 40}}));
  // Distances beyond the ends are clamped.
  EXPECT_EQ(line->pointAtDistance(-5), (Point{0, 0}));
  EXPECT_EQ(line->pointAtDistance(80), (Point{30, 40}));
}

TEST(KochanekBartelsSpline, NeutralParametersGiveCatmullRomTangents) {
  auto curve = KochanekBartelsSpline::make({{0, 0}, {10, 20}, {20, 20}, {30, 0}}, 0, 0, 0, 30, false);
  const auto& e = curve->extendedPoints();
  ASSERT_EQ(e.size(), 6u);
  for (std::size_t k = 1; k + 1 < curve->controlPoints().size(); ++k) {
    const Point expected{(e[k + 2].x - e[k].x) / 2, (e[k + 2].y - e[k].y) / 2};
    EXPECT_NEAR(curve->incomingTangents()[k].x, expected.x, 1e-12) << k;
    EXPECT_NEAR(curve->outgoingTangents()[k].y, expected.y, 1e-12) << k;
  }
  // The curve passes through its points and overshoots their bounding rect.
  EXPECT_NEAR(curve->distanceForControlPoint(1), curve->lengthOfSegment(0), 1e-12);
  const auto atPoint = curve->pointAtDistance(curve->distanceForControlPoint(2));
  EXPECT_NEAR(atPoint.x, 20, 1e-6);
  double maxY = 0;
  curve->enumeratePoints([&](Point p, bool&) { maxY = std::max(maxY, p.y); });
  EXPECT_GT(maxY, curve->boundingRect().maxY());
}

TEST(KochanekBartelsSpline, ClosedCurvesReturnToTheirFirstPoint) {
  auto loop = KochanekBartelsSpline::make({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, 0, 0, 0, 10, true);
  EXPECT_EQ(loop->segmentsCount(), 4u);
  EXPECT_EQ(loop->distanceForControlPoint(0), 0);
  const auto end = loop->pointAtDistance(loop->totalLength());
  EXPECT_NEAR(end.x, 0, 1e-9);
  EXPECT_NEAR(end.y, 0, 1e-9);
  int visits = 0;
  loop->enumeratePoints([&](Point, bool& stop) { stop = ++visits == 3; });
  EXPECT_EQ(visits, 3);
  auto moved = loop->copyByApplyingTransform(QTransform::fromTranslate(5, 5));
  EXPECT_EQ(moved->controlPoints().front(), (Point{5, 5}));
  EXPECT_TRUE(moved->isClosed());
  EXPECT_NEAR(moved->totalLength(), loop->totalLength(), 1e-9);
}

TEST(KochanekBartelsSpline, ArchivesAndRefusesWhatMakesNoCurve) {
  registerKochanekBartelsSplineArchivedClass();
  std::shared_ptr<const KochanekBartelsSpline> curve =
      KochanekBartelsSpline::make({{0, 0}, {10, 20}, {30, 0}}, 0.1, 0.2, 0.3, 12, true);
  auto data = platform::KeyedArchiver::archivedData(curve);
  ASSERT_TRUE(data);
  auto read = platform::KeyedUnarchiver::unarchivedObjectOfClass<KochanekBartelsSpline>(*data);
  ASSERT_TRUE(read && *read);
  EXPECT_EQ((*read)->controlPoints(), curve->controlPoints());
  EXPECT_EQ((*read)->tension(), static_cast<double>(0.1f));
  EXPECT_EQ((*read)->continuity(), static_cast<double>(0.2f));
  EXPECT_EQ((*read)->bias(), static_cast<double>(0.3f));
  EXPECT_EQ((*read)->accuracy(), 12);
  EXPECT_TRUE((*read)->isClosed());

  platform::ClassRegistry::shared().registerClass<RawSpline>("RawSpline",
                                                             {.archivedAs = "KochanekBartelsSpline"});
  using platform::ArchiveValue;
  const std::vector<std::vector<std::pair<std::string, ArchiveValue>>> refused{
      {{"accuracy", ArchiveValue(std::int64_t{4})}},
      {{"controlPoints", ArchiveValue::arrayOf(std::vector<Point>{{1, 1}})},
       {"accuracy", ArchiveValue(std::int64_t{4})}},
      {{"controlPoints", ArchiveValue::arrayOf(std::vector<Point>{{1, 1}, {2, 2}})},
       {"accuracy", ArchiveValue(std::int64_t{0})}},
      {{"controlPoints", ArchiveValue(ArchiveValue::Array{ArchiveValue("a"), ArchiveValue("b")})}},
  };
  for (const auto& entries : refused) {
    auto raw = std::make_shared<RawSpline>();
    raw->entries = entries;
    auto rawData = platform::KeyedArchiver::archivedData(raw);
    ASSERT_TRUE(rawData);
    auto damaged = platform::KeyedUnarchiver::unarchivedObjectOfClass<KochanekBartelsSpline>(*rawData);
    EXPECT_FALSE(damaged && *damaged) << entries.size();
  }
}

}  // namespace kochanek_bartels_tests
