#include "app/document/tests/support/DocumentTestSupport.h"

#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "app/playback/CompoundFadeConfiguration.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/FeatureDisplayOrder.h"
#include "platform/coding/Coding.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;

namespace {

using Items = FadeConfiguration::Items;
using Item = FadeConfiguration::Item;

Curve curveThrough(double y) {
  return *Curve::initValidating({{0, 0}, {0.5, y}, {1, 1}},
                                {Curve::SegmentType::curved, Curve::SegmentType::straight});
}

TEST(FadeConfiguration, OnlyOneEmptyItemWithAStraightLineIsDefault) {
  struct Row {
    const char* what;
    Items items;
    bool isDefault;
  };
  const Row rows[] = {
      {"rising line", {Item::make(FadeConfiguration::risingLine())}, true},
      {"falling line", {Item::make(FadeConfiguration::fallingLine())}, true},
      {"another curve", {Item::make(curveThrough(0.2))}, false},
      {"two items",
       {Item::make(FadeConfiguration::risingLine()),
        Item::make(FadeConfiguration::risingLine(), {{Feature::color}, {}})},
       false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(FadeConfiguration::make(row.items)->isDefault(), row.isDefault) << row.what;
}

TEST(FadeConfiguration, ListsBreakingTheInvariantsAreNamed) {
  const Item fixtureItem = Item::make(curveThrough(0.3), {{}, {platform::UUID::random()}});
  EXPECT_TRUE(FadeConfiguration::invariantViolation({}));
  EXPECT_TRUE(FadeConfiguration::invariantViolation({fixtureItem}));
  EXPECT_TRUE(
      FadeConfiguration::invariantViolation({Item::make(curveThrough(0.3)), Item::make(curveThrough(0.4))}));
  EXPECT_FALSE(FadeConfiguration::invariantViolation({Item::make(curveThrough(0.3)), fixtureItem}));
}

class FadeConfigurationUndoTest : public ::testing::Test {
 protected:
  FadeConfigurationUndoTest() {
    undo.setGroupsByEvent(false);
    configuration->setGetUndoManager([this] { return &undo; });
    configuration->setChangeCallback([this] { ++callbacks; });
  }
  platform::UndoManager undo;
  std::shared_ptr<FadeConfiguration> configuration = FadeConfiguration::makeDefault();
  int callbacks = 0;
};

TEST_F(FadeConfigurationUndoTest, AnEqualListCallsBackWithoutAnUndoStep) {
  undo.beginUndoGrouping();
  configuration->setItems(configuration->items());
  undo.endUndoGrouping();
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(undo.undoCount(), 0u);
}

TEST_F(FadeConfigurationUndoTest, UndoAndRedoGoThroughTheStoreAndCallBack) {
  const Items before = configuration->items();
  Items after = before;
  after.push_back(Item::make(curveThrough(0.8), {{Feature::intensity}, {}}));
  undo.beginUndoGrouping();
  configuration->setItems(after);
  undo.endUndoGrouping();
  ASSERT_EQ(undo.undoCount(), 1u);
  undo.undo();
  EXPECT_EQ(configuration->items(), before);
  EXPECT_EQ(callbacks, 2);
  undo.redo();
  EXPECT_EQ(configuration->items(), after);
  EXPECT_EQ(callbacks, 3);
}

TEST_F(FadeConfigurationUndoTest, MirroringIsOneStepKeepingIdentityCriteriaAndX) {
  const platform::UUID fixture = platform::UUID::random();
  Items items{Item::make(curveThrough(0.25)),
              Item::make(FadeConfiguration::risingLine(), {{Feature::color}, {}}),
              Item::make(curveThrough(0.9), {{}, {fixture}})};
  undo.beginUndoGrouping();
  configuration->setItems(items);
  undo.endUndoGrouping();
  callbacks = 0;
  undo.beginUndoGrouping();
  configuration->mirrorCurves();
  undo.endUndoGrouping();
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(undo.undoCount(), 2u);  // the setItems above and the mirroring
  const Items& mirrored = configuration->items();
  ASSERT_EQ(mirrored.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(mirrored[i].id, items[i].id);
    EXPECT_EQ(mirrored[i].criteria, items[i].criteria);
    EXPECT_EQ(mirrored[i].curve.segmentTypes(), items[i].curve.segmentTypes());
    ASSERT_EQ(mirrored[i].curve.controlPoints().size(), items[i].curve.controlPoints().size());
    for (std::size_t p = 0; p < items[i].curve.controlPoints().size(); ++p) {
      EXPECT_EQ(mirrored[i].curve.controlPoints()[p].x, items[i].curve.controlPoints()[p].x);
      EXPECT_EQ(mirrored[i].curve.controlPoints()[p].y, 1 - items[i].curve.controlPoints()[p].y);
    }
  }
  EXPECT_EQ(mirrored[1].curve, FadeConfiguration::fallingLine());
  undo.undo();
  EXPECT_EQ(configuration->items(), items);
  EXPECT_EQ(FadeConfiguration::mirroredItems(FadeConfiguration::mirroredItems(items)), items);
}

TEST(FadeConfiguration, ObserversOfItemsHearBeforeAndAfterEveryStore) {
  auto configuration = FadeConfiguration::makeDefault();
  std::vector<std::pair<bool, std::size_t>> seen;
  auto observation = configuration->observe(
      "items", platform::ObservingOptions::prior, [&](const platform::KeyValueChange& change) {
        seen.emplace_back(change.isPrior, configuration->items().size());
      });
  configuration->setItems(
      {Item::make(curveThrough(0.1)), Item::make(curveThrough(0.2), {{Feature::fog}, {}})});
  EXPECT_EQ(seen, (std::vector<std::pair<bool, std::size_t>>{{true, 1}, {false, 2}}));
}

TEST(FadeConfiguration, TheFirstMatchingLaterItemWinsElseTheDefault) {
  const platform::UUID a = platform::UUID::random();
  const platform::UUID b = platform::UUID::random();
  const Curve base = curveThrough(0.1), both = curveThrough(0.2), features = curveThrough(0.3),
              fixtures = curveThrough(0.4);
  auto configuration = FadeConfiguration::make(
      {Item::make(base), Item::make(both, {{Feature::color}, {a}}),
       Item::make(features, {{Feature::color, Feature::intensity}, {}}), Item::make(fixtures, {{}, {b}})});
  struct Row {
    platform::UUID fixture;
    Feature feature;
    const Curve* curve;
  };
  const Row rows[] = {
      {a, Feature::color, &both},          // features and fixtures both match: item 1
      {a, Feature::intensity, &features},  // item 1 needs colour; item 2 matches
      {a, Feature::panTilt, &base},        // nothing matches: item 0
      {b, Feature::color, &features},      // items 2 and 3 match; the earlier one wins
      {b, Feature::zoom, &fixtures},      {platform::UUID::random(), Feature::zoom, &base},
  };
  for (const auto& row : rows)
    EXPECT_EQ(configuration->curveFor(row.fixture, row.feature), *row.curve) << row.feature.stringValue();
}

TEST(FadeConfiguration, TheEncodedFormRoundTripsAndRefusesDamage) {
  const platform::UUID fixture = platform::UUID::random();
  auto configuration =
      FadeConfiguration::make({Item::make(curveThrough(0.3)),
                               Item::make(FadeConfiguration::fallingLine(),
                                          {{Feature::color, Feature::custom("custom--x--y")}, {fixture}})});
  auto data = configuration->propertyListData();
  ASSERT_TRUE(data);
  auto back = FadeConfiguration::fromPropertyListData(*data);
  ASSERT_TRUE(back) << back.error().description();
  EXPECT_EQ(**back, *configuration);

  auto tree = *platform::encodeToValue(*configuration);
  auto decode = [](const platform::CodingValue& value) {
    return platform::decodeFromValue<std::shared_ptr<FadeConfiguration>>(value);
  };
  // An unknown key is ignored; repeated set entries collapse.
  auto extra = tree;
  extra.dictionaryValue()->set("comment", platform::CodingValue(std::string("ours")));
  auto& criteria =
      *(*extra.dictionaryValue()->find("items")->arrayValue())[1].dictionaryValue()->find("criteria");
  auto& features = *criteria.dictionaryValue()->find("features")->arrayValue();
  features.push_back(features.front());
  auto read = decode(extra);
  ASSERT_TRUE(read);
  EXPECT_EQ(**read, *configuration);
  // A missing key of one item fails the whole configuration.
  auto missing = tree;
  auto& damagedItem = (*missing.dictionaryValue()->find("items")->arrayValue())[1];
  platform::CodingDictionary withoutCriteria;
  for (const auto& [key, value] : *damagedItem.dictionaryValue())
    if (key != "criteria") withoutCriteria.set(key, value);
  damagedItem = platform::CodingValue(std::move(withoutCriteria));
  EXPECT_FALSE(decode(missing));
  // So does a stored list that breaks the invariants.
  auto swapped = tree;
  auto& items = *swapped.dictionaryValue()->find("items")->arrayValue();
  std::swap(items[0], items[1]);
  auto broken = decode(swapped);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().kind, platform::CodingErrorKind::dataCorrupted);
  auto empty = tree;
  empty.dictionaryValue()->find("items")->arrayValue()->clear();
  EXPECT_FALSE(decode(empty));
}

TEST(FadeConfiguration, TheFormBefore5_3IsAKeyedArchive) {
  auto configuration = FadeConfiguration::make(
      {Item::make(curveThrough(0.7)), Item::make(curveThrough(0.2), {{Feature::shutter}, {}})});
  auto data = configuration->legacyArchiveData();
  ASSERT_TRUE(data);
  auto back = FadeConfiguration::fromLegacyArchiveData(*data);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, *configuration);
  const std::uint8_t garbage[] = {1, 2, 3};
  EXPECT_EQ(FadeConfiguration::fromLegacyArchiveData(garbage), nullptr);
}

// ---- Labels

class FadeItemLabelTest : public ::testing::Test {
 protected:
  FadeItemLabelTest() {
    std::vector<UniversePatchingDescriptor> patch = document->universePatchingDescriptors(true);
    auto& fixtures = std::get<DMXUniversePatchingDescriptor>(patch[0]).dmxFixturePatchingDescriptors;
    for (auto [name, address] : {std::pair{"Par 10", 0}, std::pair{"Par 2", 10}, std::pair{"Dim", 20}})
      fixtures.push_back(newDMXFixture(BuiltInFixtureProfiles::kDimmer, name, address));
    FixtureAncestryTable ancestry;
    EXPECT_TRUE(applyPatch(*document, patch, ancestry));
    for (const auto& fixture : document->fixtures()->allFixtures())
      ids[fixture->shortName()] = fixture->uuid();
  }
  std::string ellipsis() const { return platform::localizedString("EllipsisSuffix"); }
  std::string prefix() const { return platform::localizedString("FadeCurves-ItemToolTipPrefix"); }

