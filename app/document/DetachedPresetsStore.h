#pragma once

// The presets of a project that belong to no list: the overrides that direct
// edits of fixture properties go into, the defaults, the reference values,
// the temporary copies made while a preset is edited, and others. They hang
// under one root group and are found by name.
//
// Blind mode: "Overrides Preset (Output)" carries the overrides that reach
// the lights, "Overrides Preset (Preview)" those shown while the user works
// blind. The overrides preset in force is chosen under the blind-mode lock
// (the preview one while blind, the output one otherwise), and every reader
// chooses through overridesPresetInForce(), so a reader never sees the flag
// and the active preview controllers disagree.
//
//   auto overrides = document->detachedPresets()->overridesPresetInForce();
//
// Threads: registration, look-up and removal by name take the detached
// presets lock; the choice of the overrides preset in force takes the blind
// mode lock (from any thread); the saved overrides and defaults presets are
// atomic boxes. Everything else runs on the main thread.

#include "FPStorage/PersistentFPStore.h"
#include "TarnovelBase/Atomic.h"
#include "platform/dispatch/Locks.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

class Document;
class PresetInterface;
class ZQRootPresetGroup;

inline constexpr std::string_view kOverridesPresetForOutputName = "Overrides Preset (Output)";
inline constexpr std::string_view kOverridesPresetForPreviewName = "Overrides Preset (Preview)";
inline constexpr std::string_view kReferenceValuesPresetName = "Reference Values";

// Told, on the main thread, after the overrides preset in force changed with
// blind mode (the stage republishes its fixture selection and the property
// editors refresh). Installed by the user interface.
class OverridesInForceListener {
 public:
  virtual ~OverridesInForceListener() = default;
  virtual void overridesPresetInForceDidChange() = 0;
};

class DetachedPresetsStore {
 public:
  // An empty store with its root group.
  static std::shared_ptr<DetachedPresetsStore> make();
  DetachedPresetsStore();
  ~DetachedPresetsStore();
  DetachedPresetsStore(const DetachedPresetsStore&) = delete;
  DetachedPresetsStore& operator=(const DetachedPresetsStore&) = delete;

  std::shared_ptr<Document> document() const { return document_.lock(); }
  void setDocument(const std::shared_ptr<Document>& document) { document_ = document; }
  const std::shared_ptr<ZQRootPresetGroup>& rootGroup() const { return rootGroup_; }

  // The overrides preset read from the project file, kept to restore the
  // overrides after an abnormal end.
  std::shared_ptr<PresetInterface> savedOverridesPreset() const { return savedOverridesPreset_.value(); }
  void setSavedOverridesPreset(std::shared_ptr<PresetInterface> preset) {
    savedOverridesPreset_.setValue(std::move(preset));
  }
  std::shared_ptr<PresetInterface> defaultsPreset() const { return defaultsPreset_.value(); }
  void setDefaultsPreset(std::shared_ptr<PresetInterface> preset) {
    defaultsPreset_.setValue(std::move(preset));
  }

  // Appends the preset to the root group, then registers it under its name
  // (a second preset of one name replaces the entry; both stay children).
  void addDetachedPreset(const std::shared_ptr<PresetInterface>& preset);
  // Forgets the name; the preset stays a child of the root group.
  void removeDetachedPreset(std::string_view name);
  std::shared_ptr<PresetInterface> detachedPresetNamed(std::string_view name) const;
  // A copy of the registered presets, in name order.
  std::vector<std::shared_ptr<PresetInterface>> detachedPresets() const;
  // The preset named "Reference Values", made and registered when missing.
  std::shared_ptr<PresetInterface> referenceValuesPreset();

  // Once while a project is made or read: the two overrides presets, the
  // output one activated.
  void createOverridesPresets();
  void enterBlindMode();
  void leaveBlindMode();
  // The output takes over what was prepared blind.
  void applyPreviewOverridesToOutput();
  // From the document's teardown.
  void deactivateForClose();

  bool isInBlindMode() const;
  std::shared_ptr<PresetInterface> overridesPresetForOutput() const;
  std::shared_ptr<PresetInterface> overridesPresetForPreview() const;
  // Chosen under the blind-mode lock.
  std::shared_ptr<PresetInterface> overridesPresetInForce() const;

 private:
  std::shared_ptr<PresetInterface> requiredOverrides(const std::shared_ptr<PresetInterface>& preset) const;

  std::weak_ptr<Document> document_;
  std::shared_ptr<ZQRootPresetGroup> rootGroup_;
  Atomic<std::shared_ptr<PresetInterface>> savedOverridesPreset_;
  Atomic<std::shared_ptr<PresetInterface>> defaultsPreset_;
  std::map<std::string, std::shared_ptr<PresetInterface>, std::less<>> detachedPresetsDict_;
  mutable platform::NamedLock detachedPresetsLock_{"DetachedPresetsStore _detachedPresetsLock"};
  // Recursive: the content copy and the controller switches run under it and
  // may call back, on the same thread, into code that reads the overrides
  // preset in force.
  mutable std::recursive_mutex blindModeLock_;
  bool inBlindMode_ = false;
  std::shared_ptr<PresetInterface> overridesPresetForOutput_;
  std::shared_ptr<PresetInterface> overridesPresetForPreview_;
};

}  // namespace tarnovel
