#include "app/playback/tests/support/CueTestSupport.h"

#include "app/document/ZQCuelistNode.h"
#include "app/playback/CuelistRunState.h"
#include "app/playback/CuelistRunner.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/tests/support/PlaybackTestSupport.h"

#include <gtest/gtest.h>

namespace tarnovel::test {

template <>
std::shared_ptr<OutputController> RecordingControllerOf<CueOutputControllerInterface>::copyForDesignation(
    OutputDesignation designation) const {
  record("copy");
  auto copy = static_cast<const RecordingCueController&>(*this).makeCopy(designation);
  if (isActive()) copy->setActive(true, activationTime(), std::nullopt);
  return copy;
}

// A separate preview controller of a cuelist gets a runner of its own.
template <>
std::shared_ptr<OutputController> RecordingControllerOf<CuelistOutputControllerInterface>::copyForDesignation(
    OutputDesignation designation) const {
  record("copy");
  const auto& self = static_cast<const RecordingCuelistController&>(*this);
  auto copy = std::make_shared<RecordingCuelistController>(log_, outputable(), designation);
  copy->makeRunner(self.runner()->scheduler());
  if (isActive()) copy->setActive(true, activationTime(), std::nullopt);
  return copy;
}

void RecordingCueController::note(const std::string& call) const {
  auto cue = this->cue();
  cueLog_->calls.push_back((cue ? cue->name() : std::string("?")) + " " + call);
}

void RecordingCueController::activate(std::optional<double> time, std::optional<double> fadeDuration,
                                      std::shared_ptr<FadeConfiguration> configuration) {
  auto cue = this->cue();
  if (!cue) return;
  // A cue of a cuelist is switched by the cuelist's runner.
  if (!cue->button() && cue->node()) {
    if (auto parent = std::dynamic_pointer_cast<CuelistOutputControllerInterface>(parentController())) {
      auto self = std::dynamic_pointer_cast<CueOutputControllerInterface>(
          cue->controllerForDesignation(designation()));
      if (auto runner = parent->runner()) runner->activateCue(self, cue, fadeDuration, time.value_or(now_()));
      return;
    }
  }
  setCueActive(true, time, fadeDuration, std::move(configuration), false, nullptr);
}

void RecordingCueController::deactivate(std::optional<double> time, std::optional<double> fadeDuration,
                                        std::shared_ptr<FadeConfiguration> configuration) {
  setCueActive(false, time, fadeDuration, std::move(configuration), false, nullptr);
}

void RecordingCueController::setCueActive(bool active, std::optional<double> time,
                                          std::optional<double> fadeDuration,
                                          std::shared_ptr<FadeConfiguration> configuration, bool cancelFades,
                                          const CueOutputControllerInterface*) {
  auto cue = this->cue();
  CueSwitch change{cue ? cue->name() : "?", designation(), active, time.value_or(now_()), 0, {}, cancelFades};
  if (fadeDuration)
    change.duration = *fadeDuration;
  else if (cue)
    change.duration = (active ? cue->fadeInDuration() : cue->fadeOutDuration()) * fadeTime;
  if (configuration) change.items = configuration->items();
  cueLog_->switches.push_back(change);
  const bool wasActive = isActive();
  setActive(active, change.time, std::nullopt);
  // The engine's controller tells a cuelist's runner when the list's last cue went off.
  if (wasActive && !active && cue && cue->node()) {
    if (auto parent = std::dynamic_pointer_cast<CuelistOutputControllerInterface>(parentController())) {
      auto runner = parent->runner();
      auto cuelist = parent->cuelist();
      bool anyActive = false;
      if (cuelist)
        cuelist->rootCueGroup()->enumerateDescendingCues([&](ZQCueBase& other, bool& stop) {
          auto controller = other.controllerForDesignation(designation());
          if (controller && controller->isActive()) anyActive = stop = true;
        });
      if (runner && !anyActive) runner->stop(true, change.time);
    }
  }
}

void RecordingCueController::setManualFadeProgress(double progress) {
  auto cue = this->cue();
  cueLog_->manualProgress.emplace_back(cue ? cue->name() : "?", progress);
}

void RecordingCueController::continueEffects(const CueOutputControllerInterface& from) {
  auto other = static_cast<const RecordingCueController&>(from).cue();
  note("continueEffects from " + (other ? other->name() : std::string("?")));
}

double RecordingCueController::effectiveModifierValue(Modifier modifier) const {
  return modifier == Modifier::fadeTime ? fadeTime : MetaModifierSpec::forModifier(modifier).neutralValue;
}

void RecordingCueController::applyModifierValues(const std::set<MetaModifier>& modifiers) {
  note("applyModifierValues " + std::to_string(modifiers.size()));
}

std::shared_ptr<PlaybackCuelistWidget> PlaybackCuelistWidget::make(std::shared_ptr<Document> document) {
  auto widget = std::make_shared<PlaybackCuelistWidget>();
  widget->label = "cuelist";
  widget->document_ = document;
  widget->root_ = ZQTreeNode::make<ZQRootCueGroup>();
  widget->controllers_.makeControllers(widget, ControllerActivation::none);
  widget->root_->setCuelist(widget);
  return widget;
}

std::shared_ptr<ZQCueNode> PlaybackCuelistWidget::append(std::shared_ptr<ZQCueBase> cue) {
  auto node = ZQTreeNode::make<ZQCueNode>();
  node->setCue(std::move(cue));
  root_->insertChildNode(node, root_->childNodes().size());
  return node;
}

const platform::ObservableClass& PlaybackCuelistWidget::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<PlaybackCuelistWidget, TestCanvasItem>("PlaybackCuelistWidget")
          .readOnly<std::shared_ptr<Document>>(
              "document", [](const PlaybackCuelistWidget& widget) { return widget.document(); });
  return description;
}

void RecordingCuelistController::makeRunner(platform::Scheduler& scheduler) {
  auto self = shared_from_this();
  progressStore_ = std::make_shared<FakeProgressStore>();
  runner_ = CuelistRunner::make(scheduler);
  runState_ = CuelistRunState::make(runner_);
  runner_->setController(self);
  runner_->setRunState(runState_);
}

std::shared_ptr<OutputController> CueTestControllerFactory::makeController(
    const std::shared_ptr<Outputable>& outputable, OutputDesignation designation) {
  if (std::dynamic_pointer_cast<Cue>(outputable)) {
    auto& scheduler = scheduler_;
    return std::make_shared<RecordingCueController>(
        log_, cueLog, [&scheduler] { return scheduler.wallNow().timeIntervalSinceReferenceDate; }, outputable,
        designation);
  }
  if (std::dynamic_pointer_cast<PlaybackCuelistWidget>(outputable)) {
    auto controller = std::make_shared<RecordingCuelistController>(log_, outputable, designation);
    controller->makeRunner(scheduler_);
    return controller;
  }
  return base_->makeController(outputable, designation);
}

CueTestEnvironment::CueTestEnvironment()
    : factory(std::make_shared<CueTestControllerFactory>(
          std::make_shared<PresetTestControllerFactory>(presets.documentEnvironment.controllers),
          presets.documentEnvironment.controllers->log, presets.scheduler)),
      controllers(factory) {
  registerCueArchivedClasses();
  registerCueDefaults();
}

CueTestEnvironment::~CueTestEnvironment() = default;

RecordingCueController& outputController(const Cue& cue) {
  return dynamic_cast<RecordingCueController&>(*cue.controllerForOutput());
}

RecordingCueController& previewController(const Cue& cue) {
  return dynamic_cast<RecordingCueController&>(*cue.controllerForPreview());
}

}  // namespace tarnovel::test
