#include "app/stage/ShapeCanvasItems.h"

#include "app/stage/values/HobbySpline.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using platform::ArchiveValue;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

template <class Item>
std::shared_ptr<Item> roundTrip(const std::shared_ptr<Item>& item) {
  registerStageArchivedClasses();
  auto data = platform::KeyedArchiver::archivedData(item);
  EXPECT_TRUE(data);
  auto read = platform::KeyedUnarchiver::unarchivedObjectOfClass<Item>(*data);
  EXPECT_TRUE(read && *read);
  return read.value_or(nullptr);
}

std::vector<std::pair<SnappingAnchorTag, double>> anchors(ArcCanvasItem& arc, ZQDimension dimension) {
  std::vector<std::pair<SnappingAnchorTag, double>> found;
  arc.enumerateSnappingAnchors(dimension, false, [&](CanvasItem&, SnappingAnchorTag tag, bool&, double at) {
    found.emplace_back(tag, at);
  });
  return found;
}

// An old line item: its rectangle and the direction of its diagonal.
class OldLine : public platform::Archivable {
 public:
  Rect rect;
  bool pointsUp = false;
  void encodeWithCoder(platform::KeyedArchiver& coder) const override {
    coder.encodeRect(rect, "rect");
    coder.encodeBool(pointsUp, "pointsUp");
  }
  bool initWithCoder(platform::KeyedUnarchiver&) override { return false; }
};

}  // namespace

TEST(ShapeCanvasItems, ArcsCoverQuadrantsFlipAndOfferAnchors) {
  auto arc = std::make_shared<ArcCanvasItem>();
  arc->setRect({{0, 0}, {30, 30}});
  EXPECT_EQ(arc->quadrants(), 1u);
  EXPECT_EQ(arc->aspectRatio(), (Size{1, 1}));
  using Anchors = std::vector<std::pair<SnappingAnchorTag, double>>;
  EXPECT_EQ(anchors(*arc, ZQDimension::vertical),
            (Anchors{{SnappingAnchorTag::minYItemEdge, 0}, {SnappingAnchorTag::maxYItemEdge, 30}}));
  EXPECT_EQ(anchors(*arc, ZQDimension::horizontal),
            (Anchors{{SnappingAnchorTag::minXItemEdge, 0}, {SnappingAnchorTag::maxXItemEdge, 30}}));

  arc->setStartAngle(270);
  arc->setEndAngle(90);
  EXPECT_EQ(arc->quadrants(), 9u);
  EXPECT_EQ(arc->aspectRatio(), (Size{1, 2}));
  EXPECT_EQ(anchors(*arc, ZQDimension::vertical).size(), 3u);
  EXPECT_EQ(anchors(*arc, ZQDimension::horizontal).size(), 2u);

  arc->setStartAngle(90);
  arc->setEndAngle(0);
  EXPECT_EQ(arc->quadrants(), 14u);
  EXPECT_EQ(arc->aspectRatio(), (Size{2, 2}));

  auto quarter = std::make_shared<ArcCanvasItem>();
  quarter->flipInDimension(ZQDimension::horizontal);
  EXPECT_EQ(quarter->startAngle(), 90);
  EXPECT_EQ(quarter->endAngle(), 180);
  auto other = std::make_shared<ArcCanvasItem>();
  other->flipInDimension(ZQDimension::vertical);
  EXPECT_EQ(other->startAngle(), 270);
  EXPECT_EQ(other->endAngle(), 0);
  EXPECT_EQ(other->quadrants(), 8u);
  EXPECT_TRUE(other->canFlip());
}

