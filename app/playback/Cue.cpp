#include "app/playback/Cue.h"

#include "app/document/Document.h"
#include "app/document/FixturesStore.h"
#include "app/document/LiveArea.h"
#include "app/document/LivePages.h"
#include "app/document/ServiceSlot.h"
#include "app/document/ZQCanvas.h"
#include "app/document/ZQCuelistNode.h"
#include "app/document/ZQPresetListNode.h"
#include "app/playback/CueOutputController.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/Preset.h"
#include "app/playback/PresetVariants.h"
#include "app/playback/ProjectDisplayName.h"
#include "app/playback/Sequence.h"
#include "platform/archive/Archivable.h"
#include "platform/defaults/Defaults.h"
#include "platform/log/Assert.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include <algorithm>
#include <utility>

namespace tarnovel {

namespace {

constexpr std::string_view kChangeCueContentsActionName = "Cue-UndoAction-ChangeCueContents";

bool isContentObject(const ZQTreeNode& node) {
  return dynamic_cast<const Preset*>(&node) || dynamic_cast<const Sequence*>(&node);
}

std::shared_ptr<ZQPresetListNode> asContentObject(const std::shared_ptr<ZQTreeNode>& node) {
  if (!node || !isContentObject(*node)) return nullptr;
  return std::static_pointer_cast<ZQPresetListNode>(node);
}

std::string quotedName(const ZQTreeNode* node) {
  return node ? "\"" + node->name() + "\"" : "(null)";
}

std::string displayNameOrNull(const std::shared_ptr<Document>& document) {
  return projectDisplayName(document.get()).value_or("(null)");
}

bool contains(const Cue::Contents& contents, const ZQTreeNode* node) {
  return std::any_of(contents.begin(), contents.end(),
                     [node](const auto& entry) { return entry.get() == node; });
}

void postCueNotification(std::string_view name, const Cue* cue) {
  platform::NotificationCenter::defaultCenter().post(std::string(name), cue);
}

}  // namespace

void registerCueDefaults() {
  platform::Defaults::standard().registerDefaults(
      {{"DefaultCueHoldDuration", platform::DefaultsValue(-1.0)},
       {"DefaultCueFadeDuration", platform::DefaultsValue(0.5)},
       {"DefaultCueFadeInDuration", platform::DefaultsValue(0.5)},
       {"DefaultCueFadeOutDuration", platform::DefaultsValue(0.5)}});
}

void registerCueArchivedClasses() {
  registerPresetArchivedClasses();
  platform::ClassRegistry::shared().registerClass<Cue, ZQCueBase>("ZQCue");
}

// ---- Making

Cue::Cue()
    : fadeConfiguration_(FadeConfiguration::makeDefault(FadeConfiguration::risingLine())),
      fadeInConfiguration_(FadeConfiguration::makeDefault(FadeConfiguration::risingLine())),
      fadeOutConfiguration_(FadeConfiguration::makeDefault(FadeConfiguration::fallingLine())) {}

std::shared_ptr<Cue> Cue::sharedCue() const {
  return std::static_pointer_cast<Cue>(std::const_pointer_cast<ObservableObject>(shared_from_this()));
}

std::shared_ptr<Cue> Cue::make(const CopyOptions& options) {
  auto cue = std::make_shared<Cue>();
  cue->setUp(options);
  return cue;
}

void Cue::setUp(const CopyOptions& options) {
  auto group = ZQTreeNode::make<ZQRootPresetGroup>(options);
  group->setName(std::string(kCueOrphanPresetsGroupName));
  orphanPresetsGroup_ = std::move(group);
  orphanPresetsGroup_->setCue(sharedCue());
  if (copyOptionIsTrue(options, kCopyOptionThrowawayObjects)) return;

  auto self = sharedCue();
  {
    OutputControllerBoxes boxes;
    boxes.makeControllers(self, ControllerActivation::none);
    controllerForOutput_.setValue(boxes.output());
    controllerForPreview_.setValue(boxes.preview());
  }
  std::weak_ptr<Cue> weakSelf = self;
  auto getUndoManager = [weakSelf]() -> platform::UndoManager* {
    auto cue = weakSelf.lock();
    return cue ? cue->undoManager() : nullptr;
  };
  metaModifiers_->setGetUndoManager(getUndoManager);
  metaModifierDefaults_->setGetUndoManager(getUndoManager);
  observeSelf();
}

void Cue::installFadeConfigurationHooks() {
  std::weak_ptr<Cue> weakSelf = sharedCue();
  for (const auto& configuration : {fadeConfiguration_, fadeInConfiguration_, fadeOutConfiguration_}) {
    configuration->setGetUndoManager([weakSelf]() -> platform::UndoManager* {
      auto cue = weakSelf.lock();
      return cue ? cue->undoManager() : nullptr;
    });
    configuration->setChangeCallback([weakSelf] {
      if (auto cue = weakSelf.lock()) {
        cue->willChangeValueForKey("fadeCurves");
        cue->didChangeValueForKey("fadeCurves");
      }
    });
  }
}

void Cue::setFadeConfigurations(std::shared_ptr<FadeConfiguration> fade,
                                std::shared_ptr<FadeConfiguration> fadeIn,
                                std::shared_ptr<FadeConfiguration> fadeOut) {
  if (fade) fadeConfiguration_ = std::move(fade);
  if (fadeIn) fadeInConfiguration_ = std::move(fadeIn);
  if (fadeOut) fadeOutConfiguration_ = std::move(fadeOut);
}

std::shared_ptr<Cue> Cue::makeWithUserDefaults() {
  auto cue = make();
  auto& defaults = platform::Defaults::standard();
  cue->setHoldDuration(defaults.doubleForKey("DefaultCueHoldDuration"));
  cue->setFadeDuration(defaults.doubleForKey("DefaultCueFadeDuration"));
  cue->setFadeInDuration(defaults.doubleForKey("DefaultCueFadeInDuration"));
  cue->setFadeOutDuration(defaults.doubleForKey("DefaultCueFadeOutDuration"));
  // The timing preferences keep a built-in curve's identifier; one the
  // catalogue does not know keeps the straight line.
  auto catalogue = ServiceSlot<BuiltInFadeCurveCatalogue>::current();
  auto chosen = [&](std::string_view key) -> std::optional<Curve> {
    auto identifier = defaults.stringForKey(key);
    if (!identifier || !catalogue) return std::nullopt;
    return catalogue->curveWithIdentifier(*identifier);
  };
  if (auto curve = chosen("DefaultCueFadeCurve"))
    cue->fadeConfiguration_ = FadeConfiguration::makeDefault(*curve);
  if (auto curve = chosen("DefaultCueFadeInCurve"))
    cue->fadeInConfiguration_ = FadeConfiguration::makeDefault(*curve);
  if (auto curve = chosen("DefaultCueFadeOutCurve")) {
    auto configuration = FadeConfiguration::makeDefault(*curve);
    cue->fadeOutConfiguration_ =
        FadeConfiguration::make(FadeConfiguration::mirroredItems(configuration->items()));
  }
  cue->installFadeConfigurationHooks();
  return cue;
}

std::shared_ptr<Cue> Cue::makeCopy(const Cue& source, const CopyOptions& options) {
  auto copy = make(options);
  const bool throwaway = copyOptionIsTrue(options, kCopyOptionThrowawayObjects);
  const CuePresetNodesMap* map = nullptr;
  if (auto found = options.find(kCopyOptionCuePresetNodesMap); found != options.end())
    if (const auto* any = found->second.getIf<platform::AnyValue>()) map = any->get<CuePresetNodesMap>();

  Contents contents;
  for (const auto& node : source.contents()) {
    if (node->parentNode() == source.orphanPresetsGroup_) {
      auto duplicate = std::static_pointer_cast<ZQPresetListNode>(node->copyWithOptions(options));
      copy->orphanPresetsGroup_->insertChildNode(duplicate, copy->orphanPresetsGroup_->childNodes().size());
      contents.push_back(std::move(duplicate));
    } else if (map) {
      // A node the map lacks is left out of the copy.
      if (auto mapped = map->find(node.get()); mapped != map->end() && mapped->second)
        contents.push_back(mapped->second);
    } else {
      contents.push_back(node);
    }
  }
  if (copyOptionIsTrue(options, kCopyOptionKeepUUIDs)) copy->setUUID(source.uuid());

  copy->name_.setValue(source.name());
  copy->storeContents(std::move(contents));
  copy->setPriority(source.priority());
  copy->setHoldDuration(source.holdDuration());
  copy->fadeConfiguration_->setItems(source.fadeConfiguration_->items());
  copy->fadeInConfiguration_->setItems(source.fadeInConfiguration_->items());
  copy->fadeOutConfiguration_->setItems(source.fadeOutConfiguration_->items());
  copy->setFadeDuration(source.fadeDuration());
  copy->setFadeInDuration(source.fadeInDuration());
  copy->setFadeOutDuration(source.fadeOutDuration());
  copy->intensity_.setValue(source.intensity());
  copy->setIntensityFeatures(source.intensityFeatures());
  for (const MetaModifier modifier : allMetaModifiers())
    copy->metaModifiers_->setValue(source.metaModifiers_->storedValue(modifier), modifier);
  for (const MetaModifier modifier : allMetaModifiers())
    copy->metaModifierDefaults_->setValue(source.metaModifierDefaults_->storedValue(modifier), modifier);
  copy->setVisibleMetaModifiers(source.visibleMetaModifiers());
  copy->setActiveSpeedModifiers(source.activeSpeedModifiers());
  copy->activateAtStartup_ = source.activateAtStartup_;
  copy->activateAtShutdown_ = source.activateAtShutdown_;
  copy->requiresUnlockedApp_ = source.requiresUnlockedApp_;
  copy->excludeFromLiveTriggers_ = source.excludeFromLiveTriggers_;

  if (copyOptionIsTrue(options, kCopyOptionKeepActiveFlags)) {
    if (throwaway) {
      auto preview = source.controllerForPreview();
      copy->isActive_ = preview ? preview->isActive() : source.isActive_;
    } else {
      auto sourceOutput = source.controllerForOutput();
      auto sourcePreview = source.controllerForPreview();
      if (auto output = copy->controllerForOutput())
        output->setActive(sourceOutput && sourceOutput->isActive(), std::nullopt, std::nullopt);
      if (auto preview = copy->controllerForPreview())
        preview->setActive(sourcePreview && sourcePreview->isActive(), std::nullopt, std::nullopt);
    }
  }
  if (!throwaway) copy->installFadeConfigurationHooks();
  return copy;
}

std::shared_ptr<ZQCueBase> Cue::copyCue(const CopyOptions& options) const {
  return makeCopy(*this, options);
}

Cue::~Cue() {
  auto output = controllerForOutput_.value();
  auto preview = controllerForPreview_.value();
  if (output && preview) {
    output->detachFromOutputable();
    if (preview != output) preview->detachFromOutputable();
  }
  if (orphanPresetsGroup_) {
    orphanPresetsGroup_->setDocument(nullptr);
    // The cue's own presets leave its group with it (no undo: the cue is gone).
    for (const auto& node : contents_.value())
      if (node->parentNode() == orphanPresetsGroup_) node->removeFromParent();
  }
  contents_.setValue({});
  selfObservations_.clear();
}

// ---- Controllers

std::vector<CueOutputControllerInterface*> Cue::cueControllers() const {
  std::vector<CueOutputControllerInterface*> controllers;
  auto output = controllerForOutput();
  auto preview = controllerForPreview();
  if (!output || !preview) return controllers;
  if (auto* controller = dynamic_cast<CueOutputControllerInterface*>(output.get()))
    controllers.push_back(controller);
  if (preview != output)
    if (auto* controller = dynamic_cast<CueOutputControllerInterface*>(preview.get()))
      controllers.push_back(controller);
  return controllers;
}

// ---- Setters

void Cue::setName(std::string name) {
  willChangeValueForKey("name");
  name_.setValue(std::move(name));
  didChangeValueForKey("name");
  postCueNotification(kCueNameDidChangeNotification, this);
}

void Cue::setPriority(std::int64_t priority) {
  const std::int64_t old = priority_.value();
  setAtomic("priority", priority_, priority);
  if (old != priority)
    for (auto* controller : cueControllers()) controller->updatePriority();
}

void Cue::setIntensity(double intensity) {
  const double old = intensity_.value();
  if (intensity == old) return;
  willChangeValueForKey("intensity");
  intensity_.setValue(intensity);
  didChangeValueForKey("intensity");
  if (!changedKeysDuringUndoCoalescing_) changedKeysDuringUndoCoalescing_.emplace();
  if (!changedKeysDuringUndoCoalescing_->contains("intensity")) {
    if (auto* undo = undoManager()) {
      undo->registerUndo<Cue>(sharedCue(), [old](Cue& cue) { (void)cue.setValue("intensity", old); });
      changedKeysDuringUndoCoalescing_->insert("intensity");
    }
  }
  for (auto* controller : cueControllers()) controller->updateIntensity();
  postCueNotification(kCueIntensityDidChangeNotification, this);
}

void Cue::setIntensityFeatures(std::optional<std::set<std::string>> features) {
  setAtomic("intensityFeatures", intensityFeatures_, std::move(features));
  for (auto* controller : cueControllers()) controller->updateIntensityFeatures();
}

void Cue::setExcludeFromLiveTriggers(bool exclude) {
  changeProperty("excludeFromLiveTriggers", excludeFromLiveTriggers_, exclude);
  postCueNotification(kCueLiveTriggersExclusionDidChangeNotification, this);
}

void Cue::setVisibleMetaModifiers(std::set<MetaModifier> modifiers) {
  willChangeValueForKey("visibleMetaModifiers");
  auto old = visibleMetaModifiers_.value();
  if (auto* undo = undoManager())
    undo->registerUndo<Cue>(sharedCue(), [old](Cue& cue) { cue.setVisibleMetaModifiers(old); });
  visibleMetaModifiers_.setValue(std::move(modifiers));
  const std::set<MetaModifier> all(allMetaModifiers().begin(), allMetaModifiers().end());
  for (auto* controller : cueControllers()) {
    controller->updateActiveModifiers();
    controller->applyModifierValues(all);
  }
  didChangeValueForKey("visibleMetaModifiers");
}

void Cue::setActiveSpeedModifiers(std::set<Modifier> modifiers) {
  willChangeValueForKey("activeSpeedModifiers");
  auto old = activeSpeedModifiers_.value();
  if (auto* undo = undoManager())
    undo->registerUndo<Cue>(sharedCue(), [old](Cue& cue) { cue.setActiveSpeedModifiers(old); });
  activeSpeedModifiers_.setValue(std::move(modifiers));
  // Only the controller that serves the preview drives the speed widget.
  const auto preview = controllerForPreview();
  for (auto* controller : cueControllers()) {
    if (controller != dynamic_cast<CueOutputControllerInterface*>(preview.get())) continue;
    controller->updateActiveModifiers();
    controller->applyModifierValues({MetaModifier::speed});
  }
  didChangeValueForKey("activeSpeedModifiers");
}

std::expected<void, platform::Error> Cue::setNilValueForKey(std::string_view key) {
  if (key == "priority") return setValue("priority", std::int64_t{5});
  if (key == "intensity") return setValue("intensity", 1.0);
  if (key == "fadeInDuration" || key == "fadeOutDuration") return setValue(key, 0.0);
  return ZQCueBase::setNilValueForKey(key);
}

void Cue::endUndoCoalescing() {
  changedKeysDuringUndoCoalescing_.reset();
  metaModifiers_->endUndoCoalescing();
  metaModifierDefaults_->endUndoCoalescing();
}

// ---- Contents

void Cue::setContents(Contents contents) {
  const Contents old = contents_.value();
  if (auto* undo = undoManager())
    undo->registerUndo<Cue>(sharedCue(), [old](Cue& cue) { cue.setContents(old); });
  willChangeValueForKey("contents");
  contents_.setValue(contents);
  didChangeValueForKey("contents");

  Contents added, removed;
  for (const auto& node : contents)
    if (!contains(old, node.get()) && !contains(added, node.get())) added.push_back(node);
  for (const auto& node : old)
    if (!contains(contents, node.get()) && !contains(removed, node.get())) removed.push_back(node);
  if (added.empty() && removed.empty()) return;

  const auto cueDocument = document();
  if (cueDocument) {
    for (const auto& node : added) {
      const auto nodeDocument = node->document();
      if (nodeDocument == cueDocument) continue;
      const auto parent = node->parentNode();
      platform::softAssert(false, "A preset or sequence named", quotedName(node.get()),
                           "(parent is " + quotedName(parent.get()) + ")", "has been added to cue",
                           "\"" + description() + "\"", "whose document",
                           "(" + displayNameOrNull(nodeDocument), "does not match the cue's",
                           "(" + displayNameOrNull(cueDocument) + "!");
    }
  }
  auto* undo = undoManager();
  if (!undo || !(undo->isUndoing() || undo->isRedoing())) {
    for (const auto& node : removed)
      if (node->parentNode() == orphanPresetsGroup_) node->removeFromParent();
  }
  if (auto* button = dynamic_cast<CueButtonInterface*>(this->button().get())) button->updateAutoColor();
  for (auto* controller : cueControllers()) controller->updateSubcontrollers();
}

void Cue::changeContents(Contents contents) {
  setContents(std::move(contents));
  if (auto* undo = undoManager())
    undo->setActionName(platform::localizedString(kChangeCueContentsActionName));
}

std::shared_ptr<Preset> Cue::adHocPreset(bool create) {
  for (const auto& node : contents_.value())
    if (auto preset = std::dynamic_pointer_cast<Preset>(node);
        preset && preset->parentNode() == orphanPresetsGroup_)
      return preset;
  if (!create) return nullptr;
  auto preset = Preset::make();
  preset->setName(std::string(kCueAdHocPresetName));
  orphanPresetsGroup_->insertChildNode(preset, 0);
  Contents contents = contents_.value();
  contents.insert(contents.begin(), preset);
  setContents(std::move(contents));
  return preset;
}

std::shared_ptr<PresetInterface> Cue::adHocPreset() const {
  return const_cast<Cue*>(this)->adHocPreset(false);
}

Cue::Contents Cue::contentObjectsFromPresetListNodes(const Nodes& nodes) {
  Contents flattened;
  const auto flatten = [&flattened](const auto& self, const Nodes& list) -> void {
    for (const auto& node : list) {
      if (auto object = asContentObject(node))
        flattened.push_back(std::move(object));
      else if (dynamic_cast<const ZQPresetGroup*>(node.get()))
        self(self, node->childNodes());
    }
  };
  flatten(flatten, nodes);
  return flattened;
}

Cue::Contents Cue::displacedContentObjects(const ZQTreeNode& object) {
  Contents displaced;
  if (dynamic_cast<const Preset*>(&object)) {
    const auto parent = object.parentNode();
    if (auto sequence = std::dynamic_pointer_cast<Sequence>(parent)) {
      displaced.push_back(sequence);
    } else if (auto group = std::dynamic_pointer_cast<ZQPresetGroup>(parent);
               group && group->presetsAreMutuallyExclusive()) {
      for (const auto& child : group->childNodes())
        if (std::dynamic_pointer_cast<Preset>(child))
          displaced.push_back(std::static_pointer_cast<ZQPresetListNode>(child));
    }
  } else if (dynamic_cast<const Sequence*>(&object)) {
    for (const auto& child : object.childNodes())
      if (auto node = std::dynamic_pointer_cast<ZQPresetListNode>(child))
        displaced.push_back(std::move(node));
  }
  return displaced;
}

void Cue::addContentObjects(const Nodes& objects) {
  if (std::any_of(objects.begin(), objects.end(),
                  [](const auto& node) { return !node || !isContentObject(*node); }))
    return;
  Contents contents = contents_.value();
  bool appended = false;
  for (const auto& node : objects) {
    if (contains(contents, node.get())) continue;
    contents.push_back(std::static_pointer_cast<ZQPresetListNode>(node));
    appended = true;
  }
  if (!appended) return;
  changeContents(contents);

  Contents displaced;
  for (const auto& node : objects)
    for (auto& other : displacedContentObjects(*node))
      if (!contains(displaced, other.get())) displaced.push_back(std::move(other));
  std::erase_if(displaced, [&objects](const auto& node) {
    return std::any_of(objects.begin(), objects.end(), [&node](const auto& given) { return given == node; });
  });
  Contents remaining;
  for (const auto& node : contents)
    if (!contains(displaced, node.get())) remaining.push_back(node);
  if (remaining.size() != contents.size()) changeContents(std::move(remaining));
}

void Cue::removeContentObjects(const Nodes& objects) {
  Contents contents = contents_.value();
  const std::size_t count = contents.size();
  std::erase_if(contents, [&objects](const auto& node) {
    return std::any_of(objects.begin(), objects.end(), [&node](const auto& given) { return given == node; });
  });
  if (contents.size() == count) return;
  changeContents(std::move(contents));
}

void Cue::verifyContents() const {
  const auto cueDocument = document();
  for (const auto& node : contents_.value()) {
    const auto nodeDocument = node->document();
    if (nodeDocument == cueDocument) continue;
    const auto parent = node->parentNode();
    platform::softAssert(
        false, "Preset or sequence", quotedName(node.get()), "in cue", "\"" + description() + "\"",
        "has document", displayNameOrNull(nodeDocument), "(parent is",
        quotedName(parent.get()) + "), but the cue's document is " + displayNameOrNull(cueDocument) + "!");
  }
}

std::unordered_set<platform::UUID> Cue::affectedFixtureIDs() const {
  std::unordered_set<platform::UUID> fixtureIDs;
  for (const auto& node : contents_.value()) {
    if (auto* outputable = dynamic_cast<const Outputable*>(node.get())) {
      auto ids = outputable->affectedFixtureIDs();
      fixtureIDs.insert(ids.begin(), ids.end());
    }
  }
  return fixtureIDs;
}

bool Cue::containsBeatControlledObject() const {
  for (const auto& node : contents_.value()) {
    if (auto* preset = dynamic_cast<const Preset*>(node.get()); preset && preset->isBeatControlled())
      return true;
    if (auto* sequence = dynamic_cast<const Sequence*>(node.get()); sequence && sequence->isBeatControlled())
      return true;
  }
  return false;
}

bool Cue::needsSpeedControlMigration() const {
  for (const auto& node : contents_.value()) {
    if (auto* sequence = dynamic_cast<const Sequence*>(node.get()); sequence && !sequence->isBeatControlled())
      return true;
    if (auto* preset = dynamic_cast<const Preset*>(node.get());
        preset && preset->allowsSpeedControlBeforeVersion2_8())
      return true;
  }
  return false;
}

// ---- Owners

std::shared_ptr<Document> Cue::document() const {
  if (auto panel = controlPanel(); panel && button()) return panel->document();
  if (button()) return nullptr;
  if (auto node = this->node()) return node->document();
  return nullptr;
}

std::shared_ptr<ZQLivePageBase> Cue::controlPanel() const {
  if (auto button = this->button()) {
    auto* cueButton = dynamic_cast<CueButtonInterface*>(button.get());
    auto canvas = cueButton ? cueButton->canvas() : nullptr;
    return canvas ? canvas->controlPanel() : nullptr;
  }
  if (auto node = this->node()) {
    auto cuelist = node->cuelist();
    auto* playback = dynamic_cast<CuelistPlaybackInterface*>(cuelist.get());
    auto canvas = playback ? playback->controlPanelCanvas() : nullptr;
    return canvas ? canvas->controlPanel() : nullptr;
  }
  return nullptr;
}

platform::UndoManager* Cue::undoManager() const {
  auto document = this->document();
  return document ? document->undoManager() : nullptr;
}

std::shared_ptr<Outputable> Cue::parentOutputable() const {
  if (auto button = this->button()) {
    if (auto* cueButton = dynamic_cast<CueButtonInterface*>(button.get())) {
      if (auto cluster = cueButton->cluster()) return cluster;
      if (auto frame = cueButton->frame()) return frame;
    }
    return controlPanel();
  }
  if (auto node = this->node()) return node->cuelist();
  return nullptr;
}

void Cue::observeSelf() {
  using platform::ObservingOptions;
  const auto placement = [this](const platform::KeyValueChange&) { ownerPlacementDidChange(); };
  const auto ownersDocument = [this](const platform::KeyValueChange& change) {
    if (change.isPrior)
      willChangeValueForKey("document");
    else
      didChangeValueForKey("document");
  };
  selfObservations_.push_back(observe("button.canvas.controlPanel", ObservingOptions::none, placement));
  selfObservations_.push_back(
      observe("button.canvas.controlPanel.document", ObservingOptions::prior, ownersDocument));
  selfObservations_.push_back(observe("node.cuelist", ObservingOptions::none, placement));
  selfObservations_.push_back(observe("node.document", ObservingOptions::prior, ownersDocument));
  selfObservations_.push_back(observe("document", ObservingOptions::none,
                                      [this](const platform::KeyValueChange&) { documentDidChange(); }));
  isObservingSelf_ = true;
}

void Cue::ownerPlacementDidChange() {
  auto parent = parentOutputable();
  const auto relink = [&parent](OutputController& controller) {
    auto outputable = controller.outputable();
    controller.setParentController(
        outputable && parent ? parent->controllerForDesignation(controller.designation()) : nullptr);
    controller.attachMixerSourceToParent();
  };
  auto output = controllerForOutput();
  auto preview = controllerForPreview();
  if (!output || !preview) return;
  relink(*output);
  if (preview != output) relink(*preview);
}

void Cue::documentDidChange() {
  auto document = this->document();
  orphanPresetsGroup_->setDocument(document);
  verifyFixturesObserver_.remove();
  if (!document) return;
  std::weak_ptr<Cue> weakSelf = sharedCue();
  verifyFixturesObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      std::string(kDocumentVerifyFixturesNotification), document, [weakSelf](const platform::Notification&) {
        if (auto cue = weakSelf.lock()) cue->verifyContents();
      });
}

