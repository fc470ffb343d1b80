#pragma once

// A fixture profile describes one type of fixture as its maker built it:
// identity (UUID, name, manufacturer, fixture type), physical data (beam type
// and spread, pan and tilt ranges and times), the arrangement of its beams
// (a beams configuration holding a beam layout), its personalities (DMX
// modes), the gobo images it carries, and two merge modes.
//
// ZQFixtureProfile is the immutable profile used at run time: read from
// profile files and projects, shared between threads, the input of fixture
// specs. ZQMutableFixtureProfile is the fixture editor's and the importers'
// editable profile: it holds ZQMutablePersonality objects (whose
// `fixtureProfile` it is), registers undo with its document, and fixes its
// beam layout when its type changes. Copying turns one into the other:
//
//   auto editable = ZQMutableFixtureProfile::initWithFixtureProfile(profile);
//   editable->setName("Spot 250");
//   editable->insertPersonality(ZQMutablePersonality::personality(), 1);
//   auto frozen = ZQFixtureProfile::initWithFixtureProfile(editable);
//
// Invariants: at least one personality (exactly one for a flexible profile),
// 1 to 65535 beams, capability beam indexes below the number of beams and
// none on a single-beam profile. Operations that would break them (an empty
// personality list, a configuration without beams, removing the last
// personality, an index out of range) are reported through the assertion
// handler and refused; other programming errors are reported and the
// operation goes on.
//
// Archived form (secure keyed coding) under "ZQFixtureProfile" for both
// classes; see encodeWithCoder. Decoding migrates old data by the creator
// version in the decoding context ("ZQFEDDocumentCreatorVersion", else
// "ZQDocumentCreatorVersion") and refuses data that would stop the program
// later: a beam layout that cannot be read, no beams or more than 65535, no
// personalities. Capability beam indexes beyond the beams (left by old
// migrations) are dropped, with an error on the main log.
//
// Threads: edits happen on the main thread. Every field is read and written
// as a whole, so any thread may read a profile; a mutable profile's beams
// configuration and personalities sit behind their own unfair locks.

#include "BeamLayouts/ZQBeamLayout.h"
#include "BeamLayouts/ZQBeamsConfiguration.h"
#include "TarnovelBase/FixtureType.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "TarnovelBase/ZQGoboFwd.h"
#include "TarnovelBase/ZQUndoSupportHelper.h"
#include "platform/archive/Archivable.h"
#include "platform/core/UUID.h"
#include "platform/dispatch/Locks.h"
#include "platform/notify/ObservableObject.h"
#include "profiles/ZQBeam.h"
#include "profiles/ZQCapabilityOwner.h"
#include "profiles/ZQPersonality.h"

#include <atomic>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

// The document that owns an edited profile, as the profile sees it.
class ZQFixtureProfileDocument {
 public:
  virtual ~ZQFixtureProfileDocument() = default;
  virtual platform::UndoManager* undoManager() const = 0;
};

