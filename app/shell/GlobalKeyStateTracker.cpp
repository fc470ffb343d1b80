#include "app/shell/GlobalKeyStateTracker.h"

#include "app/shell/AppDelegate.h"

#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/UiServices.h"

namespace tarnovel {

using platform::ui::ModifierFlags;
using platform::ui::uiServices;

GlobalKeyStateTracker& GlobalKeyStateTracker::shared() {
  // Never released: the notifications name it as their sender for the whole run.
  static auto* tracker = new GlobalKeyStateTracker();
  if (tracker->servicesGeneration_ != platform::ui::uiServicesGeneration()) tracker->observeActivation();
  return *tracker;
}

void GlobalKeyStateTracker::observeActivation() {
  servicesGeneration_ = platform::ui::uiServicesGeneration();
  becameActive_.remove();
  resignedActive_.remove();
  platform::NotificationCenter* center = uiServices().notifications;
  if (center == nullptr) return;
  auto activationChanged = [this](const platform::Notification&) {
    updateModifierState();
    postKeyStateNotification(false);
  };
  becameActive_ =
      center->addObserver(platform::ui::kApplicationDidBecomeActiveNotification, nullptr, activationChanged);
  resignedActive_ =
      center->addObserver(platform::ui::kApplicationDidResignActiveNotification, nullptr, activationChanged);
}

void GlobalKeyStateTracker::updateModifierState() {
  std::uint64_t flags = 0;
  const auto* application = platform::ui::Application::shared();
  if (application != nullptr && application->isActive() && uiServices().keyboard)
    flags = uiServices().keyboard->currentModifierFlags();
  const bool option = (flags & ModifierFlags::option) != 0;
  const bool shift = (flags & ModifierFlags::shift) != 0;
  if (AppDelegate* delegate = AppDelegate::existingAppDelegate())
    if (MainWindowService* mainWindow = delegate->mainWindow()) {
      mainWindow->setOptionKeyPressed(option);
      mainWindow->setShiftKeyPressed(shift);
    }
  if (platform::NotificationCenter* center = uiServices().notifications)
    center->post(kModifierFlagsChangedNotification, this);
}

void GlobalKeyStateTracker::postKeyStateNotification(bool isDown) {
  if (platform::NotificationCenter* center = uiServices().notifications)
    center->post(kSpaceBarStateChangedNotification, this, {{"isDown", isDown}});
}

}  // namespace tarnovel
