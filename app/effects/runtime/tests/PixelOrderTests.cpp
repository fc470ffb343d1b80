#include "app/effects/runtime/tests/EffectTestStage.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "app/effects/runtime/EffectPixel.h"
#include "app/effects/runtime/PixelOrdering.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

using namespace tarnovel;
using namespace tarnovel::effect_test;
namespace Files = BuiltInFixtureProfiles;

namespace pixel_order_tests {

using Names = std::map<double, std::set<std::string>>;
using Type = ZQPixelOrderType;
using Options = ZQPixelOrderOptions;

// The pixel bar's mode with a colour per pixel (and one master dimmer).
constexpr std::int64_t kPixelMode = 1;

// Two dimmers, two PARs, two 8-beam pixel bars and two moving heads on a
// spline, in address order; every fixture covered with all its beams. The
// orders run on intensity (one pixel per fixture at segment granularity)
// unless a test picks colour, which only the PARs and the bars' eight
// pixels have.
//
//   y 4   Spot 1 ...................... Spot 2      (x 0 and 3, spline items)
//   y 3        Bar 2: beams at x 0, 0.5 ... 3.5
//   y 2        Bar 1: beams at x 0, 0.5 ... 3.5     (item centre x 1.75)
//   y 1   PAR 1 ....................... PAR 2
//   y 0   Dim 1 ....................... Dim 2
class GoldenStage : public ::testing::Test {
 protected:
  void SetUp() override {
    project.patch(
        {test::newDMXFixture(Files::kDimmer, "Dim 1", 0), test::newDMXFixture(Files::kDimmer, "Dim 2", 1),
         test::newDMXFixture(Files::kRGBPAR, "PAR 1", 10), test::newDMXFixture(Files::kRGBPAR, "PAR 2", 14),
         test::newDMXFixture(Files::kPixelBar, "Bar 1", 40, kPixelMode),
         test::newDMXFixture(Files::kPixelBar, "Bar 2", 100, kPixelMode),
         test::newDMXFixture(Files::kMovingHead, "Spot 1", 200),
         test::newDMXFixture(Files::kMovingHead, "Spot 2", 250)});
    project.place("Dim 1", {0, 0});
    project.place("Dim 2", {3, 0});
    project.place("PAR 1", {0, 1});
    project.place("PAR 2", {3, 1});
    for (auto [name, y] : {std::pair{"Bar 1", 2.0}, std::pair{"Bar 2", 3.0}}) {
      std::vector<platform::Point> beams;
      for (int b = 0; b < 8; ++b) beams.push_back({0.5 * b, y});
      project.place(name, {1.75, y}, beams);
    }
    for (auto [name, x] : {std::pair{"Spot 1", 0.0}, std::pair{"Spot 2", 3.0}}) {
      auto& item = project.place(name, {x, 4});
      item.shape = 9;
      item.splineKnotCount = 3;
    }
    extent = project.allOf(all);
  }

  Names order(Type type, ZQPixelOrderGranularity granularity = ZQPixelOrderGranularity::fixture,
              Options options = Options::none, std::int64_t blockSize = 1, std::int64_t repeat = 0,
              std::optional<OrderedPixelRefs> refs = std::nullopt, double angle = 0,
              const EffectRandomSource& random = systemEffectRandomSource()) {
    PixelOrder pixelOrder(type, blockSize, repeat, options, std::move(refs), angle);
    return named(orderedEffectPixels(pixelOrder, extent, *project.document, feature, granularity, random));
  }

  EffectPixelRef ref(const std::string& name, std::optional<std::uint16_t> group = std::nullopt) {
    return EffectPixelRef(project.fixture(name)->uuid(), group);
  }

