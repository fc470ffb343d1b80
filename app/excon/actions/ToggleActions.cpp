#include "app/excon/actions/ToggleActions.h"

#include "app/document/Document.h"
#include "app/document/PresetList.h"
#include "app/excon/actions/BeatActions.h"
#include "app/excon/actions/ShiftAction.h"
#include "app/excon/model/Binding.h"
#include "app/excon/model/ExconTables.h"
#include "app/playback/Preset.h"
#include "app/playback/Sequence.h"

namespace tarnovel {

namespace {

constexpr const char* kActiveStateDidChangeNotification = "outputableObjectActiveStateDidChange";
// Remote switching's "the object's own fade".
constexpr double kOwnFade = -1;

std::shared_ptr<Document> bindingDocument(const Action& action, std::string_view type) {
  if (action.actionType() != type) throw ActionImplException{ActionImplError::unsupportedActionType};
  auto binding = action.binding();
  auto document = binding ? binding->document() : nullptr;
  if (!document || !document->presetList()) throw ActionImplException{ActionImplError::invalidConfiguration};
  return document;
}

template <class T>
std::shared_ptr<T> required(std::shared_ptr<T> target) {
  if (!target) throw ActionImplException{ActionImplError::invalidConfiguration};
  return target;
}

std::shared_ptr<Preset> presetOf(const Action& action) {
  auto document = bindingDocument(action, "TogglePreset");
  auto uuid = action.presetUUID();
  if (!uuid) throw ActionImplException{ActionImplError::invalidConfiguration};
  return required(std::dynamic_pointer_cast<Preset>(document->presetList()->presetWithUUID(uuid)));
}

std::shared_ptr<Sequence> sequenceOf(const Action& action) {
  auto document = bindingDocument(action, "ToggleSequence");
  auto uuid = action.sequenceUUID();
  if (!uuid) throw ActionImplException{ActionImplError::invalidConfiguration};
  return required(std::dynamic_pointer_cast<Sequence>(document->presetList()->sequenceWithUUID(uuid)));
}

}  // namespace

ToggleActionImplBase::ToggleActionImplBase(ActivationBehavior behavior, std::shared_ptr<Outputable> target,
                                           FeedbackChangeHandler handler)
    : behavior_(behavior), target_(std::move(target)) {
  observer_ = platform::NotificationCenter::defaultCenter().addObserver(
      kActiveStateDidChangeNotification, target_.get(), [handler = std::move(handler)](const auto&) {
        if (handler) handler();
      });
}

bool ToggleActionImplBase::activate(double timestamp) {
  switch (behavior_) {
    case ActivationBehavior::flash:
    case ActivationBehavior::activate:
      press(Press::activate, timestamp);
      break;
    case ActivationBehavior::deactivate:
      press(Press::deactivate, timestamp);
      break;
    default:
      press(Press::toggle, timestamp);
      break;
  }
  // Also when the app lock deferred the press or nothing could be switched.
  return true;
}

bool ToggleActionImplBase::deactivate(double timestamp) {
  if (behavior_ != ActivationBehavior::flash) return false;
  // The release asks for no unlock: it ends what the press started.
  if (auto controller = target_->controllerForPreview())
    controller->setActive(false, timestamp, std::nullopt);
  return true;
}

double ToggleActionImplBase::feedbackState() const {
  auto controller = target_->controllerForPreview();
  return controller && controller->isActive() ? 1.0 : 0.0;
}

TogglePresetActionImpl::TogglePresetActionImpl(const Action& action, FeedbackChangeHandler handler)
    : TogglePresetActionImpl(action, presetOf(action), std::move(handler)) {}

TogglePresetActionImpl::TogglePresetActionImpl(const Action& action, std::shared_ptr<Preset> preset,
                                               FeedbackChangeHandler handler)
    : ToggleActionImplBase(action.activationBehavior(), preset, std::move(handler)),
      preset_(std::move(preset)) {}

std::string TogglePresetActionImpl::description() const {
  return displayNameForActionType("TogglePreset") + ": " + preset_->name();
}

void TogglePresetActionImpl::press(Press press, double timestamp) {
  switch (press) {
    case Press::toggle:
      return preset_->remoteToggle(timestamp, kOwnFade);
    case Press::activate:
      return preset_->remoteActivate(timestamp, kOwnFade);
    case Press::deactivate:
      return preset_->remoteDeactivate(timestamp, kOwnFade);
  }
}

ToggleSequenceActionImpl::ToggleSequenceActionImpl(const Action& action, FeedbackChangeHandler handler)
    : ToggleSequenceActionImpl(action, sequenceOf(action), std::move(handler)) {}

ToggleSequenceActionImpl::ToggleSequenceActionImpl(const Action& action, std::shared_ptr<Sequence> sequence,
                                                   FeedbackChangeHandler handler)
    : ToggleActionImplBase(action.activationBehavior(), sequence, std::move(handler)),
      sequence_(std::move(sequence)) {}

std::string ToggleSequenceActionImpl::description() const {
  return displayNameForActionType("ToggleSequence") + ": " + sequence_->name();
}

void ToggleSequenceActionImpl::press(Press press, double timestamp) {
  switch (press) {
    case Press::toggle:
      return sequence_->remoteToggle(timestamp, kOwnFade);
    case Press::activate:
      return sequence_->remoteActivate(timestamp, kOwnFade);
    case Press::deactivate:
      return sequence_->remoteDeactivate(timestamp, kOwnFade);
  }
}

void registerExconActions() {
  ActionImplFactory::registerImplementation(ActionImplFactory::makeActionImplType("TogglePreset"),
                                            [](const Action& action, FeedbackChangeHandler handler) {
                                              return std::make_unique<TogglePresetActionImpl>(
                                                  action, std::move(handler));
                                            });
  ActionImplFactory::registerImplementation(ActionImplFactory::makeActionImplType("ToggleSequence"),
                                            [](const Action& action, FeedbackChangeHandler handler) {
                                              return std::make_unique<ToggleSequenceActionImpl>(
                                                  action, std::move(handler));
                                            });
}

}  // namespace tarnovel