class ZQFixtureProfile : public platform::ObservableObject,
                         public platform::Archivable,
                         public ZQEmbeddedGoboSource,
                         public ZQUndoSupportingObject {
 public:
  using Personalities = std::vector<std::shared_ptr<ZQPersonality>>;
  using EmbeddedGobos = std::map<std::string, ZQGoboPtr, std::less<>>;
  using AdditionalInfo = std::map<std::string, std::string, std::less<>>;

  // Beam indexes are 16-bit.
  static constexpr std::int64_t kMaxNumberOfBeams = 65535;

  ~ZQFixtureProfile() override;
  ZQFixtureProfile(const ZQFixtureProfile&) = delete;
  ZQFixtureProfile& operator=(const ZQFixtureProfile&) = delete;

  // One empty personality, one beam (the initial configuration of type 0),
  // a new UUID, empty name and manufacturer, no beam spread (-1).
  static std::shared_ptr<ZQFixtureProfile> profile();
  // The source itself when it is immutable; otherwise an immutable copy (see
  // ZQMutableFixtureProfile::initWithFixtureProfile for what is copied). A
  // missing source is reported ("No fixture profile was given") and gives none.
  static std::shared_ptr<ZQFixtureProfile> initWithFixtureProfile(
      const std::shared_ptr<const ZQFixtureProfile>& source);

  virtual bool isMutable() const { return false; }

  // ---- Beams

  // Never none once built; shared by copies and never changed once installed.
  std::shared_ptr<const ZQBeamsConfiguration> beamsConfiguration() const;
  // Mutable profiles only (reported otherwise). A missing configuration or
  // one without beams, or with more than 65535, is reported and refused.
  // Installs it undoably and then fixes the capabilities' beam indexes.
  void setBeamsConfiguration(std::shared_ptr<const ZQBeamsConfiguration> configuration);
  // The undoable primitive ("FED-UndoAction-ChangeBeams"): announces
  // "beamsConfiguration" and "beamLayout" (and so "numberOfBeams").
  void doSetBeamsConfiguration(std::shared_ptr<const ZQBeamsConfiguration> configuration);
  // A new configuration equal to the current one but for its layout.
  void setBeamLayout(const ZQBeamLayout& beamLayout);
  std::shared_ptr<ZQBeamLayout> beamLayout() const;
  std::int64_t numberOfBeams() const;

  // ---- Personalities

  Personalities personalities() const;
  // A list of the profile's kind of personality (reported otherwise); an
  // empty list is reported and refused; a flexible profile takes one
  // (reported otherwise). Undoable; keeps the back-references of mutable
  // personalities.
  void setPersonalities(Personalities personalities);
  std::size_t numberOfPersonalities() const;
  // An index at or beyond the count is reported ("Invalid personality index
  // %ld (%ld).") and gives none.
  std::shared_ptr<ZQPersonality> personalityAtIndex(std::size_t index) const;
  // The name of a personality at its position in the list (the position it
  // would take when it is not in the list) without / with its custom name.
  std::string defaultNameForPersonality(const std::shared_ptr<const ZQPersonality>& personality) const;
  std::string displayNameForPersonality(const std::shared_ptr<const ZQPersonality>& personality) const;
  // The custom name when not empty, else "PersonalityDefaultNameFormat" with
  // index + 1 ("Mode 3").
  static std::string displayNameForPersonalityWithIndex(std::size_t index,
                                                        const std::optional<std::string>& customName);

  // ---- Identity and physical data

  bool isFlexible() const { return flexible_.load(); }
  void setFlexible(bool flexible);
  platform::UUID UUID() const;
  void setUUID(platform::UUID uuid);
  // The stored revision; every encoding writes a new one instead.
  std::optional<platform::UUID> revisionUUID() const;
  void setRevisionUUID(std::optional<platform::UUID> uuid);
  ZQFixtureType type() const { return type_.load(); }
  void setType(ZQFixtureType type);
  std::string name() const;
  void setName(std::string name);
  std::string manufacturer() const;
  void setManufacturer(std::string manufacturer);
  std::optional<std::string> sourceFilename() const;
  void setSourceFilename(std::optional<std::string> sourceFilename);
  ZQBeamType beamType() const { return beamType_.load(); }
  void setBeamType(ZQBeamType beamType);
  // Degrees; negative: no spread set.
  double beamSpread() const { return beamSpread_.load(); }
  void setBeamSpread(double beamSpread);
  // Degrees (0 or less: not set) and seconds.
  double panRange() const { return panRange_.load(); }
  void setPanRange(double panRange);
  double panTime() const { return panTime_.load(); }
  void setPanTime(double panTime);
  double tiltRange() const { return tiltRange_.load(); }
  void setTiltRange(double tiltRange);
  double tiltCenter() const { return tiltCenter_.load(); }
  void setTiltCenter(double tiltCenter);
  double tiltTime() const { return tiltTime_.load(); }
  void setTiltTime(double tiltTime);
  std::optional<std::string> comments() const;
  void setComments(std::optional<std::string> comments);
  std::optional<AdditionalInfo> additionalInfo() const;
  void setAdditionalInfo(std::optional<AdditionalInfo> additionalInfo);
  ZQMergeMode intensityMergeMode() const { return intensityMergeMode_.load(); }
  void setIntensityMergeMode(ZQMergeMode mode);
  ZQMergeMode colorMergeMode() const { return colorMergeMode_.load(); }
  void setColorMergeMode(ZQMergeMode mode);
  // Identifiers begin "embedded.".
  EmbeddedGobos embeddedGobos() const;
  void setEmbeddedGobos(EmbeddedGobos gobos);
  ZQGoboPtr embeddedGoboWithIdentifier(std::string_view identifier) const override;

  // RDM identity: read by importers, never archived or copied.
  std::optional<std::string> RDMDeviceName() const;
  std::optional<std::string> RDMManufacturerName() const;
  std::int64_t RDMDeviceID() const { return rdmDeviceID_.load(); }
  std::int64_t RDMManufacturerID() const { return rdmManufacturerID_.load(); }
  // For importers that read an RDM identity from a foreign profile.
  void setRDMIdentity(std::optional<std::string> deviceName, std::optional<std::string> manufacturerName,
                      std::int64_t deviceID, std::int64_t manufacturerID);

  // Degrees: half the pan range (540 when not set, clamped to 90 ... 700)
  // either side of 0; the tilt range (270 when not set, at least 30) around
  // the tilt centre, always including 0.
  double minPanAngle() const;
  double maxPanAngle() const;
  double minTiltAngle() const;
  double maxTiltAngle() const;

  // ---- Helpers of editors and importers

  // Fog machine, moving head, LED strip, PAR or unknown, from what the
  // personalities can do and the number of beams.
  ZQFixtureType guessFixtureType() const;
  // The layout the profile's type supports, then fixCapabilityBeamIndexes.
  void fixBeamLayout();
  // Drops capability beam indexes beyond the beams; a single-beam profile's
  // capabilities get none.
  void fixCapabilityBeamIndexes();

  // Decoding migrations: the retired type 10 becomes an LED strip (single
  // beam or strip layouts) or an LED matrix.
  static ZQFixtureType migrateFixtureType(ZQFixtureType type, const ZQBeamLayout& beamLayout);
  // Strobes stored before 3.2 have flat beams, blinders round ones; a flat
  // shape stays only where the layout supports it.
  static ZQBeamShape migrateAndCheckBeamShape(ZQBeamShape beamShape, ZQFixtureType type,
                                              const ZQBeamLayout& beamLayout,
                                              const std::optional<std::string>& docCreatorVersion);

  // ---- Flexible profiles

  // For one pixel the profile itself; otherwise a mutable copy whose layout
  // has a beam per pixel (ZQBeamLayout::beamLayoutForFixtureType; profiles
  // of other types than LED strips and matrices get an undefined layout of
  // that many beams) and whose single personality repeats the pixel channels.
  // Pixels beyond the layout's beams (a matrix wider than 16) keep their
  // channels but drive no beam. The copy stays flexible.
  std::shared_ptr<const ZQFixtureProfile> applyingFlexWidth(std::uint64_t flexWidth,
                                                            std::uint64_t flexHeight) const;

  // ---- Key-value coding, archiving, undo

  // A cleared number: "beamSpread" -1, "panRange", "tiltRange" and
  // "tiltCenter" 0; other keys as usual.
  std::expected<void, platform::Error> setNilValueForKey(std::string_view key) override;
  // "Manufacturer - Name".
  std::string description() const;

  // Keys in this order: "UUID", "revisionUUID" (new at every encoding),
  // "flexible", "type", "name", "manufacturer", "sourceFilename",
  // "beamType", "beamSpread" (0 for none, 1000 for 0), "panRange",
  // "panTime", "tiltRange", "tiltCenter", "tiltTime", "comments",
  // "additionalInfo", "beamLayout", "additionalBeamsData",
  // "intensityMergeMode", "colorMergeMode", "personalities", "embeddedGobos".
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

  // An immutable profile has no undo.
  platform::UndoManager* undoManager() const override { return nullptr; }

 protected:
  ZQFixtureProfile();
  friend struct ZQFixtureProfileAccess;

  // The fields a copy takes from its source (the personalities, as copies of
  // this profile's kind, and the RDM identity excepted).
  void copyFieldsFrom(const ZQFixtureProfile& source);
  // Personalities with their capability beam indexes fixed for n beams:
  // mutable capabilities are edited (undoably), immutable personalities
  // replaced by fixed copies. Answers whether something changed.
  bool fixCapabilityBeamIndexesForBeams(std::int64_t numberOfBeams);
  // This profile as the owner its mutable personalities refer to.
  virtual std::weak_ptr<ZQMutableFixtureProfile> ownerForPersonalities() { return {}; }

 private:
  // Taken only when the profile is mutable.
  mutable platform::UnfairLock beamsConfigurationLock_;
  mutable platform::UnfairLock personalitiesLock_;
  // The text, UUID and dictionary fields.
  mutable platform::UnfairLock fieldsLock_;

  std::shared_ptr<const ZQBeamsConfiguration> beamsConfiguration_;
  Personalities personalities_;
  std::atomic<bool> flexible_{false};
  platform::UUID uuid_;
  std::optional<platform::UUID> revisionUUID_;
  std::atomic<ZQFixtureType> type_{ZQFixtureType::unknown};
  std::string name_;
  std::string manufacturer_;
  std::optional<std::string> sourceFilename_;
  std::atomic<ZQBeamType> beamType_{ZQBeamType::spot};
  std::atomic<double> beamSpread_{-1.0};
  std::atomic<double> panRange_{0};
  std::atomic<double> panTime_{0};
  std::atomic<double> tiltRange_{0};
  std::atomic<double> tiltCenter_{0};
  std::atomic<double> tiltTime_{0};
  std::optional<std::string> rdmDeviceName_;
  std::optional<std::string> rdmManufacturerName_;
  std::atomic<std::int64_t> rdmDeviceID_{0};
  std::atomic<std::int64_t> rdmManufacturerID_{0};
  std::optional<std::string> comments_;
  std::optional<AdditionalInfo> additionalInfo_;
  std::atomic<ZQMergeMode> intensityMergeMode_{ZQMergeMode::standard};
  std::atomic<ZQMergeMode> colorMergeMode_{ZQMergeMode::standard};
  EmbeddedGobos embeddedGobos_;
};

