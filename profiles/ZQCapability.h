#pragma once

// A capability says what one DMX channel of a personality does for one kind
// of function: on which channel it sits, to which beams it applies, under
// which condition of a mode channel it is in force, and which DMX value
// ranges (settings) select which behaviour. ZQCapability is the abstract base
// of the 42 kinds (ZQCapabilityKinds.h); each kind is described by a
// ZQCapabilityClass holding its name, identifier and traits.
//
// A capability is mutable or not from its creation on. Mutable ones are
// edited by the fixture editor inside a mutable personality (their
// `personality`), hold mutable settings and conditions, and register undo;
// immutable ones are what decoding and copying make and what the output side
// reads, from any thread.
//
//   auto dimmer = ZQIntensityCapability::capabilityWithChannel(0, true);
//   dimmer->setting()->setRange({0, 255});
//   auto wheel = ZQColorWheelCapability::capabilityWithChannel(1, true);
//   wheel->prepareCapability();                       // first setting with its defaults
//   auto frozen = ZQCapability::initWithCapability(wheel, false);   // immutable deep copy
//   std::sort(list.begin(), list.end(), ZQCapabilityCanonicalLess());
//
// Programming errors (an immutable capability edited, a setting of the wrong
// mutability, a missing argument) are reported with softAssert
// and the operation goes on, as callers such as decoding migrations expect;
// an index out of range is reported and the operation does nothing.
//
// Archived form (secure keyed coding) under the kind's class name: "channel",
// "beamIndexes", "condition", "settings", "customName", then the kind's own
// keys. Decoding always makes an immutable capability and refuses a negative
// channel; beam indexes above 65535 (no fixture has such beams) are dropped.

#include "TarnovelBase/DMXRange.h"
#include "TarnovelBase/ZQUndoSupportHelper.h"
#include "platform/archive/Archivable.h"
#include "platform/core/Data.h"
#include "platform/core/Error.h"
#include "platform/core/IndexSet.h"
#include "platform/dispatch/Locks.h"
#include "platform/notify/ObservableObject.h"
#include "profiles/ZQCapabilityCondition.h"
#include "profiles/ZQCapabilityOwner.h"
#include "profiles/ZQSetting.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace tarnovel::platform {
class KeyedUnarchiver;
}

namespace tarnovel {

class ZQCapability;
using ZQCapabilityPtr = std::shared_ptr<ZQCapability>;

// The class traits the fixture editor, the validation and the builders of
// fixture specs consult.
struct ZQCapabilityTraits {
  bool allowsMultipleCapabilities = false;
  bool allowsMultipleSettings = false;
  bool allowsCustomName = false;
  bool allowsBeamSelection = false;
  bool wantsFullChannel = false;
  bool allowsOverlappingCapabilities = false;
};

// One kind of capability: its class name (which is also its archive name),
// identifier, traits and factory. Kinds are made once and live for the run;
// compare them by address.
class ZQCapabilityClass {
 public:
  using Factory = std::shared_ptr<ZQCapability> (*)();

  struct Description {
    std::string className;
    const ZQCapabilityClass* superclass = nullptr;
    ZQCapabilityTraits traits;
    Factory make = nullptr;                  // none for the abstract base
    std::vector<std::string> extraUndoKeys;  // the kind's own fields
    std::string localizedNameKey;            // replaces the usual name rule when set
  };
  explicit ZQCapabilityClass(Description description);
  ZQCapabilityClass(const ZQCapabilityClass&) = delete;
  ZQCapabilityClass& operator=(const ZQCapabilityClass&) = delete;

  // "ZQIntensityFineCapability".
  const std::string& className() const { return description_.className; }
  // The class name without "ZQ" and "Capability": "IntensityFine".
  const std::string& identifier() const { return identifier_; }
  const ZQCapabilityClass* superclass() const { return description_.superclass; }
  // Reflexive: a kind is a subclass of itself.
  bool isSubclassOf(const ZQCapabilityClass& other) const;
  bool isAbstract() const { return description_.make == nullptr; }

