#pragma once

// The DMX kinds of fixture and universe. A DMX fixture is patched onto a DMX
// universe with a fixture profile, one of its modes (personalities), a start
// address counted from 0 and, for a flexible profile, a flex size. It answers
// the fixture queries from its profile, personality and universe, and the
// fixture specs read it through DMXFixtureInterface. A DMX universe is one
// DMX512 line: its number, the OLA plug-in, device and port its frames go
// to, direction, refresh rate and priority, and the fixtures patched on it.
//
//   auto fixture = DMXFixture::initWithPatchingDescriptor(descriptor);
//   // the fixtures store attaches the profile and the personality
//   auto footprint = fixture->footprint();
//
// Threads: the profile, personality, personality index, flex size, address,
// universe and a universe's index and fixture list live in boxes because the
// output reads them while the main thread edits; each field is whole on its
// own and no lock spans two. The other fields are main-thread data.

#include "FixtureSpecs/FixtureInterface.h"
#include "TarnovelBase/Atomic.h"
#include "app/document/Fixture.h"
#include "app/document/Universe.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tarnovel {

class ZQFixtureProfile;
class ZQPersonality;
class UniversesStore;
struct DMXFixturePatchingDescriptor;
struct DMXUniversePatchingDescriptor;

class DMXFixture final : public FixtureWithInterface<DMXFixtureInterface> {
 public:
  static std::shared_ptr<DMXFixture> initWithPatchingDescriptor(
      const DMXFixturePatchingDescriptor& descriptor);
  // For the archive and make functions only.
  DMXFixture() = default;

  // ---- Links and stored fields

  std::shared_ptr<DMXUniverse> dmxUniverse() const { return dmxUniverse_.value(); }
  void setDMXUniverse(const std::shared_ptr<DMXUniverse>& universe) { dmxUniverse_.setValue(universe); }
  std::shared_ptr<const ZQFixtureProfile> profile() const override { return profile_.value(); }
  void setProfile(std::shared_ptr<const ZQFixtureProfile> profile) { profile_.setValue(std::move(profile)); }
  std::shared_ptr<const ZQPersonality> personality() const override { return personality_.value(); }
  void setPersonality(std::shared_ptr<const ZQPersonality> personality) {
    personality_.setValue(std::move(personality));
  }
  const std::optional<platform::UUID>& universeUUID() const { return universeUUID_; }
  void setUniverseUUID(std::optional<platform::UUID> uuid) { universeUUID_ = uuid; }
  const platform::UUID& profileUUID() const { return profileUUID_; }
  void setProfileUUID(const platform::UUID& uuid) { profileUUID_ = uuid; }
  std::int64_t personalityIndex() const override { return personalityIndex_.value(); }
  void setPersonalityIndex(std::int64_t index) { personalityIndex_.setValue(index); }
  std::int64_t flexWidth() const override { return flexWidth_.value(); }
  void setFlexWidth(std::int64_t width) { flexWidth_.setValue(width); }
  std::int64_t flexHeight() const override { return flexHeight_.value(); }
  void setFlexHeight(std::int64_t height) { flexHeight_.setValue(height); }
  // Counted from 0.
  std::int64_t address() const override { return static_cast<std::int64_t>(address_.value()); }
  void setAddress(std::uint64_t address) { address_.setValue(address); }
  const std::string& externalReference() const { return externalReference_; }
  void setExternalReference(std::string reference) { externalReference_ = std::move(reference); }
  std::int64_t obsoleteUniverseIndex() const { return obsoleteUniverseIndex_; }

  // ---- Operations

  // Channels the fixture occupies (at its flex size for a flexible profile);
  // 0 without a personality.
  std::int64_t footprint() const override;
  bool isOnInputUniverse() const override;
  // Takes over an edited descriptor: profile UUID, mode, flex size, address,
  // short name, instance count, reference, comments, disabled flag. The
  // profile and personality objects, the universe and the UUID stay.
  void copyProperties(const DMXFixturePatchingDescriptor& descriptor);
  // A mode index beyond the profile's modes becomes 0.
  void updatePersonality();
  // An old project's universe index becomes the UUID of the first DMX
  // universe of that index (logged when there is none).
  void migrateUniverseIndexToUUIDWithUniverses(const UniversesStore& universes);

