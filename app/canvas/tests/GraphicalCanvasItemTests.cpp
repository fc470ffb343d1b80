#include "app/canvas/GraphicalCanvasItem.h"

#include "app/stage/values/HobbySpline.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarnovel;
using platform::ArchiveValue;
using platform::Point;
using platform::Rect;
using platform::RGBAColor;
using platform::Size;

namespace {

void expectRectNear(Rect actual, Rect expected) {
  EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
  EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
  EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
  EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

// A rectangle shape of the stage: rotatable, with fill and stroke.
class BoxShape : public GraphicalCanvasItem {
 public:
  CanvasItemShape shape() const override { return CanvasItemShape::rotatedBox; }
  Size initialSize() const override { return {80, 40}; }
  bool supportsStroke() const override { return true; }
  bool supportsFill() const override { return true; }
};

class UndoingDelegate : public ZQCanvasDelegate {
 public:
  platform::UndoManager* undoManagerForCanvas(const ZQCanvas&) override { return &undo; }
  platform::UndoManager undo;
};

class ColorPanelController : public ZQCanvasControllerBase, public CanvasColorPanelState {
 public:
  ZQCanvasItemColorProperty selectedColorProperty() const override { return selected; }
  ZQCanvasItemColorProperty selected = ZQCanvasItemColorProperty::fill;
};

class GraphicalCanvasItemTest : public ::testing::Test {
 protected:
  GraphicalCanvasItemTest() {
    registerCanvasArchivedClasses();
    canvas->setDelegate(delegate);
  }
  template <class Item>
  std::shared_ptr<Item> onCanvas(std::shared_ptr<Item> item) {
    canvas->addItems({item});
    delegate->undo.eventLoopTurnDidEnd();
    return item;
  }
  void endEvent() { delegate->undo.eventLoopTurnDidEnd(); }

  std::shared_ptr<UndoingDelegate> delegate = std::make_shared<UndoingDelegate>();
  std::shared_ptr<ZQCanvas> canvas = ZQCanvas::make();
};

// A graphical item archive with raw fields, to read older and damaged archives.
class RawItem : public platform::Archivable {
 public:
  std::vector<std::pair<std::string, ArchiveValue>> entries;
  void encodeWithCoder(platform::KeyedArchiver& coder) const override {
    for (const auto& [key, value] : entries) coder.encodeValue(value, key);
  }
  bool initWithCoder(platform::KeyedUnarchiver&) override { return false; }
};

std::shared_ptr<GraphicalCanvasItem> readRaw(std::vector<std::pair<std::string, ArchiveValue>> entries) {
  platform::ClassRegistry::shared().registerClass<RawItem>("RawItem",
                                                           {.archivedAs = "ZQGraphicalCanvasItem"});
  auto raw = std::make_shared<RawItem>();
  raw->entries = std::move(entries);
  auto data = platform::KeyedArchiver::archivedData(raw);
  EXPECT_TRUE(data);
  auto read = platform::KeyedUnarchiver::unarchivedObjectOfClass<GraphicalCanvasItem>(*data);
  EXPECT_TRUE(read) << (read ? "" : read.error().debugDescription());
  return read.value_or(nullptr);
}

ArchiveValue color(RGBAColor value) {
  return ArchiveValue(platform::ArchivedColor::make(value));
}

}  // namespace

TEST(CanvasItemValues, RawValuesAndAnglesConvertAsStored) {
  EXPECT_EQ(CanvasItem::templateTagFromRawValue(8100), CanvasItem::TemplateTag::rect);
  EXPECT_EQ(CanvasItem::templateTagFromRawValue(8103), CanvasItem::TemplateTag::roundRect);
  EXPECT_EQ(CanvasItem::templateTagFromRawValue(8106), std::nullopt);
  EXPECT_EQ(canvasItemShapeFromRawValue(0), CanvasItemShape::fixedSize);
  EXPECT_EQ(canvasItemShapeFromRawValue(11), std::nullopt);
  EXPECT_EQ(snappingAnchorTagFromRawValue(30), SnappingAnchorTag::itemCenter);
  for (std::int64_t raw : {1, 14, 33}) EXPECT_EQ(snappingAnchorTagFromRawValue(raw), std::nullopt) << raw;
  EXPECT_EQ(manipulationKindFromRawValue(7), std::nullopt);
  for (auto [given, stored] :
       {std::pair{370.0, 10.0}, {-90.0, 270.0}, {720.0, 0.0}, {360.0, 0.0}, {-1e-18, 0.0}})
    EXPECT_EQ(normalizedAngle(given), stored) << given;
}

TEST_F(GraphicalCanvasItemTest, RectFollowsCentreSizeAndAngle) {
  auto item = std::make_shared<GraphicalCanvasItem>();
  item->setCenterUnrotatedSizeAngle({50, 50}, {40, 20}, 90);
  expectRectNear(item->rect(), {{40, 30}, {20, 40}});
  item->setAngleCCW(0);
  EXPECT_EQ(item->rect(), (Rect{{30, 40}, {40, 20}}));

  // A rotatable box keeps size and angle when given a rectangle: it only moves.
  auto box = std::make_shared<BoxShape>();
  box->setCenterUnrotatedSizeAngle({0, 0}, {40, 20}, 30);
  box->setRect({{100, 100}, {10, 10}});
  EXPECT_EQ(box->center(), (Point{105, 105}));
  EXPECT_EQ(box->angleCCW(), 30);
  EXPECT_EQ(box->unrotatedSize(), (Size{40, 20}));
  // Anything else takes the rectangle at angle 0.
  item->setAngleCCW(45);
  item->setRect({{0, 0}, {10, 30}});
  EXPECT_EQ(item->angleCCW(), 0);
  EXPECT_EQ(item->unrotatedSize(), (Size{10, 30}));
  EXPECT_EQ(item->rect(), (Rect{{0, 0}, {10, 30}}));

  box->setInitialSize();
  EXPECT_EQ(box->unrotatedSize(), (Size{80, 40}));
  EXPECT_EQ(box->angleCCW(), 0);
  EXPECT_EQ(box->center(), (Point{105, 105}));
}

TEST_F(GraphicalCanvasItemTest, SplinesSetTheGeometryAndMoveAndFlip) {
  auto item = std::make_shared<GraphicalCanvasItem>();
  item->setAngleCCW(30);
  EXPECT_FALSE(item->canFlip());
  item->flipInDimension(ZQDimension::horizontal);
  EXPECT_EQ(item->spline(), nullptr);

  auto line = HobbySpline::make({{0, 0}, {100, 20}}, false, 0, 30);
  item->setSpline(line);
  EXPECT_EQ(item->center(), (Point{50, 10}));
  EXPECT_EQ(item->unrotatedSize(), (Size{100, 20}));
  EXPECT_EQ(item->angleCCW(), 0);
  EXPECT_EQ(item->rect(), (Rect{{0, 0}, {100, 20}}));
  EXPECT_TRUE(item->canFlip());
  item->setSpline(nullptr);
  EXPECT_EQ(item->center(), (Point{50, 10}));
  EXPECT_EQ(item->rect(), (Rect{{0, 0}, {100, 20}}));

  int changes = 0;
  auto observation = item->observe("spline", {}, [&](const auto&) { ++changes; });
  EXPECT_TRUE(item->trySetSplineKnots({{0, 0}, {100, 20}}));
  EXPECT_EQ(changes, 1);
  item->setSplineKnots(std::vector<Point>{{0, 0}, {100, 20}});
  EXPECT_EQ(changes, 1) << "the same knots change nothing";
  EXPECT_FALSE(item->trySetSplineKnots({{5, 5}}));
  EXPECT_FALSE(item->trySetSplineKnots({{5, 5}, {5, 5}, {9, 9}}));
  EXPECT_EQ(item->splineKnots(), (std::vector<Point>{{0, 0}, {100, 20}}));

  // Moving keeps the spline's shape; the rectangle's size is ignored.
  item->setRect({{10, 10}, {1, 1}});
  EXPECT_EQ(item->splineKnots(), (std::vector<Point>{{-39.5, 0.5}, {60.5, 20.5}}));
  item->flipInDimension(ZQDimension::vertical);
  EXPECT_EQ(item->splineKnots(), (std::vector<Point>{{-39.5, 20.5}, {60.5, 0.5}}));
}

TEST_F(GraphicalCanvasItemTest, ArchivesRoundTripFieldByField) {
  auto item = std::make_shared<GraphicalCanvasItem>();
  item->setCenterUnrotatedSizeAngle({12.5, -3}, {40, 20}, 33);
  item->setStrokeType(StrokeType::truss);
  item->setStrokeWidth(2.5);
  item->setStrokeColor({0.1, 0.2, 0.3, 0.5});
  item->setStrokeOpacity(0.75);
  item->setFillColor({1, 0.5, 0, 1});
  item->setFillOpacity(0.25);
  item->setOpacity(0.5);
  auto data = platform::KeyedArchiver::archivedData(item);
  ASSERT_TRUE(data);
  auto read = platform::KeyedUnarchiver::unarchivedObjectOfClass<GraphicalCanvasItem>(*data);
  ASSERT_TRUE(read && *read);
  const auto& copy = **read;
  EXPECT_EQ(copy.center(), item->center());
  EXPECT_EQ(copy.unrotatedSize(), item->unrotatedSize());
  EXPECT_EQ(copy.angleCCW(), 33);
  EXPECT_EQ(copy.rect(), item->rect());
  EXPECT_EQ(copy.spline(), nullptr);
  EXPECT_EQ(copy.strokeType(), StrokeType::truss);
  EXPECT_EQ(copy.strokeWidth(), 2.5);
  EXPECT_EQ(copy.strokeColor(), (RGBAColor{0.1, 0.2, 0.3, 0.5}));
  EXPECT_EQ(copy.strokeOpacity(), 0.75);
  EXPECT_EQ(copy.fillColor(), (RGBAColor{1, 0.5, 0, 1}));
  EXPECT_EQ(copy.fillOpacity(), 0.25);
  EXPECT_EQ(copy.opacity(), 0.5);

  item->trySetSplineKnots({{0, 0}, {50, 40}, {100, 0}});
  auto withSpline = platform::KeyedUnarchiver::unarchivedObjectOfClass<GraphicalCanvasItem>(
      *platform::KeyedArchiver::archivedData(item));
  ASSERT_TRUE(withSpline && *withSpline);
  ASSERT_TRUE((*withSpline)->spline());
  EXPECT_EQ(*(*withSpline)->spline(), *item->spline());
  EXPECT_EQ((*withSpline)->rect(), item->rect());

  // Copies share the spline.
  auto copied = std::static_pointer_cast<GraphicalCanvasItem>(item->copyItem());
  EXPECT_EQ(copied->spline(), item->spline());
  EXPECT_EQ(copied->fillColor(), item->fillColor());
  EXPECT_EQ(copied->description(), "<ZQGraphicalCanvasItem: " + platform::stringFromRect(item->rect()) + ">");
  EXPECT_EQ(item->pasteboardPropertyListForType("public.text"), std::nullopt);
  EXPECT_TRUE(item->pasteboardPropertyListForType("org.tarnovel.tarnovel.stageitems"));
}

TEST_F(GraphicalCanvasItemTest, OlderAndDamagedArchives) {
  const RGBAColor red{1, 0, 0, 1};
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, ArchiveValue>> entries;
    Rect rect;
    StrokeType strokeType;
    RGBAColor strokeColor;
    RGBAColor fillColor;
    double opacity;
    bool hasSpline;
  };
  const RGBAColor black = RGBAColor::black();
  const Case cases[] = {
      {"rect and type of older versions",
       {{"rect", ArchiveValue(Rect{{10, 20}, {30, 40}})}, {"type", ArchiveValue(std::int64_t{1})}},
       {{10, 20}, {30, 40}},
       StrokeType::truss,
       black,
       black,
       1,
       false},
      {"no stroke colour keeps both defaults",
       {{"center", ArchiveValue(Point{5, 5})},
        {"unrotatedSize", ArchiveValue(Size{2, 2})},
        {"fillColor", color(red)}},
       {{4, 4}, {2, 2}},
       StrokeType::plain,
       black,
       black,
       1,
       false},
      {"stroke type 7 reads as plain",
       {{"center", ArchiveValue(Point{5, 5})},
        {"strokeType", ArchiveValue(std::int64_t{7})},
        {"opacity", ArchiveValue(0.25)}},
       {{5, 5}, {0, 0}},
       StrokeType::plain,
       black,
       black,
       0.25,
       false},
      {"stroke colour without fill colour",
       {{"center", ArchiveValue(Point{0, 0})}, {"strokeColor", color(red)}},
       {},
       StrokeType::plain,
       red,
       black,
       1,
       false},
      {"colours that are not colours",
       {{"center", ArchiveValue(Point{0, 0})},
        {"strokeColor", ArchiveValue("red")},
        {"fillColor", ArchiveValue(3.0)}},
       {},
       StrokeType::plain,
       black,
       black,
       1,
       false},
      {"one knot drops the spline",
       {{"center", ArchiveValue(Point{1, 1})},
        {"splineKnots", ArchiveValue::arrayOf(std::vector{Point{1, 1}})}},
       {{1, 1}, {0, 0}},
       StrokeType::plain,
       black,
       black,
       1,
       false},
      {"repeated knots drop the spline",
       {{"center", ArchiveValue(Point{1, 1})},
        {"splineKnots", ArchiveValue::arrayOf(std::vector{Point{0, 0}, Point{0, 0}, Point{4, 4}})}},
       {{1, 1}, {0, 0}},
       StrokeType::plain,
       black,
       black,
       1,
       false},
      {"knots that are not points drop the spline",
       {{"center", ArchiveValue(Point{1, 1})},
        {"splineKnots", ArchiveValue(ArchiveValue::Array{ArchiveValue("a"), ArchiveValue("b")})}},
       {{1, 1}, {0, 0}},
       StrokeType::plain,
       black,
       black,
       1,
       false},
      {"valid knots replace the box",
       {{"center", ArchiveValue(Point{1, 1})},
        {"splineKnots", ArchiveValue::arrayOf(std::vector{Point{0, 0}, Point{100, 20}})}},
       {{0, 0}, {100, 20}},
       StrokeType::plain,
       black,
       black,
       1,
       true},
  };
  for (const auto& entry : cases) {
    auto read = readRaw(entry.entries);
    ASSERT_TRUE(read) << entry.what;
    expectRectNear(read->rect(), entry.rect);
    EXPECT_EQ(read->angleCCW(), 0) << entry.what;
    EXPECT_EQ(read->strokeType(), entry.strokeType) << entry.what;
    EXPECT_EQ(read->strokeColor(), entry.strokeColor) << entry.what;
    EXPECT_EQ(read->fillColor(), entry.fillColor) << entry.what;
    EXPECT_EQ(read->opacity(), entry.opacity) << entry.what;
    EXPECT_EQ(read->spline() != nullptr, entry.hasSpline) << entry.what;
    EXPECT_EQ(read->strokeOpacity(), 0) << entry.what;
  }
}

