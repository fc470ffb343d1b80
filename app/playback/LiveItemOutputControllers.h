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

#include "app/document/LivePages.h"
#include "app/document/OutputController.h"
#include "app/document/Outputable.h"
#include "app/engine/values/MetaModifier.h"
#include "app/playback/OutputableMetaModifiers.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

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

// What the controllers read of a cluster of buttons, whose cues act as a
// radio group (the control-panel items implement it on their cluster).
class CpanClusterModel {
 public:
  virtual ~CpanClusterModel() = default;
  virtual std::vector<std::shared_ptr<CpanButtonInterface>> clusterMembers() const = 0;
  // One member must stay selected: its cue is not switched off by itself.
  virtual bool clusterRequiresSelection() const = 0;
};

// What the controllers read of a frame of buttons, beyond its meta
// modifiers (the control-panel items implement it on their frame).
class CpanFrameModel : public ConfigurableModifiersHost {
 public:
  virtual std::string frameName() const = 0;
  virtual std::int64_t framePriority() const = 0;
  virtual std::vector<std::shared_ptr<CpanButtonInterface>> frameMembers() const = 0;
  // Every member, in the order the keyboard focus visits them on the page:
  // the order of the back and forward buttons. Stable between calls.
  virtual std::vector<std::shared_ptr<CpanButtonInterface>> frameMembersInActivationOrder() const = 0;
};

// The priority of a cuelist widget (the cuelist widget implements it).
class CpanCuelistModel {
 public:
  virtual ~CpanCuelistModel() = default;
  virtual std::int64_t cuelistPriority() const = 0;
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
