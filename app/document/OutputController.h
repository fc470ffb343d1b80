#pragma once

// The output controllers as the document model sees them. The output engine
// builds the real controllers (one class per kind of outputable, each owning
// a mixer source); the model only makes them through the factory, links
// them into one tree and switches them. Until the engine installs its
// factory, outputables have no controllers.
//
//   auto factory = ServiceSlot<OutputControllerFactory>::current();
//   auto controller = factory ? factory->makeController(page, OutputDesignation::output) : nullptr;
//   if (controller) controller->setActive(true, modelNow(), FadeParameters::immediate());
//
// Threads: controllers are made, linked and switched on the main thread; the
// work on their mixer sources is queued on the mixing queue by the
// controllers themselves, and the model never waits for it.

#include "TarnovelBase/Curve.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "platform/core/UUID.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tarnovel {

class Outputable;

// One item of a fade configuration as the model builds it: an identifier and
// a curve, with empty criteria (it applies to every feature and fixture).
struct FadeCurveItem {
  platform::UUID id;
  Curve curve;

  // A new item with a fresh identifier.
  static FadeCurveItem make(Curve curve);
  // Straight from (0, 0) to (1, 1).
  static const Curve& linearCurve();
  // The same item with each control point's y replaced by 1 - y (a fade-out
  // curve falls as the fade-in curve rises).
  FadeCurveItem mirrored() const;

  friend bool operator==(const FadeCurveItem&, const FadeCurveItem&) = default;
};

// A fade: its duration in seconds and its curve item.
struct FadeParameters {
  double duration = 0;
  FadeCurveItem item;

  // No duration, the linear curve: the activation of the document's own
  // controllers and the fixed outputables.
  static FadeParameters immediate();

  friend bool operator==(const FadeParameters&, const FadeParameters&) = default;
};

// What the model uses of a controller (the engine's AbstractOutputController
// and its subclasses implement it).
class OutputController {
 public:
  virtual ~OutputController() = default;

  virtual OutputDesignation designation() const = 0;
  // The object it controls; none once it was detached.
  virtual std::shared_ptr<Outputable> outputable() const = 0;
  virtual std::shared_ptr<OutputController> parentController() const = 0;
  // Held weakly; none clears the link.
  virtual void setParentController(const std::shared_ptr<OutputController>& parent) = 0;
  // Moves the mixer source under the parent controller's (asynchronously,
  // on the mixing queue).
  virtual void attachMixerSourceToParent() = 0;

  virtual bool isActive() const = 0;
  // Seconds since the reference date of the latest activation.
  virtual double activationTime() const = 0;
  // Switches on or off as of `time` (none: now) with the fade given (none:
  // the controller's own). Switching to the state it is in only announces
  // "isActive" again.
  virtual void setActive(bool active, std::optional<double> time, std::optional<FadeParameters> fade) = 0;

  // A new controller of the same kind for the same outputable.
  virtual std::shared_ptr<OutputController> copyForDesignation(OutputDesignation designation) const = 0;
  virtual void adoptState(const OutputController& other) = 0;
  // Takes the mixer source out of the tree and lets go of the outputable.
  virtual void detachFromOutputable() = 0;
  virtual void freeze(double time) = 0;
  virtual void unfreeze(double time) = 0;

 protected:
  OutputController() = default;
  OutputController(const OutputController&) = default;
  OutputController& operator=(const OutputController&) = default;
};

// The document's own controller adds the two master intensities (0 ... 1),
// each behind its own lock because the mixing queue reads them.
class DocumentOutputControllerInterface : public OutputController {
 public:
  virtual double systemMasterIntensity() const = 0;
  virtual void setSystemMasterIntensity(double intensity) = 0;
  virtual double userMasterIntensity() const = 0;
  // Stores the value (and remembers it in the user default "MasterIntensity").
  virtual void setUserMasterIntensity(double intensity) = 0;
  // Sets the value while the controller is not shared yet, without
  // remembering it, and queues its hand-over to the document's mixer source.
  virtual void restoreUserMasterIntensity(double intensity) = 0;
};

// Makes the controller of an outputable: the engine picks the controller
// class from the kind of outputable (document, live area, page, preset, ...).
// Returns none when it has no controller for that kind.
class OutputControllerFactory {
 public:
  virtual ~OutputControllerFactory() = default;
  virtual std::shared_ptr<OutputController> makeController(const std::shared_ptr<Outputable>& outputable,
                                                           OutputDesignation designation) = 0;
};

// The current time as the model stamps its changes (seconds since the
// reference date); tests install a clock of their own.
class ModelClock {
 public:
  virtual ~ModelClock() = default;
  virtual double now() const = 0;
};
double modelNow();

}  // namespace tarnovel