  EffectProject project;
  Feature feature = Feature::intensity;
  std::vector<std::string> all{"Dim 1", "Dim 2", "PAR 1", "PAR 2", "Bar 1", "Bar 2", "Spot 1", "Spot 2"};
  EffectExtent extent;
};

TEST_F(GoldenStage, EveryDirectionAngleGroupsFixturesWithinATenthAlongTheDirection) {
  struct Case {
    Type type;
    Names expected;
  };
  const std::vector<Case> cases{
      {Type::leftToRight,
       {{0, {"Dim 1", "PAR 1", "Spot 1"}}, {1, {"Bar 1", "Bar 2"}}, {2, {"Dim 2", "PAR 2", "Spot 2"}}}},
      {Type::rightToLeft,
       {{0, {"Dim 2", "PAR 2", "Spot 2"}}, {1, {"Bar 1", "Bar 2"}}, {2, {"Dim 1", "PAR 1", "Spot 1"}}}},
      {Type::bottomToTop,
       {{0, {"Dim 1", "Dim 2"}},
        {1, {"PAR 1", "PAR 2"}},
        {2, {"Bar 1"}},
        {3, {"Bar 2"}},
        {4, {"Spot 1", "Spot 2"}}}},
      {Type::topToBottom,
       {{0, {"Spot 1", "Spot 2"}},
        {1, {"Bar 2"}},
        {2, {"Bar 1"}},
        {3, {"PAR 1", "PAR 2"}},
        {4, {"Dim 1", "Dim 2"}}}},
      // (x + y) / sqrt 2 to the tenth: 0, 0.7, 2.1, 2.7, 2.8 (two), 3.4, 4.9.
      {Type::direction315,
       {{0, {"Dim 1"}},
        {1, {"PAR 1"}},
        {2, {"Dim 2"}},
        {3, {"Bar 1"}},
        {4, {"PAR 2", "Spot 1"}},
        {5, {"Bar 2"}},
        {6, {"Spot 2"}}}},
      {Type::direction135,
       {{0, {"Spot 2"}},
        {1, {"Bar 2"}},
        {2, {"PAR 2", "Spot 1"}},
        {3, {"Bar 1"}},
        {4, {"Dim 2"}},
        {5, {"PAR 1"}},
        {6, {"Dim 1"}}}},
      // (x - y) / sqrt 2 to the tenth: -2.8, -0.9, -0.7 (two), -0.2, 0, 1.4, 2.1.
      {Type::direction45,
       {{0, {"Spot 1"}},
        {1, {"Bar 2"}},
        {2, {"PAR 1", "Spot 2"}},
        {3, {"Bar 1"}},
        {4, {"Dim 1"}},
        {5, {"PAR 2"}},
        {6, {"Dim 2"}}}},
      {Type::direction225,
       {{0, {"Dim 2"}},
        {1, {"PAR 2"}},
        {2, {"Dim 1"}},
        {3, {"Bar 1"}},
        {4, {"PAR 1", "Spot 2"}},
        {5, {"Bar 2"}},
        {6, {"Spot 1"}}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(order(c.type), c.expected) << std::hex << static_cast<std::uint64_t>(c.type);
  // A custom direction goes the opposite way round: its angle is negated.
  EXPECT_EQ(order(Type::customDirection, ZQPixelOrderGranularity::fixture, Options::none, 1, 0, std::nullopt,
                  -std::numbers::pi / 4),
            cases[6].expected);
  // Unknown types of any category play left to right.
  EXPECT_EQ(order(static_cast<Type>(0x50000)), cases[0].expected);
  EXPECT_EQ(order(static_cast<Type>(0x10042)), cases[0].expected);
}

TEST_F(GoldenStage, SpacingPlacesPositionsInProportionToTheDistances) {
  auto spaced =
      orderedEffectPixels(PixelOrder(Type::leftToRight, 1, 0, Options::considerSpacing, std::nullopt, 0),
                          extent, *project.document, Feature::intensity, ZQPixelOrderGranularity::fixture);
  std::vector<double> positions;
  for (const auto& [position, group] : spaced) positions.push_back(position);
  ASSERT_EQ(positions.size(), 3u);
  EXPECT_DOUBLE_EQ(positions[0], 0);
  EXPECT_DOUBLE_EQ(positions[1], 1.75 / 3 * 2);
  EXPECT_DOUBLE_EQ(positions[2], 2);
  // From the centre by value: the bars sit 1/6 from the middle, the sides 1.
  auto centred = named(orderedEffectPixels(
      PixelOrder(Type::leftToRight, 1, 0, Options::considerSpacing | Options::fromCenter, std::nullopt, 0),
      extent, *project.document, Feature::intensity, ZQPixelOrderGranularity::fixture));
  ASSERT_EQ(centred.size(), 2u);
  EXPECT_NEAR(centred.begin()->first, 1.0 / 6, 1e-12);
  EXPECT_EQ(centred.begin()->second, (std::set<std::string>{"Bar 1", "Bar 2"}));
  EXPECT_EQ(centred.rbegin()->second,
            (std::set<std::string>{"Dim 1", "PAR 1", "Spot 1", "Dim 2", "PAR 2", "Spot 2"}));
}

TEST_F(GoldenStage, SpacingFollowsEveryDirection) {
  auto spaced = [&](Type type) {
    std::map<double, std::set<std::string>> result;
    PixelOrder pixelOrder(type, 1, 0, Options::considerSpacing, std::nullopt, 0);
    for (const auto& [position, names] : named(orderedEffectPixels(
             pixelOrder, extent, *project.document, feature, ZQPixelOrderGranularity::fixture)))
      result[std::round(position * 1e4) / 1e4] = names;
    return result;
  };
  // Right to left: projections -3, -1.75, 0 over two steps.
  EXPECT_EQ(spaced(Type::rightToLeft), (Names{{0, {"Dim 2", "PAR 2", "Spot 2"}},
                                              {0.8333, {"Bar 1", "Bar 2"}},
                                              {2, {"Dim 1", "PAR 1", "Spot 1"}}}));
  // Evenly spaced rows keep their ranks.
  EXPECT_EQ(spaced(Type::topToBottom), order(Type::topToBottom));
  // (x - y) / sqrt 2 to the thousandth, from -2.828 to 2.121 over six steps.
  auto step = [](double projection) { return std::round((projection + 2.828) / 4.949 * 6 * 1e4) / 1e4; };
  EXPECT_EQ(spaced(Type::direction45), (Names{{step(-2.828), {"Spot 1"}},
                                              {step(-0.884), {"Bar 2"}},
                                              {step(-0.707), {"PAR 1", "Spot 2"}},
                                              {step(-0.177), {"Bar 1"}},
                                              {step(0), {"Dim 1"}},
                                              {step(1.414), {"PAR 2"}},
                                              {step(2.121), {"Dim 2"}}}));
}

TEST_F(GoldenStage, SegmentGranularityOrdersTheBeamGroupsOfTheBars) {
  // Intensity: one group per fixture, at its first beam (the bars' beam 0).
  EXPECT_EQ(order(Type::leftToRight, ZQPixelOrderGranularity::segment),
            (Names{{0, {"Dim 1.0", "PAR 1.0", "Spot 1.0", "Bar 1.0", "Bar 2.0"}},
                   {1, {"Dim 2.0", "PAR 2.0", "Spot 2.0"}}}));
  // Colour: the bars' eight groups; fixtures without colour have no pixel.
  feature = Feature::color;
  EXPECT_EQ(order(Type::leftToRight, ZQPixelOrderGranularity::segment),
            (Names{{0, {"PAR 1.0", "Bar 1.0", "Bar 2.0"}},
                   {1, {"Bar 1.1", "Bar 2.1"}},
                   {2, {"Bar 1.2", "Bar 2.2"}},
                   {3, {"Bar 1.3", "Bar 2.3"}},
                   {4, {"Bar 1.4", "Bar 2.4"}},
                   {5, {"Bar 1.5", "Bar 2.5"}},
                   {6, {"PAR 2.0", "Bar 1.6", "Bar 2.6"}},
                   {7, {"Bar 1.7", "Bar 2.7"}}}));
  EXPECT_EQ(order(Type::leftToRight, ZQPixelOrderGranularity::fixture).size(), 3u)
      << "whole fixtures, colour or not";
  // Blocks of three columns, and from the centre, over the columns.
  EXPECT_EQ(order(Type::leftToRight, ZQPixelOrderGranularity::segment, Options::none, 3),
            (Names{{0, {"PAR 1.0", "Bar 1.0", "Bar 2.0", "Bar 1.1", "Bar 2.1", "Bar 1.2", "Bar 2.2"}},
                   {1, {"Bar 1.3", "Bar 2.3", "Bar 1.4", "Bar 2.4", "Bar 1.5", "Bar 2.5"}},
                   {2, {"PAR 2.0", "Bar 1.6", "Bar 2.6", "Bar 1.7", "Bar 2.7"}}}));
  EXPECT_EQ(order(Type::leftToRight, ZQPixelOrderGranularity::segment, Options::fromCenter, 1, 4),
            (Names{{0,
                    {"Bar 1.1", "Bar 2.1", "Bar 1.5", "Bar 2.5", "Bar 1.2", "Bar 2.2", "Bar 1.6", "Bar 2.6",
                     "PAR 2.0"}},
                   {1,
                    {"PAR 1.0", "Bar 1.0", "Bar 2.0", "Bar 1.4", "Bar 2.4", "Bar 1.3", "Bar 2.3", "Bar 1.7",
                     "Bar 2.7"}}}));
  // Specific beams of a bar: only the groups that meet them are pixels.
  feature = Feature::color;
  extent.setBeamsForFixture(EffectExtent::BeamsExtent::specific({0, 7}), project.fixture("Bar 1")->uuid());
  auto pixels = order(Type::byShortNameAscending, ZQPixelOrderGranularity::segment);
  EXPECT_EQ(pixels.at(0), (std::set<std::string>{"Bar 1.0"}));
  EXPECT_EQ(pixels.at(1), (std::set<std::string>{"Bar 1.7"}));
  EXPECT_EQ(pixels.at(2), (std::set<std::string>{"Bar 2.0"}));
}

TEST_F(GoldenStage, NameAndAddressOrdersRankOnePixelPerPosition) {
  auto ranks = [](std::vector<std::string> names) {
    Names result;
    for (std::size_t k = 0; k < names.size(); ++k) result[static_cast<double>(k)] = {names[k]};
    return result;
  };
  EXPECT_EQ(order(Type::byShortNameAscending),
            ranks({"Bar 1", "Bar 2", "Dim 1", "Dim 2", "PAR 1", "PAR 2", "Spot 1", "Spot 2"}));
  EXPECT_EQ(order(Type::byShortNameDescending),
            ranks({"Spot 2", "Spot 1", "PAR 2", "PAR 1", "Dim 2", "Dim 1", "Bar 2", "Bar 1"}));
  EXPECT_EQ(order(Type::byAddressAscending), ranks(all));
  EXPECT_EQ(order(Type::byAddressDescending),
            ranks({"Spot 2", "Spot 1", "Bar 2", "Bar 1", "PAR 2", "PAR 1", "Dim 2", "Dim 1"}));
  // At segment granularity the bar's groups follow their first beam.
  feature = Feature::color;
  auto segments = order(Type::byAddressAscending, ZQPixelOrderGranularity::segment);
  ASSERT_EQ(segments.size(), 18u);
  EXPECT_EQ(segments.at(1), (std::set<std::string>{"PAR 2.0"}));
  EXPECT_EQ(segments.at(2), (std::set<std::string>{"Bar 1.0"}));
  EXPECT_EQ(segments.at(9), (std::set<std::string>{"Bar 1.7"}));
  EXPECT_EQ(segments.at(10), (std::set<std::string>{"Bar 2.0"}));
}

TEST_F(GoldenStage, BlocksRepeatsAndCentresReshapeTheRanks) {
  EXPECT_EQ(
      order(Type::byAddressAscending, ZQPixelOrderGranularity::fixture, Options::none, 3),
      (Names{{0, {"Dim 1", "Dim 2", "PAR 1"}}, {1, {"PAR 2", "Bar 1", "Bar 2"}}, {2, {"Spot 1", "Spot 2"}}}));
  EXPECT_EQ(
      order(Type::byAddressAscending, ZQPixelOrderGranularity::fixture, Options::none, 1, 3),
      (Names{{0, {"Dim 1", "PAR 2", "Spot 1"}}, {1, {"Dim 2", "Bar 1", "Spot 2"}}, {2, {"PAR 1", "Bar 2"}}}));
  EXPECT_EQ(order(Type::byAddressAscending, ZQPixelOrderGranularity::fixture, Options::none, 1, 8),
            order(Type::byAddressAscending));
  EXPECT_EQ(order(Type::byAddressAscending, ZQPixelOrderGranularity::fixture, Options::fromCenter),
            (Names{{0, {"PAR 2", "Bar 1"}},
                   {1, {"PAR 1", "Bar 2"}},
                   {2, {"Dim 2", "Spot 1"}},
                   {3, {"Dim 1", "Spot 2"}}}));
  EXPECT_EQ(order(Type::byAddressAscending, ZQPixelOrderGranularity::fixture, Options::toCenter),
            (Names{{0, {"Dim 1", "Spot 2"}},
                   {1, {"Dim 2", "Spot 1"}},
                   {2, {"PAR 1", "Bar 2"}},
                   {3, {"PAR 2", "Bar 1"}}}));
  EXPECT_EQ(order(Type::byAddressAscending, ZQPixelOrderGranularity::fixture,
                  Options::fromCenter | Options::signedDistance),
            (Names{{-3, {"Dim 1"}},
                   {-2, {"Dim 2"}},
                   {-1, {"PAR 1"}},
                   {0, {"PAR 2", "Bar 1"}},
                   {1, {"Bar 2"}},
                   {2, {"Spot 1"}},
                   {3, {"Spot 2"}}}));
  // fromCenter wins over toCenter; blocks come before the centre step.
  EXPECT_EQ(order(Type::byAddressAscending, ZQPixelOrderGranularity::fixture,
                  Options::fromCenter | Options::toCenter, 2),
            (Names{{0, {"PAR 1", "PAR 2", "Bar 1", "Bar 2"}}, {1, {"Dim 1", "Dim 2", "Spot 1", "Spot 2"}}}));
}

TEST_F(GoldenStage, StoredOrdersPlaceLeftOversAtFreePositionsAndKeepEmptyOnes) {
  OrderedPixelRefs refs{{0, {ref("Spot 2")}},
                        {1, {ref("Bar 1")}},
                        {2, {EffectPixelRef(platform::UUID::random())}},
                        {5, {ref("Dim 1")}}};
  EXPECT_EQ(order(Type::customOrder, ZQPixelOrderGranularity::fixture, Options::none, 1, 0, refs),
            (Names{{0, {"Spot 2"}},
                   {1, {"Bar 1"}},
                   {2, {}},
                   {4, {"Dim 2"}},
                   {5, {"Dim 1"}},
                   {6, {"PAR 1"}},
                   {7, {"PAR 2"}},
                   {8, {"Bar 2"}},
                   {9, {"Spot 1"}}}));
  // A custom order ignores segment granularity; random-fixed keeps it.
  EXPECT_EQ(order(Type::customOrder, ZQPixelOrderGranularity::segment, Options::none, 1, 0, refs),
            order(Type::customOrder, ZQPixelOrderGranularity::fixture, Options::none, 1, 0, refs));
  feature = Feature::color;
  OrderedPixelRefs groups{{0, {ref("Bar 1", 7)}}, {1, {ref("Bar 1"), ref("Bar 2")}}};
  auto fixed = order(Type::randomFixed, ZQPixelOrderGranularity::segment, Options::none, 1, 0, groups);
  EXPECT_EQ(fixed.at(0), (std::set<std::string>{"Bar 1.7"}));
  EXPECT_TRUE(fixed.at(1).empty());  // whole-fixture refs name no beam group
  EXPECT_EQ(fixed.size(), 19u);
  // A far-off stored position (a hand-made file) costs nothing in a centre step.
  auto far = order(Type::customOrder, ZQPixelOrderGranularity::fixture, Options::fromCenter, 1, 0,
                   OrderedPixelRefs{{0, {ref("Dim 1")}}, {1e12, {ref("Dim 2")}}});
  ASSERT_EQ(far.size(), 7u);
  EXPECT_EQ(far.rbegin()->second, (std::set<std::string>{"Dim 1", "Dim 2"})) << "the two ends meet";
  // Gaps: a centre step treats the missing positions as empty.
  EXPECT_EQ(order(Type::customOrder, ZQPixelOrderGranularity::fixture, Options::toCenter, 1, 0,
                  OrderedPixelRefs{{0, {ref("Dim 1")}}, {3, {ref("Dim 2")}}})
                .at(0),
            (std::set<std::string>{"Dim 1", "Spot 2"}));
}

TEST_F(GoldenStage, RandomOrdersDrawFromTheGivenSource) {
  // Always the last candidate: a b c d becomes d a b c.
  EffectRandomSource last = [](std::size_t bound) { return bound - 1; };
  extent = project.allOf({"Dim 1", "Dim 2", "PAR 1", "PAR 2"});
  EXPECT_EQ(order(Type::randomVariable, ZQPixelOrderGranularity::fixture, Options::none, 1, 0, std::nullopt,
                  0, last),
            (Names{{0, {"PAR 2"}}, {1, {"Dim 1"}}, {2, {"Dim 2"}}, {3, {"PAR 1"}}}));
  auto refs = shuffledPixelRefs({ref("Dim 1"), ref("Dim 2"), ref("PAR 1")}, last);
  EXPECT_EQ(refs, (OrderedPixelRefs{{0, {ref("PAR 1")}}, {1, {ref("Dim 1")}}, {2, {ref("Dim 2")}}}));
  // The system source gives each pixel exactly one position.
  auto drawn = order(Type::randomVariable);
  ASSERT_EQ(drawn.size(), 4u);
  std::set<std::string> seen;
  for (const auto& [position, names] : drawn) seen.insert(names.begin(), names.end());
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(GoldenStage, SuggestionsFollowTheStage) {
  // The heads stand on a curved spline: the name order.
  auto suggested = suggestedPixelOrder(extent, *project.document, ZQPixelOrderGranularity::fixture,
                                       Feature::intensity, false, false, EffectClass::pattern);
  EXPECT_EQ(suggested->type(), Type::byShortNameAscending);
  // Without them: the direction with more positions, left to right on a tie.
  extent = project.allOf({"Dim 1", "Dim 2", "PAR 1", "PAR 2", "Bar 1", "Bar 2"});
  suggested = suggestedPixelOrder(extent, *project.document, ZQPixelOrderGranularity::fixture,
                                  Feature::panTilt, true, false, EffectClass::movement);
  EXPECT_EQ(suggested->type(), Type::topToBottom);
  EXPECT_EQ(suggested->options(),
            Options::fromCenter | Options::signedDistance | Options::distanceByPosition);
  // The bars' colour pixels spread across.
  EXPECT_EQ(suggestedPixelOrder(extent, *project.document, ZQPixelOrderGranularity::segment, Feature::color,
                                false, false, EffectClass::pattern)
                ->type(),
            Type::leftToRight);
  EXPECT_EQ(suggestedPixelOrderGranularity(Feature::color, project.allOf({"Bar 1", "Bar 2"}),
                                           *project.document, EffectClass::pattern),
            ZQPixelOrderGranularity::segment);
  EXPECT_EQ(suggestedPixelOrderGranularity(Feature::color, project.allOf({"Bar 1", "PAR 1"}),
                                           *project.document, EffectClass::fanning),
            ZQPixelOrderGranularity::fixture)
      << "one fixture without per-beam colour keeps whole fixtures";
  EXPECT_EQ(suggestedPixelOrderGranularity(Feature::focus, project.allOf({"Spot 1"}), *project.document,
                                           EffectClass::curve),
            ZQPixelOrderGranularity::fixture);
}

TEST_F(GoldenStage, EffectClassSupportFollowsTheFixtureSpecs) {
  struct Case {
    const char* fixture;
    Feature feature;
    EffectClass effectClass;
    bool supported;
  };
  const Case cases[] = {
      {"Dim 1", Feature::intensity, EffectClass::pattern, true},
      {"Dim 1", Feature::color, EffectClass::pattern, false},
      {"PAR 1", Feature::color, EffectClass::fanning, true},
      {"Spot 1", Feature::panTilt, EffectClass::movement, true},
      {"Spot 1", Feature::panTilt, EffectClass::pattern, false},
      {"Spot 1", Feature::focus, EffectClass::curve, true},
      {"Dim 1", Feature::panTilt, EffectClass::movement, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fixtureSupportsEffectClass(*project.fixture(c.fixture), c.feature, c.effectClass), c.supported)
        << c.fixture << " " << c.feature.stringValue() << " " << name(c.effectClass);
  project.fixture("Dim 1")->setSpec(nullptr);
  EXPECT_FALSE(
      fixtureSupportsEffectClass(*project.fixture("Dim 1"), Feature::intensity, EffectClass::pattern));
}

TEST_F(GoldenStage, FixtureSortingBreaksTiesByBeamAndPlacesLooseFixturesLast) {
  auto dim = project.fixture("Dim 1");
  auto loose9 = std::make_shared<DMXFixture>(), loose10 = std::make_shared<DMXFixture>();
  loose9->setShortName("LED 9");
  loose10->setShortName("LED 10");
  // Without universe: after every patched fixture, among themselves by name.
  EXPECT_TRUE(fixtureAddressLess(*dim, *loose9));
  EXPECT_FALSE(fixtureAddressLess(*loose9, *dim));
  EXPECT_TRUE(fixtureAddressLess(*loose9, *loose10));
  EffectPixel nine{loose9, std::nullopt}, ten{loose10, std::nullopt};
  EXPECT_TRUE(effectPixelShortNameLess(nine, ten));
  EXPECT_FALSE(effectPixelShortNameLess(ten, nine));
  auto twin = std::make_shared<DMXFixture>();
  twin->setShortName("LED 9");
  EffectPixel same{twin, std::nullopt};
  EXPECT_FALSE(effectPixelShortNameLess(nine, same));
  EXPECT_FALSE(effectPixelShortNameLess(same, nine));
  // Two groups of one fixture: the one starting at beam 0 first, whatever the index.
  EffectPixel late{dim, BeamGroup(0, {4}, {0})}, early{dim, BeamGroup(1, {0}, {0})};
  for (auto less : {&effectPixelShortNameLess, &effectPixelAddressLess}) {
    EXPECT_TRUE(less(early, late));
    EXPECT_FALSE(less(late, early));
  }
  // The pixels' own order: by address within the universe, whole fixture
  // before its groups, groups by index.
  EffectPixel wholeDim{dim, std::nullopt}, par{project.fixture("PAR 1"), std::nullopt};
  EXPECT_TRUE(wholeDim < par);
  EXPECT_FALSE(par < wholeDim);
  EXPECT_TRUE(wholeDim < late);
  EXPECT_FALSE(late < wholeDim);
  EXPECT_TRUE(late < early);  // group 0 before group 1, whatever their beams
  EXPECT_FALSE(wholeDim < wholeDim);

  // Labels at one location follow the address order.
  EXPECT_FALSE(orderBubbleLess(2, *project.fixture("PAR 1"), 2, *dim));
  EXPECT_TRUE(orderBubbleLess(2, *dim, 2, *project.fixture("PAR 1")));
  EXPECT_TRUE(orderBubbleLess(1, *project.fixture("Spot 2"), 2, *dim));
}

TEST(PixelOrderSteps, CentreStepsFollowTheRanks) {
  // Ranks of five and four stand-in pixels (no fixture needed: only the
  // grouping is looked at).
  auto ranks = [](int n) {
    OrderedEffectPixels positions;
    for (int k = 0; k < n; ++k)
      positions[k] = {EffectPixel{nullptr, BeamGroup(static_cast<std::uint16_t>(k), {0}, {0})}};
    return positions;
  };
  auto groups = [](const OrderedEffectPixels& positions) {
    std::map<double, std::set<int>> result;
    for (const auto& [position, group] : positions)
      for (const auto& pixel : group) result[position].insert(pixel.beamGroup->index());
    return result;
  };
  using Groups = std::map<double, std::set<int>>;
  EXPECT_EQ(groups(EffectPixelPositioning::centering(ranks(5), true, Options::none)),
            (Groups{{0, {2}}, {1, {1, 3}}, {2, {0, 4}}}));
  EXPECT_EQ(groups(EffectPixelPositioning::centering(ranks(5), false, Options::none)),
            (Groups{{0, {0, 4}}, {1, {1, 3}}, {2, {2}}}));
  EXPECT_EQ(groups(EffectPixelPositioning::centering(ranks(4), true, Options::signedDistance)),
            (Groups{{-1, {0}}, {0, {1, 2}}, {1, {3}}}));
  EXPECT_EQ(groups(EffectPixelPositioning::groupingIntoBlocks(ranks(5), 2)),
            (Groups{{0, {0, 1}}, {1, {2, 3}}, {2, {4}}}));
  EXPECT_EQ(groups(EffectPixelPositioning::repeating(ranks(5), 2)), (Groups{{0, {0, 2, 4}}, {1, {1, 3}}}));
  EXPECT_EQ(groups(EffectPixelPositioning::repeating(ranks(5), 5)), groups(ranks(5)));
  // Value mode with signed sides keeps the side of each position.
  EXPECT_EQ(groups(EffectPixelPositioning::centering(ranks(5), false,
                                                     Options::distanceByPosition | Options::signedDistance)),
            (Groups{{-1, {1}}, {0, {0, 4}}, {1, {3}}, {2, {2}}}));
  EXPECT_TRUE(EffectPixelPositioning::centering({}, true, Options::none).empty());
}

TEST_F(GoldenStage, AnExtentWithoutKnownFixturesHasNoPixels) {
  extent = EffectExtent::allBeamsOfFixtures({platform::UUID::random()});
  for (auto type : {Type::leftToRight, Type::byShortNameAscending, Type::randomVariable, Type::customOrder})
    EXPECT_TRUE(order(type).empty());
  // A damaged item rectangle stands at 0 too.
  extent = project.allOf({"Dim 1", "Dim 2"});
  auto& damaged = project.stage->published->itemsByFixtureID[project.fixture("Dim 2")->uuid()].front();
  damaged.rect.origin.x = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(order(Type::leftToRight), (Names{{0, {"Dim 1", "Dim 2"}}}));
  // A random source that answers out of range is held to it.
  EffectRandomSource wild = [](std::size_t bound) { return bound + 5; };
  EXPECT_EQ(order(Type::randomVariable, ZQPixelOrderGranularity::fixture, Options::none, 1, 0, std::nullopt,
                  0, wild)
                .size(),
            2u);
  // A stage without the fixtures puts them all at the origin.
  project.stage->published = std::make_shared<EffectStageSnapshot>();
  extent = project.allOf(all);
  EXPECT_EQ(order(Type::leftToRight), (Names{{0, std::set<std::string>(all.begin(), all.end())}}));
}

}  // namespace pixel_order_tests
