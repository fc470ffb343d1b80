#pragma once

// What the cues and the cuelist runner use of the output engine's
// controllers of cues and cuelists, beyond the switching every controller
// offers (OutputController.h). The engine's CueController and
// CpanCuelistController implement them; a cue's controllers come from the
// controller factory like every outputable's.
//
//   auto cueController = std::dynamic_pointer_cast<CueOutputControllerInterface>(cue->controllerForOutput());
//   cueController->activate(t, std::nullopt, nullptr);   // a cuelist cue goes through its runner
//
// Times are wall-clock seconds since the reference date. Threads: the main
// thread; the controllers queue the work on their mixer sources onto the
// mixing queue themselves and never wait for it.

#include "app/document/LivePages.h"
#include "app/document/OutputController.h"
#include "app/engine/values/MetaModifier.h"

#include <memory>
#include <optional>
#include <set>

namespace tarnovel {

class CuelistRunner;
class CuelistRunState;
class FadeConfiguration;
class ProgressStoreInterface;
class ZQControlPanelCanvas;

class CueOutputControllerInterface : public OutputController {
 public:
  // Switches the cue on as a user, an intent, external control or a
  // cuelist asks: a cue of a cuelist is handed to the cuelist's runner
  // (CuelistRunner::activateCue); a cue on a button switches the other
  // active cue of its cluster off and itself on. Nothing while the app is
  // locked and the cue requires it unlocked. None: now, the cue's own fade.
  virtual void activate(std::optional<double> time, std::optional<double> fadeDuration,
                        std::shared_ptr<FadeConfiguration> configuration) = 0;
  // Switches the cue off, unless the app lock or a cluster that requires a
  // selection refuses.
  virtual void deactivate(std::optional<double> time, std::optional<double> fadeDuration,
                          std::shared_ptr<FadeConfiguration> configuration) = 0;
  // Switches the cue's subcontrollers, modifiers and mixer source with the
  // fade given (none: the cue's own fade-in or fade-out, times the fadeTime
  // modifier, with its curves). `cancelFades` drops fades under way;
  // `continuingFrom` names a controller whose effects go on.
  virtual void setCueActive(bool active, std::optional<double> time, std::optional<double> fadeDuration,
                            std::shared_ptr<FadeConfiguration> configuration, bool cancelFades,
                            const CueOutputControllerInterface* continuingFrom) = 0;
  // A manual crossfade's progress, 0 ... 1.
  virtual void setManualFadeProgress(double progress) = 0;
  // Every preset of this cue that the other cue plays too continues the
  // other's running effects.
  virtual void continueEffects(const CueOutputControllerInterface& from) = 0;
  // The effective value of a modifier at the controller's mixer source.
  virtual double effectiveModifierValue(Modifier modifier) const = 0;

  // The cue changed: these hand the change to the mixer source.
  virtual void updatePriority() = 0;
  virtual void updateIntensity() = 0;
  virtual void updateIntensityFeatures() = 0;
  virtual void updateSubcontrollers() = 0;
  virtual void updateActiveModifiers() = 0;
  virtual void applyModifierValues(const std::set<MetaModifier>& modifiers) = 0;
};

class CuelistOutputControllerInterface : public OutputController {
 public:
  // The cuelist widget it controls; none once detached.
  virtual std::shared_ptr<CuelistWidgetInterface> cuelist() const = 0;
  virtual std::shared_ptr<ProgressStoreInterface> progressStore() const = 0;
  // Pauses or resumes the clock of its mixer source (asynchronously, on the
  // mixing queue).
  virtual void setMixerSourceClockPaused(bool paused, double time) = 0;
  virtual std::shared_ptr<CuelistRunner> runner() const = 0;
  virtual std::shared_ptr<CuelistRunState> runState() const = 0;
};

// What the cues and the cuelist runner use of the live-page items that the
// control-panel subsystems build, next to the document's interfaces of them.
class CueButtonInterface {
 public:
  virtual ~CueButtonInterface() = default;
  // 0 push button, 1 horizontal fader, 2 vertical fader.
  virtual int type() const = 0;
  virtual std::shared_ptr<Outputable> cluster() const = 0;
  virtual std::shared_ptr<Outputable> frame() const = 0;
  virtual std::shared_ptr<ZQControlPanelCanvas> canvas() const = 0;
  // Derives the automatic colour from the cue's contents again.
  virtual void updateAutoColor() = 0;
};

class CuelistPlaybackInterface {
 public:
  virtual ~CuelistPlaybackInterface() = default;
  // Navigation wraps around at the ends.
  virtual bool loops() const = 0;
  virtual std::shared_ptr<ZQControlPanelCanvas> controlPanelCanvas() const = 0;
};

}  // namespace tarnovel
