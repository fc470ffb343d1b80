#include "app/ui/support/AppInterface.h"
#include "app/ui/support/KeyEquivalents.h"
#include "platform/keyboard/KeyboardLayout.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/Event.h"
#include "tests/ui/UiTest.h"

namespace tarnovel {
namespace {

class KeyEquivalentsTests : public test::UiTest {};

TEST_F(KeyEquivalentsTests, SpecialKeysByTableLettersByLayout) {
  auto us = platform::KeyboardLayout::make({"us", ""});
  auto de = platform::KeyboardLayout::make({"de", ""});
  ASSERT_TRUE(us && de);
  struct Special {
    std::uint16_t keyCode;
    std::string text;
  };
  const Special special[] = {
      {122, "F1"},
      {120, "F2"},
      {99, "F3"},
      {118, "F4"},
      {96, "F5"},
      {97, "F6"},
      {98, "F7"},
      {100, "F8"},
      {101, "F9"},
      {109, "F10"},
      {103, "F11"},
      {111, "F12"},
      {105, "F13"},
      {107, "F14"},
      {113, "F15"},
      {106, "F16"},
      {64, "F17"},
      {79, "F18"},
      {80, "F19"},
      {90, "F20"},
      {119, "\u2198\ufe0e"},
      {115, "\u2196\ufe0e"},
      {121, "\u21df"},
      {116, "\u21de"},
  };
  for (const auto& c : special) {
    EXPECT_EQ(ZQDisplayStringForKeyCode(c.keyCode, us.get()), c.text) << c.keyCode;
    EXPECT_EQ(ZQDisplayStringForKeyCode(c.keyCode, de.get()), c.text) << c.keyCode;
    // Whatever the layout, even none.
    EXPECT_EQ(ZQDisplayStringForKeyCode(c.keyCode, nullptr), c.text) << c.keyCode;
  }

  struct Letter {
    std::uint16_t keyCode;
    std::string us, de;
  };
  using platform::ui::KeyCode;
  const Letter letters[] = {
      {KeyCode::a, "A", "A"},
      {0x10, "Y", "Z"},  // the key right of T
      {KeyCode::z, "Z", "Y"},
      {0x29, ";", "\u00d6"},
      {0x21, "[", "\u00dc"},
      {0x1b, "-", "SS"},  // the sharp s, upper-cased as German spelling has it
      {0x12, "1", "1"},
      {0x53, "1", "1"},  // keypad 1
      {KeyCode::returnKey, "", ""},
      {KeyCode::escape, "", ""},
      {KeyCode::shift, "", ""},
      {KeyCode::none, "", ""},
  };
  for (const auto& c : letters) {
    EXPECT_EQ(ZQDisplayStringForKeyCode(c.keyCode, us.get()), c.us) << c.keyCode;
    EXPECT_EQ(ZQDisplayStringForKeyCode(c.keyCode, de.get()), c.de) << c.keyCode;
  }
}

TEST_F(KeyEquivalentsTests, WithoutALayoutOrdinaryKeysHaveAnEmptyText) {
  EXPECT_EQ(platform::KeyboardLayout::make({"zz-none", ""}), nullptr);
  EXPECT_EQ(ZQDisplayStringForKeyCode(platform::ui::KeyCode::a, nullptr), "");
  // The user's layout (XKB_DEFAULT_LAYOUT, the settings file or "us") gives a letter.
  EXPECT_FALSE(ZQDisplayStringForKeyCode(platform::ui::KeyCode::a).empty());
}

class Tables final : public AppInterface {
 public:
  std::optional<std::string> localizedNameForFeatureInCurrentSession(std::string_view) const override {
    return std::nullopt;
  }
  std::optional<std::string> displayNameForActionType(std::string_view type) const override {
    if (type == "ToggleBlindMode") return "Toggle Blind Mode";
    return std::nullopt;
  }
  bool actionTypeIsApplicableForTriggerType(std::string_view type, std::int64_t trigger) const override {
    return type == "ToggleBlindMode" && trigger == 1;
  }
  bool fixturePropertyIsApplicableForTriggerType(std::string_view property,
                                                 std::int64_t trigger) const override {
    return property == "intensity" && trigger != 2;
  }
};

TEST_F(KeyEquivalentsTests, ActionNamesAndApplicabilityComeFromTheApplication) {
  const std::string unknown = platform::localizedString("ExconActionName-Unknown");
  EXPECT_TRUE(platform::hasLocalizedString("ExconActionName-Unknown"));
  EXPECT_EQ(ZQActionTypeDisplayNameOrUnknown("ToggleBlindMode"), unknown);
  EXPECT_FALSE(ZQActionTypeIsApplicableForTriggerType("ToggleBlindMode", 1));

  AppInterface::install(std::make_shared<Tables>());
  EXPECT_EQ(ZQActionTypeDisplayNameOrUnknown("ToggleBlindMode"), "Toggle Blind Mode");
  EXPECT_EQ(ZQActionTypeDisplayNameOrUnknown("Teleport"), unknown);
  EXPECT_TRUE(ZQActionTypeIsApplicableForTriggerType("ToggleBlindMode", 1));
  EXPECT_FALSE(ZQActionTypeIsApplicableForTriggerType("ToggleBlindMode", 2));
  EXPECT_TRUE(ZQFixturePropertyIsApplicableForTriggerType("intensity", 1));
  EXPECT_FALSE(ZQFixturePropertyIsApplicableForTriggerType("intensity", 2));
  EXPECT_FALSE(ZQFixturePropertyIsApplicableForTriggerType("nonsense", 1));
  AppInterface::install(nullptr);
}

}  // namespace
}  // namespace tarnovel
