#pragma once

// Key texts, external-control names and the upgrade of stored action
// parameters, for the external-control screens and the key-shortcut texts.
//
//   ZQDisplayStringForKeyCode(0x7a);   // "F1" on every layout
//   ZQDisplayStringForKeyCode(0x10);   // "Y" on a US layout, "Z" on a German one
//
// Main thread.

#include "platform/notify/PropertyValue.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace tarnovel {

namespace platform {
class KeyboardLayout;
}

// An external-control action's parameters: "type", "property",
// "metaModifier" and the rest of the action's settings.
using ActionParameters = std::map<std::string, platform::PropertyValue, std::less<>>;

// What stands for a key (a virtual key code of the framework's events): a
// fixed text for function keys and the page and home keys, else what the key
// types on the user's keyboard layout without modifiers, upper-cased. Empty
// when the key types nothing or no layout is available.
std::string ZQDisplayStringForKeyCode(std::uint16_t keyCode);
// The same on a given layout (none: no layout available).
std::string ZQDisplayStringForKeyCode(std::uint16_t keyCode, const platform::KeyboardLayout* layout);

// An action type's display name, or the "unknown action" text.
std::string ZQActionTypeDisplayNameOrUnknown(std::string_view actionType);
bool ZQActionTypeIsApplicableForTriggerType(std::string_view actionType, std::int64_t triggerType);
bool ZQFixturePropertyIsApplicableForTriggerType(std::string_view fixtureProperty, std::int64_t triggerType);

// The parameters of an action as this version stores them: property names
// of older versions ("goboShakes") become the current ones
// ("goboShakeMode0"), and a cue-speed action becomes a cue-modifier action on
// the speed. Readers of projects and bindings files apply it to every action
// they decode; parameters that need no change come back as they are.
ActionParameters ZQMigratedActionParameters(const ActionParameters& parameters);

}  // namespace tarnovel
