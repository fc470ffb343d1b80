#pragma once

// A cue: what the live pages play. An ordered list of presets and
// sequences (its contents) with a name, an intensity, a priority, hold and
// fade times, three fade configurations, meta-modifier values and a few
// behaviour flags. It lives on a live-page button or in a cuelist (its
// `button` or `node`); its output controller switches it on and off. The
// contents are mostly nodes of the project's preset list, shared with it;
// presets that belong to the cue alone sit in its orphan presets group (the
// ad-hoc preset among them).
//
//   auto cue = Cue::makeWithUserDefaults();       // durations and curves from the settings
//   node->setCue(cue);                            // now in a cuelist: controllers re-parented
//   cue->addContentObjects({sequence});           // displaces the sequence's own steps
//   cue->setIntensity(0.5);                       // coalesced undo, "cueIntensityDidChange"
//   auto copy = Cue::makeCopy(*cue, {{"ZQKeepUUIDs", true}});
//
// Archived as "ZQCue" (CueArchive.cpp); copied through the pasteboard as a
// property list (CuePasteboard.cpp).
//
// Copy and creation options: "ZQThrowawayObjects" (no controllers, no undo
// providers, no observation; the project writer's copies), "ZQKeepUUIDs",
// "ZQKeepActiveFlags" (the copy takes the source's active state) and
// "ZQCuePresetNodesMap" (a CuePresetNodesMap: the preset-list nodes the copy
// uses in place of the source's).
//
// Threads: every edit on the main thread. The fields the output reads
// (priority, durations, intensity, features, modifier sets, controllers,
// name, contents) sit in atomic boxes, one lock each.

