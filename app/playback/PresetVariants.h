#pragma once

// The presets that are no plain list entries: five subclasses of Preset that
// change a few class properties and hooks and add no stored field.
//
//   Preset            "ZQPreset"           immutable store   priority 50
//   MutablePreset     "ZQMutablePreset"    mutable store     50
//   DetachedPreset    "ZQDetachedPreset"   mutable store     50   (outside the preset list)
//   DefaultsPreset    "ZQDefaultsPreset"   mutable store     20   (the project's defaults)
//   OverridesPreset   "ZQOverridesPreset"  mutable store     60   (the user's direct edits)
//   PreviewPreset     "ZQPreviewPreset"    mutable store     70   (effect previews; no undo)
//
//   auto overrides = OverridesPreset::current();            // the preview one while blind
//   auto container = overridesContainer(*fixture);          // that preset's container of the fixture
//   auto copy = Preset::duplicate<DetachedPreset>(*preset); // content made mutable
//
// registerPresetArchivedClasses() registers the classes (and Sequence) with
// the archive; installPresetVariants() makes the detached presets store use
// them (ServiceSlot<PresetFactory>).
//
// Threads: main thread; the overrides in force are chosen under the detached
// presets store's blind-mode lock.

#include "FPStorage/FPAdoption.h"
#include "app/playback/Preset.h"

#include <memory>
#include <optional>

namespace tarnovel {

class Document;

class MutablePreset : public Preset {
 public:
  bool usesMutableContentStore() const override { return true; }
  std::string_view archivedClassName() const override { return "ZQMutablePreset"; }

  // Copies the other preset's containers and effects into this store through
  // the filter; each fixture resolves to its spec in this preset's project.
  // Nothing without a project.
  void adoptContents(const Preset& preset, const std::optional<FPAdoptionFilter>& filter);
  // Drops the effects that touch none of the project's fixtures (containers
  // stay). Nothing without a project.
  void removeContentOfMissingFixtures();

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  std::shared_ptr<ZQTreeNode> makeSameKind() const override { return std::make_shared<MutablePreset>(); }
};

class DetachedPreset : public MutablePreset {
 public:
  std::string_view archivedClassName() const override { return "ZQDetachedPreset"; }
  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  std::shared_ptr<ZQTreeNode> makeSameKind() const override { return std::make_shared<DetachedPreset>(); }
};

class DefaultsPreset final : public DetachedPreset {
 public:
  MixerSourcePriority mixerSourcePriority() const override { return {20, 0}; }
  std::string_view archivedClassName() const override { return "ZQDefaultsPreset"; }
  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  std::shared_ptr<ZQTreeNode> makeSameKind() const override { return std::make_shared<DefaultsPreset>(); }
};

// Tells the overrides notifier about changes of its content, so that the
// property editors and the stage follow the user's edits.
class OverridesPreset final : public DetachedPreset {
 public:
  MixerSourcePriority mixerSourcePriority() const override { return {60, 0}; }
  std::string_view archivedClassName() const override { return "ZQOverridesPreset"; }
  // The overrides preset of the current project (the preview one in blind
  // mode); none without a current project.
  static std::shared_ptr<OverridesPreset> current();

  // No icon.
  void updateIconImage() override {}
  void noteContentChanged() override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  std::shared_ptr<ZQTreeNode> makeSameKind() const override { return std::make_shared<OverridesPreset>(); }
  void contentStoreDidChange(const PersistentFPStore::Change& change) override;
};

// Previews content without undo.
class PreviewPreset final : public DetachedPreset {
 public:
  MixerSourcePriority mixerSourcePriority() const override { return {70, 0}; }
  std::string_view archivedClassName() const override { return "ZQPreviewPreset"; }
  platform::UndoManager* undoManager() const override { return nullptr; }
  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  std::shared_ptr<ZQTreeNode> makeSameKind() const override { return std::make_shared<PreviewPreset>(); }
};

// The fixture's container in the overrides preset in force of its own
// project, and in its project's defaults preset; none without a project or
// container. A project without its overrides or defaults presets is a
// programming error.
std::shared_ptr<PersistentFPContainer> overridesContainer(const Fixture& fixture);
std::shared_ptr<PersistentFPContainer> defaultsContainer(const Fixture& fixture);

// The detached presets store's factory of the variants.
class PresetVariantsFactory final : public PresetFactory {
 public:
  std::shared_ptr<PresetInterface> makeDetachedPreset() override { return Preset::makeOf<DetachedPreset>(); }
  std::shared_ptr<PresetInterface> makeOverridesPreset() override {
    return Preset::makeOf<OverridesPreset>();
  }
  std::shared_ptr<PresetInterface> makeDefaultsPreset() override { return Preset::makeOf<DefaultsPreset>(); }
};

// Registers ZQPreset, the five variants and ZQSequence (and first the
// document's classes); calling it again changes nothing.
void registerPresetArchivedClasses();

}  // namespace tarnovel
