#include "app/stage/FixtureStageItem.h"

#include "TarnovelBase/ZQColor.h"
#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "app/document/ServiceSlot.h"
#include "app/document/tests/support/DocumentTestSupport.h"
#include "app/stage/ShapeCanvasItems.h"
#include "app/stage/Stage.h"
#include "app/stage/values/HobbySpline.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/undo/UndoManager.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace tarnovel;
using namespace tarnovel::test;
using platform::ArchiveValue;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace fixture_stage_item_tests {

constexpr double kPi = std::numbers::pi;

void expectPointNear(Point actual, Point expected, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

class UndoingStage : public ZQCanvasDelegate {
 public:
  platform::UndoManager* undoManagerForCanvas(const ZQCanvas&) override { return &undo; }
  platform::UndoManager undo;
};

// A fixture item archive with raw fields, to read older and damaged archives.
class RawFixtureItem : public platform::Archivable {
 public:
  std::vector<std::pair<std::string, ArchiveValue>> entries;
  void encodeWithCoder(platform::KeyedArchiver& coder) const override {
    for (const auto& [key, value] : entries) coder.encodeValue(value, key);
  }
  bool initWithCoder(platform::KeyedUnarchiver&) override { return false; }
};

class FixtureStageItemTest : public ::testing::Test {
 protected:
  FixtureStageItemTest() {
    registerStageArchivedClasses();
    platform::ClassRegistry::shared().registerClass<RawFixtureItem>("RawFixtureItem",
                                                                    {.archivedAs = "ZQFixtureStageItem"});
    std::vector<UniversePatchingDescriptor> patch = project->universePatchingDescriptors(true);
    auto strip = newDMXFixture(BuiltInFixtureProfiles::kFlexibleStrip, "Strip", 100);
    std::get<DMXUniversePatchingDescriptor>(patch[0]).dmxFixturePatchingDescriptors = {
        newDMXFixture(BuiltInFixtureProfiles::kRGBPAR, "Par", 0),
        newDMXFixture(BuiltInFixtureProfiles::kPixelBar, "Bar", 10, 1), strip,
        newDMXFixture(BuiltInFixtureProfiles::kMovingHead, "Head", 200),
        newDMXFixture(BuiltInFixtureProfiles::kFogMachine, "Fog", 300)};
    FixtureAncestryTable ancestry;
    EXPECT_TRUE(applyPatch(*project, patch, ancestry));
    canvas->setDelegate(stage);
  }

  std::shared_ptr<Fixture> fixture(std::string_view name) {
    for (const auto& fixture : project->fixtures()->allFixtures())
      if (fixture->shortName() == name) return fixture;
    ADD_FAILURE() << "no fixture " << name;
    return nullptr;
  }
  std::shared_ptr<FixtureStageItem> item(std::string_view name, std::uint64_t instance = 0) {
    return FixtureStageItem::make(fixture(name), instance);
  }
  std::shared_ptr<FixtureStageItem> onCanvas(std::shared_ptr<FixtureStageItem> item) {
    canvas->addItems({item});
    stage->undo.eventLoopTurnDidEnd();
    return item;
  }
  std::expected<std::shared_ptr<FixtureStageItem>, platform::Error> roundTrip(const FixtureStageItem& item) {
    auto data = platform::KeyedArchiver::archivedData(
        std::static_pointer_cast<const FixtureStageItem>(item.shared_from_this()));
    EXPECT_TRUE(data);
    DocumentBeingReadScope reading(project);
    return platform::KeyedUnarchiver::unarchivedObjectOfClass<FixtureStageItem>(*data);
  }
  std::expected<std::shared_ptr<FixtureStageItem>, platform::Error> readRaw(
      std::vector<std::pair<std::string, ArchiveValue>> entries) {
    auto raw = std::make_shared<RawFixtureItem>();
    raw->entries = std::move(entries);
    auto data = platform::KeyedArchiver::archivedData(raw);
    EXPECT_TRUE(data);
    DocumentBeingReadScope reading(project);
    return platform::KeyedUnarchiver::unarchivedObjectOfClass<FixtureStageItem>(*data);
  }

  DocumentTestEnvironment environment;
  std::shared_ptr<Document> project = Document::makeNewProject();
  std::shared_ptr<UndoingStage> stage = std::make_shared<UndoingStage>();
  std::shared_ptr<ZQCanvas> canvas = ZQCanvas::make();
};

TEST_F(FixtureStageItemTest, NewItemsTakeTheirKindFromTheFixtureType) {
  struct Case {
    const char* name;
    CanvasItemShape shape;
    FixtureIconSize iconSize;
    bool hasSpline;
  };
  for (const auto& c : {Case{"Par", CanvasItemShape::centeredBox, FixtureIconSize::regular, false},
                        Case{"Bar", CanvasItemShape::centeredLine, FixtureIconSize::large, false},
                        Case{"Strip", CanvasItemShape::spline, FixtureIconSize::regular, true},
                        Case{"Fog", CanvasItemShape::fixedSize, FixtureIconSize::regular, false}}) {
    auto made = item(c.name);
    EXPECT_EQ(made->shape(), c.shape) << c.name;
    EXPECT_EQ(made->iconSize(), c.iconSize) << c.name;
    EXPECT_EQ(made->spline() != nullptr, c.hasSpline) << c.name;
    EXPECT_DOUBLE_EQ(made->panHomeAngle(), -kPi / 2);
    EXPECT_TRUE(made->beamColor() && made->beamColor()->isWhite());
    EXPECT_EQ(made->tagPosition(),
              (ZQFixtureItemTagPosition{.angle = 0, .edge = 3, .location = 0, .splineSide = 0}));
  }
  // A new strip before its initial size: the knots (0, 0) and (10, 0).
  auto strip = item("Strip");
  EXPECT_EQ(strip->splineKnots(), (std::vector<Point>{{0, 0}, {10, 0}}));
  EXPECT_EQ(strip->center(), (Point{5, 0}));
  EXPECT_EQ(strip->unrotatedSize(), (Size{10, 0}));

  // The instance shows in the description only when there are several.
  EXPECT_EQ(item("Par")->description(), "Par");
  fixture("Head")->setInstanceCount(3);
  EXPECT_EQ(item("Head", 2)->description(), "Head [2]");
  EXPECT_FALSE(item("Par")->isDeletable());
  EXPECT_FALSE(item("Par")->isDuplicatable());
  EXPECT_TRUE(item("Bar")->canFlip());
  EXPECT_FALSE(item("Par")->canFlip());
}

TEST_F(FixtureStageItemTest, GeometrySettersKeepTheBoundingRect) {
  auto bar = item("Bar");
  for (auto [given, stored] : {std::pair{-90.0, 270.0}, {725.0, 5.0}}) {
    bar->setAngleCCW(given);
    EXPECT_EQ(bar->angleCCW(), stored);
  }
  bar->setCenterUnrotatedSizeAngle({50, 50}, {40, 10}, 90);
  const Rect r = bar->rect();
  EXPECT_NEAR(r.size.width, 10, 1e-9);
  EXPECT_NEAR(r.size.height, 40, 1e-9);
  // A bar only moves when given a rect.
  bar->setRect({{0, 0}, {4, 4}});
  expectPointNear(bar->center(), {2, 2});
  EXPECT_EQ(bar->unrotatedSize(), (Size{40, 10}));
  EXPECT_EQ(bar->angleCCW(), 90);

  // A round icon takes the rect's size and loses its angle.
  auto par = item("Par");
  par->setCenterUnrotatedSizeAngle({0, 0}, {9, 9}, 45);
  par->setRect({{10, 10}, {20, 20}});
  EXPECT_EQ(par->center(), (Point{20, 20}));
  EXPECT_EQ(par->unrotatedSize(), (Size{20, 20}));
  EXPECT_EQ(par->angleCCW(), 0);

  // Flipping a bar mirrors its angle, in either direction.
  for (auto [angle, flipped] : {std::pair{30.0, 150.0}, {0.0, 180.0}})
    for (auto dimension : {ZQDimension::horizontal, ZQDimension::vertical}) {
      bar->setAngleCCW(angle);
      bar->flipInDimension(dimension);
      EXPECT_NEAR(bar->angleCCW(), flipped, 1e-9);
    }

  // A strip moves its spline; knots that make no spline change nothing.
  auto strip = item("Strip");
  strip->setRect({{100, 100}, {10, 0}});
  EXPECT_EQ(strip->splineKnots(), (std::vector<Point>{{100, 100}, {110, 100}}));
  EXPECT_FALSE(strip->trySetSplineKnots({{1, 1}, {1, 1}}));
  EXPECT_EQ(strip->splineKnots(), (std::vector<Point>{{100, 100}, {110, 100}}));
}

TEST_F(FixtureStageItemTest, SizesFollowTheFixtureType) {
  auto par = item("Par");
  EXPECT_EQ(par->initialSize(), (Size{9, 9}));
  EXPECT_EQ(par->minimumSize(), (Size{9, 9}));
  EXPECT_EQ(par->maximumSize(), (Size{25, 25}));
  EXPECT_EQ(item("Fog")->initialSize(), (Size{9, 9}));
  EXPECT_EQ(item("Fog")->minimumSize(), (Size{0, 0}));

  // A bar of eight round beams, large: lights of 3 without spacing make a
  // minimum of 24 + 2 by 2 + 2; the default width is
  // ceil(20 ln(0.07 * 2 * 8) + 25) = 28, plus 2.
  auto bar = item("Bar");
  EXPECT_EQ(bar->minimumSize(), (Size{26, 4}));
  EXPECT_EQ(bar->initialSize(), (Size{30, 4}));
  bar->setUnrotatedSize({40, 10});
  bar->fixSizeIfNeeded();
  EXPECT_EQ(bar->unrotatedSize(), (Size{40, 4}));
  bar->setUnrotatedSize({10, 4});
  bar->fixSizeIfNeeded();
  EXPECT_EQ(bar->unrotatedSize(), (Size{26, 4}));

  // A strip of one beam: the default length 25 through its centre, 3 high.
  auto strip = item("Strip");
  EXPECT_EQ(strip->initialSize(), (Size{25, 3}));
  strip->setInitialSize();
  EXPECT_EQ(strip->splineKnots(), (std::vector<Point>{{-7.5, 0}, {17.5, 0}}));
}

TEST_F(FixtureStageItemTest, BeamCentresAndBubbleAnchors) {
  auto bar = item("Bar");
  bar->setCenterUnrotatedSizeAngle({100, 50}, {42, 4}, 0);
  const auto mainBeams = fixture("Bar")->numberOfMainBeams();
  ASSERT_EQ(mainBeams, 8);
  // Past the main beams: the centre.
  EXPECT_EQ(bar->centerOfBeam(static_cast<std::uint16_t>(mainBeams)), (Point{100, 50}));
  // The beams lie along the bar, in order and symmetric about its centre.
  for (std::uint16_t i = 0; i < 8; ++i) {
    const auto p = bar->centerOfBeam(i);
    const auto mirror = bar->centerOfBeam(static_cast<std::uint16_t>(7 - i));
    EXPECT_NEAR(p.x + mirror.x, 200, 1e-9) << i;
    EXPECT_NEAR(p.y, 50, 1e-9) << i;
    if (i > 0) EXPECT_GT(p.x, bar->centerOfBeam(static_cast<std::uint16_t>(i - 1)).x);
  }
  // Turned by 90 degrees, they lie along the vertical.
  bar->setAngleCCW(90);
  EXPECT_NEAR(bar->centerOfBeam(0).x, 100, 1e-9);
  EXPECT_EQ(bar->bubblePlacementHint(), FixtureStageItem::BubblePlacementHint::verticalOrientation);

  // A round icon anchors its bubbles at its centre, a strip at a knot end.
  auto par = item("Par");
  par->setCenterUnrotatedSizeAngle({3, 4}, {9, 9}, 0);
  EXPECT_EQ(par->bubbleAnchorPoint(), (Point{3, 4}));
  EXPECT_EQ(par->bubblePlacementHint(), FixtureStageItem::BubblePlacementHint::none);
  auto strip = item("Strip");
  strip->setSplineKnots(std::vector<Point>{{0, 0}, {20, 0}});
  const auto anchor = strip->bubbleAnchorPoint();
  EXPECT_TRUE(std::abs(anchor.x - 0.75) < 1e-6 || std::abs(anchor.x - 19.25) < 1e-6) << anchor.x;
}

TEST_F(FixtureStageItemTest, PanBranchPicksTheNearerLimit) {
  auto head = fixture("Head");
  head->setPanLowerLimit(-90);
  head->setPanUpperLimit(90);
  auto headItem = item("Head");
  headItem->setPanHomeAngle(0);
  for (auto [angle, positive] : {std::pair{0.3, true}, {-0.3, false}, {2.0, true}, {4.0, false}, {kPi, true}})
    EXPECT_EQ(headItem->prefersPositivePanBranch(angle), positive) << angle;
}

TEST_F(FixtureStageItemTest, ClosingAStripRebuildsItsSpline) {
  auto strip = onCanvas(item("Strip"));
  strip->setSplineKnots(std::vector<Point>{{0, 0}, {40, 0}});
  strip->setTagPosition({.angle = 1, .edge = 2, .location = 5, .splineSide = 1});
  strip->setIconIsClosed(true);
  auto loop = strip->spline();
  ASSERT_TRUE(loop);
  EXPECT_TRUE(loop->isClosed());
  EXPECT_EQ(loop->knotPoints(), (std::vector<Point>{{20, 10}, {30, 0}, {20, -10}, {10, 0}}));
  EXPECT_EQ(strip->tagPosition(),
            (ZQFixtureItemTagPosition{.angle = 0, .edge = 3, .location = 0, .splineSide = 0}));
  EXPECT_EQ(strip->minimumSize(), (Size{0, 0}));

  strip->setIconIsClosed(false);
  const auto c = strip->center();
  ASSERT_TRUE(strip->spline());
  EXPECT_FALSE(strip->spline()->isClosed());
  EXPECT_EQ(strip->splineKnots(), (std::vector<Point>{{c.x - 12.5, c.y}, {c.x + 12.5, c.y}}));
}

TEST_F(FixtureStageItemTest, EditsUndo) {
  auto par = onCanvas(item("Par"));
  par->setCenterUnrotatedSizeAngle({10, 10}, {9, 9}, 0);
  stage->undo.eventLoopTurnDidEnd();
  par->setCenterUnrotatedSizeAngle({30, 40}, {20, 20}, 0);
  stage->undo.eventLoopTurnDidEnd();
  stage->undo.undo();
  EXPECT_EQ(par->center(), (Point{10, 10}));
  EXPECT_EQ(par->unrotatedSize(), (Size{9, 9}));

  // A tag drag and a rotation undo to where they started.
  auto bar = onCanvas(item("Bar"));
  bar->willBeginManipulation(CanvasItemManipulationKind::tagMovement);
  bar->setTagPosition({.angle = 0, .edge = 1, .location = 0.5, .splineSide = 0});
  bar->willBeginManipulation(CanvasItemManipulationKind::rotation);
  bar->setAngleCCW(45);
  stage->undo.eventLoopTurnDidEnd();
  stage->undo.undo();
  EXPECT_EQ(bar->tagPosition().edge, 3u);
  EXPECT_EQ(bar->angleCCW(), 0);

  const auto keys = par->keysToObserveForUndo();
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "rect"), 0);
  EXPECT_EQ(keys.size(), 13u);
}