  // ---- Fixture queries (the profile must be attached)

  std::shared_ptr<Universe> universe() const override;
  ZQFixtureType fixtureType() const override;
  std::string manufacturerDisplayName() const override;
  std::string modelDisplayName() const override;
  std::string modelAndModeDisplayName() const override;
  std::string profileAndModeIdentifier() const override;
  std::string locationDescription() const override;
  // A flexible profile's configuration laid out for this fixture's flex
  // size, computed into a copy: the profile's own object is shared by every
  // fixture of the profile.
  BeamsConfiguration beamsConfiguration() const override;
  std::int64_t numberOfBeams() const override;
  std::int64_t numberOfMainBeams() const override;
  std::int64_t beamType() const override;
  double beamSpread() const override;
  ClosedRange<double> panRange() const override;
  ClosedRange<double> tiltRange() const override;

  // ---- Archive: the Fixture keys, then "universe", "universeUUID",
  // "fixtureProfileUUID", "personalityIndex", "flexWidth", "flexHeight",
  // "address", "externalReference". Without "fixtureProfileUUID", or with a
  // negative personality index or address, the fixture is not made.
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 private:
  AtomicWeak<DMXUniverse> dmxUniverse_;
  Atomic<std::shared_ptr<const ZQFixtureProfile>> profile_;
  Atomic<std::shared_ptr<const ZQPersonality>> personality_;
  std::optional<platform::UUID> universeUUID_;
  platform::UUID profileUUID_;
  AtomicWithAtomics<std::int64_t> personalityIndex_{0};
  AtomicWithAtomics<std::int64_t> flexWidth_{1};
  AtomicWithAtomics<std::int64_t> flexHeight_{1};
  AtomicWithAtomics<std::uint64_t> address_{0};
  std::string externalReference_;
  std::int64_t obsoleteUniverseIndex_ = 0;
};

class DMXUniverse final : public Universe {
 public:
  static std::shared_ptr<DMXUniverse> initWithUUID(const platform::UUID& uuid);
  // For the archive only.
  DMXUniverse() = default;

  std::int64_t index() const { return index_.value(); }
  void setIndex(std::int64_t index) { index_.setValue(index); }
  std::string label;
  std::int64_t plugInID = 0;
  std::optional<std::string> deviceID;
  std::int64_t deviceAlias = 0;
  std::int64_t portID = 0;
  // 1 output, 0 input.
  std::int64_t direction = 1;
  // Frames per second; the output runs at 40 when it is 0 or less.
  double refreshRate = 40;
  std::int64_t priority = 100;
  std::optional<std::string> lastKnownDeviceName;

  std::vector<std::shared_ptr<DMXFixture>> dmxFixtures() const { return fixtures_.value(); }
  void setDMXFixtures(std::vector<std::shared_ptr<DMXFixture>> fixtures) {
    fixtures_.setValue(std::move(fixtures));
  }

  // Index and the fields of the same names from a descriptor; not the fixtures.
  void copyProperties(const DMXUniversePatchingDescriptor& descriptor);
  // The label, or "Universe" and the index.
  std::string displayName() const override;
  std::vector<std::shared_ptr<Fixture>> fixtures() const override;
  // "<U12>".
  std::string description() const;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 private:
  AtomicWithAtomics<std::int64_t> index_{1};
  Atomic<std::vector<std::shared_ptr<DMXFixture>>> fixtures_;
};

// The universe numbers an OLA plug-in accepts, as the first number and a
// count: Art-Net (2) 0 and 16, E1.31 (11) 1 and 63999, ESP Net (4) 0 and 512,
// any other 0 and 64000.
std::pair<std::int64_t, std::int64_t> universeRangeForOLAPlugIn(std::int64_t plugInID);

// The localised display name of a manufacturer name, from the fixture
// database when it is installed.
class ManufacturerNames {
 public:
  virtual ~ManufacturerNames() = default;
  virtual std::string displayName(std::string_view manufacturer) const = 0;
};

// The display name of a manufacturer name (the fixture database's when it
// is installed; the unknown manufacturer's text for an empty name).
std::string manufacturerDisplayNameOf(std::string_view manufacturer);

}  // namespace tarnovel