  const ZQCapabilityTraits& traits() const { return description_.traits; }
  bool allowsMultipleCapabilities() const { return traits().allowsMultipleCapabilities; }
  bool allowsMultipleSettings() const { return traits().allowsMultipleSettings; }
  bool allowsCustomName() const { return traits().allowsCustomName; }
  bool allowsBeamSelection() const { return traits().allowsBeamSelection; }
  bool wantsFullChannel() const { return traits().wantsFullChannel; }
  bool allowsOverlappingCapabilities() const { return traits().allowsOverlappingCapabilities; }

  // The text of "CapabName-" and the identifier without "Fine" (empty when
  // the strings table lacks it), for fine kinds followed by a blank and the
  // text of "CapabName-FineSuffix". Pan and tilt have long names of their own.
  std::string localizedName() const;
  // The kind named with "Fine" before "Capability", or none.
  const ZQCapabilityClass* findMatchingFineCapabilityClass() const;
  // For a "...FineCapability" kind the kind without "Fine", or none.
  const ZQCapabilityClass* findMatchingCoarseCapabilityClass() const;
  // "channel", "beamIndexes", "condition", "customName" and the kind's own fields.
  const std::vector<std::string>& keysToObserveForUndo() const { return undoKeys_; }
  // "FED-UndoAction-Capability-" and the key, localised.
  static std::string localizedUndoActionNameForKey(std::string_view key);

  // A new capability of this kind. On the abstract base this reports
  // "ZQCapability is an abstract class! Please instantiate a concrete
  // subclass." and gives none.
  ZQCapabilityPtr capabilityWithChannel(std::uint64_t channel, bool isMutable) const;
  // A copy of the source as a capability of this kind: with isMutable false
  // and an immutable source of this kind, the source itself; otherwise a new
  // capability with the source's channel, beam indexes, custom name, a copy
  // of its condition and of every setting (of the new capability's
  // mutability), then the kind's own fields. A missing source is reported
  // ("No capability was given") and gives none.
  ZQCapabilityPtr capabilityWithCapability(const ZQCapabilityPtr& source, bool isMutable) const;

  // The kind of a class name, or none (the abstract base is not listed).
  static const ZQCapabilityClass* classNamed(std::string_view className);
  // The 42 kinds, in the order of the kinds table.
  static std::span<const ZQCapabilityClass* const> allKinds();