TEST_F(FixtureStageItemTest, ArchiveRoundTripKeepsEveryField) {
  auto strip = item("Strip");
  strip->setSplineKnots(std::vector<Point>{{0, 0}, {30, 10}, {60, 0}});
  strip->setIsDisabled(true);
  strip->setAreVirtualBeamsHidden(true);
  strip->setPanHomeAngle(0.5);
  strip->setIsPanInverted(true);
  strip->setPreviewPerspective(ZQPreviewPerspective::east);
  strip->setBeamColor(ZQColor::colorNamed("red"));
  strip->setTagPosition({.angle = 0.25, .edge = 2, .location = 7.5, .splineSide = 1});

  auto bar = item("Bar", 0);
  bar->setCenterUnrotatedSizeAngle({40, 20}, {30, 4}, 30);

  for (const auto& original : {strip, bar}) {
    auto read = roundTrip(*original);
    ASSERT_TRUE(read) << read.error().debugDescription();
    const auto& copy = **read;
    EXPECT_EQ(copy.fixture(), original->fixture());
    EXPECT_EQ(copy.instanceIndex(), original->instanceIndex());
    EXPECT_EQ(copy.fixtureType(), original->fixtureType());
    EXPECT_EQ(copy.shape(), original->shape());
    expectPointNear(copy.center(), original->center());
    EXPECT_EQ(copy.unrotatedSize(), original->unrotatedSize());
    EXPECT_NEAR(copy.angleCCW(), original->angleCCW(), 1e-9);
    EXPECT_EQ(copy.splineKnots(), original->splineKnots());
    EXPECT_EQ(copy.isDisabled(), original->isDisabled());
    EXPECT_EQ(copy.areVirtualBeamsHidden(), original->areVirtualBeamsHidden());
    EXPECT_EQ(copy.panHomeAngle(), original->panHomeAngle());
    EXPECT_EQ(copy.isPanInverted(), original->isPanInverted());
    EXPECT_EQ(copy.previewPerspective(), original->previewPerspective());
    EXPECT_TRUE(copy.beamColor()->isEqual(*original->beamColor()));
    EXPECT_EQ(copy.iconSize(), original->iconSize());
    EXPECT_EQ(copy.iconIsClosed(), original->iconIsClosed());
    EXPECT_EQ(copy.tagPosition(), original->tagPosition());
  }
}

