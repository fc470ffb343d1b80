#include "app/engine/OutputControllers.h"

#include "FPStorage/LiveFixtureState.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "app/document/DetachedPresetsStore.h"
#include "app/document/Document.h"
#include "app/document/FixedOutputable.h"
#include "app/document/LiveArea.h"
#include "app/document/LivePages.h"
#include "app/document/PresetInterfaces.h"
#include "app/document/PresetList.h"
#include "app/document/ZQCueBase.h"
#include "app/document/ZQPresetListNode.h"
#include "app/engine/CalibrationController.h"
#include "app/engine/FallbackMixerSource.h"
#include "app/engine/Mixer.h"
#include "app/engine/OutputControllerKinds.h"
#include "app/engine/OutputSession.h"
#include "app/playback/CueOutputController.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/Sequence.h"
#include "platform/defaults/Defaults.h"
#include "platform/log/Assert.h"
#include "platform/notify/NotificationCenter.h"

#include <fmt/format.h>

#include <mutex>
#include <vector>

namespace tarnovel {

namespace {

constexpr std::string_view kMasterIntensityKey = "MasterIntensity";

FadeCurves fadeCurvesOf(const FadeCurveItem& item) {
  FadeCurves curves;
  curves.items.push_back(FadeConfiguration::Item{item.id, FadeItemCriteria::empty(), item.curve});
  return curves;
}

std::string designationText(OutputDesignation designation) {
  return designation == OutputDesignation::preview ? "preview" : "output";
}

}  // namespace

// ---- The shared base

std::shared_ptr<MixerSource> mixerSourceOf(const OutputController* controller) {
  const auto* holder = dynamic_cast<const MixerSourceHolder*>(controller);
  return holder ? holder->mixerSource() : nullptr;
}

template <class Interface>
AbstractOutputControllerOf<Interface>::AbstractOutputControllerOf(
    std::shared_ptr<OutputEngine> engine, const std::shared_ptr<Outputable>& outputable,
    OutputDesignation designation, std::shared_ptr<MixerSource> mixerSource)
    : engine_(std::move(engine)),
      outputable_(outputable),
      designation_(designation),
      mixerSource_(std::move(mixerSource)) {}

template <class Interface>
void AbstractOutputControllerOf<Interface>::onMixingQueue(
    std::move_only_function<void(AbstractOutputControllerOf&)> work) {
  auto self = this->shared_from_this();
  engine_->mixingQueue()->async([self, work = std::move(work)]() mutable { work(*self); });
}

template <class Interface>
void AbstractOutputControllerOf<Interface>::attachMixerSourceToParent() {
  onMixingQueue([](AbstractOutputControllerOf& self) {
    const auto& source = self.mixerSource_;
    if (auto super = std::dynamic_pointer_cast<CompositeMixerSource>(source->supersource()))
      super->removeSubsource(source);
    auto parent = self.parentController_.lock();
    if (!parent) return;
    auto composite = std::dynamic_pointer_cast<CompositeMixerSource>(mixerSourceOf(parent.get()));
    if (!composite) platform::fatal("The parent controller's mixer source is not a composite mixer source.");
    // A source that joins a running session (a page, a cue or its contents
    // made after the last reset) gets the session's bookkeeping first, or
    // its changes would never be seen by its parent's mix.
    if (auto session = OutputSession::current()) source->prepareForSession(*session);
    composite->addSubsource(source);
  });
}

template <class Interface>
MixerSource::StateChangeParameters AbstractOutputControllerOf<Interface>::stateChangeParameters(
    double) const {
  MixerSource::StateChangeParameters parameters;
  parameters.fadeParameters.curves = FadeCurves::defaultFadeIn();
  return parameters;
}

template <class Interface>
void AbstractOutputControllerOf<Interface>::setActive(bool active, std::optional<double> time,
                                                      std::optional<FadeParameters> fade) {
  std::optional<double> duration;
  std::optional<FadeCurves> curves;
  if (fade) {
    duration = fade->duration;
    curves = fadeCurvesOf(fade->item);
  }
  switchActive(active, time.value_or(engine_->wallNow()), duration, std::move(curves), false);
}

template <class Interface>
bool AbstractOutputControllerOf<Interface>::switchActive(bool active, double t,
                                                         std::optional<double> fadeDuration,
                                                         std::optional<FadeCurves> curves, bool cancelFades) {
  bool changed = isActive_.exchange(active) != active;
  if (!changed) return false;
  auto parameters = stateChangeParameters(t);
  if (fadeDuration) parameters.fadeParameters.duration = *fadeDuration;
  if (curves) parameters.fadeParameters.curves = std::move(*curves);
  parameters.fadeParameters.cancelFades = cancelFades;
  double duration = parameters.fadeParameters.duration;
  onMixingQueue([active, parameters = std::move(parameters), t](AbstractOutputControllerOf& self) {
    self.mixerSource_->setActive(active, parameters, t);
  });
  if (active) activationTime_.store(t);
  activeStateDidChange(t);
  if (designation_ == OutputDesignation::output) applyHueFadeDuration(duration);
  return true;
}

template <class Interface>
void AbstractOutputControllerOf<Interface>::setActiveSyncingFrom(bool active,
                                                                 const AbstractOutputControllerOf& other,
                                                                 double time) {
  bool changed = isActive_.exchange(active) != active;
  auto otherSource = other.mixerSource_;
  onMixingQueue(
      [otherSource](AbstractOutputControllerOf& self) { self.mixerSource_->takeOverState(*otherSource); });
  activationTime_.store(other.activationTime_.load());
  if (changed) activeStateDidChange(time);
}

template <class Interface>
void AbstractOutputControllerOf<Interface>::activeStateDidChange(double) {
  auto outputable = this->outputable();
  if (!outputable) return;
  if (outputable->controllerForPreview().get() != static_cast<const OutputController*>(this)) return;
  platform::NotificationCenter::defaultCenter().post("outputableObjectActiveStateDidChange", outputable);
}

template <class Interface>
void AbstractOutputControllerOf<Interface>::applyHueFadeDuration(double duration) {
  auto outputable = this->outputable();
  auto session = OutputSession::current();
  if (!outputable || !session) return;
  auto ids = outputable->affectedFixtureIDs();
  if (ids.empty()) return;
  std::vector<platform::UUID> list(ids.begin(), ids.end());
  session->outputStatesStore().setFixtureFadeDuration(list, description(), duration);
}

template <class Interface>
std::shared_ptr<OutputController> AbstractOutputControllerOf<Interface>::copyForDesignation(
    OutputDesignation designation) const {
  auto outputable = this->outputable();
  if (!outputable) platform::fatal("copyForDesignation on a controller whose outputable has gone.");
  auto copy = makeSameKind(designation);
  if (outputable->controllerForDesignation(designation_).get() ==
      static_cast<const OutputController*>(this)) {
    auto parent = parentController();
    auto parentOutputable = parent ? parent->outputable() : nullptr;
    if (parentOutputable) {
      copy->setParentController(parentOutputable->controllerForDesignation(designation));
      copy->attachMixerSourceToParent();
    }
  }
  return copy;
}

template <class Interface>
void AbstractOutputControllerOf<Interface>::detachFromOutputable() {
  onMixingQueue([](AbstractOutputControllerOf& self) {
    if (auto super = std::dynamic_pointer_cast<CompositeMixerSource>(self.mixerSource_->supersource()))
      super->removeSubsource(self.mixerSource_);
  });
  outputable_.reset();
}

template <class Interface>
std::string AbstractOutputControllerOf<Interface>::description() const {
  auto outputable = this->outputable();
  if (!outputable) return fmt::format("<{} zombie>", runtimeName());
  return fmt::format("<{}: \"{}\" [{}]>", runtimeName(), prettyDescription(), designationText(designation_));
}

template class AbstractOutputControllerOf<OutputController>;
template class AbstractOutputControllerOf<DocumentOutputControllerInterface>;
template class AbstractOutputControllerOf<CueOutputControllerInterface>;
template class AbstractOutputControllerOf<CuelistOutputControllerInterface>;
template class AbstractOutputControllerOf<PresetOutputControllerInterface>;
template class AbstractOutputControllerOf<SequenceOutputControllerInterface>;

// ---- The document's controller

std::shared_ptr<DocumentOutputController> DocumentOutputController::make(
    std::shared_ptr<OutputEngine> engine, const std::shared_ptr<Outputable>& document,
    OutputDesignation designation) {
  if (!std::dynamic_pointer_cast<Document>(document))
    platform::fatal("A document output controller was made for an object that is no document.");
  auto controller =
      std::make_shared<DocumentOutputController>(PassKey{}, std::move(engine), document, designation);
  // Output stays dark until the output coordinator raises the system master.
  controller->onMixingQueue([](AbstractOutputControllerOf& self) {
    auto& source = static_cast<DocumentOutputController&>(self).documentSource_;
    if (auto* modifiers = source->localModifiers()) modifiers->setValue(0.0, Modifier::intensity);
  });
  return controller;
}

DocumentOutputController::DocumentOutputController(PassKey, std::shared_ptr<OutputEngine> engine,
                                                   const std::shared_ptr<Outputable>& document,
                                                   OutputDesignation designation)
    : AbstractOutputControllerOf(std::move(engine), document, designation, DocumentMixerSource::make()),
      documentSource_(std::static_pointer_cast<DocumentMixerSource>(mixerSource())) {}

std::shared_ptr<AbstractOutputControllerOf<DocumentOutputControllerInterface>>
DocumentOutputController::makeSameKind(OutputDesignation designation) const {
  return make(engine(), outputable(), designation);
}

double DocumentOutputController::systemMasterIntensity() const {
  std::lock_guard guard(systemMasterIntensityLock_);
  return systemMasterIntensity_;
}

void DocumentOutputController::setSystemMasterIntensity(double intensity) {
  setSystemMasterIntensity(intensity, engine()->wallNow());
}

void DocumentOutputController::setSystemMasterIntensity(double intensity, double time) {
  {
    std::lock_guard guard(systemMasterIntensityLock_);
    if (systemMasterIntensity_ == intensity) return;
    systemMasterIntensity_ = intensity;
  }
  forwardSystemMasterIntensity(time);
  if (isPreviewControllerOfDocument())
    platform::NotificationCenter::defaultCenter().post("systemMasterIntensityChangedNotification",
                                                       static_cast<const OutputController*>(this));
}

void DocumentOutputController::forwardSystemMasterIntensity(double time) {
  onMixingQueue([time](AbstractOutputControllerOf& base) {
    auto& self = static_cast<DocumentOutputController&>(base);
    double value = self.systemMasterIntensity();
    bool on = value > 0;
    bool faded = self.designation() == OutputDesignation::output || value == 0;
    self.documentSource_->masterIntensityManager().setSystemMaster(on, faded, time);
  });
}

double DocumentOutputController::userMasterIntensity() const {
  std::lock_guard guard(userMasterIntensityLock_);
  return userMasterIntensity_;
}

void DocumentOutputController::setUserMasterIntensity(double intensity) {
  {
    std::lock_guard guard(userMasterIntensityLock_);
    if (userMasterIntensity_ == intensity) return;
    userMasterIntensity_ = intensity;
  }
  forwardUserMasterIntensity();
  platform::Defaults::standard().setDouble(kMasterIntensityKey, intensity);
  if (isPreviewControllerOfDocument())
    platform::NotificationCenter::defaultCenter().post("userMasterIntensityChangedNotification",
                                                       static_cast<const OutputController*>(this));
}

void DocumentOutputController::restoreUserMasterIntensity(double intensity) {
  {
    std::lock_guard guard(userMasterIntensityLock_);
    userMasterIntensity_ = intensity;
  }
  forwardUserMasterIntensity();
}

void DocumentOutputController::forwardUserMasterIntensity() {
  onMixingQueue([](AbstractOutputControllerOf& base) {
    auto& self = static_cast<DocumentOutputController&>(base);
    self.documentSource_->masterIntensityManager().setUserMasterIntensity(self.userMasterIntensity());
  });
}

bool DocumentOutputController::isPreviewControllerOfDocument() const {
  auto document = outputable();
  return document && document->controllerForPreview().get() == static_cast<const OutputController*>(this);
}

std::shared_ptr<OutputController> DocumentOutputController::copyForDesignation(
    OutputDesignation designation) const {
  auto base = AbstractOutputControllerOf::copyForDesignation(designation);
  auto copy = std::static_pointer_cast<DocumentOutputController>(base);
  double system = systemMasterIntensity();
  double user = userMasterIntensity();
  copy->onMixingQueue([system, user](AbstractOutputControllerOf& base) {
    auto& self = static_cast<DocumentOutputController&>(base);
    {
      std::lock_guard guard(self.systemMasterIntensityLock_);
      self.systemMasterIntensity_ = system;
    }
    {
      std::lock_guard guard(self.userMasterIntensityLock_);
      self.userMasterIntensity_ = user;
    }
    auto& manager = self.documentSource_->masterIntensityManager();
    manager.setSystemMaster(system > 0, false, 0);
    manager.setUserMasterIntensity(user);
  });
  copy->setActive(isActive(), activationTime(), std::nullopt);
  return copy;
}

bool DocumentOutputController::copyMixerOutput(OutputSession& session, const MixingTree& tree) {
  auto* store = documentSource_->outputStore();
  if (!store) return false;
  auto& states = designation() == OutputDesignation::preview ? session.previewStatesStore()
                                                             : session.outputStatesStore();
  auto& dirty = documentSource_->dirtyFeaturesTracker();
  for (const auto& spec : tree.fixtureSpecsExcludingDisabled) {
    std::int64_t index = spec->index();
    MixerOutput& output = store->output(index);
    FeatureMask changed = dirty.dirtyFeatures(index);
    if (changed == 0) continue;
    dirty.clearDirtyFeatures(index);
    // A feature missing from a layout is the spec's fault, reported there;
    // the other fixtures still get their frame.
    (void)states.stateAtIndex(static_cast<std::size_t>(index))
        .updateFromContainer(changed, *output.container);
  }
  return true;
}

void DocumentOutputController::applyPreviewState(DocumentOutputController& preview) {
  if (designation() != OutputDesignation::output || preview.designation() != OutputDesignation::preview)
    platform::fatal("applyPreviewState needs the output controller and the preview controller.");
  auto document = std::dynamic_pointer_cast<Document>(outputable());
  if (!document) return;
  auto root = document->presetList()->rootPresetGroup();
  if (!root) platform::fatal("The document's preset list has no root group.");
  root->enumerateDescendingNodes([](ZQTreeNode& node, bool&) {
    Outputable::applyPreviewStateToOutput(dynamic_cast<const Outputable*>(&node));
  });
  document->detachedPresets()->applyPreviewOverridesToOutput();
  const auto& liveArea = document->liveArea();
  auto output =
      liveArea ? std::dynamic_pointer_cast<PreviewStateApplying>(liveArea->controllerForOutput()) : nullptr;
  auto livePreview = liveArea ? liveArea->controllerForPreview() : nullptr;
  if (!output || !livePreview) platform::fatal("The live area has no output or preview controller.");
  output->applyPreviewState(*livePreview);
  setUserMasterIntensity(preview.userMasterIntensity());
}

void DocumentOutputController::restoreCuesFromOutput() {
  auto document = std::dynamic_pointer_cast<Document>(outputable());
  auto page = document && document->liveArea() ? document->liveArea()->selectedControlPanelIfAny() : nullptr;
  if (!page) return;
  bool stop = false;
  page->enumerateCues(
      [this](ZQCueBase& cue, bool&) {
        auto controller = std::dynamic_pointer_cast<LiveStateWritingBack>(cue.controllerForOutput());
        if (!controller) return;
        engine()->mixingQueue()->async([controller] { controller->writeBackLiveState(); });
      },
      stop);
}

// ---- Live area and fallback

std::shared_ptr<FixedCompositeOutputController> FixedCompositeOutputController::make(
    std::shared_ptr<OutputEngine> engine, const std::shared_ptr<Outputable>& outputable,
    OutputDesignation designation, Kind kind) {
  return std::make_shared<FixedCompositeOutputController>(PassKey{}, std::move(engine), outputable,
                                                          designation, kind);
}

namespace {
std::shared_ptr<MixerSource> makeFixedSource(FixedCompositeOutputController::Kind kind) {
  if (kind == FixedCompositeOutputController::Kind::fallback) return std::make_shared<FallbackMixerSource>();
  return CompositeMixerSource::make(false, MixingMode::weightedAverage, true, {40, 0});
}
}  // namespace

FixedCompositeOutputController::FixedCompositeOutputController(PassKey, std::shared_ptr<OutputEngine> engine,
                                                               const std::shared_ptr<Outputable>& outputable,
                                                               OutputDesignation designation, Kind kind)
    : AbstractOutputControllerOf(std::move(engine), outputable, designation, makeFixedSource(kind)),
      kind_(kind) {}

std::string FixedCompositeOutputController::prettyDescription() const {
  return kind_ == Kind::liveArea ? "Live Area" : "Fallback Values";
}

std::shared_ptr<OutputController> FixedCompositeOutputController::copyForDesignation(
    OutputDesignation designation) const {
  auto copy = std::static_pointer_cast<FixedCompositeOutputController>(
      AbstractOutputController::copyForDesignation(designation));
  copy->setActiveSyncingFrom(isActive(), *this, activationTime());
  return copy;
}

void FixedCompositeOutputController::applyPreviewState(OutputController& preview) {
  if (kind_ != Kind::liveArea || designation() != OutputDesignation::output ||
      preview.designation() != OutputDesignation::preview)
    platform::fatal("applyPreviewState needs the live area's output and preview controllers.");
  auto liveArea = std::dynamic_pointer_cast<LiveArea>(outputable());
  auto page = liveArea ? liveArea->selectedControlPanelIfAny() : nullptr;
  if (!page) platform::fatal("Taking blind mode live needs a selected live page.");
  auto output = page->controllerForOutput();
  auto pagePreview = page->controllerForPreview();
  // Pages get their controllers from the playback controllers; a page
  // without them has nothing in the output to carry over.
  if (!output || !pagePreview) return;
  if (auto applying = std::dynamic_pointer_cast<PreviewStateApplying>(output))
    applying->applyPreviewState(*pagePreview);
  else
    Outputable::applyPreviewStateToOutput(page.get());
}

std::string FixedCompositeOutputController::runtimeName() const {
  return kind_ == Kind::liveArea ? "Tarnovel.LiveAreaController" : "Tarnovel.FallbackController";
}

std::shared_ptr<AbstractOutputController> FixedCompositeOutputController::makeSameKind(
    OutputDesignation designation) const {
  auto copy = make(engine(), outputable(), designation, kind_);
  return copy;
}

// ---- Factory

std::shared_ptr<DocumentOutputController> documentOutputController(const Document& document,
                                                                   OutputDesignation designation) {
  return std::dynamic_pointer_cast<DocumentOutputController>(document.controllerForDesignation(designation));
}

std::shared_ptr<OutputController> EngineOutputControllerFactory::makeController(
    const std::shared_ptr<Outputable>& outputable, OutputDesignation designation) {
  if (std::dynamic_pointer_cast<Document>(outputable))
    return DocumentOutputController::make(engine_, outputable, designation);
  if (std::dynamic_pointer_cast<LiveArea>(outputable))
    return FixedCompositeOutputController::make(engine_, outputable, designation,
                                                FixedCompositeOutputController::Kind::liveArea);
  if (auto fixed = std::dynamic_pointer_cast<FixedOutputable>(outputable);
      fixed && fixed->kind() == FixedOutputable::Kind::fallback)
    return FixedCompositeOutputController::make(engine_, outputable, designation,
                                                FixedCompositeOutputController::Kind::fallback);
  if (std::dynamic_pointer_cast<FixedOutputable>(outputable))
    return CalibrationController::make(engine_, outputable, designation);
  for (auto maker : outputControllerMakers())
    if (auto controller = maker(engine_, outputable, designation)) return controller;
  return nullptr;
}

}  // namespace tarnovel