class ZQMutableFixtureProfile final : public ZQFixtureProfile {
 public:
  // A new profile with one mutable personality, observed for undo.
  static std::shared_ptr<ZQMutableFixtureProfile> profile();
  // Always a new mutable profile with the source's UUID, revision, flexible
  // flag, type, names, beam data, pan and tilt data, comments, additional
  // information and merge modes, the source's beams configuration object
  // itself (shared), a mutable copy of each personality and the embedded
  // gobos. A missing source is reported ("No fixture profile was given") and gives none.
  static std::shared_ptr<ZQMutableFixtureProfile> initWithFixtureProfile(
      const std::shared_ptr<const ZQFixtureProfile>& source);
  ~ZQMutableFixtureProfile() override;

  bool isMutable() const override { return true; }

  std::shared_ptr<ZQFixtureProfileDocument> document() const { return document_.lock(); }
  void setDocument(std::weak_ptr<ZQFixtureProfileDocument> document) { document_ = std::move(document); }

  // The legacy beam list an importer keeps while it builds the profile; never archived.
  std::vector<std::shared_ptr<ZQBeam>> temporaryBeams() const;
  void setTemporaryBeams(std::vector<std::shared_ptr<ZQBeam>> beams);

  // A personality at an index not above the count (reported and refused otherwise).
  void insertPersonality(std::shared_ptr<ZQPersonality> personality, std::size_t index);
  // An index below the count, and never the last personality (both reported
  // and refused: "Attempt to remove the last fixture personality!").
  void removePersonalityAtIndex(std::size_t index);
  std::shared_ptr<ZQMutablePersonality> mutablePersonalityAtIndex(std::size_t index) const;

  // The document's; none without a document.
  platform::UndoManager* undoManager() const override;
  std::vector<std::string> keysToObserveForUndo() const override;
  // "FED-UndoAction-FixtureProfile-" and the key, localised.
  std::optional<std::string> classLocalizedUndoActionNameForKey(std::string_view key) const override;

 protected:
  std::weak_ptr<ZQMutableFixtureProfile> ownerForPersonalities() override;

 private:
  ZQMutableFixtureProfile();
  friend struct ZQFixtureProfileAccess;
  // Starts the undo helper and the observation of "type".
  void startObserving();
  void typeDidChange();

  std::weak_ptr<ZQFixtureProfileDocument> document_;
  mutable platform::UnfairLock temporaryBeamsLock_;
  std::vector<std::shared_ptr<ZQBeam>> temporaryBeams_;
  ZQUndoSupportHelper undoSupportHelper_;
  bool observing_ = false;
  platform::Observation typeObservation_;
};

// Registers ZQFixtureProfile (and the mutable class under the same name);
// called by registerProfilesArchivedClasses().
void registerFixtureProfileArchivedClasses();

}  // namespace tarnovel
