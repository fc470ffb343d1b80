#include "profiles/tests/support/ProfilesTestSupport.h"

#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQGobo.h"
#include "profiles/ZQSettingColorsAndGobos.h"

using namespace tarnovel;
using namespace tarnovel::test;

namespace {
class SettingColorsAndGobosTest : public ProfilesTest {};

std::shared_ptr<ZQMutableSetting> settingWith(ZQSettingParameters parameters) {
  return ZQMutableSetting::settingWithRange({0, 9}, std::move(parameters));
}
}  // namespace

TEST_F(SettingColorsAndGobosTest, ColoursOfSettingsBothWays) {
  auto red = ZQColor::colorNamed("red");
  EXPECT_TRUE(
      ZQColorsEqual(ZQColorForSetting(*settingWith({{"mode", 0}, {"color", ZQParameterValue(red)}})), red));
  EXPECT_EQ(ZQColorForSetting(*settingWith({{"mode", 0}})), nullptr);
  EXPECT_EQ(ZQColorForSetting(*settingWith({{"mode", 0}, {"color", "red"}})), nullptr);  // not a colour
  EXPECT_EQ(ZQColorForSetting(*settingWith({{"mode", 2}, {"color", ZQParameterValue(red)}})), nullptr);
  EXPECT_TRUE(ZQColorsEqual(ZQColorForSetting(*settingWith({{"mode", 1}, {"direction", 1}})),
                            ZQColor::specialColorWithName("Rainbow CCW")));
  EXPECT_TRUE(ZQColorsEqual(ZQColorForSetting(*settingWith({{"mode", 1}})),
                            ZQColor::specialColorWithName("Rainbow CW")));

  struct Case {
    std::shared_ptr<const ZQColor> color;
    std::int64_t mode;
    std::optional<std::int64_t> direction;
  };
  const std::vector<Case> cases{
      {ZQColor::specialColorWithName("Rainbow CCW"), 1, 1},
      {ZQColor::specialColorWithName("Rainbow CW"), 1, 0},
      {red, 0, std::nullopt},
      {ZQColor::numericColorWithNumber(4), 0, std::nullopt},
      {ZQColor::specialColorWithName("Random"), 0, std::nullopt},
  };
  for (const auto& c : cases) {
    auto setting = settingWith({});
    ZQApplyColorToSetting(c.color, *setting);
    EXPECT_EQ(setting->integerForParameter("mode"), c.mode) << c.color->description();
    if (c.direction) {
      EXPECT_EQ(setting->integerForParameter("direction"), *c.direction);
    } else {
      EXPECT_TRUE(ZQColorsEqual(setting->objectForParameter("color")->colorValue(), c.color));
    }
    // Written and read back, the setting shows the colour.
    EXPECT_TRUE(ZQColorsEqual(ZQColorForSetting(*setting), c.color)) << c.color->description();
  }

  const auto picker = ZQDefaultPickerColors();
  ASSERT_EQ(picker.size(), 18u);
  EXPECT_TRUE(picker[0]->isWhite());
  EXPECT_EQ(picker[9], nullptr);
  EXPECT_TRUE(ZQColorsEqual(picker[17], ZQColor::colorNamed("light-pink")));
  for (std::size_t i = 0; i < picker.size(); ++i) {
    if (i != 9) {
      EXPECT_NE(picker[i], nullptr) << i;
    }
  }
}

