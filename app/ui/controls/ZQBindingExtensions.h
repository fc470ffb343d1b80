#pragma once

// Writing a control's value back through its binding, as a bound control
// does when the user changes it: the value goes through the reverse of the
// binding's value transformer (when the transformer allows it) and is set
// at the binding's key path of the observed object.
//
//   void ZQSwitch::performClick() {
//     setOn(!isOn());
//     zq_propagateValue(bindings(), platform::PropertyValue(isOn()), "on");
//     sendAction();
//   }
//
// A binding that cannot be written is logged; the caller is not told. An
// unbound name does nothing. Main thread.

#include "platform/notify/PropertyValue.h"

#include <string_view>

namespace tarnovel::platform::ui {
class Bindings;
}

namespace tarnovel {

void zq_propagateValue(const platform::ui::Bindings& bindings, const platform::PropertyValue& value,
                       std::string_view binding);

}  // namespace tarnovel
