#pragma once

// The controller of a cue: while the cue is on it keeps one private
// subcontroller per content object (a preset's or a sequence's controller,
// made by the controller factory) and mixes their sources in its own
// composite, which hangs below the controller of the cue's place (a page, a
// cluster, a frame or a cuelist) and fades in and out as a whole with the
// cue's times and curves. The cue's visible meta modifiers become local
// modifiers of the composite, its intensity the composite's user opacity,
// its priority the composite's priority.
//
//   auto controller = std::dynamic_pointer_cast<CueController>(cue->controllerForOutput());
//   controller->activate(std::nullopt, std::nullopt, nullptr);   // a cluster's other cue goes off
//   controller->applyIntensity(0.5, std::nullopt);                // a fader: intensity, then on
//
// Threads: the main thread; every change of a mixer source is queued on the
// mixing queue in call order and never waited for. The subcontroller list
// belongs to the main thread: work queued for the mixing queue takes copies.

#include "app/engine/OutputControllers.h"
#include "app/engine/SequenceOutputController.h"
#include "app/playback/CueOutputController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarnovel {

class Cue;

class CueController final : public AbstractOutputControllerOf<CueOutputControllerInterface>,
                            public LiveStateWritingBack,
                            public SequenceFinishListener {
  struct PassKey {};

 public:
  static std::shared_ptr<CueController> make(std::shared_ptr<OutputEngine> engine,
                                             const std::shared_ptr<Outputable>& cue,
                                             OutputDesignation designation);
  CueController(PassKey, std::shared_ptr<OutputEngine> engine, const std::shared_ptr<Outputable>& cue,
                OutputDesignation designation);
  ~CueController() override;

  // ---- Switching

  void activate(std::optional<double> time, std::optional<double> fadeDuration,
                std::shared_ptr<FadeConfiguration> configuration) override;
  void deactivate(std::optional<double> time, std::optional<double> fadeDuration,
                  std::shared_ptr<FadeConfiguration> configuration) override;
  // A fader: the cue's intensity (1 in a cuelist, 0 for a button without
  // contents), then on when above 0, else off.
  void applyIntensity(double value, std::optional<double> time);
  // A cue on a button without contents cannot go on: asking switches it off.
  // `continuingFrom`, when a cue controller, is mirrored: this controller
  // takes its flag's outcome, activation time, source state and copies of
  // its subcontrollers with their state.
  void setCueActive(bool active, std::optional<double> time, std::optional<double> fadeDuration,
                    std::shared_ptr<FadeConfiguration> configuration, bool cancelFades,
                    const CueOutputControllerInterface* continuingFrom) override;
  void setActive(bool active, std::optional<double> time, std::optional<FadeParameters> fade) override;
  void freeze(double time) override;
  void unfreeze(double time) override;
  std::shared_ptr<OutputController> copyForDesignation(OutputDesignation designation) const override;
  void detachFromOutputable() override;

  // ---- Values of the cue

  void updatePriority() override;
  void updateIntensity() override;
  void updateIntensityFeatures() override;
  void updateSubcontrollers() override;
  void updateActiveModifiers() override;
  void applyModifierValues(const std::set<MetaModifier>& metaModifiers) override;
  double effectiveModifierValue(Modifier modifier) const override;
  const std::set<Modifier>& activeModifiers() const { return activeModifiers_; }

  // ---- Running state

  void setManualFadeProgress(double progress) override;
  // Queues the hand-over of the effects of every preset both cues play,
  // pairing the two subcontroller lists as they are now.
  void continueEffects(const CueOutputControllerInterface& from) override;
  // Taking a page's blind state live, on the output controller: the preview
  // controller's flag and activation time without fade, then (queued) its
  // source's local modifiers and user opacity.
  void adoptPreviewState(const CueController& preview);
  // Mixing queue: the output's modifier values and intensity go back into
  // the cue (the intensity on the main queue).
  void writeBackLiveState() override;
  void sequenceDidFinish(double time) override;

  const std::vector<std::shared_ptr<OutputController>>& subcontrollers() const { return subcontrollers_; }
  std::string prettyDescription() const override;

 protected:
  std::string runtimeName() const override { return "ZQCueController"; }
  std::shared_ptr<AbstractOutputControllerOf> makeSameKind(OutputDesignation designation) const override;
  MixerSource::StateChangeParameters stateChangeParameters(double time) const override;
  void activeStateDidChange(double time) override;

 private:
  std::shared_ptr<Cue> cue() const;
  std::shared_ptr<CueController> sharedSelf();
  void switchCue(bool active, std::optional<double> time, std::optional<double> fadeDuration,
                 const std::shared_ptr<FadeConfiguration>& configuration, bool cancelFades,
                 const CueController* syncFrom);
  void rebuildSubcontrollers(const CueController* from);
  std::shared_ptr<OutputController> makeSubcontroller(const std::shared_ptr<Outputable>& object,
                                                      const CueController* from);
  void tearDownSubcontrollers();
  void metaModifiersDidChange(bool didChange, MetaModifier metaModifier);
  void registerMetaModifiersObserver();
  void removeMetaModifiersObserver();
  bool isCuesPreviewController() const;

  std::uint64_t metaModifiersObservanceID_ = 0;
  std::vector<std::shared_ptr<OutputController>> subcontrollers_;
  bool initFinished_ = false;
  std::set<Modifier> activeModifiers_;
};

}  // namespace tarnovel