 private:
  Description description_;
  std::string identifier_;
  std::vector<std::string> undoKeys_;
};

// Declares the class members every kind has.
#define ZQ_CAPABILITY_KIND_MEMBERS(ClassName)                                                      \
 public:                                                                                           \
  static const ZQCapabilityClass& staticCapabilityClass();                                         \
  const ZQCapabilityClass& capabilityClass() const override {                                      \
    return staticCapabilityClass();                                                                \
  }                                                                                                \
  static std::shared_ptr<ClassName> capabilityWithChannel(std::uint64_t channel, bool isMutable) { \
    return std::static_pointer_cast<ClassName>(                                                    \
        staticCapabilityClass().capabilityWithChannel(channel, isMutable));                        \
  }

class ZQCapability : public platform::ObservableObject,
                     public platform::Archivable,
                     public ZQUndoSupportingObject {
 public:
  using SettingPtr = std::shared_ptr<ZQSetting>;
  using Settings = std::vector<SettingPtr>;
  using ComparisonBlock = std::function<bool(const ZQCapability& other)>;

  ~ZQCapability() override;
  ZQCapability(const ZQCapability&) = delete;
  ZQCapability& operator=(const ZQCapability&) = delete;

  // The abstract base class.
  static const ZQCapabilityClass& baseCapabilityClass();
  virtual const ZQCapabilityClass& capabilityClass() const = 0;
  bool isKindOfClass(const ZQCapabilityClass& kind) const { return capabilityClass().isSubclassOf(kind); }

  // A copy made by the source's own kind (ZQCapabilityClass::capabilityWithCapability).
  static ZQCapabilityPtr initWithCapability(const ZQCapabilityPtr& source, bool isMutable);

  // ---- Reading

  bool isMutable() const { return mutable_; }
  std::uint64_t channel() const { return channel_; }
  // None: all beams.
  std::optional<platform::IndexSet> beamIndexes() const { return beamIndexes_; }
  // None: always in force.
  std::shared_ptr<ZQCapabilityCondition> condition() const { return condition_; }
  std::optional<std::string> customName() const { return customName_; }

  // The settings in list order (a snapshot).
  Settings settings() const;
  // The first setting, or none.
  SettingPtr setting() const;
  std::size_t numberOfSettings() const;
  // An index at or beyond the count is reported ("index < [self
  // numberOfSettings]") and gives none.
  SettingPtr settingAtIndex(std::size_t index) const;
  // The block gets each setting with its index and may set its stop flag.
  void enumerateSettingsUsingBlock(
      const std::function<void(const SettingPtr&, std::size_t, bool& stop)>& block) const;
  // The settings whose parameters hold an equal value for every key of the
  // dictionary (a parameter missing on the setting never matches).
  Settings settingsMatchingParameters(const ZQSettingParameters& parameters) const;
  SettingPtr settingMatchingParameters(const ZQSettingParameters& parameters) const;
  Settings settingsWithMode(const ZQParameterValue& mode) const;
  SettingPtr settingWithMode(const ZQParameterValue& mode) const;

  bool appliesToBeamIndex(std::uint64_t beamIndex) const;
  // Whether the two may use overlapping DMX values on one channel: both have
  // conditions that do not conflict. Kinds may widen this.
  virtual bool canOverlapWithCapability(const ZQCapability& other) const;

  // The first setting's range merged with every further one (DMXRangeUnion);
  // {0, 0} without settings.
  DMXRange unionRange() const;
  // Every DMX value of every valid setting range.
  platform::IndexSet usedValues() const;

  // The custom name when the kind allows one and it is not empty, else the
  // kind's localised name.
  virtual std::string displayName() const;
  // The display name.
  virtual std::string description() const { return displayName(); }
  virtual bool wantsDetailsView() const { return false; }

  // The kind's traits, for convenience.
  const std::string& identifier() const { return capabilityClass().identifier(); }
  std::string localizedName() const { return capabilityClass().localizedName(); }
  bool allowsMultipleSettings() const { return capabilityClass().allowsMultipleSettings(); }
  bool allowsCustomName() const { return capabilityClass().allowsCustomName(); }
  bool allowsBeamSelection() const { return capabilityClass().allowsBeamSelection(); }

  // ---- Canonical order
  //
  // Channel; then condition by mode channel and first setting index, where a
  // capability without a condition counts as mode channel 0 with no setting
  // indexes (so it comes before every other condition on its channel); then
  // the min of the union range; then the kind's identifier. Capabilities
  // equal in all of these are ordered further by the max of the union range,
  // the full conditions, beam indexes, custom name, settings and the kind's
  // own fields, so that the order is total and the same in every run for
  // the same profile: tables built from it (custom feature identifiers,
  // option indexes) are stored in presets.
  // -1, 0 or +1.
  int compareInCanonicalOrder(const ZQCapability& other) const;

  // The next free group of beams for a new capability of a kind that allows
  // beam selection (see the algorithm in the source); none for all beams or
  // when there is no free group. Without a personality there is none.
  virtual std::optional<platform::IndexSet> findInitialBeamIndexesWithComparisonBlock(
      const ComparisonBlock& block) const;

  // ---- Editing (mutable capabilities; see the report rules above)

  // The personality that holds the capability (weak).
  std::shared_ptr<ZQCapabilityOwner> personality() const;
  void setPersonality(std::weak_ptr<ZQCapabilityOwner> personality);

  void setChannel(std::uint64_t channel);
  void setBeamIndexes(std::optional<platform::IndexSet> beamIndexes);
  void setCustomName(std::optional<std::string> customName);
  // No capability mutability check; a condition of the other mutability is
  // reported. The old mutable condition loses its back-reference, a new
  // mutable one gets it.
  void setCondition(std::shared_ptr<ZQCapabilityCondition> condition);
  // Stores the list without change notifications and without undo; settings
  // of the other mutability are reported. A mutable capability observes the
  // ranges of its settings and keeps their back-references.
  void setSettings(Settings settings);

  // Only for kinds that allow multiple settings. Each notifies "unionRange",
  // "usedValues" and "settings" (as an insertion or removal at the index)
  // and registers its undo.
  void addSetting(SettingPtr setting);
  void insertSetting(SettingPtr setting, std::size_t index);
  void removeSettingAtIndex(std::size_t index);
  // Ascending range min (stable); no notifications, no undo.
  void sortSettingsByRange();
  // A new mutable setting added at the end.
  std::shared_ptr<ZQMutableSetting> addSettingWithRange(DMXRange range, ZQSettingParameters parameters = {});

  // The personality's.
  platform::UndoManager* undoManager() const override;

  // Gives a capability the fixture editor just made and placed in a
  // personality its defaults: a first setting for multi-setting kinds, the
  // defaults of a single setting, and what the kind adds.
  virtual void prepareCapability();
  // Gives a fresh setting the fixture editor inserted at the index its
  // default range (when that range is valid) and what the kind adds.
  virtual void prepareSettingAtIndex(std::size_t index);
  // The same for a setting inserted as a copy of the one at origIndex.
  virtual void prepareSettingAtIndexAsCopyOfSettingAtIndex(std::size_t index, std::size_t origIndex);
  // The setting before the index: in this capability, or for index 0 the last
  // setting of the capability before this one on the channel.
  SettingPtr findSettingPrecedingIndex(std::size_t index) const;
  // The range a new setting at the index gets; the empty range {255, 0}
  // when there is no room.
  virtual DMXRange defaultRangeForSettingAtIndex(std::size_t index) const;
  // A name ending in digits with the number raised by one ("Colour 9" ->
  // "Colour 10"), as copied slots are renamed; other names (and numbers that
  // cannot grow) unchanged.
  static std::string incrementedName(std::string_view name);

  // For mutable capabilities: observes a setting's range to announce
  // "unionRange" and "usedValues" (setSettings does it).
  void startObservingSetting(const SettingPtr& setting);
  void stopObservingSetting(const SettingPtr& setting);

  // ---- Pasteboard (the fixture editor's copy and paste)

  // "org.tarnovel.tarnovel.capability".
  static std::string pasteboardType();
  std::vector<std::string> writableTypesForPasteboard() const { return {pasteboardType()}; }
  // For the capability type: a keyed archive of the capability under the
  // root key (mutable settings and conditions under their immutable names);
  // none for other types.
  std::optional<platform::Data> pasteboardPropertyListForType(std::string_view type) const;
  static std::vector<std::string> readableTypesForPasteboard() { return {pasteboardType()}; }
  enum class PasteboardReading { asKeyedArchive, asData };
  static PasteboardReading readingOptionsForType(std::string_view type);
  // An immutable capability decoded from the archive (secure decoding: only
  // capabilities and what they hold), or the error; refused for other types.
  static std::expected<ZQCapabilityPtr, platform::Error> initWithPasteboardPropertyList(
      std::span<const std::uint8_t> data, std::string_view type);

  // ---- Archiving, key-value coding, undo

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

  std::vector<std::string> keysToObserveForUndo() const override {
    return capabilityClass().keysToObserveForUndo();
  }
  std::optional<std::string> classLocalizedUndoActionNameForKey(std::string_view keyPath) const override {
    return ZQCapabilityClass::localizedUndoActionNameForKey(keyPath);
  }

  // The checks of the editing operations: report and answer false.
  bool checkMutable(std::string_view method) const;
  bool checkMultipleSettings(std::string_view method) const;

 protected:
  ZQCapability();

  // The designated initialiser: the flag, the channel, an empty settings
  // list, and for single-setting kinds the one setting ({0, 0}, no
  // parameters, of the capability's mutability).
  virtual void initWithChannel(std::uint64_t channel, bool isMutable);
  // Kinds with fields of their own copy them from a source (after the base copy).
  virtual void copyKindFieldsFrom(const ZQCapability& /*source*/) {}
  // Orders capabilities of the same kind by the kind's own fields.
  virtual int compareKindFields(const ZQCapability& /*other*/) const { return 0; }

  // This capability as a shared pointer (capabilities are always shared-owned).
  ZQCapabilityPtr sharedSelf() const;
  // The personality without the mutability report.
  std::shared_ptr<ZQCapabilityOwner> owner() const { return personality_.lock(); }
  // ---- Helpers of the kinds' preparations
  // Replaces the settings by mutable copies of the source's settings, in
  // order, through the notifying (and undoable) list edits.
  void replaceSettingsWithCopiesOf(const ZQCapability& source);
  // beamIndexes = findInitialBeamIndexesWithComparisonBlock(block).
  void prepareInitialBeamIndexes(const ComparisonBlock& block = {});
  // For fine kinds: on a channel above 0, the beam indexes of the first
  // capability of the coarse kind on the previous channel.
  void prepareBeamIndexesOfCoarseCapability();
  // The first other capability of this kind in the personality (canonical order), or none.
  ZQCapabilityPtr firstOtherCapabilityOfOwnKind() const;
  // The wheel a new wheel-movement capability acts on: the number of
  // capabilities of the wheel's kind on the channels below this one, minus
  // one; 0 when there is none or the channel is 0.
  std::int64_t wheelIndexForPreparing(const ZQCapabilityClass& wheelKind) const;
  // The setting at the index when it is mutable; none otherwise (no report).
  std::shared_ptr<ZQMutableSetting> mutableSettingAtIndex(std::size_t index) const;
  // Whether some setting has the parameter with an equal value.
  bool hasSettingWithParameter(std::string_view name, const ZQParameterValue& value) const;

  // Direct stores for decoding and copying (no report, no notification).
  void storeBeamIndexes(std::optional<platform::IndexSet> beamIndexes) {
    beamIndexes_ = std::move(beamIndexes);
  }
  void storeCustomName(std::optional<std::string> customName) { customName_ = std::move(customName); }

  friend class ZQCapabilityClass;

 private:
  // The setting before index i and the capability that holds it.
  struct Preceding {
    SettingPtr setting;
    std::shared_ptr<const ZQCapability> capability;
    std::size_t index = 0;
  };
  Preceding findPreceding(std::size_t index) const;

  std::weak_ptr<ZQCapabilityOwner> personality_;
  mutable platform::UnfairLock settingsLock_;
  Settings settings_;
  bool mutable_ = false;
  std::uint64_t channel_ = 0;
  std::optional<platform::IndexSet> beamIndexes_;
  std::shared_ptr<ZQCapabilityCondition> condition_;
  std::optional<std::string> customName_;
  // The mutable capability's observations of its settings' ranges.
  std::map<const ZQSetting*, platform::Observation> settingObservations_;
};

// Sorts in canonical order (compareInCanonicalOrder); null pointers first.
struct ZQCapabilityCanonicalLess {
  bool operator()(const ZQCapabilityPtr& a, const ZQCapabilityPtr& b) const;
};
void sortCapabilitiesInCanonicalOrder(std::vector<ZQCapabilityPtr>& capabilities);

// Checks decoded capabilities against their personality's footprint: the
// error (of the keyed-archive domain, corruptArchive) names the first
// capability whose channel is at or beyond the footprint. Personality and
// profile decoders refuse such data (coder.failWithError) instead of letting
// the fixture spec meet a channel the fixture does not have.
std::expected<void, platform::Error> ZQValidateCapabilityChannels(
    std::span<const ZQCapabilityPtr> capabilities, std::uint64_t footprint);

// Prepares an unarchiver that reads capabilities: archives written under the
// old class name "ZQResetCapability" read as ZQCommandCapability.
void prepareUnarchiverForCapabilities(platform::KeyedUnarchiver& unarchiver);

// Registers ZQCapability and the 42 kinds; called by registerProfilesArchivedClasses().
void registerCapabilityArchivedClasses();

}  // namespace tarnovel