#include "TarnovelBase/Atomic.h"
#include "app/document/ZQCueBase.h"
#include "app/engine/values/MetaModifier.h"
#include "app/playback/OutputableMetaModifiers.h"
#include "platform/notify/NotificationCenter.h"

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tarnovel {

class CueOutputControllerInterface;
class Document;
class FadeConfiguration;
class Preset;
class ZQLivePageBase;
class ZQPresetListNode;
class ZQRootPresetGroup;
class ZQTreeNode;

inline constexpr std::string_view kCueNameDidChangeNotification = "cueNameDidChange";
inline constexpr std::string_view kCueIntensityDidChangeNotification = "cueIntensityDidChange";
inline constexpr std::string_view kCueLiveTriggersExclusionDidChangeNotification =
    "cueLiveTriggersExclusionDidChange";
inline constexpr std::string_view kCueOrphanPresetsGroupName = "Cue Orphan Presets Group";
inline constexpr std::string_view kCueAdHocPresetName = "#####CueAdHocPreset#####";

// The preset-list nodes a copy uses in place of the source's (by the
// source's node): CuePresetNodesMap, under kCopyOptionCuePresetNodesMap.

// Registers the defaults of the plain cue: "DefaultCueHoldDuration" -1,
// "DefaultCueFadeDuration", "DefaultCueFadeInDuration" and
// "DefaultCueFadeOutDuration" 0.5. The shell calls it at start-up.
void registerCueDefaults();
// Registers "ZQCue" with the archive's classes (and the presets' classes).
void registerCueArchivedClasses();

class Cue final : public ZQCueBase, public ConfigurableModifiersHost {
 public:
  using Contents = std::vector<std::shared_ptr<ZQPresetListNode>>;
  using Nodes = std::vector<std::shared_ptr<ZQTreeNode>>;

  // The designated initialiser: the fields' initial values, the orphan
  // group, controllers, undo providers and self-observation (not for a
  // throwaway object). The fade configurations get their undo provider and
  // change callback from the other initialisers.
  static std::shared_ptr<Cue> make(const CopyOptions& options = {});
  // The cue of the user interface: durations and curves from the settings.
  static std::shared_ptr<Cue> makeWithUserDefaults();
  // A copy of the source; see the options above.
  static std::shared_ptr<Cue> makeCopy(const Cue& source, const CopyOptions& options = {});

  Cue();
  ~Cue() override;
  Cue(const Cue&) = delete;
  Cue& operator=(const Cue&) = delete;

  // ---- Settings

  platform::UUID uuid() const override { return uuid_.value(); }
  void setUUID(const platform::UUID& uuid) { uuid_.setValue(uuid); }
  // Posts "cueNameDidChange".
  std::string name() const override { return name_.value(); }
  void setName(std::string name) override;
  std::string description() const { return name(); }
  // 1 lowest, 5 normal, 9 highest; a change goes to the controllers.
  std::int64_t priority() const { return priority_.value(); }
  void setPriority(std::int64_t priority);
  // Seconds. A negative hold makes a running cuelist wait for Go.
  double holdDuration() const { return holdDuration_.value(); }
  void setHoldDuration(double seconds) { setAtomic("holdDuration", holdDuration_, seconds); }
  // The crossfade of a cuelist going on from this cue.
  double fadeDuration() const { return fadeDuration_.value(); }
  void setFadeDuration(double seconds) { setAtomic("fadeDuration", fadeDuration_, seconds); }
  // When the controller switches the cue by itself.
  double fadeInDuration() const { return fadeInDuration_.value(); }
  void setFadeInDuration(double seconds) { setAtomic("fadeInDuration", fadeInDuration_, seconds); }
  double fadeOutDuration() const { return fadeOutDuration_.value(); }
  void setFadeOutDuration(double seconds) { setAtomic("fadeOutDuration", fadeOutDuration_, seconds); }
  // 1.0 is full; no range check. Coalesced undo, "cueIntensityDidChange".
  double intensity() const { return intensity_.value(); }
  void setIntensity(double intensity) override;
  // The names of the features the intensity acts on; none: the default.
  std::optional<std::set<std::string>> intensityFeatures() const { return intensityFeatures_.value(); }
  void setIntensityFeatures(std::optional<std::set<std::string>> features);
  bool activateAtStartup() const { return activateAtStartup_; }
  void setActivateAtStartup(bool activate) {
    changeProperty("activateAtStartup", activateAtStartup_, activate);
  }
  bool activateAtShutdown() const { return activateAtShutdown_; }
  void setActivateAtShutdown(bool activate) {
    changeProperty("activateAtShutdown", activateAtShutdown_, activate);
  }
  bool requiresUnlockedApp() const override { return requiresUnlockedApp_; }
  void setRequiresUnlockedApp(bool required) override {
    changeProperty("requiresUnlockedApp", requiresUnlockedApp_, required);
  }
  // Posts "cueLiveTriggersExclusionDidChange".
  bool excludeFromLiveTriggers() const { return excludeFromLiveTriggers_; }
  void setExcludeFromLiveTriggers(bool exclude);

  // The crossfade from this cue in a cuelist, and the controller's own
  // switching on and off. Never none.
  const std::shared_ptr<FadeConfiguration>& fadeConfiguration() const { return fadeConfiguration_; }
  const std::shared_ptr<FadeConfiguration>& fadeInConfiguration() const { return fadeInConfiguration_; }
  const std::shared_ptr<FadeConfiguration>& fadeOutConfiguration() const { return fadeOutConfiguration_; }

  // ---- Meta modifiers (ConfigurableModifiersHost)

  const std::shared_ptr<OutputableMetaModifiers>& metaModifiers() const override { return metaModifiers_; }
  const std::shared_ptr<OutputableMetaModifiers>& metaModifierDefaults() const override {
    return metaModifierDefaults_;
  }
  std::set<MetaModifier> visibleMetaModifiers() const override { return visibleMetaModifiers_.value(); }
  // Undoable; the controllers recompute their modifiers and take every value again.
  void setVisibleMetaModifiers(std::set<MetaModifier> modifiers) override;
  std::set<Modifier> activeSpeedModifiers() const override { return activeSpeedModifiers_.value(); }
  // Undoable; only the preview controller takes the change.
  void setActiveSpeedModifiers(std::set<Modifier> modifiers) override;

  // ---- Contents

  // Presets and sequences in play order.
  Contents contents() const { return contents_.value(); }
  // Registers undo (always), then checks added objects against the cue's
  // document, takes removed orphan presets out of the orphan group (not
  // while undoing or redoing), and tells the button and the controllers.
  void setContents(Contents contents);
  const std::shared_ptr<ZQRootPresetGroup>& orphanPresetsGroup() const { return orphanPresetsGroup_; }
  // The first content preset whose parent is the orphan group; with
  // `create`, a new one named kCueAdHocPresetName at the front when none.
  std::shared_ptr<Preset> adHocPreset(bool create);
  std::shared_ptr<PresetInterface> adHocPreset() const override;
  // Presets and sequences of the nodes, groups flattened depth first
  // (a sequence stays whole).
  static Contents contentObjectsFromPresetListNodes(const Nodes& nodes);
  // What the object displaces when it is added: a step's sequence, the
  // presets of a mutually exclusive group (the object among them), a
  // sequence's steps.
  static Contents displacedContentObjects(const ZQTreeNode& object);
  // Appends what is new (nothing at all when one object is no preset or
  // sequence) and removes what the objects displace; each change names the
  // undo action "Cue-UndoAction-ChangeCueContents".
  void addContentObjects(const Nodes& objects);
  void removeContentObjects(const Nodes& objects);
  // A soft assertion for each content object of another document.
  void verifyContents() const;

  // ---- Owners

  // The document of the button's page, else of the node.
  std::shared_ptr<Document> document() const;
  std::shared_ptr<ZQLivePageBase> controlPanel() const;
  platform::UndoManager* undoManager() const override;

  // ---- Outputable

  std::shared_ptr<OutputController> controllerForOutput() const override {
    return controllerForOutput_.value();
  }
  std::shared_ptr<OutputController> controllerForPreview() const override {
    return controllerForPreview_.value();
  }
  void setControllerForPreview(std::shared_ptr<OutputController> controller) override {
    controllerForPreview_.setValue(std::move(controller));
  }
  // The button's cluster, else its frame, else its page; else the node's cuelist.
  std::shared_ptr<Outputable> parentOutputable() const override;
  std::unordered_set<platform::UUID> affectedFixtureIDs() const override;
  // The active state a throwaway copy remembers.
  bool isActive() const { return isActive_; }

  // ---- Undo and key-based access

  std::vector<std::string> keysToObserveForUndo() const override;
  // "Cue-UndoAction-name" for "name", "Cue-UndoAction-CueOptions" otherwise.
  std::optional<std::string> classLocalizedUndoActionNameForKey(std::string_view keyPath) const override;
  // priority 5, intensity 1, fade in and out 0.
  std::expected<void, platform::Error> setNilValueForKey(std::string_view key) override;
  void endUndoCoalescing() override;
  // Decoding's second half, once the owner is known.
  void migrateSpeedControl() override;
  bool didMigrateSpeedControl() const { return didMigrateSpeedControl_; }

  std::shared_ptr<ZQCueBase> copyCue(const CopyOptions& options) const override;

  // ---- Archive (CueArchive.cpp)

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  // ---- Pasteboard (CuePasteboard.cpp)

  // The cue type, then plain text.
  std::vector<std::string> writableTypesForPasteboard() const;
  static std::vector<std::string> readableTypesForPasteboard();
  // The dictionary for the cue type, the name for plain text; none for
  // other types or when writing fails.
  std::optional<platform::CodingValue> pasteboardPropertyListForType(std::string_view type) const;
  std::optional<platform::CodingValue> cuePropertyList() const override;
  // A new cue of the current project from the dictionary, or none.
  static std::shared_ptr<Cue> initFromPropertyList(const platform::CodingValue& propertyList,
                                                   std::string_view type);

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  template <class T>
  void setAtomic(std::string_view key, Atomic<T>& field, T value) {
    willChangeValueForKey(key);
    field.setValue(std::move(value));
    didChangeValueForKey(key);
  }
  // The output controller and a separate preview controller (none unless
  // both are set), as cue controllers.
  std::vector<CueOutputControllerInterface*> cueControllers() const;

  std::shared_ptr<Cue> sharedCue() const;
  void setUp(const CopyOptions& options);
  void installFadeConfigurationHooks();
  void setFadeConfigurations(std::shared_ptr<FadeConfiguration> fade,
                             std::shared_ptr<FadeConfiguration> fadeIn,
                             std::shared_ptr<FadeConfiguration> fadeOut);
  void replaceOrphanPresetsGroup(std::shared_ptr<ZQRootPresetGroup> group);
  void observeSelf();
  void ownerPlacementDidChange();
  void documentDidChange();
  void storeContents(Contents contents) { contents_.setValue(std::move(contents)); }
  void changeContents(Contents contents);
  bool containsBeatControlledObject() const;
  bool needsSpeedControlMigration() const;

  Atomic<platform::UUID> uuid_{platform::UUID::random()};
  std::shared_ptr<ZQRootPresetGroup> orphanPresetsGroup_;
  Atomic<std::int64_t> priority_{5};
  Atomic<double> holdDuration_{0};
  Atomic<double> fadeDuration_{0};
  Atomic<double> fadeInDuration_{0};
  Atomic<double> fadeOutDuration_{0};
  std::shared_ptr<FadeConfiguration> fadeConfiguration_;
  std::shared_ptr<FadeConfiguration> fadeInConfiguration_;
  std::shared_ptr<FadeConfiguration> fadeOutConfiguration_;
  Atomic<std::optional<std::set<std::string>>> intensityFeatures_;
  Atomic<std::set<MetaModifier>> visibleMetaModifiers_;
  Atomic<std::set<Modifier>> activeSpeedModifiers_;
  std::shared_ptr<OutputableMetaModifiers> metaModifiers_ = OutputableMetaModifiers::make();
  std::shared_ptr<OutputableMetaModifiers> metaModifierDefaults_ = OutputableMetaModifiers::make();
  bool activateAtStartup_ = false;
  bool activateAtShutdown_ = false;
  bool requiresUnlockedApp_ = false;
  bool excludeFromLiveTriggers_ = false;
  Atomic<std::shared_ptr<OutputController>> controllerForOutput_;
  Atomic<std::shared_ptr<OutputController>> controllerForPreview_;
  Atomic<std::string> name_;
  Atomic<Contents> contents_;
  Atomic<double> intensity_{1.0};
  std::optional<std::set<std::string>> changedKeysDuringUndoCoalescing_;
  bool isActive_ = false;
  bool didMigrateSpeedControl_ = false;
  bool isObservingSelf_ = false;
  std::vector<platform::Observation> selfObservations_;
  platform::NotificationObserver verifyFixturesObserver_;
};

}  // namespace tarnovel