TEST_F(GraphicalCanvasItemTest, ManipulationsAndStyleChangesAreUndone) {
  auto box = onCanvas(std::make_shared<BoxShape>());
  box->setCenterUnrotatedSizeAngle({50, 50}, {40, 20}, 10);
  endEvent();

  box->willBeginManipulation(CanvasItemManipulationKind::rotation);
  delegate->undo.disableUndoRegistration();
  box->setAngleCCW(80);
  delegate->undo.enableUndoRegistration();
  endEvent();
  box->willBeginManipulation(CanvasItemManipulationKind::resizing);
  delegate->undo.disableUndoRegistration();
  box->setCenterUnrotatedSizeAngle({60, 60}, {10, 10}, 80);
  delegate->undo.enableUndoRegistration();
  endEvent();
  box->setFillOpacity(0.5);
  endEvent();
  EXPECT_EQ(delegate->undo.undoActionName(), platform::localizedString("StageItem-UndoAction-FillStyle"));

  delegate->undo.undo();
  EXPECT_EQ(box->fillOpacity(), 0);
  delegate->undo.undo();
  EXPECT_EQ(box->center(), (Point{50, 50}));
  EXPECT_EQ(box->unrotatedSize(), (Size{40, 20}));
  delegate->undo.undo();
  EXPECT_EQ(box->angleCCW(), 10);
  delegate->undo.redo();
  EXPECT_EQ(box->angleCCW(), 80);

  // Off a canvas nothing is registered, and the base registers nothing for rotation.
  auto loose = std::make_shared<GraphicalCanvasItem>();
  loose->willBeginManipulation(CanvasItemManipulationKind::movement);
  auto plain = onCanvas(std::make_shared<CanvasItem>());
  const bool couldUndo = delegate->undo.canUndo();
  plain->willBeginManipulation(CanvasItemManipulationKind::rotation);
  endEvent();
  EXPECT_EQ(delegate->undo.canUndo(), couldUndo);
  plain->willBeginManipulation(CanvasItemManipulationKind::movement);
  plain->setRect({{1, 2}, {3, 4}});
  endEvent();
  delegate->undo.undo();
  EXPECT_EQ(plain->rect(), Rect{});
}