TEST(ShapeCanvasItems, TemplatesStylesAndCornerRadius) {
  auto round = std::make_shared<OvalCanvasItem>();
  EXPECT_TRUE(round->supportsFill());
  round->configureForTemplateTag(CanvasItem::TemplateTag::roundTruss);
  EXPECT_EQ(round->rect(), (Rect{{0, 0}, {40, 40}}));
  EXPECT_EQ(round->shape(), CanvasItemShape::box);
  EXPECT_EQ(round->defaultResizingOptions(), CanvasItemResizingOptions::keepsAspectRatio);
  EXPECT_FALSE(round->supportsFill());
  EXPECT_EQ(round->strokeWidth(), 5);

  auto truss = std::make_shared<SplineCanvasItem>();
  EXPECT_EQ(truss->splineKnots(), (std::vector<Point>{{0, 0}, {30, 22}}));
  truss->configureForTemplateTag(CanvasItem::TemplateTag::straightTruss);
  EXPECT_EQ(truss->splineKnots(), (std::vector<Point>{{0, 0}, {40, 0}}));
  EXPECT_EQ(truss->strokeType(), StrokeType::truss);
  truss->setInitialSize();
  EXPECT_EQ(truss->rect(), (Rect{{0, 0}, {40, 0}}));
  EXPECT_FALSE(truss->allowsNoStroke());

  auto rect = std::make_shared<RoundRectCanvasItem>();
  EXPECT_EQ(rect->strokeWidth(), 1);
  EXPECT_EQ(rect->strokeOpacity(), 0.6);
  rect->setCenterUnrotatedSizeAngle({5, 20}, {10, 40}, 0);
  rect->setCornerRadius(8);
  EXPECT_EQ(rect->effectiveCornerRadius(), 5);
  rect->setCornerRadius(-2);
  EXPECT_EQ(rect->effectiveCornerRadius(), 0);
  rect->configureForTemplateTag(CanvasItem::TemplateTag::curvedTruss);
  EXPECT_EQ(rect->strokeType(), StrokeType::plain) << "another template changes nothing";
}

TEST(ShapeCanvasItems, ArchivesRoundTripAndOldLinesBecomeSplines) {
  auto arc = std::make_shared<ArcCanvasItem>();
  arc->setStartAngle(45);
  arc->setEndAngle(300);
  arc->setCenterUnrotatedSizeAngle({10, 10}, {30, 30}, 0);
  auto readArc = roundTrip(arc);
  ASSERT_TRUE(readArc);
  EXPECT_EQ(readArc->startAngle(), 45);
  EXPECT_EQ(readArc->endAngle(), 300);
  EXPECT_EQ(readArc->rect(), arc->rect());
  EXPECT_EQ(readArc->strokeWidth(), 3);

  auto rect = std::make_shared<RoundRectCanvasItem>();
  rect->setCornerRadius(7);
  EXPECT_EQ(roundTrip(rect)->cornerRadius(), 7);
  auto copy = std::static_pointer_cast<RoundRectCanvasItem>(rect->copyItem());
  EXPECT_EQ(copy->cornerRadius(), 7);

  // A spline written without knots is no longer a spline.
  auto spline = std::make_shared<SplineCanvasItem>();
  spline->trySetSplineKnots({{0, 0}, {50, 40}, {100, 0}});
  auto readSpline = roundTrip(spline);
  ASSERT_TRUE(readSpline && readSpline->spline());
  EXPECT_EQ(readSpline->splineKnots(), spline->splineKnots());

  platform::ClassRegistry::shared().registerClass<OldLine>("OldLine",
                                                           {.archivedAs = "Tarnovel.SplineCanvasItem"});
  auto line = std::make_shared<OldLine>();
  line->rect = {{10, 10}, {20, 5}};
  auto migrated = platform::KeyedUnarchiver::unarchivedObjectOfClass<SplineCanvasItem>(
      *platform::KeyedArchiver::archivedData(line));
  ASSERT_TRUE(migrated && *migrated);
  EXPECT_EQ((*migrated)->splineKnots(), (std::vector<Point>{{10, 15}, {30, 10}}));
  line->rect = {{10, 10}, {0, 0}};
  migrated = platform::KeyedUnarchiver::unarchivedObjectOfClass<SplineCanvasItem>(
      *platform::KeyedArchiver::archivedData(line));
  ASSERT_TRUE(migrated && *migrated);
  EXPECT_EQ((*migrated)->splineKnots(), (std::vector<Point>{{0, 0}, {30, 22}}))
      << "repaired with the default";
}
