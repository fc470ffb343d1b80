#include "TarnovelBase/DrawingPaths.h"
#include "TarnovelBase/GeometryHelpers.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tarnovel;
using platform::Rect;

namespace {

QPainterPath square(double x, double y, double side) {
  QPainterPath path;
  path.addRect(x, y, side, side);
  return path;
}

}  // namespace

TEST(PathIntersectsRect, FillsThePathIntoOnePixel) {
  const QPainterPath path = square(0, 0, 10);
  EXPECT_TRUE(ZQPathIntersectsRect(path, false, {{5, 5}, {1, 1}}));
  EXPECT_TRUE(ZQPathIntersectsRect(path, false, {{-5, -5}, {20, 20}}));
  EXPECT_FALSE(ZQPathIntersectsRect(path, false, {{20, 20}, {1, 1}}));
  EXPECT_FALSE(ZQPathIntersectsRect(path, false, {{11, 0}, {3, 10}}));
  // A rectangle of negative size is the same rectangle.
  EXPECT_TRUE(ZQPathIntersectsRect(path, false, {{6, 6}, {-2, -2}}));
  // Tiny and far-away rectangles keep their precision.
  EXPECT_TRUE(ZQPathIntersectsRect(path, false, {{9.999, 9.999}, {1e-4, 1e-4}}));
  EXPECT_FALSE(ZQPathIntersectsRect(path, false, {{10.0001, 5}, {1e-4, 1e-4}}));
  EXPECT_TRUE(ZQPathIntersectsRect(square(1e6, 1e6, 4), false, {{1e6 + 1, 1e6 + 1}, {1, 1}}));
}

TEST(PathIntersectsRect, SpecialRectanglesAndNoPath) {
  const QPainterPath path = square(0, 0, 10);
  EXPECT_FALSE(ZQPathIntersectsRect(path, false, {{5, 5}, {0, 1}}));
  EXPECT_FALSE(ZQPathIntersectsRect(path, false, {{5, 5}, {1, 0}}));
  EXPECT_FALSE(ZQPathIntersectsRect(path, false, kNullRect));
  EXPECT_TRUE(ZQPathIntersectsRect(QPainterPath(), false, kInfiniteRect));
  EXPECT_FALSE(ZQPathIntersectsRect(path, false, {{NAN, 0}, {1, 1}}));
  EXPECT_FALSE(ZQPathIntersectsRect(static_cast<const QPainterPath*>(nullptr), false, {{5, 5}, {1, 1}}));
  EXPECT_TRUE(ZQPathIntersectsRect(&path, false, {{5, 5}, {1, 1}}));
}

TEST(PathIntersectsRect, FillRules) {
  // Two squares drawn in the same direction: a hole under even-odd only.
  QPainterPath nested = square(0, 0, 10);
  nested.addPath(square(3, 3, 4));
  const Rect inHole{{4.5, 4.5}, {1, 1}};
  EXPECT_FALSE(ZQPathIntersectsRect(nested, true, inHole));
  EXPECT_TRUE(ZQPathIntersectsRect(nested, false, inHole));
  EXPECT_TRUE(ZQPathIntersectsRect(nested, true, {{1, 1}, {1, 1}}));
}

TEST(DrawingPaths, Circles) {
  QPainterPath circle = makeCirclePathWithRadius({10, 20}, 5);
  EXPECT_EQ(circle.boundingRect(), QRectF(5, 15, 10, 10));
  EXPECT_TRUE(circle.contains(QPointF(10, 20)));
  EXPECT_FALSE(circle.contains(QPointF(5.5, 15.5)));
  EXPECT_EQ(makeCirclePath({10, 20}, 10).boundingRect(), circle.boundingRect());
  EXPECT_EQ(makeCirclePath({10, 20}, 10, QTransform::fromTranslate(1, 2)).boundingRect(),
            QRectF(6, 17, 10, 10));
}

TEST(DrawingPaths, RoundedRectangleWithSeparateCorners) {
  const Rect rect{{0, 0}, {100, 50}};
  QPainterPath path =
      makeRoundedRectPath(rect, {.minXMinY = 10, .minXMaxY = 0, .maxXMinY = 20, .maxXMaxY = 5});
  EXPECT_EQ(path.elementAt(0).x, 50);
  EXPECT_EQ(path.elementAt(0).y, 0);
  EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 100, 50));
  // Rounded corners cut their tip off; the sharp corner keeps it.
  EXPECT_FALSE(path.contains(QPointF(1, 1)));
  EXPECT_FALSE(path.contains(QPointF(98, 2)));
  EXPECT_FALSE(path.contains(QPointF(99.5, 49.5)));
  EXPECT_TRUE(path.contains(QPointF(0.5, 49.5)));
  // The arc of radius 10 passes through the corner's centre minus r / sqrt(2).
  const double onArc = 10 - 10 / std::sqrt(2.0);
  EXPECT_TRUE(path.contains(QPointF(onArc + 0.1, onArc + 0.1)));
  EXPECT_FALSE(path.contains(QPointF(onArc - 0.1, onArc - 0.1)));
  // The corners come in the order (minX, minY), (minX, maxY), (maxX, maxY), (maxX, minY):
  // the first element after the start point heads for the minX side.
  EXPECT_LT(path.elementAt(1).x, 50);

  QPainterPath moved = makeRoundedRectPath(rect, {5, 5, 5, 5}, QTransform::fromTranslate(10, 0));
  EXPECT_EQ(moved.boundingRect(), QRectF(10, 0, 100, 50));
}

TEST(DrawingPaths, Diamond) {
  QPainterPath diamond = makeDiamondPath({{0, 0}, {10, 20}});
  const QPointF expected[] = {{5, 0}, {10, 10}, {5, 20}, {0, 10}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(QPointF(diamond.elementAt(i)), expected[i]) << i;
  EXPECT_FALSE(diamond.contains(QPointF(1, 1)));
  EXPECT_TRUE(diamond.contains(QPointF(5, 10)));
  QPainterPath scaled = makeTransformedPath(diamond, QTransform::fromScale(2, 2));
  EXPECT_EQ(scaled.boundingRect(), QRectF(0, 0, 20, 40));
}

TEST(DrawingPaths, SublayerCount) {
  struct Layer {
    std::vector<Layer> sublayers;
  };
  auto children = [](const Layer& layer) -> const std::vector<Layer>& { return layer.sublayers; };
  EXPECT_EQ(sublayerCount(Layer{}, children), 1u);
  Layer tree{{Layer{}, Layer{{Layer{}, Layer{}}}}};
  EXPECT_EQ(sublayerCount(tree, children), 5u);

  struct Node {
    std::vector<std::shared_ptr<Node>> children;
  };
  auto node = std::make_shared<Node>();
  node->children = {std::make_shared<Node>(), std::make_shared<Node>()};
  EXPECT_EQ(sublayerCount(
                *node, [](const Node& n) -> const auto& { return n.children; }),
            3u);
}
