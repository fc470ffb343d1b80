#pragma once

// A preset: a stored look. A leaf of the preset tree (archived as "ZQPreset")
// holding a content store (feature payloads per fixture and effects), the
// timing it has as a step of a sequence (hold, fade, length in beats), its
// own fade curves, and the output and preview controllers through which the
// engine switches it on and off. Every other preset kind specialises it
// (PresetVariants.h); sequences hold presets as their steps (Sequence.h).
//
//   auto preset = Preset::make();                       // empty, immutable store
//   group->insertChildNode(preset, 0);                  // now in a project
//   preset->setContentStore(*source, nullptr);          // content replaced whole, one undo step
//   auto result = preset->performEdit([](MutablePreset& copy) -> std::expected<void, platform::Error> {
//     copy.fpStore()->container(fixtureID)->node(FPCNodeSelector::fixture).setFocusPayload({0.5});
//     return {};
//   });                                                 // a partial edit, through an editing copy
//   auto token = preset->addChangeTracker([](const ContentChange& change) { ... });
//
// The content of a plain preset is immutable: it changes only by replacing
// the store as a whole, as one undo step (setContentStore), and partial edits
// go through an editing copy (performEdit). Presets whose class uses a
// mutable store are edited in place and report every change.
//
// Observable keys: "holdDuration", "fadeDuration", "length" (undoable through
// the parent's observation, "TreeNode-UndoAction-<key>"),
// "isBeatControlled", "customIconImage", "group" and "sequence" (announced
// when the parent changes), "isLocked" and the three effective values (which
// follow their sources), and "fadeCurves": a key without a value, announced
// when the curves in force may have changed (own curves, fade time, the
// parent sequence's curves).
//
// Copy and creation options ("ZQKeepUUIDs", "ZQThrowawayObjects",
// "ZQKeepActiveFlags"): a throwaway object has no controllers and observes
// nothing; a copy with "ZQKeepActiveFlags" takes over the source's active
// state (in `isActive` alone when it is also a throwaway copy).
//
// Threads: every edit on the main thread. The store and the controller
// references sit in atomic boxes (the mixing queue reads them); change
// trackers run on their own executor; the icon is computed on a background
// queue and applied on the main queue.

#include "FPStorage/PersistentFPStore.h"
#include "TarnovelBase/Atomic.h"
#include "app/document/Outputable.h"
#include "app/document/PresetInterfaces.h"
#include "app/document/ZQPresetListNode.h"
#include "app/engine/values/MetaModifier.h"
#include "app/playback/PresetChangeTracking.h"
#include "app/playback/SequenceStepPreset.h"
#include "platform/core/Error.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnovel {

class FadeConfiguration;
class Fixture;
class MutablePreset;
class Sequence;
struct PresetIcon;
class ZQCueBase;

inline constexpr std::string_view kCopyOptionKeepActiveFlags = "ZQKeepActiveFlags";

class Preset : public ZQPresetListNode, public SequenceStepPreset {
 public:
  // An edit of a preset's content: works on a preset with a mutable store.
  using Edit = std::function<std::expected<void, platform::Error>(MutablePreset& preset)>;
  using ContainersByFixture =
      std::vector<std::pair<std::shared_ptr<Fixture>, std::shared_ptr<PersistentFPContainer>>>;

  // A new preset of this class (or of T): empty store, hold -1, fade -1,
  // length -1, the default fade curves, its controllers.
  static std::shared_ptr<Preset> make(const CopyOptions& options = {});
  template <class T>
  static std::shared_ptr<T> makeOf(const CopyOptions& options = {}) {
    return ZQTreeNode::make<T>(options);
  }

  Preset();
  ~Preset() override;

  // ---- Class properties (the variants override them)

  // Whether new, copied and decoded stores of this class are mutable.
  virtual bool usesMutableContentStore() const { return false; }
  // Primary 50, secondary 0: the rank of the preset's mixer source.
  virtual MixerSourcePriority mixerSourcePriority() const { return {50, 0}; }
  // The class name in archives ("ZQPreset").
  virtual std::string_view archivedClassName() const { return "ZQPreset"; }

  // ---- Timing as a sequence step (seconds, beats; negative: none of its own)

  double holdDuration() const override { return holdDuration_; }
  void setHoldDuration(double seconds) { changeProperty("holdDuration", holdDuration_, seconds); }
  double fadeDuration() const override { return fadeDuration_; }
  // Announces "fadeCurves" around the store; a negative value also puts the
  // default curves back (undoable).
  void setFadeDuration(double seconds);
  std::int64_t length() const { return length_; }
  void setLength(std::int64_t beats) { changeProperty("length", length_, beats); }
  // Never none; its undo goes to the preset's undo manager and its changes
  // announce "fadeCurves".
  const std::shared_ptr<FadeConfiguration>& fadeConfiguration() const { return fadeConfiguration_; }

