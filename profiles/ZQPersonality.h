#pragma once

// A personality is one DMX mode of a fixture profile: how many consecutive
// channels the fixture occupies in that mode (its footprint, channels counted
// from 0), an optional custom name, and the capabilities that say what every
// channel and value range does.
//
// ZQPersonality is immutable once built: decoded from profile files and
// projects, read by the output side from any thread, shared instead of
// copied. ZQMutablePersonality is the fixture editor's: it holds only mutable
// capabilities (whose `personality` it is), announces changes of
// "capabilities" itself, keeps its per-channel table current while
// capabilities move, and registers undo with its profile's document.
//
//   auto mode = ZQMutablePersonality::personality();
//   mode->addCapability(ZQIntensityCapability::capabilityWithChannel(0, true));
//   mode->setFootprintFromCapabilities();
//   auto frozen = ZQPersonality::initWithPersonality(mode);     // immutable deep copy
//   for (const auto& dimmer : frozen->capabilitiesOfKind<ZQIntensityCapability>()) ...
//
// Every list of capabilities comes in canonical order
// (ZQCapability::compareInCanonicalOrder); tables built from them (custom
// feature identifiers, option indexes) stay the same from run to run.
//
// Programming errors (a capability of the wrong mutability, a missing
// argument, unbalanced batches) are reported with softAssert
// and the operation goes on.
//
// Archived form (secure keyed coding) under "ZQPersonality" for both classes:
// "footprint" (integer), "capabilities" (a set of capabilities), "customName"
// (text, when set). Decoding refuses damaged data instead of handing it to
// the fixture spec: a footprint below 0 or above 512 (one DMX universe), and
// a capability on a channel at or beyond the footprint.

#include "TarnovelBase/ZQUndoSupportHelper.h"
#include "platform/archive/Archivable.h"
#include "platform/dispatch/Locks.h"
#include "platform/notify/ObservableObject.h"
#include "profiles/ZQCapability.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

class ZQMutableFixtureProfile;
class ZQMutablePersonality;