  DocumentTestEnvironment environment;
  std::shared_ptr<Document> document = Document::makeNewProject();
  std::map<std::string, platform::UUID> ids;
};

TEST_F(FadeItemLabelTest, LabelsAndToolTipsNameFeaturesThenFixturesByShortName) {
  const std::string color = Feature::color.localizedName();
  const std::string intensity = Feature::intensity.localizedName();
  struct Row {
    const char* what;
    FadeItemCriteria criteria;
    std::string title;
    std::string toolTip;
  };
  const Row rows[] = {
      {"empty", {}, platform::localizedString("FadeCurves-DefaultCurveName"), ""},
      {"one feature, three fixtures",
       {{Feature::color}, {ids["Par 10"], ids["Par 2"], ids["Dim"]}},
       color + ", Dim" + ellipsis(),
       prefix() + "\n" + color + "\nDim, Par 2, Par 10"},
      {"exactly two names",
       {{Feature::color, Feature::intensity}, {}},
       intensity + ", " + color,
       prefix() + "\n" + intensity + ", " + color},
      {"fixtures only", {{}, {ids["Par 2"]}}, "Par 2", prefix() + "\nPar 2"},
      {"deleted fixtures only", {{}, {platform::UUID::random()}}, "", prefix()},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.criteria.displayTitle(*document), row.title) << row.what;
    EXPECT_EQ(row.criteria.displayToolTip(*document), row.toolTip) << row.what;
  }
}