  // The parent sequence's curves when the preset is a step that uses the
  // sequence's fade (the sequence does not allow individual fade times, or
  // the preset's fade is negative); otherwise its own.
  std::shared_ptr<FadeConfiguration> effectiveFadeConfiguration() const;
  // Its own hold when 0 or more, else the sequence's, else 0.
  double effectiveHoldDuration() const override;
  // In a sequence: its own fade when the sequence allows individual fade
  // times and it is 0 or more, else the sequence's. Elsewhere its own, as it is.
  double effectiveFadeDuration() const override;
  // Its length when 2 or more, else 1.
  std::int64_t effectiveLength() const override { return length_ >= 2 ? length_ : 1; }
  // A step of a sequence that runs in the preview.
  bool isLocked() const;

  // ---- Place in the tree

  // The parent when it is a group (sequences and root groups are groups).
  std::shared_ptr<ZQPresetGroup> group() const;
  std::shared_ptr<Sequence> sequence() const;
  // The cue whose own presets hold this preset.
  std::shared_ptr<ZQCueBase> parentCue() const;
  bool isLeaf() const override { return true; }
  void setParentNode(const std::shared_ptr<ZQTreeNode>& parent) override;

  // ---- Beat flags (derived from the effects; see updateBeatControlled)

  bool isBeatControlled() const { return isBeatControlled_; }
  void setIsBeatControlled(bool beatControlled) {
    changeProperty("isBeatControlled", isBeatControlled_, beatControlled);
  }
  bool allowsSpeedControlBeforeVersion2_8() const { return allowsSpeedControlBeforeVersion2_8_; }
  // Qualifying effects (covering a fixture, not fanning): beat controlled
  // when one runs on the beat; speed-controllable (old projects) when one
  // does not. Written without announcements.
  void updateBeatControlled();

  // ---- Icon

  // Rendered from the content; none until then and for content no rule covers.
  const std::shared_ptr<const PresetIcon>& customIconImage() const { return customIconImage_; }
  void setCustomIconImage(std::shared_ptr<const PresetIcon> icon);
  // The custom icon, or the image "PresetList/Preset".
  PresetIcon iconImage() const;
  std::optional<std::string> iconImageName() const override;
  // Renders the content icon on a background queue and applies it on the
  // main queue. Overrides presets have no icon.
  virtual void updateIconImage();

  // ---- Default name

  // The name proposed from the content (PresetNames.h); worked out anew on
  // every read, since the preset list compares it before and after an edit.
  std::optional<std::string> defaultName() const;

  // ---- Content store

  std::shared_ptr<PersistentFPStore> fpStore() const override { return fpStore_.value(); }
  // Replaces the store by a copy of the source's (mutable as this class
  // keeps its stores), as one undo step, and announces the whole change.
  // `effectsMap` (when given) receives each source effect with its copy.
  void setContentStore(const PresetInterface& source, PersistentFPStore::EffectsMap* effectsMap) override;
  // Takes over the source's content through a map from this preset's
  // fixtures to the source's (preset import). The store must be mutable.
  // Fails with internalInconsistency("Preset not associated with a document!").
  std::expected<void, TarnovelError> adoptContentWithFixtureMapping(
      const Preset& source, const std::map<platform::UUID, platform::UUID>& mapping);
  // The whole content may have changed: icon, beat flags, trackers.
  virtual void noteContentChanged();
  // The containers of the project's fixtures (other fixture UUIDs are left out).
  ContainersByFixture containersByFixture() const;
  // The fixture UUIDs of the store's containers.
  std::unordered_set<platform::UUID> affectedFixtureIDs() const override;

  // ---- Change trackers

  // Made on first use (main thread); lives as long as the preset.
  const std::shared_ptr<ChangeTrackersManager>& changeTrackersManager();
  ChangeTrackersManager::Token addChangeTracker(ChangeTrackersManager::Tracker tracker);
  void removeChangeTracker(ChangeTrackersManager::Token token);

  // ---- Editing copies

  // Runs the edit on a mutable copy and writes the result back as one
  // content replacement (one undo step); a preset with a mutable store is
  // edited directly. A preset without a project is left alone (no error).
  // A failing edit leaves the content untouched and passes its error on.
  std::expected<void, platform::Error> performEdit(const Edit& edit);
  // For code that cannot fail.
  void editWithBlock(const std::function<void(MutablePreset& preset)>& block);
  // Writes the content back through a copy (dropping containers of fixtures
  // the project lacks); nothing for a mutable store.
  void refreshContent();
  // PresetInterface: the document's edits of a store.
  void performEditViaEditingPreset(const std::function<void(PersistentFPStore& store)>& edit) override;

  // ---- Movement paths

  // An effect covering a fixture follows the path (its own parameter or its
  // class's default).
  bool usesMovementPath(std::string_view identifier) const;
  // Every effect that follows the path gets the replacement, as one undo step.
  std::expected<void, platform::Error> replaceMovementPath(std::string_view identifier,
                                                           std::string_view replacement);

  // ---- Remote switching (OSC), behind the app lock; fade < 0: the preset's own