class ZQPersonality : public platform::ObservableObject,
                      public platform::Archivable,
                      public ZQUndoSupportingObject {
 public:
  using Capabilities = std::vector<ZQCapabilityPtr>;

  // One DMX universe: no mode has more channels.
  static constexpr std::uint64_t kMaxFootprint = 512;
  // The channel of a capability placed on no channel; walks that remember the
  // last channel seen start with it.
  static constexpr std::uint64_t kNoChannel = 4711;

  ~ZQPersonality() override;
  ZQPersonality(const ZQPersonality&) = delete;
  ZQPersonality& operator=(const ZQPersonality&) = delete;

  // Footprint 1, no capabilities, no custom name.
  static std::shared_ptr<ZQPersonality> personality();
  // The source itself when it is immutable; otherwise an immutable copy with
  // the source's footprint, custom name and an immutable copy of each
  // capability. A missing source is reported ("No personality was given") and gives none.
  static std::shared_ptr<ZQPersonality> initWithPersonality(
      const std::shared_ptr<const ZQPersonality>& source);

  // The class's mutability.
  virtual bool isMutable() const { return false; }

  // ---- Stored values

  std::uint64_t footprint() const { return footprint_.load(); }
  // The setters of the immutable class are for building a personality only.
  virtual void setFootprint(std::uint64_t footprint);
  std::optional<std::string> customName() const;
  void setCustomName(std::optional<std::string> customName);
  // Every capability, in canonical order (the same list as orderedCapabilities).
  Capabilities capabilities() const { return orderedCapabilities(); }
  std::size_t numberOfCapabilities() const;
  // Stores the capabilities (each once): their mutability must be the
  // personality's (reported otherwise); the capabilities that leave lose
  // their back-reference, the new ones of a mutable personality get it.
  virtual void setCapabilities(Capabilities capabilities);

  // ---- Lookups (all in canonical order)

  Capabilities orderedCapabilities() const;
  // Empty when the channel has none.
  Capabilities capabilitiesForChannel(std::uint64_t channel) const;
  // The capabilities of the kind or of a kind derived from it (asking for the
  // custom kind also gives mode capabilities).
  Capabilities capabilitiesOfClass(const ZQCapabilityClass& kind) const;
  Capabilities capabilitiesOfClass(const ZQCapabilityClass& kind, std::uint64_t beamIndex) const;
  ZQCapabilityPtr capabilityOfClass(const ZQCapabilityClass& kind) const;
  ZQCapabilityPtr capabilityOfClass(const ZQCapabilityClass& kind, std::uint64_t beamIndex) const;
  // The first capability of the kind whose effective beams (its beam indexes
  // below the count; all beams 0 ... count - 1 when it has none) equal the set.
  ZQCapabilityPtr capabilityOfClass(const ZQCapabilityClass& kind, const platform::IndexSet& beamIndexes,
                                    std::uint64_t numberOfBeams) const;

  template <class Kind>
  std::vector<std::shared_ptr<Kind>> capabilitiesOfKind() const {
    std::vector<std::shared_ptr<Kind>> result;
    for (const auto& capability : capabilitiesOfClass(Kind::staticCapabilityClass()))
      result.push_back(std::static_pointer_cast<Kind>(capability));
    return result;
  }
  template <class Kind>
  std::shared_ptr<Kind> capabilityOfKind() const {
    return std::static_pointer_cast<Kind>(capabilityOfClass(Kind::staticCapabilityClass()));
  }

  // The capability's name as shown to the user (for instance in the DMX
  // monitor): its display name, followed by " 2", " 3", ... when the mode
  // holds several capabilities of its kind that are told apart by number
  // (kinds that allow several capabilities but no beam selection, custom and
  // mode kinds excepted). None for a missing capability.
  std::optional<std::string> displayNameForCapability(const ZQCapabilityPtr& capability) const;

  // Whether the footprint covers every capability (footprint > highest channel).
  bool validateFootprint() const;

  // ---- Flexible profiles (pixel bars whose width is chosen when patching)
  //
  // A flexible channel carries a capability whose kind allows beam
  // selection; the personality describes one pixel.

  // Calls the block with (channel, capability) for the capabilities of the
  // flexible channels below the footprint, channels ascending.
  void enumerateFlexibleCapabilitiesUsingBlock(
      const std::function<void(std::uint64_t channel, const ZQCapabilityPtr& capability)>& block) const;
  std::uint64_t numberOfFlexChannels() const;
  // footprint + (width x height - 1) x flexible channels, at most 512.
  std::uint64_t footprintForFlexWidth(std::uint64_t flexWidth, std::uint64_t flexHeight) const;
  // For one pixel the personality itself; otherwise a mutable copy whose
  // flexible channels repeat for every further pixel (pixel p on beam p),
  // cut off at channel 511.
  std::shared_ptr<const ZQPersonality> applyingFlexWidth(std::uint64_t flexWidth,
                                                         std::uint64_t flexHeight) const;

  // ---- Archiving, key-value coding

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

  // An immutable personality has no undo.
  platform::UndoManager* undoManager() const override { return nullptr; }

 protected:
  ZQPersonality();
  friend struct ZQPersonalityAccess;

  // The steps of storing a set without notifications or undo.
  void storeCapabilities(Capabilities capabilities);
  void addToCapabilitiesTable(const ZQCapabilityPtr& capability);
  void removeFromCapabilitiesTable(const ZQCapabilityPtr& capability, std::uint64_t channel);
  void invalidateOrderedCapabilities();
  // One capability joins or leaves the set (not the table).
  void insertIntoStoredCapabilities(const ZQCapabilityPtr& capability);
  void eraseFromStoredCapabilities(const ZQCapabilityPtr& capability);
  // This personality as the owner its mutable capabilities refer to; none
  // for the immutable class.
  virtual std::weak_ptr<ZQCapabilityOwner> ownerForCapabilities() { return {}; }
  // The mutable copy behind applyingFlexWidth (for more than one pixel).
  std::shared_ptr<ZQMutablePersonality> mutableCopyApplyingFlexWidth(std::uint64_t flexWidth,
                                                                     std::uint64_t flexHeight) const;
  friend class ZQFixtureProfile;

  // The unordered set, each capability once, in the order it was stored.
  Capabilities storedCapabilities() const;

 private:
  // Older files kept gobo shakes as settings of gobo rotation capabilities
  // ("mode" 1); they become gobo shake capabilities.
  void migrateGoboShake();

  // Guards the set, the table, the order cache and the custom name. Held
  // only while they are read or stored, never while observers run.
  mutable platform::UnfairLock lock_;
  Capabilities capabilities_;
  std::map<std::uint64_t, Capabilities> capabilitiesTable_;
  mutable std::optional<Capabilities> orderedCache_;
  std::atomic<std::uint64_t> footprint_{1};
  std::optional<std::string> customName_;
};

