#include "app/ui/support/KeyEquivalents.h"

#include "app/ui/support/AppInterface.h"
#include "platform/keyboard/KeyboardLayout.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/Unicode.h"
#include "platform/ui/Event.h"

#include <array>
#include <utility>

namespace tarnovel {

namespace {

// Keys shown by fixed text whatever the layout.
constexpr std::array<std::pair<std::uint16_t, std::string_view>, 24> kSpecialKeyDisplayStrings{{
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
    {119, "\u2198\ufe0e"},  // end
    {115, "\u2196\ufe0e"},  // home
    {121, "\u21df"},        // page down
    {116, "\u21de"},        // page up
}};

}  // namespace

std::string ZQDisplayStringForKeyCode(std::uint16_t keyCode) {
  return ZQDisplayStringForKeyCode(keyCode, platform::KeyboardLayout::current().get());
}

std::string ZQDisplayStringForKeyCode(std::uint16_t keyCode, const platform::KeyboardLayout* layout) {
  for (const auto& [code, text] : kSpecialKeyDisplayStrings)
    if (code == keyCode) return std::string(text);
  if (layout == nullptr) return {};
  const std::uint32_t evdev = platform::ui::evdevFromKeyCode(keyCode);
  if (evdev == 0) return {};
  return platform::uppercased(layout->textForEvdevKey(evdev));
}

std::string ZQActionTypeDisplayNameOrUnknown(std::string_view actionType) {
  if (const AppInterface* app = AppInterface::installed())
    if (auto name = app->displayNameForActionType(actionType)) return *name;
  return platform::localizedString("ExconActionName-Unknown");
}

bool ZQActionTypeIsApplicableForTriggerType(std::string_view actionType, std::int64_t triggerType) {
  const AppInterface* app = AppInterface::installed();
  return app != nullptr && app->actionTypeIsApplicableForTriggerType(actionType, triggerType);
}

bool ZQFixturePropertyIsApplicableForTriggerType(std::string_view fixtureProperty, std::int64_t triggerType) {
  const AppInterface* app = AppInterface::installed();
  return app != nullptr && app->fixturePropertyIsApplicableForTriggerType(fixtureProperty, triggerType);
}

}  // namespace tarnovel
