// The shutter aggregator over an RGBW PAR (open, strobe 1 ... 20) and a spot
// whose dimmer channel carries its shutter (closed, open, strobe 1 ... 18,
// pulse opening 1 ... 8, random strobe without speed): states and speeds as
// golden rows, the speed each state is given, and the intensity the shared
// channel follows.

#include "FPAggregators/ShutterAggregator.h"
#include "FPAggregators/tests/AggregatorTestRig.h"
#include "TarnovelBase/SharedEnumerations.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace tarnovel {
namespace shutter_aggregator_tests {

enum Fixture : std::size_t { par, spot };

struct ShutterProject : test::AggregatorRig {
  ShutterProject() {
    add(BuiltInFixtureProfiles::kRGBWPAR, 1);
    add(BuiltInFixtureProfiles::kMovingHead, 0);
    setUp();
  }
  std::shared_ptr<ShutterAggregator> shutter() const {
    return aggregator<ShutterAggregator>(Feature::shutter);
  }
  void define(std::size_t fixture, ShutterPayload payload) {
    undoManager.disableUndoRegistration();
    container(fixture).setDefined(true, Feature::shutter);
    node(fixture).setShutterPayload(payload);
    undoManager.enableUndoRegistration();
    turn();
  }
  std::string payload(std::size_t fixture) const {
    const ShutterPayload p = node(fixture, FPCNodeSelector::segment(0)).shutterPayload();
    return fmt::format("{} {:g} {:g}", p.shutterState, p.strobeSpeed, p.shutterPulseSpeed);
  }
};

// States with their support and speeds, then the states the selection is in.
std::string summary(const ShutterAggregator& s) {
  std::string text;
  for (std::int8_t code : {0, 1, 2, 3, 9, 10, 26}) {
    const ShutterAggregator::StateInfo* info = s.infoForState(code);
    if (!info->supported()) continue;
    text += fmt::format("{}:{}{}...{}@{} ", code, info->supportsSpeed ? "s" : "", info->minSpeed,
                        info->maxSpeed, info->speed);
  }
  std::string states;
  for (std::int8_t code : s.shutterStates()) states += fmt::format("{},", code);
  return text +
         fmt::format("| {{{}}} common {} sound {}", states, s.commonState(), s.supportsSoundActiveStrobe());
}

TEST(ShutterAggregatorSummary, GoldenRowsForSelections) {
  ShutterProject project;
  auto shutter = project.shutter();
  EXPECT_EQ(shutter->featureSelectionShortcut(), "S");
  EXPECT_EQ(summary(*shutter), "| {} common -1 sound false");
  for (std::int8_t code : {7, 27, -1}) EXPECT_EQ(shutter->infoForState(code), nullptr) << int(code);
  EXPECT_NE(shutter->infoForState(26), nullptr);

  project.select({par, spot});
  EXPECT_EQ(summary(*shutter),
            "0:0...0@0 1:0...0@0 2:s1...20@0 3:s1...8@0 10:s0...1@0 | {} common -1 sound false")
      << "nothing defined: support and ranges from the specs";

  project.define(par, {2, 5, 0});
  EXPECT_EQ(summary(*shutter),
            "0:0...0@0 1:0...0@0 2:s1...20@0 3:s1...8@0 10:s0...1@0 | {2,} common 2 sound false")
      << "the spot's undefined segment reads speed 0";
  project.define(spot, {1, 7, 3});
  EXPECT_EQ(summary(*shutter),
            "0:0...0@0 1:0...0@0 2:s1...20@5 3:s1...8@3 10:s0...1@7 | {1,2,} common -1 sound false");
}

// The speed each new state runs at, from the speed the spot held.
TEST(ShutterAggregatorEdits, StatesAreGivenUsableSpeeds) {
  struct Case {
    std::int8_t state;
    ShutterPayload held;
    const char* written;  // state, strobe speed, pulse speed
  } cases[] = {
      {2, {1, 0, 0}, "2 2.7 0"},                                 // no speed: 1 + 0.1 x 17
      {2, {1, 5, 0}, "2 5 0"},                                   // kept
      {2, {1, 25, 0}, "2 2.7 0"},                                // outside the range
      {10, {1, 0.7, 0}, "10 0.7 0"},                             // within 0 ... 1: kept
      {10, {1, 3.0, 0}, "10 0.1 0"}, {3, {1, 0, 9}, "3 0 1.7"},  // pulse outside 1 ... 8
      {3, {1, 0, 4}, "3 0 4"},       {1, {2, 5, 4}, "1 5 4"},    // open keeps both
      {13, {2, 5, 4}, "2 5 4"},  // no state: the store refuses it, nothing changes
  };
  for (const Case& c : cases) {
    ShutterProject project;
    project.define(spot, c.held);
    project.select({spot});
    const std::string before = project.payload(spot);
    project.edit([&] { project.shutter()->applyShutterState(c.state); });
    EXPECT_EQ(project.payload(spot), c.written) << int(c.state);
    project.undoManager.undo();
    project.turn();
    EXPECT_EQ(project.payload(spot), before) << int(c.state) << " undone";
  }
}

TEST(ShutterAggregatorEdits, TheSharedDimmerChannelFollowsTheShutter) {
  ShutterProject project;
  project.select({par, spot});
  auto shutter = project.shutter();
  auto intensity = [&] {
    return project.container(spot).featureIsDefined(Feature::intensity)
               ? fmt::format("{}", project.node(spot).intensityPayload().intensity)
               : std::string("-");
  };
  project.edit([&] { shutter->applyShutterState(static_cast<std::int8_t>(ShutterState::closed)); });
  EXPECT_EQ(intensity(), "0");
  EXPECT_FALSE(project.container(par).featureIsDefined(Feature::intensity)) << "the PAR's dimmer is its own";
  project.edit([&] { shutter->applyShutterState(static_cast<std::int8_t>(ShutterState::strobe)); });
  EXPECT_EQ(intensity(), "1");
  project.edit([&] { shutter->applyStrobeSpeed(30); });
  EXPECT_EQ(project.payload(par), "2 20 0") << "written unclamped; the store keeps the PAR's range";
  EXPECT_EQ(shutter->commonState(), 2);

  project.edit([&] { shutter->setDefined(false); });
  EXPECT_EQ(intensity(), "-");
  EXPECT_FALSE(project.container(spot).featureIsDefined(Feature::shutter));
}

TEST(ShutterAggregatorEdits, LockedOverridesAndEffectsWriteNothing) {
  ShutterProject project;
  project.select({par, spot});
  auto shutter = project.shutter();
  auto untouched = [&] {
    return !project.container(par).featureIsDefined(Feature::shutter) &&
           !project.container(spot).featureIsDefined(Feature::shutter);
  };
  FPAggregator::setOverridesLocked(true);
  shutter->applyShutterState(2);
  shutter->applyStrobeSpeed(3);
  shutter->applyPulseSpeed(3);
  FPAggregator::setOverridesLocked(false);
  EXPECT_TRUE(untouched());

  project.overrides->addEffect(MutableEffect::make(EffectClass::curve, Feature::shutter, {}),
                               EffectExtent::allBeamsOfFixtures({project.fixtures[par]->uuid()}));
  project.turn();
  ASSERT_EQ(shutter->numberOfEffects(), 1u);
  const std::string withEffect = project.payload(par);
  shutter->applyShutterState(2);
  shutter->applyStrobeSpeed(3);
  EXPECT_FALSE(project.container(spot).featureIsDefined(Feature::shutter));
  EXPECT_EQ(project.payload(par), withEffect);
}

}  // namespace shutter_aggregator_tests
}  // namespace tarnovel