  void remoteActivate(double activationTime, double fadeDuration);
  void remoteDeactivate(double activationTime, double fadeDuration);
  void remoteToggle(double activationTime, double fadeDuration);

  // ---- Developer reports (nothing without a project)

  // A summary of the content per fixture in the "Main" log.
  void logContents() const;
  // The fixtures and the store's JSON form, written to the file.
  void logEncodedContents(const std::filesystem::path& file) const;

  // ---- Variants (the target class T derives from Preset)

  // A new preset of class T with the source's name, content (mutable as T
  // keeps it), hold and fade times, curves, length and active states.
  template <class T>
  static std::shared_ptr<T> duplicate(const Preset& source) {
    auto preset = makeOf<T>();
    static_cast<Preset&>(*preset).takeOverForDuplicate(source, /*withActiveStates=*/true);
    return preset;
  }
  // A new preset of class T holding the live states' payloads.
  template <class T>
  static std::shared_ptr<T> makeFromOutputStates(std::span<const PersistentFPSnapshotSource* const> states) {
    auto preset = makeOf<T>();
    static_cast<Preset&>(*preset).installSnapshot(states);
    return preset;
  }

  // ---- Active state

  // The state a throwaway copy keeps for archiving ("active").
  bool isActive() const { return isActive_; }
  void setIsActive(bool active) { isActive_ = active; }
  // The preview controller's state, or isActive without controllers.
  bool archivedActiveState() const;

  // ---- Outputable

  std::shared_ptr<OutputController> controllerForOutput() const override { return controllers_.output(); }
  std::shared_ptr<OutputController> controllerForPreview() const override { return controllers_.preview(); }
  void setControllerForPreview(std::shared_ptr<OutputController> controller) override;
  // The preset's document, or none.
  std::shared_ptr<Outputable> parentOutputable() const override;
  ZQPresetListNode& node() override { return *this; }

  // ---- Undo and key-based access

  std::vector<std::string> keysToObserveForUndo() const override;
  // An empty value: 0 for the two durations, -1 for the length.
  std::expected<void, platform::Error> setNilValueForKey(std::string_view key) override;

  // ---- Archive ("ZQPreset" and the variants' names; see PresetArchive.cpp)

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  void setUp(const CopyOptions& options) override;
  std::shared_ptr<ZQTreeNode> makeSameKind() const override { return std::make_shared<Preset>(); }
  void copyFieldsTo(ZQTreeNode& copy, const CopyOptions& options) const override;

  // Hooks a newly installed store: a mutable one gets the undo-manager
  // function, the change notifier and the fixture-spec provider and, in a
  // project, exactly one container per fixture.
  virtual void attachContentStore(const std::shared_ptr<PersistentFPStore>& store);
  // Unhooks the current store before it is replaced, registering the undo
  // that restores it.
  void detachContentStore();
  void restoreContentStore(const std::shared_ptr<PersistentFPStore>& store);
  // A change reported by a mutable store (MutablePreset and its subclasses).
  virtual void contentStoreDidChange(const PersistentFPStore::Change& change);
  // Notifies the trackers (when there are any).
  void notifyChangeTrackers(ContentChange change);
  // Registers the undo that announces the whole change again.
  void registerNoteContentChangedUndo();
  // Installs a store without hooks or undo (initialisation and decoding).
  void installContentStore(std::shared_ptr<PersistentFPStore> store) { fpStore_.setValue(std::move(store)); }
  std::shared_ptr<Preset> sharedPreset() const;
  std::shared_ptr<Fixture> projectFixture(const platform::UUID& fixtureID) const;

 private:
  friend class MutablePreset;

  void finishSetUp(const CopyOptions& options);
  void hookFadeConfiguration();
  void documentDidChange();
  void takeOverForDuplicate(const Preset& source, bool withActiveStates);
  void installSnapshot(std::span<const PersistentFPSnapshotSource* const> states);
  void migrateLegacyBeamContainers(const Document& document);
  void remoteSwitch(int operation, double activationTime, double fadeDuration);
  // The decoding of "fpStore" or of the legacy "valuesStore".
  void decodeContentStore(platform::KeyedUnarchiver& coder);
  void decodeFadeConfiguration(platform::KeyedUnarchiver& coder);

  double holdDuration_ = -1;
  double fadeDuration_ = -1;
  std::shared_ptr<FadeConfiguration> fadeConfiguration_;
  std::int64_t length_ = -1;
  Atomic<std::shared_ptr<PersistentFPStore>> fpStore_;
  bool isBeatControlled_ = false;
  bool allowsSpeedControlBeforeVersion2_8_ = false;
  std::shared_ptr<const PresetIcon> customIconImage_;
  OutputControllerBoxes controllers_;
  std::shared_ptr<ChangeTrackersManager> changeTrackersManager_;
  bool isObservingSelf_ = false;
  bool isActive_ = false;
  platform::Observation documentObservation_;
  platform::Observation sequenceFadeCurvesObservation_;
};

}  // namespace tarnovel
