#include "FixtureSpecs/DefaultPayloads.h"
#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"
#include "TarnovelBase/ZQColor.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tarnovel {
namespace default_payloads_tests {

using test::FakeColorSpec;
using test::FakeFixtureSpec;
using test::FakeShutterSpec;
using test::FakeSpec;
using SpecList = std::vector<std::shared_ptr<const FakeSpec>>;
using Abilities = std::set<std::string>;

TEST(DefaultPayloads, ColourDependsOnMixingAndTheColourWheel) {
  auto rgb = std::make_shared<FakeColorSpec>(Abilities{"rgb", "colorTemperatureOff"});
  auto cmy = std::make_shared<FakeColorSpec>(Abilities{"cmy"}, ClosedRange<double>{3200, 5600});
  auto wheel = std::make_shared<test::FakeColorWheelSpec>(
      0, std::vector<std::shared_ptr<const ZQColor>>{ZQColor::colorNamed("white")}, 0);
  FakeFixtureSpec withWheel(SpecList{rgb, wheel});
  FakeFixtureSpec withoutWheel(SpecList{rgb});

  ColorPayload rgbWithWheel = defaultPayload(*rgb, withWheel);
  EXPECT_EQ(rgbWithWheel.color, ComponentColor::white());
  EXPECT_EQ(rgbWithWheel.colorTemperature, 0);
  EXPECT_EQ(rgbWithWheel.xfadeToColor, 1.0);
  EXPECT_EQ(defaultPayload(*rgb, withoutWheel).color, ComponentColor::defaultBlue());

  ColorPayload cmyPayload = defaultPayload(*cmy, FakeFixtureSpec(SpecList{cmy}));
  EXPECT_EQ(cmyPayload.color, ComponentColor::rgb(0.556, 0.914, 0.821));
  EXPECT_EQ(cmyPayload.colorTemperature, 3200);  // no "off": the low end

  auto whiteAndAmber = std::make_shared<FakeColorSpec>(Abilities{"warmWhite", "amber"});
  ColorPayload emitters = defaultPayload(*whiteAndAmber, FakeFixtureSpec(SpecList{whiteAndAmber}));
  EXPECT_EQ(emitters.color, ComponentColor::black());
  EXPECT_EQ(emitters.warmWhite, 1.0);
  EXPECT_EQ(emitters.amber, 1.0);
  EXPECT_EQ(emitters.coolWhite, 0.0);
  EXPECT_EQ(emitters.ultraviolet, 0.0);

  auto nothing = std::make_shared<FakeColorSpec>(Abilities{});
  EXPECT_EQ(defaultPayload(*nothing, FakeFixtureSpec(SpecList{nothing})).color, ComponentColor::white());
}

TEST(DefaultPayloads, ShutterStartsInItsFirstSupportedState) {
  struct Row {
    Abilities states;
    ShutterPayload defaultState;
    ShutterPayload darkState;
  };
  // Strobe speeds 1 ... 20, pulse speeds 0.5 ... 4.
  for (const Row& row :
       {Row{{"closed", "open", "steadyStrobe"}, {1, 0, 0}, {0, 0, 0}},
        Row{{"soundActiveStrobe"}, {2, -2, 0}, {0, 0, 0}}, Row{{"pulseClosing"}, {4, 0, 0.5}, {0, 0, 0}},
        Row{{"syncStrobe", "lightningStrobe"}, {9, 1, 0}, {9, 1, 0}},
        Row{{"randomBurstPulse"}, {26, 0, 0}, {0, 0, 0}}, Row{{"open"}, {1, 0, 0}, {1, 0, 0}},
        Row{{"steadyStrobe", "closed"}, {2, 1, 0}, {0, 0, 0}}, Row{{}, {0, 0, 0}, {0, 0, 0}}}) {
    FakeShutterSpec spec(row.states);
    SCOPED_TRACE(row.states.empty() ? std::string("nothing") : *row.states.begin());
    EXPECT_EQ(defaultPayload(spec), row.defaultState);
    EXPECT_EQ(darkPayload(spec), row.darkState);
  }
}

TEST(DefaultPayloads, SpeedPrefersTrackingThenVector) {
  struct Row {
    std::set<int> modes;
    SpeedPayload payload;
  };
  for (const Row& row : {Row{{2, 1}, {2, 0}}, Row{{1}, {1, 1.0}}, Row{{0, 4}, {0, 0}}, Row{{3, 4}, {4, 0}},
                         Row{{15, 11}, {11, 0}}, Row{{}, {0, 0}}}) {
    EXPECT_EQ(defaultPayload(test::FakeSpeedSpec(row.modes)), row.payload);
  }
}

TEST(DefaultPayloads, WheelsStartNeutral) {
  test::FakeGoboWheelSpec plainGobos(0, std::nullopt, std::nullopt);
  GoboWheelPayload gobo = defaultPayload(plainGobos);
  EXPECT_EQ(gobo.gobo, Gobo::open);
  EXPECT_EQ(gobo.goboRotationSpeed, 1.0);
  EXPECT_EQ(gobo.goboShakeSpeed, 1.0);
  test::FakeGoboWheelSpec rotating(0, ClosedRange<double>{-2, 2}, ClosedRange<double>{0.25, 1});
  EXPECT_EQ(defaultPayload(rotating).goboRotationSpeed, -2);
  EXPECT_EQ(defaultPayload(rotating).goboShakeSpeed, 0.25);

  EXPECT_EQ(defaultPayload(test::FakePrismWheelSpec(1, {0.3, 2})), (PrismWheelPayload{0, 0, 0.3, 0}));

  test::FakeColorWheelSpec wheel(1, {ZQColor::colorNamed("red"), ZQColor::colorNamed("white")}, 1);
  EXPECT_TRUE(defaultPayload(wheel).color.isWhite());
  FakeFixtureSpec fixture(SpecList{std::make_shared<test::FakeColorWheelSpec>(
      1, std::vector<std::shared_ptr<const ZQColor>>{ZQColor::colorNamed("white")}, 0)});
  test::InMemoryFixtureState state(fixture);
  state.node(FPCNodeSelector::fixture)
      .setColorWheel1Payload(ColorWheelPayload{Color(ComponentColor::black()), 3});
  writeDefaultPayload(state.node(FPCNodeSelector::fixture), *fixture.colorWheel1());
  EXPECT_TRUE(state.node(FPCNodeSelector::fixture).colorWheel1Payload().color.isWhite());
  EXPECT_EQ(state.node(FPCNodeSelector::fixture).colorWheel1Payload().rainbowSpeed, 0);
}

TEST(DefaultPayloadsDeathTest, ANeutralSlotOutsideTheColoursStopsTheProgram) {
  test::FakeColorWheelSpec wheel(0, {ZQColor::colorNamed("red")}, 3);
  EXPECT_DEATH(defaultPayload(wheel), "Neutral slot 3");
}

TEST(DefaultPayloads, VisitsTheNodesAFeatureLivesOn) {
  BeamSegmentsMap segments(3, {BeamIndexSet{0}, BeamIndexSet{1}, BeamIndexSet{2}});
  FakeFixtureSpec fixture(SpecList{}, segments);
  test::InMemoryFixtureState state(fixture);
  auto visitedBy = [&](const FeatureSpec& spec) {
    std::vector<FPCNodeSelector> visited;
    visitFeatureNodes(state, platform::IndexSet{0, 2}, spec, [&](test::InMemoryNode& node) {
      visited.push_back(&node == &state.node(FPCNodeSelector::fixture)      ? FPCNodeSelector::fixture
                        : &node == &state.node(FPCNodeSelector::segment(0)) ? FPCNodeSelector::segment(0)
                                                                            : FPCNodeSelector::segment(2));
    });
    return visited;
  };
  EXPECT_EQ(visitedBy(test::FakeGoboWheelSpec(0, std::nullopt, std::nullopt)),
            std::vector<FPCNodeSelector>{FPCNodeSelector::fixture});
  EXPECT_EQ(visitedBy(test::FakeIntensitySpec()),
            (std::vector<FPCNodeSelector>{FPCNodeSelector::segment(0), FPCNodeSelector::segment(2)}));
}

TEST(DefaultPayloads, WidensSegmentsToWholeBeamGroups) {
  BeamSegmentsMap segments(4, {BeamIndexSet{0}, BeamIndexSet{1}, BeamIndexSet{2}, BeamIndexSet{3}});
  test::FakeIntensitySpec spec;
  spec.setBeamGroups(BeamGroupsMap(
      std::vector<BeamGroup>{BeamGroup(0, {0, 1}, segments), BeamGroup(1, {2}, segments)}, 4, segments));
  EXPECT_EQ(beamGroupSegmentIndexes({1}, spec), (platform::IndexSet{0, 1}));
  EXPECT_EQ(beamGroupSegmentIndexes({2, 3}, spec), (platform::IndexSet{2}));
  EXPECT_EQ(beamGroupSegmentIndexes({}, spec), platform::IndexSet());
}

TEST(DefaultPayloads, PanTiltClampsIntoTheAllowedRanges) {
  test::FakePanTiltSpec spec({-1, 2}, {0, 1.5}, ClosedRange<double>{-3, 3}, ClosedRange<double>{-2, 2});
  EXPECT_EQ(clampedPosition(spec, 5, -1), (FixturePosition{2, 0}));
  EXPECT_EQ(clampedPosition(spec, -7, 9), (FixturePosition{-1, 1.5}));
  EXPECT_EQ(clampedPosition(spec, 0.5, 0.25), (FixturePosition{0.5, 0.25}));
  EXPECT_EQ(clampedTilt(spec, 2), 1.5);
}

}  // namespace default_payloads_tests
}  // namespace tarnovel
