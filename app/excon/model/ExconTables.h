#pragma once

// The fixed tables of external control: the kinds of trigger, the action
// types, the categories, their display names and icons, and which action or
// fixture property a kind of trigger can drive.
//
// The functions that are defined for the three category identifiers or the
// three trigger types only stop the program on another value (a programming
// error: archives refuse unknown categories while decoding).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

enum class TriggerType : std::int64_t { button = 0, fader = 1, wheel = 2 };
inline constexpr TriggerType kAllTriggerTypes[] = {TriggerType::button, TriggerType::fader,
                                                   TriggerType::wheel};
std::optional<TriggerType> triggerTypeFromRaw(std::int64_t raw);

// The 33 action types in their fixed order.
const std::vector<std::string>& allExconActionTypes();
// The same types as the action-type menu shows them: empty entries are the
// five group breaks.
const std::vector<std::string>& actionTypesInMenuOrder();
// "ZQDMXBindingsCategory", "ZQMIDIBindingsCategory", "ZQKeyBindingsCategory".
const std::vector<std::string>& bindingsCategoryIDs();
bool isBindingsCategoryID(std::string_view identifier);

std::string bindingsCategoryDisplayName(std::string_view categoryID);
std::string bindingsCategoryIconName(std::string_view categoryID);
std::string displayNameForActionType(std::string_view actionType);
// The menu image of an action type; none for a type without one.
std::optional<std::string> iconForActionType(std::string_view actionType);
std::string triggerTypeDisplayName(TriggerType type);
std::string triggerTypeIconName(TriggerType type);
std::string triggerTypeSelectedIconName(TriggerType type);

bool triggerTypeIsSupportedInCategory(TriggerType type, std::string_view categoryID);
bool actionTypeIsApplicableForTriggerType(std::string_view actionType, TriggerType type);
// A property key of the bindable standard properties, or a custom feature
// identifier (which begins with "custom"). Options are chosen by buttons,
// ranges driven by faders and wheels; a custom feature by any trigger. An
// unknown key is applicable to none.
bool fixturePropertyIsApplicableForTriggerType(std::string_view property, TriggerType type);
bool isBindableStandardPropertyKey(std::string_view key);

}  // namespace tarnovel