TEST_F(GraphicalCanvasItemTest, TheColourPanelEditsFillOrStroke) {
  auto controller = std::make_shared<ColorPanelController>();
  canvas->setController(controller);
  auto box = onCanvas(std::make_shared<BoxShape>());
  const RGBAColor green{0, 1, 0, 1};
  controller->selected = ZQCanvasItemColorProperty::stroke;
  EXPECT_TRUE(box->changeColor(green));
  EXPECT_EQ(box->strokeColor(), green);
  EXPECT_EQ(box->strokeOpacity(), 1);
  EXPECT_EQ(box->fillColor(), RGBAColor::black());
  EXPECT_EQ(box->fillOpacity(), 0);
  EXPECT_EQ(box->panelColor(), green);
  controller->selected = ZQCanvasItemColorProperty::fill;
  EXPECT_EQ(box->panelColor(), RGBAColor::black());
  EXPECT_FALSE(box->changeColor(std::nullopt));
  auto unstyled = std::make_shared<GraphicalCanvasItem>();
  EXPECT_FALSE(unstyled->changeColor(green));
  EXPECT_EQ(unstyled->panelColor(), std::nullopt);
  EXPECT_EQ(box->classLocalizedUndoActionNameForKey("center"), std::nullopt);
}

TEST(CanvasItem, SnappingAnchorsAlignmentAndSizes) {
  auto box = std::make_shared<CanvasItem>();
  box->setRect({{10, 20}, {30, 40}});
  std::vector<std::pair<SnappingAnchorTag, double>> anchors;
  box->enumerateSnappingAnchors(
      ZQDimension::vertical, false,
      [&](CanvasItem&, SnappingAnchorTag tag, bool&, double at) { anchors.emplace_back(tag, at); });
  EXPECT_EQ(anchors,
            (std::vector<std::pair<SnappingAnchorTag, double>>{{SnappingAnchorTag::minYMinXItemCorner, 20},
                                                               {SnappingAnchorTag::maxYMinXItemCorner, 60},
                                                               {SnappingAnchorTag::minYMaxXItemCorner, 20},
                                                               {SnappingAnchorTag::maxYMaxXItemCorner, 60},
                                                               {SnappingAnchorTag::xItemCenter, 40}}));
  int calls = 0;
  box->enumerateSnappingAnchors(ZQDimension::horizontal, false,
                                [&](CanvasItem&, SnappingAnchorTag, bool& stop, double) {
                                  ++calls;
                                  stop = true;
                                });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(box->alignmentPoint(), (Point{0, 0}));
  EXPECT_EQ(box->fellows(), CanvasItem::Fellows{box});

  // A centred line offers its centre only along the axis it runs along more.
  class Line : public GraphicalCanvasItem {
    CanvasItemShape shape() const override { return CanvasItemShape::centeredLine; }
  };
  auto line = std::make_shared<Line>();
  line->setCenterUnrotatedSizeAngle({0, 0}, {10, 1}, 90);
  auto centres = [&](ZQDimension dimension) {
    int found = 0;
    line->enumerateSnappingAnchors(dimension, false, [&](CanvasItem&, SnappingAnchorTag tag, bool&, double) {
      found += tag == SnappingAnchorTag::itemCenter;
    });
    return found;
  };
  EXPECT_EQ(centres(ZQDimension::vertical), 1);
  EXPECT_EQ(centres(ZQDimension::horizontal), 0);
  line->setAngleCCW(45);
  EXPECT_EQ(centres(ZQDimension::vertical), 0);
  EXPECT_EQ(centres(ZQDimension::horizontal), 1);

  class Sized : public CanvasItem {
    Size minimumSize() const override { return {1, 1}; }
    Size maximumSize() const override { return {1000, 100}; }
  };
  EXPECT_EQ(std::make_shared<Sized>()->constrainedSize({0, 500}), (Size{1, 100}));
  box->setInitialSize();
  EXPECT_EQ(box->rect(), (Rect{{10, 20}, {0, 0}}));

  // The base archives nothing: a read base item is an empty rectangle.
  registerCanvasArchivedClasses();
  auto read = platform::KeyedUnarchiver::unarchivedObjectOfClass<CanvasItem>(
      *platform::KeyedArchiver::archivedData(box));
  ASSERT_TRUE(read && *read);
  EXPECT_EQ((*read)->rect(), Rect{});
}
