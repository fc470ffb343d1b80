#include "app/playback/Sequence.h"

#include "app/document/Document.h"
#include "app/document/LiveArea.h"
#include "app/document/ServiceSlot.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/Preset.h"
#include "app/playback/RemoteSwitching.h"
#include "platform/defaults/Defaults.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"

#include <algorithm>

namespace tarnovel {

namespace {

template <class T>
T heldInRange(std::string_view what, const std::string& name, T value, T lowest, T highest) {
  const T held = std::clamp(value, lowest, highest);
  if (held != value)
    platform::Logger::main().error("*** WARNING: The {} {} of the sequence \"{}\" is out of range; it is {}.",
                                   what, value, name, held);
  return held;
}

}  // namespace

std::shared_ptr<Sequence> Sequence::make(const CopyOptions& options) {
  auto sequence = ZQTreeNode::make<Sequence>(options);
  // Only new sequences take the default curve of the settings.
  if (auto name = platform::Defaults::standard().stringForKey("DefaultSequenceStepFadeCurve"))
    if (auto catalogue = ServiceSlot<BuiltInFadeCurveCatalogue>::current())
      if (auto curve = catalogue->curveWithIdentifier(*name))
        sequence->setFadeConfiguration(FadeConfiguration::makeDefault(*curve));
  return sequence;
}

Sequence::Sequence()
    : holdDuration_(platform::Defaults::standard().doubleForKey("DefaultSequenceStepHoldDuration")),
      fadeDuration_(platform::Defaults::standard().doubleForKey("DefaultSequenceStepFadeDuration")) {}

Sequence::~Sequence() {
  auto output = controllers_.output();
  auto preview = controllers_.preview();
  if (output && preview) {
    output->setActive(false, std::nullopt, std::nullopt);
    if (preview != output) preview->setActive(false, std::nullopt, std::nullopt);
  }
  controllers_.detachControllers();
}

std::shared_ptr<Sequence> Sequence::sharedSequence() const {
  return std::static_pointer_cast<Sequence>(std::const_pointer_cast<ObservableObject>(shared_from_this()));
}

// ---- Set-up and copying

void Sequence::setUp(const CopyOptions& options) {
  ZQPresetGroup::setUp(options);
  if (!fadeConfiguration_) fadeConfiguration_ = FadeConfiguration::makeDefault();
  finishSetUp(options);
}

void Sequence::finishSetUp(const CopyOptions& options) {
  if (copyOptionIsTrue(options, kCopyOptionThrowawayObjects)) return;
  auto self = sharedSequence();
  {
    OutputControllerBoxes boxes;
    boxes.makeControllers(self, ControllerActivation::none);
    setControllerForOutput(boxes.output());
    setControllerForPreview(boxes.preview());
  }
  std::weak_ptr<Sequence> weakSelf = self;
  metaModifiers_->setGetUndoManager([weakSelf]() -> platform::UndoManager* {
    auto sequence = weakSelf.lock();
    return sequence ? sequence->undoManager() : nullptr;
  });
  documentObservation_ =
      observe("document", platform::ObservingOptions::prior, [this](const platform::KeyValueChange& change) {
        if (change.isPrior) {
          willChangeValueForKey("undoManager");
          return;
        }
        updateParentControllers();
        didChangeValueForKey("undoManager");
      });
  isObservingSelf_ = true;
  hookFadeConfiguration();
}

void Sequence::hookFadeConfiguration() {
  if (!isObservingSelf_) return;
  std::weak_ptr<Sequence> weakSelf = sharedSequence();
  fadeConfiguration_->setGetUndoManager([weakSelf]() -> platform::UndoManager* {
    auto self = weakSelf.lock();
    return self ? self->undoManager() : nullptr;
  });
  fadeConfiguration_->setChangeCallback([weakSelf] {
    if (auto self = weakSelf.lock()) {
      self->willChangeValueForKey("fadeCurves");
      self->didChangeValueForKey("fadeCurves");
    }
  });
}

void Sequence::setFadeConfiguration(std::shared_ptr<FadeConfiguration> configuration) {
  willChangeValueForKey("fadeCurves");
  fadeConfiguration_ = std::move(configuration);
  hookFadeConfiguration();
  didChangeValueForKey("fadeCurves");
}

void Sequence::copyFieldsTo(ZQTreeNode& copy, const CopyOptions& options) const {
  ZQPresetGroup::copyFieldsTo(copy, options);
  auto& target = static_cast<Sequence&>(copy);
  target.setRepeatCount(repeatCount_);
  target.setFreezesAtEnd(freezesAtEnd_);
  target.setIsReversed(isReversed_);
  target.setIsAutoreversing(isAutoreversing_);
  target.setIsRandom(isRandom_);
  for (auto metaModifier : allMetaModifiers())
    target.metaModifiers_->setValue(metaModifiers_->storedValue(metaModifier), metaModifier);
  target.setBeatMultiplier(beatMultiplier_);
  target.setBeatQuantum(beatQuantum_);
  target.setBeatOffset(beatOffset_);
  target.setHoldDuration(holdDuration_);
  target.setFadeDuration(fadeDuration_);
  // A configuration of its own holding copies of the items, hooked to the
  // copy: sharing the source's object would link the two sequences' curves.
  target.setFadeConfiguration(FadeConfiguration::make(fadeConfiguration_->items()));
  target.setAllowsIndividualFadeTimes(allowsIndividualFadeTimes_);
  target.setIsBeatControlled(isBeatControlled_);
  target.setSmoothesFixtureMovements(smoothesFixtureMovements_);
  target.setUsesConstantFixtureMovementVelocity(usesConstantFixtureMovementVelocity_);
  if (copyOptionIsTrue(options, kCopyOptionKeepActiveFlags)) {
    if (copyOptionIsTrue(options, kCopyOptionThrowawayObjects)) {
      target.isActive_ = archivedActiveState();
      return;
    }
    auto sourceOutput = controllerForOutput();
    auto sourcePreview = controllerForPreview();
    if (auto output = target.controllerForOutput())
      output->setActive(sourceOutput && sourceOutput->isActive(), std::nullopt, std::nullopt);
    if (auto preview = target.controllerForPreview())
      preview->setActive(sourcePreview && sourcePreview->isActive(), std::nullopt, std::nullopt);
  }
}

// ---- Options

void Sequence::setBeatMultiplier(std::uint64_t ticks) {
  changeProperty(
      "beatMultiplier", beatMultiplier_,
      heldInRange("beat multiplier", name(), ticks, kMinimumBeatMultiplier, kMaximumBeatMultiplier));
  retimeControllers();
}

void Sequence::setBeatQuantum(std::uint64_t units) {
  changeProperty("beatQuantum", beatQuantum_,
                 heldInRange("beat quantum", name(), units, std::uint64_t{0}, kMaximumBeatQuantum));
}

void Sequence::setBeatOffset(std::int64_t beats) {
  changeProperty("beatOffset", beatOffset_,
                 heldInRange("beat offset", name(), beats, std::int64_t{0}, kMaximumBeatOffset));
}

void Sequence::setIsBeatControlled(bool beatControlled) {
  changeProperty("beatControlled", isBeatControlled_, beatControlled);
  retimeControllers();
}

void Sequence::retimeControllers() {
  forEachController([](OutputController& controller) {
    if (auto* sequenceController = dynamic_cast<SequenceOutputControllerInterface*>(&controller))
      sequenceController->sequenceBeatTimingDidChange();
  });
}

// ---- Derived

bool Sequence::isLocked() const {
  auto preview = controllerForPreview();
  return preview && preview->isActive();
}

SequenceIcon Sequence::icon() const {
  auto pick = [&](const char* random, const char* autoreversing, const char* reversed, const char* plain) {
    if (isRandom_) return random;
    if (autoreversing && isAutoreversing_) return autoreversing;
    return isReversed_ ? reversed : plain;
  };
  if (repeatCount_ == 1)
    return {pick("PresetList/SequenceRandom", nullptr, "PresetList/SequenceRev1", "PresetList/Sequence1")};
  if (repeatCount_ == 0)
    return {pick("PresetList/SequenceRandom", "PresetList/SequenceAutorevInf", "PresetList/SequenceRevInf",
                 "PresetList/SequenceInf")};
  SequenceIcon icon{pick("PresetList/SequenceRandomN", "PresetList/SequenceAutorevN",
                         "PresetList/SequenceRevN", "PresetList/SequenceN")};
  icon.badge = repeatCount_ >= 0 && repeatCount_ <= 9 ? std::to_string(repeatCount_) : "N";
  icon.badgeLowered = isAutoreversing_ && !isRandom_;
  return icon;
}

std::vector<std::shared_ptr<Preset>> Sequence::steps() const {
  std::vector<std::shared_ptr<Preset>> presets;
  for (const auto& child : childNodes())
    if (auto preset = std::dynamic_pointer_cast<Preset>(child)) presets.push_back(std::move(preset));
  return presets;
}

bool Sequence::archivedActiveState() const {
  auto preview = controllerForPreview();
  return preview ? preview->isActive() : isActive_;
}

void Sequence::noteChildNodesChanged() {
  ZQPresetGroup::noteChildNodesChanged();
  tellControllersAboutSteps();
}

void Sequence::tellControllersAboutSteps() {
  ZQTreeNode::Children former;
  for (const auto& step : observedSteps_)
    if (auto node = step.lock()) former.push_back(std::move(node));
  const ZQTreeNode::Children& current = childNodes();
  forEachController([&](OutputController& controller) {
    if (auto* sequenceController = dynamic_cast<SequenceOutputControllerInterface*>(&controller))
      sequenceController->sequenceStepsDidChange(former, current);
  });
  observedSteps_.assign(current.begin(), current.end());
}

// ---- Remote switching

void Sequence::remoteActivate(double activationTime, double fadeDuration) {
  remoteSwitch(static_cast<int>(RemoteSwitch::activate), activationTime, fadeDuration);
}

void Sequence::remoteDeactivate(double activationTime, double fadeDuration) {
  remoteSwitch(static_cast<int>(RemoteSwitch::deactivate), activationTime, fadeDuration);
}

void Sequence::remoteToggle(double activationTime, double fadeDuration) {
  remoteSwitch(static_cast<int>(RemoteSwitch::toggle), activationTime, fadeDuration);
}

void Sequence::remoteSwitch(int operation, double activationTime, double fadeDuration) {
  auto self = sharedSequence();
  switchRemotely(
      static_cast<RemoteSwitch>(operation), controllerForPreview(), activationTime, fadeDuration,
      [self] { return self->fadeConfiguration(); },
      [self, operation, activationTime, fadeDuration] {
        self->remoteSwitch(operation, activationTime, fadeDuration);
      });
}

// ---- Outputable

void Sequence::setControllerForOutput(std::shared_ptr<OutputController> controller) {
  controllers_.setOutput(std::move(controller));
}

void Sequence::setControllerForPreview(std::shared_ptr<OutputController> controller) {
  willChangeValueForKey("controllerForPreview");
  controllers_.setPreview(std::move(controller));
  didChangeValueForKey("controllerForPreview");
}

std::shared_ptr<Outputable> Sequence::parentOutputable() const {
  return document();
}

std::unordered_set<platform::UUID> Sequence::affectedFixtureIDs() const {
  std::unordered_set<platform::UUID> ids;
  for (const auto& child : childNodes()) {
    auto* preset = dynamic_cast<Preset*>(child.get());
    if (!preset) platform::fatal("A step of the sequence \"" + name() + "\" is no preset.");
    for (const auto& [fixtureID, container] : preset->fpStore()->allContainers()) ids.insert(fixtureID);
  }
  return ids;
}

// ---- Undo and key-based access

std::vector<std::string> Sequence::keysToObserveForUndo() const {
  auto keys = ZQPresetGroup::keysToObserveForUndo();
  keys.insert(keys.end(),
              {"repeatCount", "freezesAtEnd", "reversed", "autoreversing", "random", "beatMultiplier",
               "beatQuantum", "beatOffset", "holdDuration", "fadeDuration", "allowsIndividualFadeTimes",
               "beatControlled", "smoothesFixtureMovements", "usesConstantFixtureMovementVelocity"});
  return keys;
}

std::optional<std::string> Sequence::classLocalizedUndoActionNameForKey(std::string_view) const {
  return platform::localizedString("UndoAction-SequenceOptions");
}

std::expected<void, platform::Error> Sequence::setNilValueForKey(std::string_view key) {
  if (key == "repeatCount") {
    setRepeatCount(0);
    return {};
  }
  if (key == "holdDuration") {
    setHoldDuration(1.0);
    return {};
  }
  if (key == "fadeDuration") {
    setFadeDuration(0.0);
    return {};
  }
  return ZQPresetGroup::setNilValueForKey(key);
}

const platform::ObservableClass& Sequence::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<Sequence, ZQPresetGroup>("ZQSequence")
          .property("repeatCount", &Sequence::repeatCount, &Sequence::setRepeatCount)
          .property("freezesAtEnd", &Sequence::freezesAtEnd, &Sequence::setFreezesAtEnd)
          .property("reversed", &Sequence::isReversed, &Sequence::setIsReversed)
          .property("autoreversing", &Sequence::isAutoreversing, &Sequence::setIsAutoreversing)
          .property("random", &Sequence::isRandom, &Sequence::setIsRandom)
          .property("beatMultiplier", &Sequence::beatMultiplier, &Sequence::setBeatMultiplier)
          .property("beatQuantum", &Sequence::beatQuantum, &Sequence::setBeatQuantum)
          .property("beatOffset", &Sequence::beatOffset, &Sequence::setBeatOffset)
          .property("holdDuration", &Sequence::holdDuration, &Sequence::setHoldDuration)
          .property("fadeDuration", &Sequence::fadeDuration, &Sequence::setFadeDuration)
          .property("allowsIndividualFadeTimes", &Sequence::allowsIndividualFadeTimes,
                    &Sequence::setAllowsIndividualFadeTimes)
          .property("beatControlled", &Sequence::isBeatControlled, &Sequence::setIsBeatControlled)
          .property("smoothesFixtureMovements", &Sequence::smoothesFixtureMovements,
                    &Sequence::setSmoothesFixtureMovements)
          .property("usesConstantFixtureMovementVelocity", &Sequence::usesConstantFixtureMovementVelocity,
                    &Sequence::setUsesConstantFixtureMovementVelocity)
          .readOnly<std::shared_ptr<platform::ObservableObject>>(
              "controllerForPreview",
              [](const Sequence& sequence) {
                return std::dynamic_pointer_cast<platform::ObservableObject>(sequence.controllerForPreview());
              })
          .readOnly("isLocked", &Sequence::isLocked)
          .dependsOn("isLocked", {"controllerForPreview.isActive"});
  return description;
}

}  // namespace tarnovel
