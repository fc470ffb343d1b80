#include "app/stage/Stage.h"

#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "app/document/tests/support/DocumentTestSupport.h"
#include "app/stage/ShapeCanvasItems.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/undo/UndoManager.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;
using Items = ZQCanvas::Items;

namespace {

class StageTest : public ::testing::Test {
 protected:
  StageTest() {
    registerStageArchivedClasses();
    std::vector<UniversePatchingDescriptor> patch = project->universePatchingDescriptors(true);
    std::get<DMXUniversePatchingDescriptor>(patch[0]).dmxFixturePatchingDescriptors = {
        newDMXFixture(BuiltInFixtureProfiles::kDimmer, "A", 0),
        newDMXFixture(BuiltInFixtureProfiles::kDimmer, "B", 1)};
    FixtureAncestryTable ancestry;
    EXPECT_TRUE(applyPatch(*project, patch, ancestry));
    stage->setDocument(project);
  }
  std::shared_ptr<Fixture> fixture(std::size_t index) { return project->fixtures()->allFixtures().at(index); }
  std::shared_ptr<StandInFixtureStageItem> item(std::size_t fixtureIndex, std::uint64_t instance) {
    return StandInFixtureStageItem::make(fixture(fixtureIndex), instance);
  }
  static std::shared_ptr<ZQCanvasItemBase> shape() { return std::make_shared<RectCanvasItem>(); }
  Items canvasItems() const { return *stage->canvas()->items(); }

  DocumentTestEnvironment environment;
  std::shared_ptr<Document> project = Document::makeNewProject();
  std::shared_ptr<Stage> stage = Stage::make();
};

class KeyProbe : public platform::Archivable {
 public:
  std::vector<std::string> keys;
  void encodeWithCoder(platform::KeyedArchiver&) const override {}
  bool initWithCoder(platform::KeyedUnarchiver& coder) override {
    for (auto key : {"items", "groups", "userScaleFactor", "relativeScrollOffset"})
      if (coder.containsValueForKey(key)) keys.emplace_back(key);
    return true;
  }
};

}  // namespace

TEST_F(StageTest, GraphicsGoBelowFixtureItems) {
  auto f1 = item(0, 0), f2 = item(1, 0), f3 = item(1, 1);
  auto g1 = shape(), g2 = shape(), g3 = shape(), g4 = shape();
  stage->canvas()->addItems({g1, g2, f1, f2});
  EXPECT_EQ(canvasItems(), (Items{g1, g2, f1, f2}));
  stage->canvas()->addItems({f3, g3, g4});
  EXPECT_EQ(canvasItems(), (Items{g1, g2, g3, g4, f1, f2, f3}));

  // Graphics added to a canvas that starts with a fixture item go to the front.
  auto other = Stage::make();
  auto front = shape();
  other->canvas()->addItems({item(0, 0)});
  other->canvas()->addItems({front});
  EXPECT_EQ(canvasItems().size(), 7u);
  EXPECT_EQ(other->canvas()->items()->front(), front);

  // Projects from before the rule are put into it, undoably.
  auto old = Stage::make();
  old->setDocument(project);
  auto h1 = item(0, 0), h2 = item(1, 0);
  auto s1 = shape(), s2 = shape();
  old->canvas()->setItemsDuringInitialization({h1, s1, h2, s2});
  old->reorderItemsForMigration();
  EXPECT_EQ(*old->canvas()->items(), (Items{s1, s2, h1, h2}));
  endEvent(*project->undoManager());
  project->undoManager()->undo();
  EXPECT_EQ(*old->canvas()->items(), (Items{h1, s1, h2, s2}));
}

TEST_F(StageTest, FixtureItemsAreCachedByFixtureAndInstance) {
  auto second = item(0, 2), zeroth = item(0, 0), first = item(0, 1), lone = item(1, 0);
  stage->canvas()->addItems({second, zeroth, lone, first});
  EXPECT_EQ(stage->fixtureItems().size(), 4u);
  const auto byFixture = stage->fixtureItemsMap();
  ASSERT_EQ(byFixture.size(), 2u);
  EXPECT_EQ(byFixture.at(fixture(0)->uuid()), (FixtureStageItems{zeroth, first, second}));
  EXPECT_EQ(stage->fixtureItemsOfType(fixture(0)->fixtureType()).size(), 4u);
  EXPECT_TRUE(stage->fixtureItemsOfType(ZQFixtureType::movingHead).empty());

  const auto before = stage->fixtureItems();
  stage->canvas()->addItems({shape()});
  EXPECT_EQ(stage->fixtureItems(), before) << "shapes leave the caches alone";
  stage->canvas()->removeItem(lone);
  EXPECT_FALSE(stage->fixtureItemsMap().contains(fixture(1)->uuid()));
  EXPECT_EQ(stage->fixtureItems().size(), 3u);
}

