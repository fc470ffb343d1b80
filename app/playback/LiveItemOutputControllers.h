#pragma once

// What the live-page items (frames, clusters of buttons, the cuelist widget)
// ask of the output engine's controllers of them, beyond the switching every
// controller offers (OutputController.h). The engine's frame, cluster and
// cuelist controllers implement these; the items reach them by casting the
// controller the factory made, and do without when it does not implement
// them (no engine installed, or a controller of another kind).
//
// Threads: the main thread; the controllers queue the work on their mixer
// sources onto the mixing queue themselves and never wait for it.

#include "app/document/OutputController.h"
#include "app/document/Outputable.h"
#include "app/engine/values/MetaModifier.h"

#include <set>

namespace tarnovel {

// Derives its active state from the controllers below it (a frame's or a
// cluster's members' cues).
class ActiveStateFollowingController {
 public:
  virtual ~ActiveStateFollowingController() = default;
  virtual void updateActiveState() = 0;
};

// Hands the outputable's priority to its mixer source.
class PriorityFollowingController {
 public:
  virtual ~PriorityFollowingController() = default;
  virtual void priorityDidChange() = 0;
};

// Takes the visible meta modifiers and their values of a modifiers host
// (a frame) into its mixer source.
class ModifiersFollowingController {
 public:
  virtual ~ModifiersFollowingController() = default;
  virtual void updateActiveModifiers() = 0;
  virtual void applyModifiers(const std::set<MetaModifier>& metaModifiers) = 0;
};

// The tear-down of a frame's or a cluster's controllers: each distinct
// controller leaves its outputable and recomputes its active state.
inline void detachFollowingControllers(OutputControllerBoxes& controllers) {
  auto output = controllers.output();
  auto preview = controllers.preview();
  if (!output || !preview) return;
  auto detach = [](OutputController& controller) {
    controller.detachFromOutputable();
    if (auto* following = dynamic_cast<ActiveStateFollowingController*>(&controller))
      following->updateActiveState();
  };
  detach(*output);
  if (preview != output) detach(*preview);
}

}  // namespace tarnovel
