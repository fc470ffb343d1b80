// Where a help tag goes beside its rectangle and the outline of its balloon.

#include "app/ui/support/HelpTagGeometry.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

TEST(HelpTagGeometryTests, TheTagChangesSidesOnlyWhenTheOtherSideHasTheRoom) {
  const QRectF bounds(0, 0, 400, 300);
  const QSizeF size(80, 30);
  struct Case {
    const char* name;
    QRectF rect;
    int preferred;
    bool always;
    int edge;
    QPointF origin;
  };
  for (const Case& c : {
           Case{"right with room", {100, 100, 40, 20}, 2, false, 2, {140, 95}},
           Case{"right at the edge, more room left", {350, 100, 40, 20}, 2, false, 0, {270, 95}},
           Case{"right at the edge, always preferred", {350, 100, 40, 20}, 2, true, 2, {390, 95}},
           Case{"right cramped, even less room left", {4, 100, 391, 20}, 2, false, 2, {395, 95}},
           Case{"left at the edge, more room right", {10, 100, 40, 20}, 0, false, 2, {50, 95}},
           Case{"below fits", {100, 100, 40, 20}, 1, false, 1, {80, 72}},
           Case{"below does not fit, above does", {100, 10, 40, 20}, 1, false, 3, {80, 28}},
           Case{"fits nowhere: stays below", {100, 10, 40, 280}, 1, false, 1, {80, -18}},
           Case{"above does not fit, below does", {100, 280, 40, 10}, 3, false, 1, {80, 252}},
           Case{"centred", {100, 100, 41, 21}, 7, false, kHelpTagCentredEdge, {80, 95}},
       }) {
    SCOPED_TRACE(c.name);
    const auto placed = helpTagFrame(c.rect, bounds, size, c.preferred, c.always);
    EXPECT_EQ(placed.edge, c.edge);
    EXPECT_EQ(placed.frame.topLeft(), c.origin);
    EXPECT_EQ(placed.frame.size(), size);
  }
}

TEST(HelpTagGeometryTests, TheArrowFacesTheRectangleAndLiesInsideTheOutline) {
  for (auto [edge, arrow] :
       std::vector<std::pair<int, int>>{{0, 2}, {1, 3}, {2, 0}, {3, 1}, {100, 100}, {42, 0}})
    EXPECT_EQ(helpTagArrowEdge(edge), arrow) << edge;

  const QRectF bounds(0, 0, 100, 40);  // inner rect 6...94 x 8...32
  struct Tip {
    int edge;
    QPointF justInsideTip;
  };
  for (const Tip& t : {Tip{0, {1.5, 20}}, Tip{1, {50, 3.5}}, Tip{2, {98.5, 20}}, Tip{3, {50, 36.5}}}) {
    const QPainterPath path = helpTagPath(bounds, t.edge);
    EXPECT_TRUE(path.contains(t.justInsideTip)) << t.edge;
    EXPECT_FALSE(helpTagPath(bounds, 100).contains(t.justInsideTip)) << t.edge;
  }
  const QPainterPath plain = helpTagPath(bounds, 100);
  EXPECT_TRUE(plain.contains(QPointF(50, 20)));
  EXPECT_FALSE(plain.contains(QPointF(6.5, 8.5)));  // the corner is rounded away
  EXPECT_EQ(plain.boundingRect(), QRectF(6, 8, 88, 24));
}

}  // namespace
}  // namespace tarnovel
