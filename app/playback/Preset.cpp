#include "app/playback/Preset.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "app/document/PayloadDataMigration.h"
#include "app/document/PayloadStoreUpkeep.h"
#include "app/document/ServiceSlot.h"
#include "app/document/ZQCueBase.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/PresetContentIcon.h"
#include "app/playback/PresetServices.h"
#include "app/playback/PresetVariants.h"
#include "app/playback/Sequence.h"
#include "platform/dispatch/Queue.h"
#include "platform/log/Assert.h"
#include "platform/undo/UndoManager.h"

#include <cmath>

namespace tarnovel {

namespace {

std::unordered_set<platform::UUID> projectFixtureIDs(const Document& document) {
  std::unordered_set<platform::UUID> ids;
  if (const auto& store = document.fixtures())
    for (const auto& fixture : store->allFixtures()) ids.insert(fixture->uuid());
  return ids;
}

// Whether a parameter value reads as true: a number that is not zero, or a
// text that begins with a digit other than 0 or with y, Y, t or T.
bool readsAsTrue(const platform::ArchiveValue& value) {
  if (value.isNumber()) {
    auto number = value.doubleValue();
    return number && *number != 0;
  }
  if (const std::string* text = value.stringValue()) {
    std::size_t start = text->find_first_not_of(" \t\n\r");
    if (start == std::string::npos) return false;
    std::size_t position = start;
    if ((*text)[position] == '+' || (*text)[position] == '-') ++position;
    while (position < text->size() && (*text)[position] == '0') ++position;
    if (position < text->size()) {
      const char c = (*text)[position];
      if (c >= '1' && c <= '9') return true;
    }
    const char first = (*text)[start];
    return first == 'y' || first == 'Y' || first == 't' || first == 'T';
  }
  return false;
}

// Whether a value can be read as a boolean at all.
bool isBooleanReadable(const platform::ArchiveValue& value) {
  return value.isNumber() || value.stringValue() != nullptr;
}

}  // namespace

std::shared_ptr<Preset> Preset::make(const CopyOptions& options) {
  return makeOf<Preset>(options);
}

Preset::Preset() = default;

Preset::~Preset() {
  controllers_.detachControllers();
  documentObservation_.invalidate();
  sequenceFadeCurvesObservation_.invalidate();
  if (auto store = fpStore_.value(); store && store->isMutable()) {
    store->setGetUndoManager({});
    store->setChangeNotifier({});
    store->setSpeculator({});
  }
}

std::shared_ptr<Preset> Preset::sharedPreset() const {
  return std::static_pointer_cast<Preset>(std::const_pointer_cast<ObservableObject>(shared_from_this()));
}

// ---- Set-up and copying

void Preset::setUp(const CopyOptions& options) {
  ZQPresetListNode::setUp(options);
  if (!fadeConfiguration_) fadeConfiguration_ = FadeConfiguration::makeDefault();
  // A decoded preset has its store already.
  if (!fpStore_.value()) installContentStore(PersistentFPStore::make(usesMutableContentStore()));
  attachContentStore(fpStore());
  finishSetUp(options);
}

void Preset::finishSetUp(const CopyOptions& options) {
  if (copyOptionIsTrue(options, kCopyOptionThrowawayObjects)) {
    updateBeatControlled();
    return;
  }
  controllers_.makeControllers(sharedPreset(), ControllerActivation::none);
  documentObservation_ = observe("document", platform::ObservingOptions::none,
                                 [this](const platform::KeyValueChange&) { documentDidChange(); });
  sequenceFadeCurvesObservation_ = observe("sequence.fadeCurves", platform::ObservingOptions::prior,
                                           [this](const platform::KeyValueChange& change) {
                                             if (change.isPrior)
                                               willChangeValueForKey("fadeCurves");
                                             else
                                               didChangeValueForKey("fadeCurves");
                                           });
  isObservingSelf_ = true;
  hookFadeConfiguration();
  updateBeatControlled();
}

void Preset::hookFadeConfiguration() {
  std::weak_ptr<Preset> weakSelf = sharedPreset();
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

void Preset::copyFieldsTo(ZQTreeNode& copy, const CopyOptions& options) const {
  ZQPresetListNode::copyFieldsTo(copy, options);
  auto& target = static_cast<Preset&>(copy);
  auto store = PersistentFPStore::copy(fpStore(), target.usesMutableContentStore());
  target.detachContentStore();
  target.installContentStore(store);
  target.attachContentStore(store);
  target.setHoldDuration(holdDuration_);
  target.setFadeDuration(fadeDuration_);
  target.fadeConfiguration_->setItems(fadeConfiguration_->items());
  target.setLength(length_);
  if (copyOptionIsTrue(options, kCopyOptionKeepActiveFlags)) {
    if (copyOptionIsTrue(options, kCopyOptionThrowawayObjects)) {
      auto preview = controllerForPreview();
      target.isActive_ = preview ? preview->isActive() : isActive_;
    } else {
      auto sourceOutput = controllerForOutput();
      auto sourcePreview = controllerForPreview();
      if (auto output = target.controllerForOutput())
        output->setActive(sourceOutput && sourceOutput->isActive(), std::nullopt, std::nullopt);
      if (auto preview = target.controllerForPreview())
        preview->setActive(sourcePreview && sourcePreview->isActive(), std::nullopt, std::nullopt);
    }
  }
  target.updateBeatControlled();
}

// ---- Timing

void Preset::setFadeDuration(double seconds) {
  willChangeValueForKey("fadeCurves");
  changeProperty("fadeDuration", fadeDuration_, seconds);
  // Without a fade time of its own a preset has the default curves.
  if (seconds < 0)
    fadeConfiguration_->setItems({FadeConfiguration::Item::make(FadeConfiguration::risingLine())});
  didChangeValueForKey("fadeCurves");
}

std::shared_ptr<FadeConfiguration> Preset::effectiveFadeConfiguration() const {
  auto sequence = this->sequence();
  if (sequence && (!sequence->allowsIndividualFadeTimes() || fadeDuration_ < 0))
    return sequence->fadeConfiguration();
  return fadeConfiguration_;
}

double Preset::effectiveHoldDuration() const {
  if (holdDuration_ >= 0) return holdDuration_;
  if (auto sequence = this->sequence()) return sequence->holdDuration();
  return 0;
}

double Preset::effectiveFadeDuration() const {
  auto sequence = this->sequence();
  if (!sequence) return fadeDuration_;
  if (sequence->allowsIndividualFadeTimes() && fadeDuration_ >= 0) return fadeDuration_;
  return sequence->fadeDuration();
}

bool Preset::isLocked() const {
  auto sequence = this->sequence();
  return sequence && sequence->isLocked();
}

// ---- Place in the tree

std::shared_ptr<ZQPresetGroup> Preset::group() const {
  return std::dynamic_pointer_cast<ZQPresetGroup>(parentNode());
}

std::shared_ptr<Sequence> Preset::sequence() const {
  return std::dynamic_pointer_cast<Sequence>(parentNode());
}

std::shared_ptr<ZQCueBase> Preset::parentCue() const {
  auto root = std::dynamic_pointer_cast<ZQRootPresetGroup>(parentNode());
  return root ? root->cue() : nullptr;
}

void Preset::setParentNode(const std::shared_ptr<ZQTreeNode>& parent) {
  if (parent == parentNode()) return;
  willChangeValueForKey("group");
  willChangeValueForKey("sequence");
  ZQPresetListNode::setParentNode(parent);
  didChangeValueForKey("sequence");
  didChangeValueForKey("group");
}

void Preset::documentDidChange() {
  auto store = fpStore();
  if (store->isMutable()) store->breakUndoCoalescing();
  if (auto document = this->document()) {
    if (store->isMutable()) store->matchFixtures(projectFixtureIDs(*document));
    if (document->isReadingDocument()) migrateLegacyBeamContainers(*document);
  }
  updateParentControllers();
}

void Preset::migrateLegacyBeamContainers(const Document& document) {
  if (!document.creatorVersionIsBefore3_2()) return;
  auto working = PersistentFPStore::copy(fpStore(), true);
  tarnovel::migrateLegacyBeamContainers(document, *working);
  auto migrated = PersistentFPStore::copy(working, usesMutableContentStore());
  detachContentStore();
  installContentStore(migrated);
  attachContentStore(migrated);
}

std::shared_ptr<Outputable> Preset::parentOutputable() const {
  return document();
}

void Preset::setControllerForPreview(std::shared_ptr<OutputController> controller) {
  controllers_.setPreview(std::move(controller));
}

bool Preset::archivedActiveState() const {
  auto preview = controllerForPreview();
  return preview ? preview->isActive() : isActive_;
}

// ---- Beat flags

void Preset::updateBeatControlled() {
  bool beatControlled = false;
  bool speedControllable = false;
  for (const auto& effect : fpStore()->effects()) {
    if (effect->extent().isEmpty() || effect->effectClass() == EffectClass::fanning) continue;
    auto value = effectParameterValueOrDefault(*effect, "beatControlled");
    const bool isTrue = value && isBooleanReadable(*value) && readsAsTrue(*value);
    if (isTrue)
      beatControlled = true;
    else
      speedControllable = true;
  }
  isBeatControlled_ = beatControlled;
  allowsSpeedControlBeforeVersion2_8_ = speedControllable;
}

// ---- Icon

void Preset::setCustomIconImage(std::shared_ptr<const PresetIcon> icon) {
  changeProperty("customIconImage", customIconImage_, std::move(icon));
}

PresetIcon Preset::iconImage() const {
  return customIconImage_ ? *customIconImage_ : PresetIcon::named("PresetList/Preset");
}

std::optional<std::string> Preset::iconImageName() const {
  if (!customIconImage_) return "PresetList/Preset";
  if (customIconImage_->kind == PresetIcon::Kind::namedImage) return customIconImage_->imageName;
  return std::nullopt;
}

void Preset::updateIconImage() {
  // The content is taken here, on the main thread; the rendering reads only
  // it, the project's fixture table and the fixtures' specs.
  std::weak_ptr<Document> weakDocument = document();
  std::weak_ptr<Preset> weakSelf = sharedPreset();
  auto store = fpStore();
  platform::Scheduler& scheduler = presetsScheduler();
  scheduler.globalQueue(platform::QoS::background)->async([weakSelf, weakDocument, store, &scheduler] {
    auto icon = renderContentIcon(store, weakDocument.lock());
    scheduler.mainQueue()->async([weakSelf, icon = std::move(icon), store] {
      auto self = weakSelf.lock();
      // A newer content has its own rendering on the way.
      if (self && self->fpStore() == store) self->setCustomIconImage(icon);
    });
  });
}

// ---- Content store

void Preset::attachContentStore(const std::shared_ptr<PersistentFPStore>& store) {
  if (!store->isMutable()) return;
  std::weak_ptr<Preset> weakSelf = sharedPreset();
  store->setGetUndoManager([weakSelf]() -> platform::UndoManager* {
    auto self = weakSelf.lock();
    return self ? self->undoManager() : nullptr;
  });
  store->setChangeNotifier([weakSelf](const PersistentFPStore::Change& change) {
    if (auto self = weakSelf.lock()) self->contentStoreDidChange(change);
  });
  store->setSpeculator([weakSelf](const platform::UUID& fixtureID) -> std::shared_ptr<const FixtureSpec> {
    auto self = weakSelf.lock();
    auto fixture = self ? self->projectFixture(fixtureID) : nullptr;
    return fixture ? fixture->spec() : nullptr;
  });
  if (auto document = this->document()) store->matchFixtures(projectFixtureIDs(*document));
}

void Preset::detachContentStore() {
  auto store = fpStore();
  if (store->isMutable()) store->compactStorage();
  if (platform::UndoManager* undo = undoManager()) {
    std::weak_ptr<Preset> weakSelf = sharedPreset();
    undo->registerUndo(this, [weakSelf, store] {
      if (auto self = weakSelf.lock()) self->restoreContentStore(store);
    });
  }
  if (store->isMutable()) {
    store->setGetUndoManager({});
    store->setChangeNotifier({});
    store->setSpeculator({});
  }
}

void Preset::restoreContentStore(const std::shared_ptr<PersistentFPStore>& store) {
  detachContentStore();
  installContentStore(store);
  attachContentStore(store);
}

void Preset::registerNoteContentChangedUndo() {
  if (platform::UndoManager* undo = undoManager()) {
    std::weak_ptr<Preset> weakSelf = sharedPreset();
    undo->registerUndo(this, [weakSelf] {
      if (auto self = weakSelf.lock()) self->noteContentChanged();
    });
  }
}

void Preset::setContentStore(const PresetInterface& source, PersistentFPStore::EffectsMap* effectsMap) {
  registerNoteContentChangedUndo();
  PersistentFPStore::EffectsMap local;
  auto copy =
      PersistentFPStore::copy(source.fpStore(), usesMutableContentStore(), effectsMap ? *effectsMap : local);
  detachContentStore();
  installContentStore(copy);
  attachContentStore(copy);
  noteContentChanged();
}

void Preset::noteContentChanged() {
  if (platform::UndoManager* undo = undoManager()) {
    std::weak_ptr<Preset> weakSelf = sharedPreset();
    // Undoing registers the announcement for the way back.
    undo->registerUndo(this, [weakSelf] {
      if (auto self = weakSelf.lock()) self->registerNoteContentChangedUndo();
    });
  }
  updateIconImage();
  updateBeatControlled();
  notifyChangeTrackers(ContentChange::everything());
}

void Preset::contentStoreDidChange(const PersistentFPStore::Change& change) {
  if (!usesMutableContentStore())
    platform::fatal("A preset with an immutable content store was told of a change of its store.");
  if (change.kind == PersistentFPStore::Change::Kind::effects) {
    notifyChangeTrackers(ContentChange::effects());
    return;
  }
  auto fixture = projectFixture(change.fixtureID);
  if (!fixture) return;
  updateBeatControlled();
  notifyChangeTrackers(ContentChange::property(std::move(fixture), change.feature));
}

std::expected<void, TarnovelError> Preset::adoptContentWithFixtureMapping(
    const Preset& source, const std::map<platform::UUID, platform::UUID>& mapping) {
  auto document = this->document();
  if (!document)
    return std::unexpected(TarnovelError::internalInconsistency("Preset not associated with a document!"));
  auto sourceStore = source.fpStore();
  auto adopt = [&](PersistentFPStore& target) -> std::expected<void, platform::Error> {
    if (auto adopted = adoptDataOfFixture(target, sourceStore, *document, mapping); !adopted)
      return std::unexpected(
          TarnovelError::fpAdoptionError(tarnovel::description(adopted.error())).toError());
    return {};
  };
  if (!fpStore()->isMutable()) {
    // A plain preset takes the content over through an editing copy: one
    // content replacement, one undo step.
    auto done = performEdit([&](MutablePreset& copy) { return adopt(*copy.fpStore()); });
    if (!done) return std::unexpected(TarnovelError::fpAdoptionError(done.error().localizedDescription));
    return {};
  }
  registerNoteContentChangedUndo();
  auto adopted = adopt(*fpStore());
  noteContentChanged();
  if (!adopted) return std::unexpected(TarnovelError::fpAdoptionError(adopted.error().localizedDescription));
  return {};
}

std::shared_ptr<Fixture> Preset::projectFixture(const platform::UUID& fixtureID) const {
  auto document = this->document();
  return document ? document->fixtureWithID(fixtureID) : nullptr;
}

Preset::ContainersByFixture Preset::containersByFixture() const {
  ContainersByFixture result;
  auto document = this->document();
  if (!document || !document->fixtures()) return result;
  const auto fixtures = document->fixtures()->fixturesByID();
  for (const auto& [fixtureID, container] : fpStore()->allContainers())
    if (auto found = fixtures.find(fixtureID); found != fixtures.end())
      result.emplace_back(found->second, container);
  return result;
}

std::unordered_set<platform::UUID> Preset::affectedFixtureIDs() const {
  std::unordered_set<platform::UUID> ids;
  for (const auto& [fixtureID, container] : fpStore()->allContainers()) ids.insert(fixtureID);
  return ids;
}

// ---- Change trackers

const std::shared_ptr<ChangeTrackersManager>& Preset::changeTrackersManager() {
  if (!changeTrackersManager_)
    changeTrackersManager_ = std::make_shared<ChangeTrackersManager>(presetsScheduler());
  return changeTrackersManager_;
}

ChangeTrackersManager::Token Preset::addChangeTracker(ChangeTrackersManager::Tracker tracker) {
  return changeTrackersManager()->addChangeTracker(std::move(tracker));
}

void Preset::removeChangeTracker(ChangeTrackersManager::Token token) {
  changeTrackersManager()->removeChangeTracker(token);
}

void Preset::notifyChangeTrackers(ContentChange change) {
  // Without a manager nobody registered a tracker.
  if (changeTrackersManager_) changeTrackersManager_->notify(std::move(change));
}

// ---- Variants

void Preset::takeOverForDuplicate(const Preset& source, bool withActiveStates) {
  if (auto store = fpStore(); store->isMutable()) {
    store->setGetUndoManager({});
    store->setChangeNotifier({});
  }
  setName(source.name());
  auto copy = PersistentFPStore::copy(source.fpStore(), usesMutableContentStore());
  detachContentStore();
  installContentStore(copy);
  attachContentStore(copy);
  holdDuration_ = source.holdDuration_;
  fadeDuration_ = source.fadeDuration_;
  fadeConfiguration_->setItems(source.fadeConfiguration_->items());
  length_ = source.length_;
  if (!withActiveStates) {
    updateBeatControlled();
    return;
  }
  const double now = modelNow();
  auto sourceOutput = source.controllerForOutput();
  auto sourcePreview = source.controllerForPreview();
  if (auto output = controllerForOutput())
    output->setActive(sourceOutput && sourceOutput->isActive(), now, std::nullopt);
  if (auto preview = controllerForPreview())
    preview->setActive(sourcePreview && sourcePreview->isActive(), now, std::nullopt);
  updateBeatControlled();
}

void Preset::installSnapshot(std::span<const PersistentFPSnapshotSource* const> states) {
  if (auto store = fpStore(); store->isMutable()) {
    store->setGetUndoManager({});
    store->setChangeNotifier({});
  }
  auto store = PersistentFPStore::makeFromFixtureStates(states, usesMutableContentStore());
  detachContentStore();
  installContentStore(store);
  attachContentStore(store);
}

// ---- Undo and key-based access

std::vector<std::string> Preset::keysToObserveForUndo() const {
  auto keys = ZQPresetListNode::keysToObserveForUndo();
  keys.insert(keys.end(), {"holdDuration", "fadeDuration", "length"});
  return keys;
}

std::expected<void, platform::Error> Preset::setNilValueForKey(std::string_view key) {
  if (key == "holdDuration") {
    setHoldDuration(0);
    return {};
  }
  if (key == "fadeDuration") {
    setFadeDuration(0);
    return {};
  }
  if (key == "length") {
    setLength(-1);
    return {};
  }
  return ZQPresetListNode::setNilValueForKey(key);
}

const platform::ObservableClass& Preset::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<Preset, ZQPresetListNode>("ZQPreset")
          .property("holdDuration", &Preset::holdDuration, &Preset::setHoldDuration)
          .property("fadeDuration", &Preset::fadeDuration, &Preset::setFadeDuration)
          .property("length", &Preset::length, &Preset::setLength)
          .property("isBeatControlled", &Preset::isBeatControlled, &Preset::setIsBeatControlled)
          .readOnly<std::shared_ptr<const PresetIcon>>(
              "customIconImage", [](const Preset& preset) { return preset.customIconImage(); })
          .readOnly<std::shared_ptr<ZQPresetGroup>>("group",
                                                    [](const Preset& preset) { return preset.group(); })
          .readOnly<std::shared_ptr<Sequence>>("sequence",
                                               [](const Preset& preset) { return preset.sequence(); })
          .readOnly("effectiveHoldDuration", &Preset::effectiveHoldDuration)
          .readOnly("effectiveFadeDuration", &Preset::effectiveFadeDuration)
          .readOnly("effectiveLength", &Preset::effectiveLength)
          .readOnly("isLocked", &Preset::isLocked)
          .dependsOn("effectiveHoldDuration", {"sequence.holdDuration", "holdDuration"})
          .dependsOn("effectiveFadeDuration",
                     {"sequence.allowsIndividualFadeTimes", "sequence.fadeDuration", "fadeDuration"})
          .dependsOn("effectiveLength", {"length"})
          .dependsOn("isLocked", {"sequence.isLocked"});
  return description;
}

}  // namespace tarnovel