TEST_F(SettingColorsAndGobosTest, GobosOfSettingsBothWays) {
  FakeProfile profile;
  auto embedded = ZQGobo::initWithIdentifier("embedded.star.png", nullptr);
  profile.gobos.emplace("embedded.star.png", embedded);

  struct Case {
    const char* what;
    ZQSettingParameters parameters;
    ZQGoboPtr expected;
  };
  const std::vector<Case> cases{
      {"a numeric gobo",
       {{"mode", 0}, {"goboIdentifier", "numeric.12"}},
       ZQGobo::numericGoboWithIdentifier("numeric.12")},
      {"no identifier", {{"mode", 2}}, ZQGobo::openGobo()},
      {"no known prefix", {{"mode", 0}, {"goboIdentifier", "somewhere.else"}}, ZQGobo::unknownGobo()},
      {"an unknown special gobo",
       {{"mode", 5}, {"goboIdentifier", "special.nothing"}},
       ZQGobo::unknownGobo()},
      {"an identifier that is no text", {{"mode", 0}, {"goboIdentifier", 7}}, ZQGobo::unknownGobo()},
      {"the profile's gobo", {{"mode", 1}, {"goboIdentifier", "embedded.star.png"}}, embedded},
      {"a sound-controlled gobo",
       {{"goboIdentifier", "special.soundcontrol"}},
       ZQGobo::soundControlledGobo()},
      {"a cycle counter-clockwise", {{"mode", 3}, {"direction", 1}}, ZQGobo::counterclockwiseGoboCycleGobo()},
      {"a cycle clockwise", {{"mode", 3}}, ZQGobo::clockwiseGoboCycleGobo()},
      {"another mode", {{"mode", 4}, {"goboIdentifier", "numeric.1"}}, nullptr},
  };
  for (const auto& c : cases) {
    auto gobo = ZQGoboForSetting(*settingWith(c.parameters), &profile);
    EXPECT_EQ(gobo ? gobo->identifier() : "none", c.expected ? c.expected->identifier() : "none") << c.what;
  }
  // Without the profile an embedded gobo is not found.
  EXPECT_EQ(ZQGoboForSetting(*settingWith({{"goboIdentifier", "embedded.star.png"}}), nullptr),
            ZQGobo::unknownGobo());
  EXPECT_EQ(ZQGoboForIdentifier("builtin.star", nullptr)->identifier(), "builtin.star");
  EXPECT_EQ(ZQGoboForIdentifier("", nullptr), nullptr);

  // A cycle gobo replaces the movement flags and keeps a transformation.
  auto setting = settingWith({{"mode", 0}, {"rotating", true}, {"shaking", true}, {"indexed", false}});
  ZQApplyGoboToSetting(ZQGobo::clockwiseGoboCycleGobo(), *setting);
  EXPECT_EQ(
      setting->parameters(),
      (ZQSettingParameters{
          {"mode", 3}, {"goboIdentifier", "special.gobowheelrot"}, {"direction", 0}, {"transformation", 0}}));
  setting->setIntegerForParameter(1, "transformation");
  ZQApplyGoboToSetting(ZQGobo::counterclockwiseGoboCycleGobo(), *setting);
  EXPECT_EQ(setting->integerForParameter("direction"), 1);
  EXPECT_EQ(setting->integerForParameter("transformation"), 1);

  // Any other gobo keeps a gobo mode and leaves mode 3; the open gobo neither rotates nor is indexed.
  ZQApplyGoboToSetting(ZQGobo::openGobo(), *setting);
  EXPECT_EQ(setting->integerForParameter("mode"), 0);
  EXPECT_EQ(setting->stringForParameter("goboIdentifier"), "builtin.open");
  EXPECT_FALSE(setting->boolForParameter("rotating"));
  EXPECT_TRUE(setting->objectForParameter("indexed"));
  auto shaking = settingWith({{"mode", 1}});
  ZQApplyGoboToSetting(ZQGobo::numericGoboWithIdentifier("numeric.2"), *shaking);
  EXPECT_EQ(shaking->integerForParameter("mode"), 1);
  EXPECT_EQ(ZQGoboForSetting(*shaking, nullptr)->identifier(), "numeric.2");
}

TEST_F(SettingColorsAndGobosTest, MovementsOfGoboSettings) {
  struct Case {
    ZQSettingParameters parameters;
    ZQGoboMovementOfSetting expected;
  };
  const std::vector<Case> cases{
      {{{"mode", 0}}, {ZQGoboMovement::none, false}},
      {{{"mode", 0}, {"rotating", true}, {"shaking", true}}, {ZQGoboMovement::rotating, false}},
      {{{"mode", 0}, {"shaking", true}, {"indexed", true}}, {ZQGoboMovement::shaking, false}},
      {{{"mode", 0}, {"indexed", true}}, {ZQGoboMovement::indexed, false}},
      {{{"mode", 1}}, {ZQGoboMovement::shaking, true}},
      {{{"mode", 2}}, {ZQGoboMovement::indexed, true}},
      {{{"mode", 5}, {"rotating", false}}, {ZQGoboMovement::rotating, true}},
      {{{"mode", 3}, {"rotating", true}}, {ZQGoboMovement::none, false}},
  };
  for (const auto& c : cases) {
    const auto setting = settingWith(c.parameters);
    EXPECT_EQ(ZQGoboMovementForSetting(*setting), c.expected) << setting->description();
  }
}
