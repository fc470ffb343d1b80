#include "app/ui/frame/FrameAnimation.h"

namespace tarnovel {

using platform::ui::AnimationEngine;
using platform::ui::Transaction;

void animateWithCurrentTransaction(const void* owner, const platform::ui::AnimatableValue& from,
                                   const platform::ui::AnimatableValue& to,
                                   const AnimationEngine::Setter& setter,
                                   std::optional<platform::ui::TimingFunction> timing) {
  AnimationEngine& engine = AnimationEngine::shared();
  engine.cancelValueAnimations(owner);
  const double duration = Transaction::animationDuration();
  if (duration <= 0 || Transaction::disableActions() || !engine.animationsEnabled() || from == to) {
    setter(to);
    return;
  }
  engine.animateValue(from, to, duration, timing.value_or(Transaction::animationTimingFunction()), setter, {},
                      owner);
}

}  // namespace tarnovel