void Cue::migrateSpeedControl() {
  if (!didMigrateSpeedControl_) return;
  if (auto button = this->button()) {
    auto* cueButton = dynamic_cast<CueButtonInterface*>(button.get());
    if (!cueButton || cueButton->type() != 1) return;
  } else if (node()) {
    if (metaModifiers_->value(MetaModifier::speed) != 1.0) return;
  } else {
    return;
  }
  auto visible = visibleMetaModifiers();
  visible.erase(MetaModifier::speed);
  setVisibleMetaModifiers(std::move(visible));
  metaModifiers_->setValue(1.0, MetaModifier::speed);
}

// ---- Undo and keys

std::vector<std::string> Cue::keysToObserveForUndo() const {
  return {"name",
          "priority",
          "holdDuration",
          "fadeDuration",
          "fadeInDuration",
          "fadeOutDuration",
          "intensityFeatures",
          "activateAtStartup",
          "activateAtShutdown",
          "requiresUnlockedApp",
          "excludeFromLiveTriggers"};
}

std::optional<std::string> Cue::classLocalizedUndoActionNameForKey(std::string_view keyPath) const {
  return platform::localizedString(keyPath == "name" ? "Cue-UndoAction-name" : "Cue-UndoAction-CueOptions");
}

const platform::ObservableClass& Cue::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<Cue, ZQCueBase>("ZQCue")
          .property<std::string>(
              "name", [](const Cue& cue) { return cue.name(); },
              [](Cue& cue, std::string name) { cue.setName(std::move(name)); })
          .readOnly<platform::UUID>("UUID", [](const Cue& cue) { return cue.uuid(); })
          .property("priority", &Cue::priority, &Cue::setPriority)
          .property("holdDuration", &Cue::holdDuration, &Cue::setHoldDuration)
          .property("fadeDuration", &Cue::fadeDuration, &Cue::setFadeDuration)
          .property("fadeInDuration", &Cue::fadeInDuration, &Cue::setFadeInDuration)
          .property("fadeOutDuration", &Cue::fadeOutDuration, &Cue::setFadeOutDuration)
          .property("intensity", &Cue::intensity, &Cue::setIntensity)
          .property("intensityFeatures", &Cue::intensityFeatures, &Cue::setIntensityFeatures)
          .property("activateAtStartup", &Cue::activateAtStartup, &Cue::setActivateAtStartup)
          .property("activateAtShutdown", &Cue::activateAtShutdown, &Cue::setActivateAtShutdown)
          .property("requiresUnlockedApp", &Cue::requiresUnlockedApp, &Cue::setRequiresUnlockedApp)
          .property("excludeFromLiveTriggers", &Cue::excludeFromLiveTriggers,
                    &Cue::setExcludeFromLiveTriggers)
          .readOnly<std::shared_ptr<Document>>("document", [](const Cue& cue) { return cue.document(); })
          .readOnly<std::shared_ptr<ZQRootPresetGroup>>(
              "orphanPresetsGroup", [](const Cue& cue) { return cue.orphanPresetsGroup(); });
  return description;
}

}  // namespace tarnovel
