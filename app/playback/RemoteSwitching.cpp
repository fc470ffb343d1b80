#include "app/playback/RemoteSwitching.h"

#include "app/document/ServiceSlot.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/PresetServices.h"
#include "platform/defaults/Defaults.h"

#include <optional>

namespace tarnovel {

void switchRemotely(RemoteSwitch operation, const std::shared_ptr<OutputController>& controller,
                    double activationTime, double fadeDuration,
                    const std::function<std::shared_ptr<FadeConfiguration>()>& curves,
                    std::function<void()> retry) {
  if (auto lock = ServiceSlot<AppLock>::current();
      lock && lock->isLocked() && platform::Defaults::standard().boolForKey("LocksDesignViewAndPresetList")) {
    lock->tryUnlock(std::move(retry));
    return;
  }
  if (!controller) return;
  const bool activate =
      operation == RemoteSwitch::activate || (operation == RemoteSwitch::toggle && !controller->isActive());
  const std::optional<double> duration = fadeDuration >= 0 ? std::optional(fadeDuration) : std::nullopt;
  if (auto* activating = dynamic_cast<ActivatingOutputController*>(controller.get())) {
    if (activate)
      activating->activate(activationTime, duration, nullptr);
    else
      activating->deactivate(activationTime, duration, nullptr);
    return;
  }
  std::optional<FadeParameters> fade;
  if (duration) {
    auto configuration = curves();
    FadeCurveItem item = FadeCurveItem::make(configuration ? configuration->items().front().curve
                                                           : FadeConfiguration::risingLine());
    fade = FadeParameters{*duration, activate ? item : item.mirrored()};
  }
  controller->setActive(activate, activationTime, fade);
}

}  // namespace tarnovel
