#include "app/engine/ControlPanelOutputControllers.h"

#include "app/document/LivePages.h"
#include "app/document/ServiceSlot.h"
#include "app/document/ZQCueBase.h"
#include "app/document/ZQCuelistNode.h"
#include "app/engine/CueOutputController.h"
#include "app/engine/CuelistOutputController.h"
#include "app/engine/FrameOutputController.h"
#include "app/playback/Cue.h"
#include "app/playback/PresetServices.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <fmt/format.h>

namespace tarnovel {

bool isAppLocked() {
  auto lock = ServiceSlot<AppLock>::current();
  return lock && lock->isLocked();
}

namespace {

constexpr std::string_view kDeactivateCuesBeforeSwitchingLivePagesKey =
    "DeactivateCuesBeforeSwitchingLivePages";

// Every cue of the cuelist widget, in tree order.
void forEachCuelistCue(const CuelistWidgetInterface& cuelist, const std::function<void(ZQCueBase&)>& body) {
  auto root = cuelist.rootCueGroup();
  if (!root) return;
  root->enumerateDescendingCues([&body](ZQCueBase& cue, bool&) { body(cue); });
}

}  // namespace

bool isKeptOnByItsCluster(const ZQCueBase& cue) {
  auto button = cue.button();
  auto* cueButton = dynamic_cast<CueButtonInterface*>(button.get());
  auto cluster = cueButton ? cueButton->cluster() : nullptr;
  const auto* model = dynamic_cast<const CpanClusterModel*>(cluster.get());
  return model && model->clusterRequiresSelection();
}

void switchSourceOffAtRelease(bool isActive, const std::shared_ptr<MixerSource>& source,
                              const OutputEngine& engine) {
  if (!isActive) return;
  double t = engine.wallNow();
  engine.mixingQueue()->async([source, t] {
    auto parameters = MixerSource::StateChangeParameters{};
    parameters.fadeParameters.curves = FadeCurves::defaultFadeOut();
    source->setActive(false, parameters, t);
  });
}

// ---- Page

std::shared_ptr<ControlPanelController> ControlPanelController::make(std::shared_ptr<OutputEngine> engine,
                                                                     const std::shared_ptr<Outputable>& page,
                                                                     OutputDesignation designation) {
  if (!std::dynamic_pointer_cast<ZQLivePageBase>(page))
    platform::fatal("A control panel controller was made for an object that is no live page.");
  auto controller = std::make_shared<ControlPanelController>(PassKey{}, engine, page, designation);
  std::weak_ptr<ControlPanelController> weakController = controller;
  std::weak_ptr<OutputEngine> weakEngine = engine;
  controller->mixerSource()->onContributionChange = [weakController, weakEngine](ContributionChange change) {
    if (change != ContributionChange::didStopContributing) return;
    auto engine = weakEngine.lock();
    if (!engine) return;
    engine->scheduler().mainQueue()->async([weakController] {
      if (auto controller = weakController.lock()) controller->deactivatePageCues();
    });
  };
  return controller;
}

ControlPanelController::ControlPanelController(PassKey, std::shared_ptr<OutputEngine> engine,
                                               const std::shared_ptr<Outputable>& page,
                                               OutputDesignation designation)
    : AbstractOutputController(std::move(engine), page, designation,
                               CompositeMixerSource::make(false, MixingMode::layered, true, {0, 0})) {}

ControlPanelController::~ControlPanelController() {
  switchSourceOffAtRelease(isActive(), mixerSource(), *engine());
}

std::shared_ptr<AbstractOutputController> ControlPanelController::makeSameKind(
    OutputDesignation designation) const {
  return make(engine(), outputable(), designation);
}

std::string ControlPanelController::prettyDescription() const {
  auto page = std::dynamic_pointer_cast<ZQLivePageBase>(outputable());
  return "Control Panel: " + (page ? page->name() : std::string("(null)"));
}

std::shared_ptr<OutputController> ControlPanelController::copyForDesignation(
    OutputDesignation designation) const {
  auto copy = std::static_pointer_cast<ControlPanelController>(
      AbstractOutputController::copyForDesignation(designation));
  copy->setActiveSyncingFrom(isActive(), *this, activationTime());
  return copy;
}

void ControlPanelController::deactivatePageCues() {
  auto page = std::dynamic_pointer_cast<ZQLivePageBase>(outputable());
  if (!page) return;
  if (page->controllerForPreview().get() != static_cast<const OutputController*>(this)) return;
  if (!platform::Defaults::standard().boolForKey(kDeactivateCuesBeforeSwitchingLivePagesKey)) return;
  const double now = engine()->wallNow();
  long count = 0;
  for (const auto& button : page->buttons()) {
    auto cue = button ? button->cue() : nullptr;
    if (!cue) continue;
    auto controller = cue->controllerForPreview();
    if (controller && controller->isActive()) ++count;
    if (!controller) continue;
    if (cue->requiresUnlockedApp() && isAppLocked()) continue;
    if (isKeptOnByItsCluster(*cue)) continue;
    if (auto cueController = std::dynamic_pointer_cast<CueOutputControllerInterface>(controller))
      cueController->setCueActive(false, now, 0, nullptr, false, nullptr);
    else
      controller->setActive(false, now, FadeParameters::immediate());
  }
  if (auto cuelist = page->cuelist()) {
    forEachCuelistCue(*cuelist, [&count, now](ZQCueBase& cue) {
      auto controller = cue.controllerForPreview();
      if (!controller) return;
      if (controller->isActive()) ++count;
      if (auto cueController = std::dynamic_pointer_cast<CueOutputControllerInterface>(controller))
        cueController->deactivate(now, 0, nullptr);
    });
  }
  platform::Logger::named("output").debug("Disabled {} cue(s) on page \"{}\".", count, page->name());
}

void ControlPanelController::applyPreviewState(OutputController& preview) {
  if (designation() != OutputDesignation::output || preview.designation() != OutputDesignation::preview)
    platform::fatal("applyPreviewState needs the page's output controller and its preview controller.");
  auto page = std::dynamic_pointer_cast<ZQLivePageBase>(outputable());
  if (!page) platform::fatal("applyPreviewState on a page controller whose page has gone.");
  const auto adoptCue = [](ZQCueBase& cue) {
    auto output = cue.controllerForOutput();
    auto previewController = cue.controllerForPreview();
    if (!output || !previewController)
      platform::fatal("A cue of the page has no output or preview controller.");
    auto outputCue = std::dynamic_pointer_cast<CueController>(output);
    auto previewCue = std::dynamic_pointer_cast<CueController>(previewController);
    if (outputCue && previewCue)
      outputCue->adoptPreviewState(*previewCue);
    else
      Outputable::applyPreviewStateToOutput(&cue);
  };
  for (const auto& button : page->buttons())
    if (auto cue = button ? button->cue() : nullptr) adoptCue(*cue);
  if (auto cuelist = page->cuelist()) forEachCuelistCue(*cuelist, adoptCue);
  for (const auto& frame : page->frames()) {
    auto output =
        frame ? std::dynamic_pointer_cast<CpanFrameController>(frame->controllerForOutput()) : nullptr;
    if (!output) continue;
    auto previewFrame = std::dynamic_pointer_cast<CpanFrameController>(frame->controllerForPreview());
    if (!previewFrame) platform::fatal("A frame of the page has no preview controller.");
    output->adoptModifiers(*previewFrame);
  }
}

// ---- Cluster

std::shared_ptr<CpanClusterController> CpanClusterController::make(std::shared_ptr<OutputEngine> engine,
                                                                   const std::shared_ptr<Outputable>& cluster,
                                                                   OutputDesignation designation) {
  if (!std::dynamic_pointer_cast<CpanClusterModel>(cluster))
    platform::fatal("A cluster controller was made for an object that is no cluster.");
  auto controller =
      std::make_shared<CpanClusterController>(PassKey{}, std::move(engine), cluster, designation);
  controller->updateActiveState();
  return controller;
}

CpanClusterController::CpanClusterController(PassKey, std::shared_ptr<OutputEngine> engine,
                                             const std::shared_ptr<Outputable>& cluster,
                                             OutputDesignation designation)
    : AbstractOutputController(std::move(engine), cluster, designation,
                               CompositeMixerSource::make(false, MixingMode::weightedAverage, true, {0, 0})) {
}

std::shared_ptr<AbstractOutputController> CpanClusterController::makeSameKind(
    OutputDesignation designation) const {
  return make(engine(), outputable(), designation);
}

std::string CpanClusterController::prettyDescription() const {
  auto cluster = std::dynamic_pointer_cast<CpanClusterModel>(outputable());
  return fmt::format("Cluster ({} buttons)", cluster ? cluster->clusterMembers().size() : 0);
}

void CpanClusterController::updateActiveState() {
  auto cluster = std::dynamic_pointer_cast<CpanClusterModel>(outputable());
  if (!cluster) return;
  for (const auto& button : cluster->clusterMembers()) {
    auto cue = button ? button->cue() : nullptr;
    auto controller = cue ? cue->controllerForDesignation(designation()) : nullptr;
    if (!controller || !controller->isActive()) continue;
    setActive(true, controller->activationTime(), std::nullopt);
    adoptPriority(*cue);
    return;
  }
}

void CpanClusterController::memberDidBecomeActive(const ZQCueBase& cue, double time) {
  setActive(true, time, std::nullopt);
  adoptPriority(cue);
}

void CpanClusterController::adoptPriority(const ZQCueBase& cue) {
  auto cueSource = mixerSourceOf(cue.controllerForDesignation(designation()).get());
  // A cue without a controller of this side has no priority to give.
  if (!cueSource) return;
  onMixingQueue([cueSource](AbstractOutputController& self) {
    self.mixerSource()->setPriority(cueSource->priority());
  });
}

// ---- The live pages' kinds

std::shared_ptr<OutputController> makeLivePageOutputController(const std::shared_ptr<OutputEngine>& engine,
                                                               const std::shared_ptr<Outputable>& outputable,
                                                               OutputDesignation designation) {
  if (std::dynamic_pointer_cast<Cue>(outputable)) return CueController::make(engine, outputable, designation);
  if (std::dynamic_pointer_cast<ZQLivePageBase>(outputable))
    return ControlPanelController::make(engine, outputable, designation);
  if (std::dynamic_pointer_cast<CpanClusterModel>(outputable))
    return CpanClusterController::make(engine, outputable, designation);
  if (std::dynamic_pointer_cast<CpanFrameModel>(outputable))
    return CpanFrameController::make(engine, outputable, designation);
  if (std::dynamic_pointer_cast<CuelistWidgetInterface>(outputable))
    return CpanCuelistController::make(engine, outputable, designation);
  return nullptr;
}

}  // namespace tarnovel