TEST_F(FixtureStageItemTest, OlderAndDamagedArchives) {
  auto par = fixture("Par");
  auto strip = fixture("Strip");
  using Entries = std::vector<std::pair<std::string, ArchiveValue>>;
  auto base = [&](std::shared_ptr<Fixture> f, Entries more) {
    Entries entries{{"fixture", ArchiveValue(f)}, {"instanceIndex", ArchiveValue(std::int64_t{0})}};
    entries.insert(entries.end(), more.begin(), more.end());
    return entries;
  };

  // Refused: the item cannot be made from these.
  const std::pair<const char*, Entries> refused[] = {
      {"no fixture", {{"center", ArchiveValue(Point{1, 1})}}},
      {"negative instance index",
       {{"fixture", ArchiveValue(par)}, {"instanceIndex", ArchiveValue(std::int64_t{-1})}}},
      {"icon size 2",
       base(par, {{"panHomeAngle", ArchiveValue(0.0)},
                  {"beamColor", ArchiveValue(std::const_pointer_cast<ZQColor>(ZQColor::colorNamed("red")))},
                  {"iconSize", ArchiveValue(std::int64_t{2})}})},
      {"negative tag edge", base(par, {{"tagPosition.angle", ArchiveValue(0.0)},
                                       {"tagPosition.edge", ArchiveValue(std::int64_t{-1})}})},
      {"pan calibration without a beam colour", base(par, {{"panHomeAngle", ArchiveValue(0.0)}})},
  };
  for (const auto& [what, entries] : refused) EXPECT_FALSE(readRaw(entries).value_or(nullptr)) << what;

  // Read, with the documented outcome.
  auto read = [&](Entries entries) {
    auto item = readRaw(std::move(entries));
    EXPECT_TRUE(item) << (item ? "" : item.error().debugDescription());
    return item.value_or(nullptr);
  };
  auto clockwise = read(base(par, {{"center", ArchiveValue(Point{0, 0})}, {"angle", ArchiveValue(-30.0)}}));
  ASSERT_TRUE(clockwise);
  EXPECT_NEAR(clockwise->angleCCW(), 30, 1e-9);
  EXPECT_NEAR(read(base(par, {{"angle", ArchiveValue(30.0)}}))->angleCCW(), 330, 1e-9);

  // Without "panHomeAngle" the calibration keys are not read.
  auto uncalibrated = read(
      base(par, {{"beamColor", ArchiveValue(std::const_pointer_cast<ZQColor>(ZQColor::colorNamed("red")))},
                 {"iconSize", ArchiveValue(std::int64_t{1})}}));
  EXPECT_DOUBLE_EQ(uncalibrated->panHomeAngle(), -kPi / 2);
  EXPECT_TRUE(uncalibrated->beamColor()->isWhite());
  EXPECT_EQ(uncalibrated->iconSize(), FixtureIconSize::regular);

  // "onPortSide" of older archives wins over "splineSide"; without the
  // angle no tag key is read.
  auto port = read(base(par, {{"tagPosition.angle", ArchiveValue(0.5)},
                              {"tagPosition.onPortSide", ArchiveValue(false)},
                              {"tagPosition.splineSide", ArchiveValue(std::int64_t{0})}}));
  EXPECT_EQ(port->tagPosition().splineSide, 1);
  EXPECT_EQ(port->tagPosition().angle, 0.5);
  auto untagged = read(base(par, {{"tagPosition.edge", ArchiveValue(std::int64_t{1})}}));
  EXPECT_EQ(untagged->tagPosition().edge, 3u);

  // An old rect turned by 90 degrees: the unrotated size swaps the sides.
  auto old = read(base(fixture("Head"),
                       {{"rect", ArchiveValue(Rect{{0, 0}, {20, 10}})}, {"angle", ArchiveValue(-90.0)}}));
  expectPointNear(old->center(), {10, 5});
  EXPECT_NEAR(old->unrotatedSize().width, 10, 1e-9);
  EXPECT_NEAR(old->unrotatedSize().height, 20, 1e-9);

  // A strip whose knots make no spline gets the default knots of its size.
  auto straight =
      read(base(strip, {{"center", ArchiveValue(Point{50, 0})},
                        {"unrotatedSize", ArchiveValue(Size{30, 3})},
                        {"splineKnots", ArchiveValue::arrayOf(std::vector{Point{1, 1}, Point{1, 1}})}}));
  ASSERT_TRUE(straight->spline());
  EXPECT_EQ(straight->splineKnots(), (std::vector<Point>{{35, 0}, {65, 0}}));
}

