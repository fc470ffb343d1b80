#pragma once

// What the document model uses of the presets and sequences, which the
// presets subsystem builds: its preset class derives from ZQPresetListNode
// and PresetInterface, its sequence class from ZQPresetGroup and
// SequenceInterface, and its factory makes the detached preset variants
// (plain detached, overrides, defaults) that the detached presets store holds.
//
//   class Preset : public ZQPresetListNode, public PresetInterface { ... };
//   ServiceSlot<PresetFactory>::install(std::make_shared<PresetVariants>());
//
// A node is a preset when it answers PresetInterface (asPreset below), a
// sequence when it answers SequenceInterface.

#include "FPStorage/PersistentFPStore.h"
#include "app/document/OutputController.h"
#include "app/document/Outputable.h"

#include <functional>
#include <memory>
#include <string>

namespace tarnovel {

class ZQPresetListNode;
class ZQTreeNode;

class PresetInterface : public Outputable {
 public:
  // The preset's node in its tree (the object itself).
  virtual ZQPresetListNode& node() = 0;
  const ZQPresetListNode& node() const { return const_cast<PresetInterface*>(this)->node(); }

  // The preset's payload store (held in an atomic box: the output reads it).
  virtual std::shared_ptr<PersistentFPStore> fpStore() const = 0;
  // Replaces the store by a copy of the source's store (mutable or not as
  // this preset keeps its store), registering undo when the preset has an
  // undo manager, fills `mapping` (when given) from each source effect to
  // its copy, and tells the preset its contents changed.
  virtual void setContentStore(const PresetInterface& source, PersistentFPStore::EffectsMap* mapping) = 0;
  // Applies an edit to the preset's store: a mutable preset is edited in
  // place; any other preset through an editing copy that is committed back
  // (keeping only containers of the document's fixtures) as one undo step.
  virtual void performEditViaEditingPreset(const std::function<void(PersistentFPStore& store)>& edit) = 0;

 protected:
  PresetInterface() = default;
};

class SequenceInterface : public Outputable {
 public:
  // Clears the set of meta modifiers that registered undo since the last
  // undo checkpoint.
  virtual void endMetaModifierUndoCoalescing() = 0;

 protected:
  SequenceInterface() = default;
};

// The controller of a preset adds the hand-over of running effects: on the
// mixing queue, its mixer source drops its effect runners and takes copies of
// the source controller's runners, each re-keyed to the copied effect.
class PresetOutputControllerInterface : public OutputController {
 public:
  virtual void takeOverEffectRunners(const OutputController& source,
                                     const PersistentFPStore::EffectsMap& mapping) = 0;
};

// Makes the detached preset variants (each with its output and preview
// controllers, not yet activated).
class PresetFactory {
 public:
  virtual ~PresetFactory() = default;
  virtual std::shared_ptr<PresetInterface> makeDetachedPreset() = 0;
  virtual std::shared_ptr<PresetInterface> makeOverridesPreset() = 0;
  virtual std::shared_ptr<PresetInterface> makeDefaultsPreset() = 0;
};

PresetInterface* asPreset(ZQTreeNode& node);
SequenceInterface* asSequence(ZQTreeNode& node);

}  // namespace tarnovel
