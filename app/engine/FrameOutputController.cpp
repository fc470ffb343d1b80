#include "app/engine/FrameOutputController.h"

#include "app/document/ServiceSlot.h"
#include "app/document/ZQCueBase.h"
#include "app/engine/ControlPanelOutputControllers.h"
#include "app/engine/MetaModifierForwarding.h"
#include "app/playback/CueOutputController.h"
#include "app/playback/PresetServices.h"
#include "platform/log/Assert.h"

namespace tarnovel {

namespace {

std::shared_ptr<OutputController> previewControllerOf(const CpanButtonInterface* button) {
  auto cue = button ? button->cue() : nullptr;
  return cue ? cue->controllerForPreview() : nullptr;
}

bool needsUnlocking(const CpanButtonInterface* button) {
  auto cue = button ? button->cue() : nullptr;
  return cue && cue->requiresUnlockedApp();
}

}  // namespace

std::shared_ptr<CpanFrameController> CpanFrameController::make(std::shared_ptr<OutputEngine> engine,
                                                               const std::shared_ptr<Outputable>& frame,
                                                               OutputDesignation designation) {
  auto model = std::dynamic_pointer_cast<CpanFrameModel>(frame);
  if (!model) platform::fatal("A frame controller was made for an object that is no frame.");
  auto controller = std::make_shared<CpanFrameController>(PassKey{}, std::move(engine), frame, designation);
  controller->updateActiveState();
  controller->updateActiveModifiers();
  controller->applyModifiers(allMetaModifierSet());
  std::weak_ptr<CpanFrameController> weakController = controller;
  controller->metaModifiersObservanceID_ =
      model->metaModifiers()->addObserver([weakController](const MetaModifierChangeEvent& event) {
        if (auto self = weakController.lock())
          self->metaModifiersDidChange(event.kind == MetaModifierChangeEvent::Kind::didChange,
                                       event.metaModifier);
      });
  return controller;
}

CpanFrameController::CpanFrameController(PassKey, std::shared_ptr<OutputEngine> engine,
                                         const std::shared_ptr<Outputable>& frame,
                                         OutputDesignation designation)
    : AbstractOutputController(std::move(engine), frame, designation,
                               CompositeMixerSource::make(true, MixingMode::layered, true, {0, 0})) {}

CpanFrameController::~CpanFrameController() {
  removeMetaModifiersObserver();
}

std::shared_ptr<AbstractOutputController> CpanFrameController::makeSameKind(
    OutputDesignation designation) const {
  return make(engine(), outputable(), designation);
}

std::shared_ptr<CpanFrameModel> CpanFrameController::frame() const {
  return std::dynamic_pointer_cast<CpanFrameModel>(outputable());
}

std::string CpanFrameController::prettyDescription() const {
  auto frame = this->frame();
  return "Frame: " + (frame ? frame->frameName() : std::string("(null)"));
}

void CpanFrameController::removeMetaModifiersObserver() {
  if (metaModifiersObservanceID_ == 0) return;
  if (auto frame = this->frame()) frame->metaModifiers()->removeObserver(metaModifiersObservanceID_);
  metaModifiersObservanceID_ = 0;
}

void CpanFrameController::detachFromOutputable() {
  removeMetaModifiersObserver();
  AbstractOutputController::detachFromOutputable();
}

MixerSource::StateChangeParameters CpanFrameController::stateChangeParameters(double time) const {
  MixerSource::StateChangeParameters parameters;
  auto frame = this->frame();
  if (isActive() && frame) parameters.priority = MixerSourcePriority{frame->framePriority(), time};
  parameters.fadeParameters.curves = FadeCurves::defaultFadeIn();
  return parameters;
}

// ---- Active state and priority

void CpanFrameController::switchOn(double time) {
  setActive(true, time, std::nullopt);
}

void CpanFrameController::updateActiveState() {
  auto frame = this->frame();
  if (!frame) return;
  for (const auto& button : frame->frameMembers()) {
    auto cue = button ? button->cue() : nullptr;
    auto controller = cue ? cue->controllerForDesignation(designation()) : nullptr;
    if (!controller || !controller->isActive()) continue;
    switchOn(controller->activationTime());
    return;
  }
}

void CpanFrameController::memberDidBecomeActive(double time) {
  switchOn(time);
}

void CpanFrameController::priorityDidChange() {
  if (!frame() || !isActive()) return;
  double t = activationTime();
  onMixingQueue([t](AbstractOutputController& base) {
    auto& self = static_cast<CpanFrameController&>(base);
    if (auto frame = self.frame()) self.mixerSource()->setPriority({frame->framePriority(), t});
  });
}

// ---- Meta modifiers

void CpanFrameController::updateActiveModifiers() {
  auto frame = this->frame();
  activeModifiers_ = frame ? activeModifiersOf(*frame) : std::set<Modifier>{};
}

void CpanFrameController::applyModifiers(const std::set<MetaModifier>& metaModifiers) {
  auto frame = this->frame();
  if (!frame) return;
  forwardMetaModifiers(*engine()->mixingQueue(), mixerSource(), frame->metaModifiers(), activeModifiers_,
                       metaModifiers);
}

void CpanFrameController::metaModifiersDidChange(bool didChange, MetaModifier metaModifier) {
  if (!didChange) return;
  auto frame = this->frame();
  auto outputable = this->outputable();
  if (!frame || !outputable || !frame->visibleMetaModifiers().contains(metaModifier)) return;
  if (outputable->controllerForPreview().get() != static_cast<const OutputController*>(this)) return;
  applyModifiers({metaModifier});
}

void CpanFrameController::adoptModifiers(const CpanFrameController& other) {
  auto otherSource = other.mixerSource();
  onMixingQueue([otherSource](AbstractOutputController& self) {
    copyLocalModifierValues(*self.mixerSource(), *otherSource);
  });
}

// ---- Back and forward

std::vector<std::pair<std::size_t, std::size_t>> CpanFrameController::activeMemberRanges(
    const Buttons& buttons) {
  const auto isOn = [&buttons](std::size_t index) {
    auto controller = previewControllerOf(buttons[index].get());
    return controller && controller->isActive();
  };
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  std::size_t index = 0;
  while (index < buttons.size()) {
    if (!isOn(index)) {
      ++index;
      continue;
    }
    std::size_t end = index + 1;
    while (end < buttons.size() && isOn(end)) ++end;
    ranges.emplace_back(index, end);
    index = end;
  }
  return ranges;
}

void CpanFrameController::activatePreviousMember(std::optional<double> fadeDuration, double time) {
  stepToMember(false, fadeDuration, time);
}

void CpanFrameController::activateNextMember(std::optional<double> fadeDuration, double time) {
  stepToMember(true, fadeDuration, time);
}

void CpanFrameController::stepToMember(bool forward, std::optional<double> fadeDuration, double time) {
  auto frame = this->frame();
  if (!frame) return;
  const Buttons buttons = frame->frameMembersInActivationOrder();
  const std::size_t n = buttons.size();
  if (n == 0) return;
  const auto ranges = activeMemberRanges(buttons);
  std::size_t target;
  if (ranges.empty()) {
    target = forward ? 0 : n - 1;
  } else {
    // Both directions count from the start of the first run of active members.
    const std::size_t lower = ranges.front().first;
    if (forward)
      target = lower + 1 < n ? lower + 1 : 0;
    else
      target = lower > 0 ? lower - 1 : n - 1;
  }
  Buttons others;
  for (std::size_t index = 0; index < n; ++index)
    if (index != target) others.push_back(buttons[index]);
  switchToMember(buttons[target], others, fadeDuration, time);
}

void CpanFrameController::switchToMember(const std::shared_ptr<CpanButtonInterface>& target,
                                         const Buttons& others, std::optional<double> fadeDuration,
                                         double time) {
  bool locked = false;
  if (isAppLocked()) {
    locked = needsUnlocking(target.get());
    for (const auto& button : others) locked = locked || needsUnlocking(button.get());
  }
  if (locked) {
    auto lock = ServiceSlot<AppLock>::current();
    std::weak_ptr<CpanFrameController> weakSelf =
        std::static_pointer_cast<CpanFrameController>(shared_from_this());
    lock->tryUnlock([weakSelf, target, others, fadeDuration, time] {
      if (auto self = weakSelf.lock()) self->switchToMember(target, others, fadeDuration, time);
    });
    return;
  }
  if (auto controller =
          std::dynamic_pointer_cast<CueOutputControllerInterface>(previewControllerOf(target.get())))
    controller->activate(time, fadeDuration, nullptr);
  for (const auto& button : others) {
    auto cue = button ? button->cue() : nullptr;
    auto controller =
        std::dynamic_pointer_cast<CueOutputControllerInterface>(previewControllerOf(button.get()));
    if (!cue || !controller) continue;
    if (cue->button() && cue->requiresUnlockedApp() && isAppLocked()) continue;
    if (isKeptOnByItsCluster(*cue)) continue;
    controller->setCueActive(false, time, fadeDuration, nullptr, false, nullptr);
  }
}

}  // namespace tarnovel
