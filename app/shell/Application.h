#pragma once

// The application object of Tarnovel: the framework's application with the
// few things that must see every event and every action first.
//
// - A mouse-down on the main window's toolbar goes to the main window before
//   normal dispatch; when the window handles it (the external-control menu
//   of a toolbar button), nothing else sees it.
// - Space-bar presses and releases (not their auto-repeats, Shift or not) and
//   modifier changes reach the GlobalKeyStateTracker, then are dispatched
//   as usual.
// - "closeAll:" beeps and reaches nobody: windows are closed one at a time.
// - terminate lets the delegate apply the patching screen's pending edits
//   before the framework asks it whether to quit.
//
// Main thread only.

#include "platform/ui/Application.h"

namespace tarnovel {

class Application final : public platform::ui::Application {
 public:
  Application(int& argc, char** argv);

  bool willSendEvent(const platform::ui::Event& event) override;
  bool sendAction(std::string_view action, platform::ui::Responder* target,
                  platform::ui::UserInterfaceItem* sender) override;
  void terminate(platform::ui::UserInterfaceItem* sender) override;
};

}  // namespace tarnovel
