#pragma once

// Everything in a project that can be switched on in the output (the
// document, presets, sequences, cues, the live area, live pages and their
// items, the fixed outputables) is an Outputable: it carries an output and a
// preview controller, and it has a parent outputable, up to the document at
// the root. Each controller hangs below the parent outputable's controller of
// the same designation. Outside blind mode the two controllers are one
// object; in blind mode the preview controller is a separate copy.
//
// A class holds its controllers in an OutputControllerBoxes and makes them
// once it is owned by a std::shared_ptr:
//
//   auto area = std::make_shared<LiveArea>();
//   area->controllers().makeControllers(area, ControllerActivation::atOnce);
//
// Threads: the controller references are written on the main thread and
// read from the output side's queues, so they live in atomic boxes.

#include "TarnovelBase/Atomic.h"
#include "app/document/OutputController.h"
#include "platform/core/UUID.h"

#include <memory>
#include <unordered_set>

namespace tarnovel {

class Outputable {
 public:
  virtual ~Outputable() = default;

  virtual std::shared_ptr<OutputController> controllerForOutput() const = 0;
  virtual std::shared_ptr<OutputController> controllerForPreview() const = 0;
  virtual void setControllerForPreview(std::shared_ptr<OutputController> controller) = 0;
  // None at the root (the document) and once the owner is gone.
  virtual std::shared_ptr<Outputable> parentOutputable() const = 0;
  // The fixtures whose output the content touches; none by default.
  virtual std::unordered_set<platform::UUID> affectedFixtureIDs() const { return {}; }

  // ---- Generic operations of every outputable

  std::shared_ptr<OutputController> controllerForDesignation(OutputDesignation designation) const;
  // Calls body(controller) with the output controller and then, when it is
  // another object, with the preview controller; not at all when either is
  // missing.
  template <class Body>
  void forEachController(Body&& body) const {
    auto output = controllerForOutput();
    auto preview = controllerForPreview();
    if (!output || !preview) return;
    body(*output);
    if (preview != output) body(*preview);
  }
  // Links the output controller (and a separate preview controller) below
  // the parent outputable's controller of the same designation and moves its
  // mixer source there; without a parent the link is cleared.
  void updateParentControllers();
  // In blind mode the preview controller becomes a copy of the output
  // controller with the preview designation; outside it the output
  // controller serves as the preview controller again, a separate former
  // preview controller being detached.
  void updatePreviewControllerForBlindMode(bool isInBlindMode);
  // In blind mode the preview controller takes over the output controller's
  // state; outside it nothing.
  void syncPreviewControllerFromOutput(bool isInBlindMode);
  // Switches the output controller to the preview controller's state as of
  // the preview controller's activation time, without fade. Nothing for an
  // object that is no outputable or has no output controller.
  static void applyPreviewStateToOutput(const Outputable* object);

 protected:
  Outputable() = default;
  Outputable(const Outputable&) = default;
  Outputable& operator=(const Outputable&) = default;
};

// How the controllers made for an outputable start.
enum class ControllerActivation {
  atOnce,  // switched on at once, without fade (the document, the live area, the fixed outputables)
  none,    // left to the owner
};

// The two controller boxes of an outputable and the rule of their making.
class OutputControllerBoxes {
 public:
  OutputControllerBoxes() = default;
  OutputControllerBoxes(const OutputControllerBoxes&) = delete;
  OutputControllerBoxes& operator=(const OutputControllerBoxes&) = delete;

  std::shared_ptr<OutputController> output() const { return output_.value(); }
  std::shared_ptr<OutputController> preview() const { return preview_.value(); }
  void setOutput(std::shared_ptr<OutputController> controller) { output_.setValue(std::move(controller)); }
  void setPreview(std::shared_ptr<OutputController> controller) { preview_.setValue(std::move(controller)); }

  // The rule every outputable follows at creation: when an output session
  // exists and is in blind mode, a controller of each designation;
  // otherwise one output controller that also serves as the preview
  // controller. Each controller is activated before it is stored. Without
  // an installed controller factory the outputable has none.
  void makeControllers(const std::shared_ptr<Outputable>& outputable, ControllerActivation activation);
  // Detaches the output controller and a separate preview controller from
  // the outputable (when both exist). For the owner's teardown.
  void detachControllers();

 private:
  Atomic<std::shared_ptr<OutputController>> output_;
  Atomic<std::shared_ptr<OutputController>> preview_;
};

}  // namespace tarnovel
