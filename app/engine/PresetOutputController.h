#pragma once

// The output controller of one preset: it switches the preset's look on and
// off in the mixing engine through a preset mixer source that plays the
// preset's payloads and effects, and keeps that source informed of every
// change of the preset's content for as long as the controller lives. Every
// preset has one for output and, in blind mode, one for preview; cues and
// sequences make private ones for the presets they play.
//
//   auto controller = PresetController::make(engine, preset, OutputDesignation::output);
//   controller->activate(std::nullopt, 2.0, nullptr);   // fades in over 2 s with the preset's curves
//   controller->deactivate(std::nullopt, std::nullopt, nullptr);   // off at once
//   controller->runState()->changeBaseTime(effect, t);   // an effect editor moves an effect
//
// Ordinary presets rank (50, activation time), so the later of two wins;
// the special classes keep their fixed ranks (defaults 20, overrides 60,
// preview 70, highlight 80).
//
// Threads: every operation on the main thread except the content-change
// handler, which runs on the preset's change-tracker executor; all work on
// the mixer source is queued on the mixing queue in call order.

#include "app/document/PresetInterfaces.h"
#include "app/engine/OutputControllers.h"
#include "app/engine/PresetMixerSource.h"
#include "app/playback/PresetChangeTracking.h"
#include "app/playback/PresetServices.h"
#include "app/playback/SequenceStepMixerSource.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

class FadeConfiguration;
class Preset;

// The preset list's selection (the user interface): told whenever a preset's
// or a sequence's preview controller is switched by the user-level
// operations, so that the list selects or deselects the object. For a
// sequence the list also switches the sequence's preview controller (on or
// off, now). Without one installed nobody is told, and a sequence's preview
// controller switches itself.
class PresetListSelectionReporter {
 public:
  virtual ~PresetListSelectionReporter() = default;
  virtual void presetWasActivated(const std::vector<std::shared_ptr<Outputable>>& presets) = 0;
  virtual void presetWasDeactivated(const std::vector<std::shared_ptr<Outputable>>& presets) = 0;
  virtual void sequenceWasActivated(const std::vector<std::shared_ptr<Outputable>>& sequences) = 0;
  virtual void sequenceWasDeactivated(const std::vector<std::shared_ptr<Outputable>>& sequences) = 0;
};

// A preset mixer source as the steps of a running sequence switch it.
class PresetStepMixerSource final : public SequenceStepMixerSource {
 public:
  explicit PresetStepMixerSource(std::shared_ptr<PresetMixerSource> source) : source_(std::move(source)) {}

  bool isActive() const override { return source_->isActive(); }
  void setActive(bool active, const MixerSourceStateChangeParameters& parameters, WallClockTime t) override;
  MixerSourceFadePhase fadePhase() const override { return source_->fadeCalculator().phase(); }
  void changeFadeDuration(double duration, WallClockTime t) override {
    source_->changeFadeDuration(duration, t.time);
  }
  void adoptState(const SequenceStepMixerSource& other) override;

  const std::shared_ptr<PresetMixerSource>& source() const { return source_; }

 private:
  std::shared_ptr<PresetMixerSource> source_;
};

class PresetController final : public AbstractOutputControllerOf<PresetOutputControllerInterface>,
                               public ActivatingOutputController {
  struct PassKey {};

 public:
  // The preset must be a Preset: any other outputable stops the program.
  static std::shared_ptr<PresetController> make(std::shared_ptr<OutputEngine> engine,
                                                const std::shared_ptr<Outputable>& preset,
                                                OutputDesignation designation);
  PresetController(PassKey, std::shared_ptr<OutputEngine> engine, const std::shared_ptr<Outputable>& preset,
                   OutputDesignation designation);
  ~PresetController() override;

  // None once the preset has gone.
  std::shared_ptr<Preset> preset() const;
  const std::shared_ptr<PresetMixerSource>& presetMixerSource() const { return presetSource_; }
  // The same source as a step of a running sequence sees it.
  const std::shared_ptr<PresetStepMixerSource>& stepMixerSource() const { return stepSource_; }
  // The run state the effect editors show and move the preset's effects
  // through; made on first use (main thread). The mixer source's runners
  // report their base times to it.
  const std::shared_ptr<PresetRunState>& runState();
  // 0 until the change tracker is registered.
  ChangeTrackersManager::Token changeTrackerToken() const { return changeTrackerToken_; }

  // "Preset: <name>", "Preset: (null)" once the preset has gone.
  std::string prettyDescription() const override;

  // The user's switch: nothing once the preset has gone; an unchanged state
  // queues nothing, but the preset list still hears of it.
  void activate(std::optional<double> time, std::optional<double> fadeDuration,
                std::shared_ptr<FadeConfiguration> fadeConfiguration) override;
  void deactivate(std::optional<double> time, std::optional<double> fadeDuration,
                  std::shared_ptr<FadeConfiguration> fadeConfiguration) override;
  // The switch of cues and sequences for their own preset controllers: no
  // preset-list report. A configuration replaces the preset's own curves.
  void setActiveWithFade(bool active, std::optional<double> time, std::optional<double> fadeDuration,
                         const FadeConfiguration* fadeConfiguration, bool cancelFades);

  // Pause and resume the clocks of the preset's running effects; the active
  // state and the fades stay as they are.
  void freeze(double time) override;
  void unfreeze(double time) override;

  // A controller of the same preset for the other designation, in this
  // one's state (running effects included).
  std::shared_ptr<OutputController> copyForDesignation(OutputDesignation designation) const override;
  // The effects running in the other controller of the same preset go on in
  // this one without restarting, in the given session.
  void continueEffects(const PresetController& other, std::optional<std::uint64_t> sessionID);
  void takeOverEffectRunners(const OutputController& source,
                             const PersistentFPStore::EffectsMap& mapping) override;

 protected:
  std::string runtimeName() const override { return "ZQPresetController"; }
  std::shared_ptr<AbstractOutputControllerOf> makeSameKind(OutputDesignation designation) const override;
  MixerSource::StateChangeParameters stateChangeParameters(double time) const override;

 private:
  void startTrackingChanges();
  void userSwitch(bool active, std::optional<double> time, std::optional<double> fadeDuration,
                  const std::shared_ptr<FadeConfiguration>& fadeConfiguration);

  std::shared_ptr<PresetMixerSource> presetSource_;
  std::shared_ptr<PresetStepMixerSource> stepSource_;
  std::weak_ptr<ChangeTrackersManager> changeTrackers_;
  ChangeTrackersManager::Token changeTrackerToken_ = 0;
  std::shared_ptr<PresetRunState> runState_;
};

// The maker of the controller factory: a PresetController for a Preset,
// none for anything else.
std::shared_ptr<OutputController> makePresetOutputController(const std::shared_ptr<OutputEngine>& engine,
                                                             const std::shared_ptr<Outputable>& outputable,
                                                             OutputDesignation designation);

}  // namespace tarnovel
