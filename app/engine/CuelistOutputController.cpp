#include "app/engine/CuelistOutputController.h"

#include "app/document/LivePages.h"
#include "app/document/ServiceSlot.h"
#include "app/document/ZQCanvas.h"
#include "app/document/ZQCuelistNode.h"
#include "app/engine/ControlPanelOutputControllers.h"
#include "app/playback/Cue.h"
#include "app/playback/CuelistRunState.h"
#include "app/playback/CuelistRunner.h"
#include "app/playback/LiveItemOutputControllers.h"
#include "app/playback/ProgressStoreInterface.h"
#include "platform/log/Assert.h"

namespace tarnovel {

std::shared_ptr<CpanCuelistController> CpanCuelistController::make(std::shared_ptr<OutputEngine> engine,
                                                                   const std::shared_ptr<Outputable>& cuelist,
                                                                   OutputDesignation designation) {
  if (!std::dynamic_pointer_cast<CuelistWidgetInterface>(cuelist))
    platform::fatal("A cuelist controller was made for an object that is no cuelist widget.");
  auto controller =
      std::make_shared<CpanCuelistController>(PassKey{}, std::move(engine), cuelist, designation);
  controller->runner_->setController(controller);
  controller->runner_->setRunState(controller->runState_);
  return controller;
}

CpanCuelistController::CpanCuelistController(PassKey, std::shared_ptr<OutputEngine> engine,
                                             const std::shared_ptr<Outputable>& cuelist,
                                             OutputDesignation designation)
    : AbstractOutputControllerOf(
          engine, cuelist, designation,
          CompositeMixerSource::make(false, MixingMode::weightedAverage, true, {0, 0})),
      runner_(CuelistRunner::make(engine->scheduler())),
      runState_(CuelistRunState::make(runner_)) {
  if (auto factory = ServiceSlot<ProgressStoreFactory>::current())
    progressStore_ = factory->makeProgressStore();
}

CpanCuelistController::~CpanCuelistController() {
  switchSourceOffAtRelease(isActive(), mixerSource(), *engine());
  stopRunner(engine()->wallNow());
}

std::shared_ptr<AbstractOutputControllerOf<CuelistOutputControllerInterface>>
CpanCuelistController::makeSameKind(OutputDesignation designation) const {
  return make(engine(), outputable(), designation);
}

std::shared_ptr<CuelistWidgetInterface> CpanCuelistController::cuelist() const {
  return std::dynamic_pointer_cast<CuelistWidgetInterface>(outputable());
}

void CpanCuelistController::setProgressStore(std::shared_ptr<ProgressStoreInterface> store) {
  progressStore_ = std::move(store);
}

std::string CpanCuelistController::prettyDescription() const {
  auto* playback = dynamic_cast<CuelistPlaybackInterface*>(outputable().get());
  auto canvas = playback ? playback->controlPanelCanvas() : nullptr;
  auto page = canvas ? canvas->controlPanel() : nullptr;
  return "Cuelist: " + (page ? page->name() : std::string("(null)"));
}

void CpanCuelistController::setMixerSourceClockPaused(bool paused, double time) {
  onMixingQueue([paused, time](AbstractOutputControllerOf& self) {
    self.mixerSource()->setClockPaused(paused, WallClockTime(time));
  });
}

MixerSource::StateChangeParameters CpanCuelistController::stateChangeParameters(double time) const {
  auto parameters = AbstractOutputControllerOf::stateChangeParameters(time);
  auto cuelist = outputable();
  if (const auto* model = dynamic_cast<const CpanCuelistModel*>(cuelist.get()); model && isActive())
    parameters.priority = MixerSourcePriority{model->cuelistPriority(), time};
  return parameters;
}

void CpanCuelistController::stopRunner(double time) {
  runner_->setStarted(false);
  runner_->setPaused(false, time);
  runner_->setWaitingForGo(false);
}

void CpanCuelistController::activeStateDidChange(double time) {
  AbstractOutputControllerOf::activeStateDidChange(time);
  if (!isActive()) stopRunner(time);
}

void CpanCuelistController::cueDidBecomeActive(double time) {
  setActive(true, time, std::nullopt);
}

void CpanCuelistController::updatePriority() {
  if (!cuelist() || !isActive()) return;
  double t = activationTime();
  onMixingQueue([t](AbstractOutputControllerOf& self) {
    auto cuelist = self.outputable();
    if (const auto* model = dynamic_cast<const CpanCuelistModel*>(cuelist.get()))
      self.mixerSource()->setPriority({model->cuelistPriority(), t});
  });
}

std::shared_ptr<Cue> CpanCuelistController::firstActiveCue() const {
  auto cuelist = this->cuelist();
  auto root = cuelist ? cuelist->rootCueGroup() : nullptr;
  if (!root) return nullptr;
  std::shared_ptr<Cue> found;
  root->enumerateDescendingCues([this, &found](ZQCueBase& cue, bool& stop) {
    auto controller = cue.controllerForDesignation(designation());
    if (!controller || !controller->isActive()) return;
    // The controller knows its cue as a shared object.
    found = std::dynamic_pointer_cast<Cue>(controller->outputable());
    stop = found != nullptr;
  });
  return found;
}

void CpanCuelistController::freeze(double time) {
  runner_->setFrozen(true, time);
}

void CpanCuelistController::unfreeze(double time) {
  runner_->setFrozen(false, time);
}

std::shared_ptr<OutputController> CpanCuelistController::copyForDesignation(
    OutputDesignation designation) const {
  auto copy = std::static_pointer_cast<CpanCuelistController>(
      AbstractOutputControllerOf::copyForDesignation(designation));
  copy->setActiveSyncingFrom(isActive(), *this, activationTime());
  return copy;
}

void CpanCuelistController::adoptState(const OutputController& other) {
  const auto* cuelist = dynamic_cast<const CpanCuelistController*>(&other);
  if (!cuelist)
    platform::fatal("A cuelist controller can only take over the state of another cuelist controller.");
  auto factory = ServiceSlot<ProgressStoreFactory>::current();
  if (factory && cuelist->progressStore_)
    setProgressStore(factory->makeProgressStoreSharingContainers(*cuelist->progressStore_));
  runner_->takeOverState(*cuelist->runner_);
}

void CpanCuelistController::detachFromOutputable() {
  stopRunner(engine()->wallNow());
  AbstractOutputControllerOf::detachFromOutputable();
}

}  // namespace tarnovel
