#pragma once

// Key texts and external-control names, for the external-control screens
// and the key-shortcut texts (the upgrade of stored action parameters is in
// app/ui/values/ActionParameterMigration.h, where the model reaches it).
//
//   ZQDisplayStringForKeyCode(0x7a);   // "F1" on every layout
//   ZQDisplayStringForKeyCode(0x10);   // "Y" on a US layout, "Z" on a German one
//
// Main thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnovel {

namespace platform {
class KeyboardLayout;
}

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

}  // namespace tarnovel
