#pragma once

// A change made the way an animator proxy makes it: inside an animation
// group (a transaction with a duration and its actions on) the value moves
// from `from` to `to` with the group's duration, and with its timing unless
// the caller names one; otherwise the setter gets `to` at once. A later call
// for the same owner replaces a change still running.
//
//   animateWithCurrentTransaction(widget, QRectF(widget->geometry()), QRectF(frame),
//                                 [widget](const AnimatableValue& v) { widget->setGeometry(...); });
//
// Main thread only.

#include "platform/ui/Animation.h"

#include <optional>

namespace tarnovel {

void animateWithCurrentTransaction(const void* owner, const platform::ui::AnimatableValue& from,
                                   const platform::ui::AnimatableValue& to,
                                   const platform::ui::AnimationEngine::Setter& setter,
                                   std::optional<platform::ui::TimingFunction> timing = std::nullopt);

}  // namespace tarnovel
