#include "app/ui/frame/FrameShortcuts.h"

namespace tarnovel {

namespace {
FrameShortcutsCoordinator* installedCoordinator = nullptr;
}

FrameShortcutsCoordinator* FrameShortcutsCoordinator::installed() {
  return installedCoordinator;
}

void FrameShortcutsCoordinator::install(FrameShortcutsCoordinator* coordinator) {
  installedCoordinator = coordinator;
}

}  // namespace tarnovel
