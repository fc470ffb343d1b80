#include "app/ui/values/ActionParameterMigration.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

TEST(ActionParameterMigration, StoredActionParametersAreUpgraded) {
  struct Case {
    ActionParameters stored;
    ActionParameters upgraded;
  };
  const Case cases[] = {
      {{{"type", "ChangeFixtureProperty"}, {"property", "goboShakes"}, {"value", 0.5}},
       {{"type", "ChangeFixtureProperty"}, {"property", "goboShakeMode0"}, {"value", 0.5}}},
      {{{"type", "ChangeFixtureProperty"}, {"property", "colorWheel"}},
       {{"type", "ChangeFixtureProperty"}, {"property", "color0"}}},
      {{{"type", "ChangeFixtureProperty"}, {"property", "shutterRandomPulseSpeed"}},
       {{"type", "ChangeFixtureProperty"}, {"property", "shutterPulseSpeed"}}},
      // Current and unknown names stay.
      {{{"type", "ChangeFixtureProperty"}, {"property", "gobo0"}},
       {{"type", "ChangeFixtureProperty"}, {"property", "gobo0"}}},
      {{{"type", "ChangeFixtureProperty"}, {"property", "laser"}},
       {{"type", "ChangeFixtureProperty"}, {"property", "laser"}}},
      {{{"type", "ChangeFixtureProperty"}, {"property", 3}},
       {{"type", "ChangeFixtureProperty"}, {"property", 3}}},
      // A cue-speed action changes the cue's speed modifier; the rest stays.
      {{{"type", "ChangeCueSpeed"}, {"cue", "A1B2"}, {"relative", true}},
       {{"type", "ChangeCueModifier"}, {"metaModifier", "speed"}, {"cue", "A1B2"}, {"relative", true}}},
      // Other types, and no type, are left alone (a legacy name included).
      {{{"type", "ToggleBlindMode"}, {"property", "goboShakes"}},
       {{"type", "ToggleBlindMode"}, {"property", "goboShakes"}}},
      {{{"property", "goboShakes"}}, {{"property", "goboShakes"}}},
      {{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ZQMigratedActionParameters(c.stored), c.upgraded);
}

}  // namespace
}  // namespace tarnovel
