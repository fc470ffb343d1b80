#include "app/engine/CueOutputController.h"

#include "app/document/LivePages.h"
#include "app/document/PresetInterfaces.h"
#include "app/document/ServiceSlot.h"
#include "app/document/ZQCuelistNode.h"
#include "app/document/ZQPresetListNode.h"
#include "app/engine/ControlPanelOutputControllers.h"
#include "app/engine/CuelistOutputController.h"
#include "app/engine/FrameOutputController.h"
#include "app/engine/MetaModifierForwarding.h"
#include "app/engine/MixerSourceLocalModifiers.h"
#include "app/engine/OutputSession.h"
#include "app/engine/PresetOutputController.h"
#include "app/playback/Cue.h"
#include "app/playback/CuelistRunner.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/FadeCurves.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <unordered_set>
#include <utility>

namespace tarnovel {

namespace {

const platform::Logger& logger() {
  return platform::Logger::named("output");
}

CueButtonInterface* cueButtonOf(const Cue& cue) {
  auto button = cue.button();
  return dynamic_cast<CueButtonInterface*>(button.get());
}

std::shared_ptr<Outputable> clusterOf(const Cue& cue) {
  auto* button = cueButtonOf(cue);
  return button ? button->cluster() : nullptr;
}

std::shared_ptr<CpanCuelistController> cuelistParentOf(const OutputController& controller) {
  return std::dynamic_pointer_cast<CpanCuelistController>(controller.parentController());
}

}  // namespace

// ---- Creation and release

std::shared_ptr<CueController> CueController::make(std::shared_ptr<OutputEngine> engine,
                                                   const std::shared_ptr<Outputable>& cue,
                                                   OutputDesignation designation) {
  if (!std::dynamic_pointer_cast<Cue>(cue))
    platform::fatal("A cue controller was made for an object that is no cue.");
  auto controller = std::make_shared<CueController>(PassKey{}, std::move(engine), cue, designation);
  controller->updateSubcontrollers();
  controller->updateIntensity();
  controller->updateIntensityFeatures();
  controller->registerMetaModifiersObserver();
  controller->initFinished_ = true;
  return controller;
}

CueController::CueController(PassKey, std::shared_ptr<OutputEngine> engine,
                             const std::shared_ptr<Outputable>& cue, OutputDesignation designation)
    : AbstractOutputControllerOf(
          std::move(engine), cue, designation,
          CompositeMixerSource::make(true, MixingMode::weightedAverage, true, {0, 0})) {}

CueController::~CueController() {
  switchSourceOffAtRelease(isActive(), mixerSource(), *engine());
  removeMetaModifiersObserver();
  // The subcontrollers end with this controller and their sources with its
  // composite; work queued for them now would keep them (and the engine)
  // alive past an engine that no longer drains its queues.
  for (const auto& subcontroller : subcontrollers_) subcontroller->setParentController(nullptr);
  subcontrollers_.clear();
}

std::shared_ptr<AbstractOutputControllerOf<CueOutputControllerInterface>> CueController::makeSameKind(
    OutputDesignation designation) const {
  return make(engine(), outputable(), designation);
}

std::shared_ptr<Cue> CueController::cue() const {
  return std::dynamic_pointer_cast<Cue>(outputable());
}

std::shared_ptr<CueController> CueController::sharedSelf() {
  return std::static_pointer_cast<CueController>(shared_from_this());
}

bool CueController::isCuesPreviewController() const {
  auto cue = this->cue();
  return cue && cue->controllerForPreview().get() == static_cast<const OutputController*>(this);
}

std::string CueController::prettyDescription() const {
  auto cue = this->cue();
  return "Cue: " + (cue ? cue->name() : std::string("(null)"));
}

// ---- Switching

void CueController::activate(std::optional<double> time, std::optional<double> fadeDuration,
                             std::shared_ptr<FadeConfiguration> configuration) {
  auto cue = this->cue();
  if (!cue) return;
  // Keep this controller alive: switching may make the cue drop it.
  auto self = sharedSelf();
  if (cue->button()) {
    if (cue->requiresUnlockedApp() && isAppLocked()) return;
    auto cluster = clusterOf(*cue);
    const auto* members = dynamic_cast<const CpanClusterModel*>(cluster.get());
    std::shared_ptr<CueOutputControllerInterface> other;
    if (members) {
      for (const auto& button : members->clusterMembers()) {
        auto memberCue = button ? button->cue() : nullptr;
        auto controller = memberCue ? std::dynamic_pointer_cast<CueOutputControllerInterface>(
                                          memberCue->controllerForDesignation(designation()))
                                    : nullptr;
        if (!controller || controller.get() == this || !controller->isActive()) continue;
        other = controller;
        break;
      }
    }
    if (other) {
      // The other member fades out with this activation's duration and its
      // own fade-out curves; shared presets carry their effects over.
      other->setCueActive(false, time, fadeDuration, nullptr, false, nullptr);
      switchCue(true, time, fadeDuration, configuration, false, nullptr);
      continueEffects(*other);
    } else {
      switchCue(true, time, fadeDuration, configuration, false, nullptr);
    }
  } else if (cue->node()) {
    if (auto cuelist = cuelistParentOf(*this))
      cuelist->runner()->activateCue(self, cue, fadeDuration, time.value_or(engine()->wallNow()));
  }
  if (cue->intensity() == 0) cue->setIntensity(1.0);
}

void CueController::deactivate(std::optional<double> time, std::optional<double> fadeDuration,
                               std::shared_ptr<FadeConfiguration> configuration) {
  auto cue = this->cue();
  if (!cue) return;
  if (cue->button()) {
    if (cue->requiresUnlockedApp() && isAppLocked()) return;
    if (isKeptOnByItsCluster(*cue)) return;
  }
  switchCue(false, time, fadeDuration, configuration, false, nullptr);
}

void CueController::applyIntensity(double value, std::optional<double> time) {
  auto cue = this->cue();
  if (!cue) return;
  if (cue->requiresUnlockedApp() && isAppLocked()) return;
  if (cue->button() && cue->contents().empty()) value = 0;
  if (cue->node()) value = 1.0;
  cue->setIntensity(value);
  double t = time.value_or(engine()->wallNow());
  if (value > 0)
    activate(t, std::nullopt, nullptr);
  else
    deactivate(t, std::nullopt, nullptr);
}

void CueController::setCueActive(bool active, std::optional<double> time, std::optional<double> fadeDuration,
                                 std::shared_ptr<FadeConfiguration> configuration, bool cancelFades,
                                 const CueOutputControllerInterface* continuingFrom) {
  switchCue(active, time, fadeDuration, configuration, cancelFades,
            dynamic_cast<const CueController*>(continuingFrom));
}

void CueController::setActive(bool active, std::optional<double> time, std::optional<FadeParameters> fade) {
  if (!fade) {
    switchCue(active, time, std::nullopt, nullptr, false, nullptr);
    return;
  }
  switchCue(active, time, fade->duration,
            FadeConfiguration::make(
                {FadeConfiguration::Item{fade->item.id, FadeItemCriteria::empty(), fade->item.curve}}),
            false, nullptr);
}

void CueController::switchCue(bool active, std::optional<double> time, std::optional<double> fadeDuration,
                              const std::shared_ptr<FadeConfiguration>& configuration, bool cancelFades,
                              const CueController* syncFrom) {
  auto cue = this->cue();
  bool on = active;
  if (cue && cue->button() && cue->contents().empty()) on = false;
  const bool fromHasSubcontrollers = syncFrom && !syncFrom->subcontrollers_.empty();
  if (on && !isActive()) {
    // The contents go on before the composite starts fading in: their work
    // is queued first.
    rebuildSubcontrollers(syncFrom);
    for (const auto& subcontroller : subcontrollers_) subcontroller->setActive(true, time, std::nullopt);
  } else if (fromHasSubcontrollers) {
    rebuildSubcontrollers(syncFrom);
  }
  double t = time.value_or(engine()->wallNow());
  if (syncFrom) {
    setActiveSyncingFrom(on, *syncFrom, t);
    return;
  }
  std::optional<FadeCurves> curves;
  if (configuration) curves = FadeCurves::make(*configuration);
  switchActive(on, t, fadeDuration, std::move(curves), cancelFades);
}

MixerSource::StateChangeParameters CueController::stateChangeParameters(double time) const {
  MixerSource::StateChangeParameters parameters;
  auto cue = this->cue();
  const bool active = isActive();
  if (active && cue) parameters.priority = MixerSourcePriority{cue->priority(), time};
  if (auto cuelist = cuelistParentOf(*this))
    parameters.fadeParameters.isManual = cuelist->runner()->phase() == ZQCuelistPhase::manualFading;
  if (!cue) {
    parameters.fadeParameters.curves = FadeCurves::defaultFadeIn();
    return parameters;
  }
  const double duration = active ? cue->fadeInDuration() : cue->fadeOutDuration();
  parameters.fadeParameters.duration = duration * mixerSource()->effectiveModifierValue(Modifier::fadeTime);
  parameters.fadeParameters.curves =
      FadeCurves::make(active ? *cue->fadeInConfiguration() : *cue->fadeOutConfiguration());
  return parameters;
}

void CueController::activeStateDidChange(double time) {
  AbstractOutputControllerOf::activeStateDidChange(time);
  auto cue = this->cue();
  if (!cue) return;
  if (auto cuelist = cuelistParentOf(*this); cuelist && !cuelist->firstActiveCue())
    cuelist->runner()->stop(true, time);
  if (!isActive()) return;
  if (auto* button = cueButtonOf(*cue)) {
    if (auto cluster = button->cluster())
      if (auto controller = std::dynamic_pointer_cast<CpanClusterController>(
              cluster->controllerForDesignation(designation())))
        controller->memberDidBecomeActive(*cue, time);
    if (auto frame = button->frame())
      if (auto controller =
              std::dynamic_pointer_cast<CpanFrameController>(frame->controllerForDesignation(designation())))
        controller->memberDidBecomeActive(time);
  } else if (auto node = cue->node()) {
    if (auto cuelist = node->cuelist())
      if (auto controller = std::dynamic_pointer_cast<CpanCuelistController>(
              cuelist->controllerForDesignation(designation())))
        controller->cueDidBecomeActive(time);
  }
}

void CueController::freeze(double time) {
  onMixingQueue([time](AbstractOutputControllerOf& self) {
    self.mixerSource()->setClockPaused(true, WallClockTime(time));
  });
  for (const auto& subcontroller : subcontrollers_) subcontroller->freeze(time);
}

void CueController::unfreeze(double time) {
  onMixingQueue([time](AbstractOutputControllerOf& self) {
    self.mixerSource()->setClockPaused(false, WallClockTime(time));
  });
  for (const auto& subcontroller : subcontrollers_) subcontroller->unfreeze(time);
}

std::shared_ptr<OutputController> CueController::copyForDesignation(OutputDesignation designation) const {
  auto copy =
      std::static_pointer_cast<CueController>(AbstractOutputControllerOf::copyForDesignation(designation));
  copy->switchCue(isActive(), activationTime(), 0, nullptr, false, this);
  return copy;
}

void CueController::detachFromOutputable() {
  removeMetaModifiersObserver();
  AbstractOutputControllerOf::detachFromOutputable();
  for (const auto& subcontroller : subcontrollers_) subcontroller->detachFromOutputable();
  updateSubcontrollers();
}

// ---- Subcontrollers

void CueController::rebuildSubcontrollers(const CueController* from) {
  tearDownSubcontrollers();
  subcontrollers_.clear();
  std::vector<std::shared_ptr<OutputController>> made;
  if (auto cue = this->cue()) {
    for (const auto& object : cue->contents()) {
      if (auto subcontroller = makeSubcontroller(std::dynamic_pointer_cast<Outputable>(object), from))
        made.push_back(std::move(subcontroller));
      else if (object)
        logger().error(
            "*** ERROR: Cue \"{}\" skips the content object \"{}\": it is neither a preset nor a "
            "sequence, or no controller could be made for it.",
            cue->name(), object->name());
    }
  }
  subcontrollers_ = made;
  std::vector<std::shared_ptr<MixerSource>> sources;
  for (const auto& subcontroller : subcontrollers_)
    if (auto source = mixerSourceOf(subcontroller.get())) sources.push_back(std::move(source));
  onMixingQueue([sources = std::move(sources)](AbstractOutputControllerOf& self) {
    std::static_pointer_cast<CompositeMixerSource>(self.mixerSource())->setSubsources(sources);
  });
}

std::shared_ptr<OutputController> CueController::makeSubcontroller(const std::shared_ptr<Outputable>& object,
                                                                   const CueController* from) {
  // Contents are presets and sequences; anything else comes from a damaged
  // or foreign file and is left out rather than stopping the output.
  auto* node = dynamic_cast<ZQTreeNode*>(object.get());
  if (!node || (!asPreset(*node) && !asSequence(*node))) return nullptr;
  std::shared_ptr<OutputController> counterpart;
  if (from)
    for (const auto& candidate : from->subcontrollers_)
      if (candidate->outputable() == object) {
        counterpart = candidate;
        break;
      }
  std::shared_ptr<OutputController> subcontroller;
  if (counterpart) {
    subcontroller = counterpart->copyForDesignation(designation());
    subcontroller->adoptState(*counterpart);
  } else {
    auto factory = ServiceSlot<OutputControllerFactory>::current();
    subcontroller = factory ? factory->makeController(object, designation()) : nullptr;
    if (!subcontroller) return nullptr;
    if (OutputSession::isOutputFrozen()) subcontroller->freeze(0);
  }
  subcontroller->setParentController(shared_from_this());
  subcontroller->attachMixerSourceToParent();
  return subcontroller;
}

void CueController::tearDownSubcontrollers() {
  for (const auto& subcontroller : subcontrollers_) {
    subcontroller->setParentController(nullptr);
    subcontroller->attachMixerSourceToParent();
    subcontroller->setActive(false, std::nullopt, std::nullopt);
    subcontroller->detachFromOutputable();
  }
}

void CueController::updateSubcontrollers() {
  if (!isActive()) return;
  rebuildSubcontrollers(nullptr);
  for (const auto& subcontroller : subcontrollers_)
    subcontroller->setActive(true, std::nullopt, std::nullopt);
}

void CueController::sequenceDidFinish(double time) {
  bool hasSequence = false;
  for (const auto& subcontroller : subcontrollers_) {
    auto object = subcontroller->outputable();
    auto* node = dynamic_cast<ZQTreeNode*>(object.get());
    if (!node || !asSequence(*node)) continue;
    hasSequence = true;
    if (subcontroller->isActive()) return;
  }
  if (!hasSequence) return;
  if (auto cuelist = cuelistParentOf(*this)) {
    auto runner = cuelist->runner();
    const auto& step = runner->activeStep();
    if (runner->isStarted() && step && step->cue == cue()) runner->goForward(std::nullopt, time);
    return;
  }
  switchCue(false, std::nullopt, std::nullopt, nullptr, false, nullptr);
}

// ---- Values of the cue

void CueController::registerMetaModifiersObserver() {
  auto cue = this->cue();
  if (!cue) return;
  std::weak_ptr<CueController> weakSelf = sharedSelf();
  metaModifiersObservanceID_ =
      cue->metaModifiers()->addObserver([weakSelf](const MetaModifierChangeEvent& event) {
        if (auto self = weakSelf.lock())
          self->metaModifiersDidChange(event.kind == MetaModifierChangeEvent::Kind::didChange,
                                       event.metaModifier);
      });
  updateActiveModifiers();
  if (!cue->visibleMetaModifiers().empty()) applyModifierValues(allMetaModifierSet());
}

void CueController::removeMetaModifiersObserver() {
  if (metaModifiersObservanceID_ == 0) return;
  if (auto cue = this->cue()) cue->metaModifiers()->removeObserver(metaModifiersObservanceID_);
  metaModifiersObservanceID_ = 0;
}

void CueController::metaModifiersDidChange(bool didChange, MetaModifier metaModifier) {
  if (!didChange) return;
  auto cue = this->cue();
  if (!cue || !cue->visibleMetaModifiers().contains(metaModifier) || !isCuesPreviewController()) return;
  applyModifierValues({metaModifier});
}

void CueController::updateActiveModifiers() {
  auto cue = this->cue();
  activeModifiers_ = cue ? activeModifiersOf(*cue) : std::set<Modifier>{};
}

void CueController::applyModifierValues(const std::set<MetaModifier>& metaModifiers) {
  auto cue = this->cue();
  if (!cue) return;
  forwardMetaModifiers(*engine()->mixingQueue(), mixerSource(), cue->metaModifiers(), activeModifiers_,
                       metaModifiers);
}

double CueController::effectiveModifierValue(Modifier modifier) const {
  return mixerSource()->effectiveModifierValue(modifier);
}

void CueController::updateIntensity() {
  // After creation only the preview side follows edits: a separate output
  // controller of blind mode keeps what it plays.
  if (initFinished_ && !isCuesPreviewController()) return;
  onMixingQueue([](AbstractOutputControllerOf& base) {
    auto& self = static_cast<CueController&>(base);
    if (auto cue = self.cue()) self.mixerSource()->setUserOpacity(cue->intensity());
  });
}

void CueController::updateIntensityFeatures() {
  onMixingQueue([](AbstractOutputControllerOf& base) {
    auto& self = static_cast<CueController&>(base);
    auto cue = self.cue();
    if (!cue) return;
    auto names = cue->intensityFeatures();
    if (!names) {
      self.mixerSource()->setUserOpacityFeatures(std::nullopt);
      return;
    }
    std::unordered_set<Feature> features;
    for (const auto& name : *names) {
      if (auto feature = Feature::initFromString(name))
        features.insert(*feature);
      else
        logger().error("*** WARNING: Cue \"{}\" names an unknown intensity feature \"{}\"; it is ignored.",
                       cue->name(), name);
    }
    self.mixerSource()->setUserOpacityFeatures(std::move(features));
  });
}

void CueController::updatePriority() {
  if (!cue() || !isActive()) return;
  double t = activationTime();
  onMixingQueue([t](AbstractOutputControllerOf& base) {
    auto& self = static_cast<CueController&>(base);
    if (auto cue = self.cue()) self.mixerSource()->setPriority({cue->priority(), t});
  });
}

// ---- Running state

void CueController::setManualFadeProgress(double progress) {
  onMixingQueue(
      [progress](AbstractOutputControllerOf& self) { self.mixerSource()->setManualFadeProgress(progress); });
}

void CueController::continueEffects(const CueOutputControllerInterface& from) {
  const auto* other = dynamic_cast<const CueController*>(&from);
  if (!other) return;
  // The lists as they are now: the main thread may replace them before the
  // work runs.
  onMixingQueue([mine = subcontrollers_, theirs = other->subcontrollers_](AbstractOutputControllerOf&) {
    auto session = OutputSession::current();
    if (!session) return;
    const auto sessionID = session->sessionID();
    for (const auto& subcontroller : mine) {
      auto* continuing = dynamic_cast<PresetController*>(subcontroller.get());
      auto preset = continuing ? subcontroller->outputable() : nullptr;
      if (!preset) continue;
      for (const auto& candidate : theirs)
        if (auto* other = dynamic_cast<const PresetController*>(candidate.get());
            other && candidate->outputable() == preset) {
          continuing->continueEffects(*other, sessionID);
          break;
        }
    }
  });
}

void CueController::adoptPreviewState(const CueController& preview) {
  switchCue(preview.isActive(), preview.activationTime(), 0, nullptr, false, nullptr);
  auto previewSource = preview.mixerSource();
  onMixingQueue([previewSource](AbstractOutputControllerOf& self) {
    copyLocalModifierValues(*self.mixerSource(), *previewSource);
    self.mixerSource()->setUserOpacity(previewSource->userOpacity());
  });
}

void CueController::writeBackLiveState() {
  auto cue = this->cue();
  if (!cue) return;
  // The values are read here; the cue takes them on the main thread, where
  // its meta modifiers, their observers and its undo live.
  std::vector<std::pair<MetaModifier, std::optional<double>>> values;
  if (auto* local = mixerSource()->localModifiers())
    for (MetaModifier metaModifier : allMetaModifiers())
      values.emplace_back(metaModifier,
                          local->value(MetaModifierSpec::forMetaModifier(metaModifier).modifiers.front()));
  double intensity = mixerSource()->userOpacity();
  std::weak_ptr<Cue> weakCue = cue;
  engine()->scheduler().mainQueue()->async([weakCue, values = std::move(values), intensity] {
    auto cue = weakCue.lock();
    if (!cue) return;
    for (const auto& [metaModifier, value] : values) cue->metaModifiers()->setValue(value, metaModifier);
    cue->setIntensity(intensity);
  });
}

}  // namespace tarnovel
