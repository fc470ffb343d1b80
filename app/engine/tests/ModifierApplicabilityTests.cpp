#include "app/engine/ModifierApplicability.h"

#include "FPStorage/Effect.h"
#include "FPStorage/PersistentFPContainer.h"
#include "FPStorage/PersistentFPStore.h"
#include "app/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

std::shared_ptr<PersistentFPContainer> containerWith(std::initializer_list<Feature> features) {
  std::vector<Feature> all = Feature::allStandardFeatures();
  auto container = PersistentFPContainer::make(all, /*isMutable=*/true);
  for (const auto& feature : features) container->setDefined(true, feature);
  return container;
}

TEST(ModifierApplicability, FixtureContentsDecideModifiersWithFeatures) {
  auto wheels = containerWith({Feature::colorWheel0, Feature::colorWheel1});
  wheels->node(FPCNodeSelector::fixture).setColorWheel0Payload(ColorWheelPayload{Color::white(), 0});
  wheels->node(FPCNodeSelector::fixture).setColorWheel1Payload(ColorWheelPayload{Color::rainbowCW(), 0});
  EXPECT_TRUE(modifierAppliesToFixtureContents(Modifier::rainbowSpeed, *wheels, nullptr))
      << "the rainbow on wheel 1 counts although wheel 0 is fixed";

  auto head = containerWith({Feature::panTilt});
  EXPECT_TRUE(modifierAppliesToFixtureContents(Modifier::panAngle, *head, nullptr));
  EXPECT_FALSE(modifierAppliesToFixtureContents(Modifier::infinitePanSpeed, *head, nullptr));
  PanTiltPayload spinning;
  spinning.infinitePanMode = 1;
  head->node(FPCNodeSelector::segment(0)).setPanTiltPayload(spinning);
  EXPECT_FALSE(modifierAppliesToFixtureContents(Modifier::panAngle, *head, nullptr));
  EXPECT_TRUE(modifierAppliesToFixtureContents(Modifier::infinitePanSpeed, *head, nullptr));

  EXPECT_FALSE(modifierAppliesToFixtureContents(Modifier::intensity, *head, nullptr))
      << "intensity is not stored";
  EXPECT_FALSE(modifierAppliesToFixtureContents(Modifier::effectSpeed, *head, nullptr)) << "no features";

  auto par = test::PatchedFixtures::make({test::builtInEngineProfile(BuiltInFixtureProfiles::kRGBPAR)});
  auto colour = containerWith({Feature::color});
  EXPECT_TRUE(modifierAppliesToFixtureContents(Modifier::hue, *colour, par.specs[0].get()));
  EXPECT_FALSE(modifierAppliesToFixtureContents(Modifier::hue, *colour, nullptr))
      << "the fixture's spec is gone";
}

TEST(ModifierApplicability, HostsAndTheirContents) {
  using Kind = ModifierHostContents::Kind;
  ModifierHostContents frame{Kind::frame, {}};
  ModifierHostContents other{Kind::other, {}};
  ModifierHostContents empty{Kind::cue, {}};
  ModifierHostContents beat{Kind::cue, {SequenceContents{true, {}}}};
  ModifierHostContents free{Kind::cue, {SequenceContents{false, {}}}};
  PresetContents idle;
  auto effect = Effect::make(EffectClass::pattern, Feature::intensity, {});
  idle.store = PersistentFPStore::make({}, {effect}, false);
  ModifierHostContents emptyExtent{Kind::cue, {idle}};
  struct Row {
    const char* what;
    const ModifierHostContents* host;
    Modifier modifier;
    bool expected;
  };
  const Row rows[] = {
      {"a frame accepts every modifier", &frame, Modifier::hue, true},
      {"neither cue nor frame accepts none", &other, Modifier::fadeTime, false},
      {"an empty cue accepts the fade time", &empty, Modifier::fadeTime, true},
      {"an empty cue accepts nothing else", &empty, Modifier::sequenceSpeed, false},
      {"beat sequence: beat multiplier", &beat, Modifier::beatMultiplier, true},
      {"beat sequence: no sequence speed", &beat, Modifier::sequenceSpeed, false},
      {"free sequence: sequence speed", &free, Modifier::sequenceSpeed, true},
      {"free sequence: no beat multiplier", &free, Modifier::beatMultiplier, false},
      {"an effect without extent: no effect speed", &emptyExtent, Modifier::effectSpeed, false},
      {"an effect without extent: no time offset", &emptyExtent, Modifier::timeOffset, false},
  };
  for (const auto& row : rows) EXPECT_EQ(canApplyModifier(*row.host, row.modifier), row.expected) << row.what;
}

}  // namespace
}  // namespace tarnovel
