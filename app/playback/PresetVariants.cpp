#include "app/playback/PresetVariants.h"

#include "FPAggregators/FixtureRefs.h"
#include "FPAggregators/OverridesNotifier.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "app/document/ArchivedClasses.h"
#include "app/document/CurrentProject.h"
#include "app/document/DetachedPresetsStore.h"
#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "app/document/ServiceSlot.h"
#include "app/playback/HighlightModePreset.h"
#include "app/playback/PresetServices.h"
#include "app/playback/Sequence.h"
#include "platform/archive/Archivable.h"
#include "platform/log/Assert.h"

namespace tarnovel {

namespace {

std::unordered_set<platform::UUID> projectFixtureIDs(const Document& document) {
  std::unordered_set<platform::UUID> ids;
  for (const auto& fixture : document.fixtures()->allFixtures()) ids.insert(fixture->uuid());
  return ids;
}

std::shared_ptr<PersistentFPContainer> containerIn(const std::shared_ptr<PresetInterface>& preset,
                                                   const Fixture& fixture) {
  auto store = preset ? preset->fpStore() : nullptr;
  return store ? store->container(fixture.uuid()) : nullptr;
}

std::shared_ptr<Document> documentOf(const Fixture& fixture) {
  auto store = fixture.fixturesStore();
  return store ? store->document() : nullptr;
}

}  // namespace

// ---- MutablePreset

void MutablePreset::adoptContents(const Preset& preset, const std::optional<FPAdoptionFilter>& filter) {
  auto document = this->document();
  if (!document) return;
  std::weak_ptr<Document> weakDocument = document;
  const PersistentFPStore::Speculator speculator =
      [weakDocument](const platform::UUID& fixtureID) -> std::shared_ptr<const FixtureSpec> {
    auto document = weakDocument.lock();
    auto fixture = document ? document->fixtureWithID(fixtureID) : nullptr;
    return fixture ? fixture->spec() : nullptr;
  };
  fpStore()->adopt(preset.fpStore(), filter, speculator);
}

void MutablePreset::removeContentOfMissingFixtures() {
  auto document = this->document();
  if (!document) return;
  fpStore()->exorcizeZombieEffects(projectFixtureIDs(*document));
}

// ---- OverridesPreset

std::shared_ptr<OverridesPreset> OverridesPreset::current() {
  auto document = currentProject();
  if (!document) return nullptr;
  return std::dynamic_pointer_cast<OverridesPreset>(document->detachedPresets()->overridesPresetInForce());
}

void OverridesPreset::noteContentChanged() {
  Preset::noteContentChanged();
  auto preview = controllerForPreview();
  if (!preview || !preview->isActive()) return;
  const std::shared_ptr<OverridesNotifier>& notifier = OverridesNotifier::shared();
  for (const auto& [fixture, container] : containersByFixture()) {
    auto spec = fixture->spec();
    if (!spec) continue;
    const auto& features = spec->supportedFeatures();
    notifier->overridesChanged(fixture->uuid(), {features.begin(), features.end()});
  }
  FixtureRefsKeeper::shared().republish();
  notifier->fixtureSelectionChanged();
}

void OverridesPreset::contentStoreDidChange(const PersistentFPStore::Change& change) {
  Preset::contentStoreDidChange(change);
  if (change.kind != PersistentFPStore::Change::Kind::property) return;
  if (!projectFixture(change.fixtureID)) return;
  OverridesNotifier::shared()->overridesChanged(change.fixtureID, {change.feature});
}

// ---- Containers of a fixture

std::shared_ptr<PersistentFPContainer> overridesContainer(const Fixture& fixture) {
  auto document = documentOf(fixture);
  if (!document) return nullptr;
  return containerIn(document->detachedPresets()->overridesPresetInForce(), fixture);
}

std::shared_ptr<PersistentFPContainer> defaultsContainer(const Fixture& fixture) {
  auto document = documentOf(fixture);
  if (!document) return nullptr;
  auto defaults = document->detachedPresets()->defaultsPreset();
  if (!defaults) platform::fatal("The project has no defaults preset.");
  return containerIn(defaults, fixture);
}

// ---- Classes

const platform::ObservableClass& MutablePreset::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<MutablePreset, Preset>("ZQMutablePreset");
  return description;
}

const platform::ObservableClass& DetachedPreset::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<DetachedPreset, MutablePreset>("ZQDetachedPreset");
  return description;
}

const platform::ObservableClass& DefaultsPreset::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<DefaultsPreset, DetachedPreset>("ZQDefaultsPreset");
  return description;
}

const platform::ObservableClass& OverridesPreset::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<OverridesPreset, DetachedPreset>("ZQOverridesPreset");
  return description;
}

const platform::ObservableClass& PreviewPreset::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<PreviewPreset, DetachedPreset>("ZQPreviewPreset");
  return description;
}

void registerPresetArchivedClasses() {
  registerDocumentArchivedClasses();
  auto& registry = platform::ClassRegistry::shared();
  registry.registerClass<Preset, ZQPresetListNode>("ZQPreset");
  registry.registerClass<MutablePreset, Preset>("ZQMutablePreset");
  registry.registerClass<DetachedPreset, MutablePreset>("ZQDetachedPreset");
  registry.registerClass<DefaultsPreset, DetachedPreset>("ZQDefaultsPreset");
  registry.registerClass<OverridesPreset, DetachedPreset>("ZQOverridesPreset");
  registry.registerClass<PreviewPreset, DetachedPreset>("ZQPreviewPreset");
  registry.registerClass<HighlightModePreset, DetachedPreset>("Tarnovel.HighlightModePreset");
  registry.registerClass<Sequence, ZQPresetGroup>("ZQSequence");
}

}  // namespace tarnovel
