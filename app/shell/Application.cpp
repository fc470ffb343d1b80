#include "app/shell/Application.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/GlobalKeyStateTracker.h"

#include "platform/ui/Event.h"

namespace tarnovel {

using platform::ui::Event;
using platform::ui::EventType;

Application::Application(int& argc, char** argv) : platform::ui::Application(argc, argv) {}

bool Application::willSendEvent(const Event& event) {
  switch (event.type) {
    case EventType::leftMouseDown:
    case EventType::rightMouseDown:
      if (AppDelegate* delegate = AppDelegate::existingAppDelegate())
        if (MainWindowService* mainWindow = delegate->mainWindow())
          if (event.window != nullptr && event.window == mainWindow->window() &&
              mainWindow->isEventInToolbar(event) && mainWindow->maybeHandleToolbarEvent(event))
            return true;
      break;
    case EventType::keyDown:
    case EventType::keyUp:
      if (event.charactersIgnoringModifiers == " " && !event.isARepeat)
        GlobalKeyStateTracker::shared().postKeyStateNotification(event.type == EventType::keyDown);
      break;
    case EventType::flagsChanged:
      GlobalKeyStateTracker::shared().updateModifierState();
      break;
    default:
      break;
  }
  return platform::ui::Application::willSendEvent(event);
}

bool Application::sendAction(std::string_view action, platform::ui::Responder* target,
                             platform::ui::UserInterfaceItem* sender) {
  if (action == "closeAll:") {
    beep();
    return true;
  }
  return platform::ui::Application::sendAction(action, target, sender);
}

void Application::terminate(platform::ui::UserInterfaceItem* sender) {
  if (AppDelegate* delegate = AppDelegate::existingAppDelegate()) delegate->appMightTerminate();
  platform::ui::Application::terminate(sender);
}

}  // namespace tarnovel