// The editable personality of the fixture editor (see the top of the file).
class ZQMutablePersonality final : public ZQPersonality, public ZQCapabilityOwner {
 public:
  // A new personality, observed by its own undo helper from now on.
  static std::shared_ptr<ZQMutablePersonality> personality();
  // Always a new mutable personality with a mutable copy of each capability.
  static std::shared_ptr<ZQMutablePersonality> initWithPersonality(
      const std::shared_ptr<const ZQPersonality>& source);
  ~ZQMutablePersonality() override;

  bool isMutable() const override { return true; }

  // Registers undo when the value changes.
  void setFootprint(std::uint64_t footprint) override;
  // Announces "capabilities" (unless inside a batch), registers undo, and
  // moves the observations from the old capabilities to the new ones.
  void setCapabilities(Capabilities capabilities) override;
  // A mutable capability joins; undo removes it again.
  void addCapability(const ZQCapabilityPtr& capability);
  // Undo adds it back. Removing the mode capability clears every remaining
  // capability's condition (not while undoing or redoing).
  void removeCapability(const ZQCapabilityPtr& capability);
  // Balanced pairs around a series of edits: one will-change and one
  // did-change of "capabilities" for the whole series.
  void beginCapabilityChanges();
  void endCapabilityChanges();

  // The highest capability channel + 1, or 0 without capabilities.
  void setFootprintFromCapabilities();

  void startObservingCapability(const ZQCapabilityPtr& capability);
  void stopObservingCapability(const ZQCapabilityPtr& capability);

  // The profile that holds the personality (set by the profile).
  std::shared_ptr<ZQMutableFixtureProfile> fixtureProfile() const { return fixtureProfile_.lock(); }
  void setFixtureProfile(std::weak_ptr<ZQMutableFixtureProfile> profile) {
    fixtureProfile_ = std::move(profile);
  }

  ZQUndoSupportHelper& undoSupportHelper() { return undoSupportHelper_; }

  // ---- ZQCapabilityOwner and undo

  // The profile's (its document's); none without a profile.
  platform::UndoManager* undoManager() const override;
  Capabilities orderedCapabilities() const override { return ZQPersonality::orderedCapabilities(); }
  Capabilities capabilitiesForChannel(std::uint64_t channel) const override {
    return ZQPersonality::capabilitiesForChannel(channel);
  }
  // The profile's; 1 without a profile.
  std::uint64_t numberOfBeams() const override;
  std::shared_ptr<const ZQEmbeddedGoboSource> embeddedGoboSource() const override;

  std::vector<std::string> keysToObserveForUndo() const override { return {"customName"}; }

 protected:
  std::weak_ptr<ZQCapabilityOwner> ownerForCapabilities() override;

 private:
  ZQMutablePersonality();
  friend struct ZQPersonalityAccess;

  struct CapabilityObservations {
    platform::Observation channel;
    platform::Observation settings;
  };
  void capabilityChannelWillChange(const ZQCapabilityPtr& capability);
  void capabilityChannelDidChange(const ZQCapabilityPtr& capability);
  void capabilitySettingsDidChange(const platform::KeyValueChange& change);

  ZQUndoSupportHelper undoSupportHelper_;
  std::int64_t capabilityBatchChangeCounter_ = 0;
  std::weak_ptr<ZQMutableFixtureProfile> fixtureProfile_;
  std::map<const ZQCapability*, CapabilityObservations> capabilityObservations_;
  // The channel each observed capability was on before its channel changed.
  std::map<const ZQCapability*, std::uint64_t> channelsBeforeChange_;
};

// Registers ZQPersonality (and the mutable class under the same name);
// called by registerProfilesArchivedClasses().
void registerPersonalityArchivedClasses();

}  // namespace tarnovel
