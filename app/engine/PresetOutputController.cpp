#include "app/engine/PresetOutputController.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "app/document/Fixture.h"
#include "app/engine/MixingSession.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/FadeCurves.h"
#include "app/playback/Preset.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/log/Assert.h"

namespace tarnovel {

namespace {

// The preset's change in the terms of the mixer source: a feature change
// names the fixture's spec in the session being mixed (none when the
// fixture is not in it, which the source then ignores).
PresetChange mixerChangeOf(const ContentChange& change) {
  switch (change.kind) {
    case ContentChange::Kind::everything:
      return PresetChange::everything();
    case ContentChange::Kind::effects:
      return PresetChange::effects();
    case ContentChange::Kind::property:
      break;
  }
  std::shared_ptr<const FixtureSpec> spec;
  if (auto session = currentMixingSession(); session && change.fixture) {
    auto id = change.fixture->uuid();
    for (const auto& candidate : session->allFixtureSpecs())
      if (candidate->fixtureID() == id) {
        spec = candidate;
        break;
      }
  }
  return PresetChange::featureOf(std::move(spec), change.feature);
}

}  // namespace

// ---- A preset source as a sequence step

void PresetStepMixerSource::setActive(bool active, const MixerSourceStateChangeParameters& parameters,
                                      WallClockTime t) {
  source_->setActive(active, parameters, t.time);
}

void PresetStepMixerSource::adoptState(const SequenceStepMixerSource& other) {
  auto* step = dynamic_cast<const PresetStepMixerSource*>(&other);
  if (!step) platform::fatal("A sequence step can only adopt the state of another preset's step.");
  source_->takeOverState(*step->source_);
}

// ---- The controller

std::shared_ptr<PresetController> PresetController::make(std::shared_ptr<OutputEngine> engine,
                                                         const std::shared_ptr<Outputable>& preset,
                                                         OutputDesignation designation) {
  if (!std::dynamic_pointer_cast<Preset>(preset))
    platform::fatal("A preset controller was made for an object that is no preset.");
  auto controller = std::make_shared<PresetController>(PassKey{}, std::move(engine), preset, designation);
  // The source is not mixed yet, so its link to the run state can be made
  // here rather than on the mixing queue.
  controller->presetSource_->setRunState(controller->runState());
  controller->startTrackingChanges();
  return controller;
}

PresetController::PresetController(PassKey, std::shared_ptr<OutputEngine> engine,
                                   const std::shared_ptr<Outputable>& preset, OutputDesignation designation)
    : AbstractOutputControllerOf(
          std::move(engine), preset, designation,
          std::make_shared<PresetMixerSource>(std::dynamic_pointer_cast<PresetInterface>(preset),
                                              MixerSourcePriority{0, 0})),
      presetSource_(std::static_pointer_cast<PresetMixerSource>(mixerSource())),
      stepSource_(std::make_shared<PresetStepMixerSource>(presetSource_)) {}

PresetController::~PresetController() {
  // The manager may outlive the preset for a moment; removal is queued on
  // its executor, so this is safe on whichever thread the last reference
  // goes (often the mixing queue).
  if (auto trackers = changeTrackers_.lock(); trackers && changeTrackerToken_ != 0)
    trackers->removeChangeTracker(changeTrackerToken_);
}

void PresetController::startTrackingChanges() {
  auto preset = this->preset();
  if (!preset) return;
  std::weak_ptr<PresetController> weakSelf = std::static_pointer_cast<PresetController>(shared_from_this());
  auto queue = engine()->mixingQueue();
  changeTrackers_ = preset->changeTrackersManager();
  changeTrackerToken_ = preset->addChangeTracker([weakSelf, queue](const ContentChange& change) {
    queue->async([weakSelf, change] {
      if (auto self = weakSelf.lock()) self->presetSource_->presetDidChange(mixerChangeOf(change));
    });
  });
}

const std::shared_ptr<PresetRunState>& PresetController::runState() {
  if (!runState_)
    runState_ =
        PresetRunState::make(presetSource_, engine()->mixingQueue(), engine()->scheduler().mainQueue());
  return runState_;
}

std::shared_ptr<Preset> PresetController::preset() const {
  return std::dynamic_pointer_cast<Preset>(outputable());
}

std::string PresetController::prettyDescription() const {
  auto preset = this->preset();
  return "Preset: " + (preset ? preset->name() : std::string("(null)"));
}

MixerSource::StateChangeParameters PresetController::stateChangeParameters(double time) const {
  MixerSource::StateChangeParameters parameters;
  auto preset = this->preset();
  if (isActive() && preset) {
    auto rank = preset->mixerSourcePriority();
    // Ordinary presets rank by activation time; the special classes keep
    // their fixed secondary rank.
    parameters.priority = rank.primary == 50 ? MixerSourcePriority{rank.primary, time} : rank;
  }
  parameters.fadeParameters.curves =
      preset ? FadeCurves::make(*preset->fadeConfiguration()) : FadeCurves::defaultFadeIn();
  return parameters;
}

void PresetController::setActiveWithFade(bool active, std::optional<double> time,
                                         std::optional<double> fadeDuration,
                                         const FadeConfiguration* fadeConfiguration, bool cancelFades) {
  std::optional<FadeCurves> curves;
  if (fadeConfiguration) curves = FadeCurves::make(*fadeConfiguration);
  switchActive(active, time.value_or(engine()->wallNow()), fadeDuration, std::move(curves), cancelFades);
}

void PresetController::userSwitch(bool active, std::optional<double> time, std::optional<double> fadeDuration,
                                  const std::shared_ptr<FadeConfiguration>& fadeConfiguration) {
  auto preset = this->preset();
  if (!preset) return;
  bool isPreviewController =
      preset->controllerForPreview().get() == static_cast<const OutputController*>(this);
  setActiveWithFade(active, time, fadeDuration, fadeConfiguration.get(), false);
  if (!isPreviewController) return;
  if (auto reporter = ServiceSlot<PresetListSelectionReporter>::current()) {
    std::vector<std::shared_ptr<Outputable>> presets{preset};
    if (active)
      reporter->presetWasActivated(presets);
    else
      reporter->presetWasDeactivated(presets);
  }
}

void PresetController::activate(std::optional<double> time, std::optional<double> fadeDuration,
                                std::shared_ptr<FadeConfiguration> fadeConfiguration) {
  userSwitch(true, time, fadeDuration, fadeConfiguration);
}

void PresetController::deactivate(std::optional<double> time, std::optional<double> fadeDuration,
                                  std::shared_ptr<FadeConfiguration> fadeConfiguration) {
  userSwitch(false, time, fadeDuration, fadeConfiguration);
}

void PresetController::freeze(double time) {
  onMixingQueue([time](AbstractOutputControllerOf& self) {
    static_cast<PresetController&>(self).presetSource_->setEffectClocksPaused(true, time);
  });
}

void PresetController::unfreeze(double time) {
  onMixingQueue([time](AbstractOutputControllerOf& self) {
    static_cast<PresetController&>(self).presetSource_->setEffectClocksPaused(false, time);
  });
}

std::shared_ptr<AbstractOutputControllerOf<PresetOutputControllerInterface>> PresetController::makeSameKind(
    OutputDesignation designation) const {
  return make(engine(), outputable(), designation);
}

std::shared_ptr<OutputController> PresetController::copyForDesignation(OutputDesignation designation) const {
  auto copy =
      std::static_pointer_cast<PresetController>(AbstractOutputControllerOf::copyForDesignation(designation));
  copy->setActiveSyncingFrom(isActive(), *this, activationTime());
  return copy;
}

void PresetController::continueEffects(const PresetController& other,
                                       std::optional<std::uint64_t> sessionID) {
  if (other.outputable() != outputable())
    platform::fatal("Effects can only continue between controllers of the same preset.");
  auto from = other.presetSource_;
  onMixingQueue([from, sessionID](AbstractOutputControllerOf& self) {
    static_cast<PresetController&>(self).presetSource_->takeOverEffectRunners(*from, sessionID);
  });
}

void PresetController::takeOverEffectRunners(const OutputController& source,
                                             const PersistentFPStore::EffectsMap& mapping) {
  auto* other = dynamic_cast<const PresetController*>(&source);
  if (!other) return;
  auto from = other->presetSource_;
  onMixingQueue([from, mapping](AbstractOutputControllerOf& self) {
    auto session = currentMixingSession();
    std::optional<std::uint64_t> sessionID;
    if (session) sessionID = session->sessionID();
    static_cast<PresetController&>(self).presetSource_->takeOverEffectRunners(*from, sessionID, &mapping);
  });
}

std::shared_ptr<OutputController> makePresetOutputController(const std::shared_ptr<OutputEngine>& engine,
                                                             const std::shared_ptr<Outputable>& outputable,
                                                             OutputDesignation designation) {
  if (!std::dynamic_pointer_cast<Preset>(outputable)) return nullptr;
  return PresetController::make(engine, outputable, designation);
}

}  // namespace tarnovel
