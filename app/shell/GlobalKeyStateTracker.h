#pragma once

// Whether the space bar, the option key and the shift key are down, for the
// whole application. The application object tells the tracker about every
// space-bar key and modifier change before the event is dispatched; the
// tracker pushes option and shift into the main window's controllers that
// show them and announces each change:
//
// - modifierFlagsChanged (no user info): after every modifier update,
// - spaceBarStateChanged ("isDown": bool): at each press and release.
//
// When the application becomes active or inactive, the modifiers are read
// again (inactive: all up) and the space bar counts as released, so that a
// key let go in another application is not left down here.
//
//   auto observer = center.addObserver(kSpaceBarStateChangedNotification,
//                                      &GlobalKeyStateTracker::shared(), handler);
//
// Main thread only.

#include "platform/notify/NotificationCenter.h"

#include <cstdint>

namespace tarnovel {

inline constexpr const char* kModifierFlagsChangedNotification = "modifierFlagsChanged";
inline constexpr const char* kSpaceBarStateChangedNotification = "spaceBarStateChanged";

class GlobalKeyStateTracker {
 public:
  // The tracker, made on first use. Its activation observers belong to the
  // notification centre of the user-interface services in force; when those
  // are replaced (tests), the next use observes the new centre.
  static GlobalKeyStateTracker& shared();

  // Reads the keyboard's modifiers now (all up while the application is
  // inactive), pushes them into the controllers, posts modifierFlagsChanged.
  void updateModifierState();
  void postKeyStateNotification(bool isDown);

 private:
  GlobalKeyStateTracker() = default;
  void observeActivation();

  std::uint64_t servicesGeneration_ = 0;
  platform::NotificationObserver becameActive_;
  platform::NotificationObserver resignedActive_;
};

}  // namespace tarnovel