TEST(CompoundFadeConfiguration, AnnouncesEveryStoreOfAnyMemberUntilItGoes) {
  std::vector<std::shared_ptr<FadeConfiguration>> members{
      FadeConfiguration::makeDefault(), FadeConfiguration::makeDefault(), FadeConfiguration::makeDefault()};
  auto compound = CompoundFadeConfiguration::make(members, 2);
  int changes = 0;
  compound->addObserver([&](const CompoundFadeConfiguration::Change&) { ++changes; });
  // The editor shows the determinant's items.
  EXPECT_EQ(&compound->determinantConfiguration(), members[2].get());

  // An edit stores the new list into every member in turn: three announcements.
  Items edited = compound->determinantConfiguration().items();
  edited.push_back(Item::make(curveThrough(0.7), {{Feature::color}, {}}));
  for (const auto& member : members) member->setItems(edited);
  EXPECT_EQ(changes, 3);
  members[0]->setItems(edited);  // an equal list is a store too
  EXPECT_EQ(changes, 4);

  compound.reset();
  members[1]->setItems({Item::make(FadeConfiguration::risingLine())});
  EXPECT_EQ(changes, 4);
}

TEST(CompoundFadeConfiguration, EqualityComparesItemListsAndTheDeterminantNotIdentity) {
  auto red = [] { return FadeConfiguration::make({Item::make(curveThrough(0.3))}); };
  auto a = red(), b = FadeConfiguration::makeDefault();
  const auto compound = CompoundFadeConfiguration::make({a, b}, 0);
  // Item identifiers are part of the list: a copy of the items is equal, a
  // configuration made afresh is not.
  auto aCopy = FadeConfiguration::make(a->items()), bCopy = FadeConfiguration::make(b->items());
  EXPECT_EQ(*compound, *CompoundFadeConfiguration::make({aCopy, bCopy}, 0));
  EXPECT_NE(*compound, *CompoundFadeConfiguration::make({a, b}, 1));
  EXPECT_NE(*compound, *CompoundFadeConfiguration::make({a}, 0));
  EXPECT_NE(*compound, *CompoundFadeConfiguration::make({red(), b}, 0));
  EXPECT_DEATH(CompoundFadeConfiguration::make({a, b}, 2), "determinant");
  EXPECT_DEATH(CompoundFadeConfiguration::make({a, b}, -1), "determinant");
  EXPECT_DEATH(CompoundFadeConfiguration::make({}, 0), "determinant");
}

}  // namespace
