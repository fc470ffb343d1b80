#pragma once

// The upgrade of stored external-control actions: property names of older
// versions ("goboShakes") become the current ones ("goboShakeMode0"), and a
// cue-speed action becomes a cue-modifier action on the speed. It is part of
// the project and bindings file formats: their readers apply it to every
// action they decode.
//
//   action.parameters = ZQMigratedActionParameters(decodedParameters);

#include "platform/notify/PropertyValue.h"

#include <map>
#include <string>

namespace tarnovel {

// An external-control action's parameters: "type", "property",
// "metaModifier" and the rest of the action's settings.
using ActionParameters = std::map<std::string, platform::PropertyValue, std::less<>>;

// The parameters as this version stores them; parameters that need no
// change come back as they are.
ActionParameters ZQMigratedActionParameters(const ActionParameters& parameters);

}  // namespace tarnovel