TEST_F(StageTest, RemovingMembersDissolvesGroupsOfOne) {
  // Items that the stand-in group gives their back reference.
  auto a = TestCanvasItem::make("a"), b = TestCanvasItem::make("b"), c = TestCanvasItem::make("c"),
       d = TestCanvasItem::make("d"), e = TestCanvasItem::make("e");
  stage->canvas()->addItems({a, b, c, d, e});
  auto pair = std::make_shared<TestCanvasItemGroup>();
  pair->setMembers({a, b});
  auto trio = std::make_shared<TestCanvasItemGroup>();
  trio->setMembers({c, d, e});
  stage->canvas()->addGroups({pair, trio});

  stage->canvas()->removeItems({a});
  EXPECT_EQ(stage->canvas()->groups(), (ZQCanvas::Groups{trio}));
  stage->canvas()->removeItems({c});
  EXPECT_EQ(stage->canvas()->groups(), (ZQCanvas::Groups{trio}));
  EXPECT_EQ(trio->members().size(), 2u);
  stage->canvas()->removeItems({d, e});
  EXPECT_TRUE(stage->canvas()->groups().empty());
  EXPECT_EQ(canvasItems(), (Items{b}));
}

TEST_F(StageTest, ArchivesKeepItemsAndTheViewOnlyWhenMoved) {
  auto rect = std::make_shared<RectCanvasItem>();
  rect->setCenterUnrotatedSizeAngle({10, 20}, {30, 40}, 15);
  stage->canvas()->addItems({rect, std::make_shared<ArcCanvasItem>()});
  auto write = [&] {
    platform::KeyedArchiver archiver;
    archiver.encodeObject(stage, "stage");
    return *archiver.finishEncoding();
  };
  // Which of the stage's keys an archive holds.
  auto keysOf = [](const platform::Data& data) {
    platform::ClassRegistry::shared().registerClass<KeyProbe>("KeyProbe");
    auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(data);
    unarchiver->setClass<KeyProbe>("ZQStage");
    auto probe = unarchiver->decodeTopLevelObjectOfClass<KeyProbe>("stage");
    return probe && *probe ? (*probe)->keys : std::vector<std::string>{};
  };
  auto read = [&](const platform::Data& data) {
    auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(data);
    auto stageRead = unarchiver->decodeTopLevelObjectOfClass<Stage>("stage");
    EXPECT_TRUE(stageRead && *stageRead);
    return stageRead.value_or(nullptr);
  };

  auto atRest = read(write());
  ASSERT_TRUE(atRest);
  ASSERT_EQ(atRest->canvas()->items()->size(), 2u);
  auto readRect = std::dynamic_pointer_cast<RectCanvasItem>(atRest->canvas()->items()->at(0));
  ASSERT_TRUE(readRect);
  EXPECT_EQ(readRect->angleCCW(), 15);
  EXPECT_EQ(readRect->rect(), rect->rect());
  EXPECT_TRUE(std::dynamic_pointer_cast<ArcCanvasItem>(atRest->canvas()->items()->at(1)));
  EXPECT_EQ(atRest->userScaleFactor(), 1);
  EXPECT_EQ(keysOf(write()), (std::vector<std::string>{"items", "groups"}));

  stage->setRelativeScrollOffset({0, 0.5});
  stage->setUserScaleFactor(2.5);
  EXPECT_EQ(keysOf(write()),
            (std::vector<std::string>{"items", "groups", "userScaleFactor", "relativeScrollOffset"}));
  auto moved = read(write());
  EXPECT_EQ(moved->userScaleFactor(), 2.5);
  EXPECT_EQ(moved->relativeScrollOffset(), (platform::Point{0, 0.5}));
  stage->setUserScaleFactor(0.5);
  EXPECT_EQ(read(write())->userScaleFactor(), 1) << "a zoom below 1 is not taken";
}