// A project made with the real stage factory keeps one real item per
// fixture instance, and its stage reads back with the project's fixtures.
TEST_F(FixtureStageItemTest, ProjectsKeepRealItemsForTheirFixtures) {
  ScopedService<StageFactory> stages(std::make_shared<FixtureStageItemMaker>());
  auto show = Document::makeNewProject();
  std::vector<UniversePatchingDescriptor> patch = show->universePatchingDescriptors(true);
  std::get<DMXUniversePatchingDescriptor>(patch[0]).dmxFixturePatchingDescriptors = {
      newDMXFixture(BuiltInFixtureProfiles::kRGBPAR, "Par", 0),
      newDMXFixture(BuiltInFixtureProfiles::kPixelBar, "Bar", 10, 1)};
  FixtureAncestryTable ancestry;
  ASSERT_TRUE(applyPatch(*show, patch, ancestry));
  auto stage = std::dynamic_pointer_cast<Stage>(show->stage());
  ASSERT_TRUE(stage);
  const auto items = stage->fixtureItems();
  ASSERT_EQ(items.size(), 2u);
  for (const auto& item : items) {
    auto real = std::dynamic_pointer_cast<FixtureStageItem>(item);
    ASSERT_TRUE(real);
    EXPECT_EQ(real->unrotatedSize(), real->initialSize()) << real->description();
  }

  {
    auto data = platform::KeyedArchiver::archivedData(std::static_pointer_cast<const Stage>(stage));
    ASSERT_TRUE(data);
    DocumentBeingReadScope reading(show);
    auto read = platform::KeyedUnarchiver::unarchivedObjectOfClass<Stage>(*data);
    ASSERT_TRUE(read && *read) << (read ? "" : read.error().debugDescription());
    const auto readItems = (*read)->fixtureItems();
    ASSERT_EQ(readItems.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(readItems[i]->fixture(), items[i]->fixture());
  }

  // Through the project file: the reader names the project it reads, so the
  // items of the reopened stage hold the reopened project's fixtures.
  auto opened = reopenedThroughProjectFile(*show);
  ASSERT_TRUE(opened) << opened.error().debugDescription();
  const auto& reopened = *opened;
  auto reopenedStage = std::dynamic_pointer_cast<Stage>(reopened->stage());
  ASSERT_TRUE(reopenedStage);
  const auto reopenedItems = reopenedStage->fixtureItems();
  ASSERT_EQ(reopenedItems.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(reopenedItems[i]->fixture());
    EXPECT_EQ(reopenedItems[i]->fixture(), reopened->fixtures()->fixtureWithID(items[i]->fixture()->uuid()));
  }
}

}  // namespace fixture_stage_item_tests
