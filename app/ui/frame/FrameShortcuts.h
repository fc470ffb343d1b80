#pragma once

// What the frame's modal interactions ask of the shortcuts overview: a
// drag pushes itself as the provider of the keys that change it while it
// runs, and hands on the modifiers the user holds so that the overview
// highlights their entries. The shortcuts overview installs the one
// coordinator; until it does, none is installed and the calls go nowhere.
//
//   if (auto* shortcuts = FrameShortcutsCoordinator::installed()) shortcuts->pushProvider(*this);
//
// Main thread only.

#include "app/ui/controls/ZQSlider.h"

#include <cstdint>

namespace tarnovel {

class FrameShortcutsCoordinator {
 public:
  virtual ~FrameShortcutsCoordinator() = default;
  // Makes the provider the current one until the matching pop.
  virtual void pushProvider(const ZQShortcutsProvider& provider) = 0;
  virtual void pop() = 0;
  virtual void setHighlightedModifiers(std::uint64_t modifierFlags) = 0;

  static FrameShortcutsCoordinator* installed();
  // Not owned; null removes it.
  static void install(FrameShortcutsCoordinator* coordinator);
};

}  // namespace tarnovel
