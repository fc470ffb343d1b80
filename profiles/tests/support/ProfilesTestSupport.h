#pragma once

// Helpers shared by the profile model tests: a personality stand-in that
// holds capabilities the way the mutable personality does (canonical order,
// undo through its own helper), archive round trips, hand-made archives for
// damaged data, and a text of everything a capability holds.

#include "platform/archive/ArchiveError.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/undo/UndoManager.h"
#include "profiles/ArchivedClasses.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarnovel::test {

// The current and legacy identifiers of the one renamed built-in gobo in the
// tests' own copy of the resources (set up before any test runs).
inline constexpr std::string_view kRenamedGoboCurrent = "builtin.tarnovel-test-current";
inline constexpr std::string_view kRenamedGoboLegacy = "builtin.tarnovel-test-legacy";

// Registers the archived classes once; every test fixture that archives uses it.
class ProfilesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
};

// A profile with embedded gobos.
class FakeProfile : public ZQEmbeddedGoboSource {
 public:
  ZQGoboPtr embeddedGoboWithIdentifier(std::string_view identifier) const override {
    auto found = gobos.find(std::string(identifier));
    return found == gobos.end() ? nullptr : found->second;
  }
  std::map<std::string, ZQGoboPtr> gobos;
};

// Holds mutable capabilities as a mutable personality does: back-references,
// lookups in canonical order, and undo of every observed key through its own
// undo helper, also of settings added later. Undo groups close explicitly
// (step()), as the run loop would close them at the end of an event.
class FakePersonality : public ZQCapabilityOwner, public std::enable_shared_from_this<FakePersonality> {
 public:
  static std::shared_ptr<FakePersonality> make(std::uint64_t numberOfBeams = 1);
  ~FakePersonality() override;

  void add(const ZQCapabilityPtr& capability);
  // Adds a new mutable capability of the kind on the channel, then prepares
  // it, as the fixture editor does.
  template <class Kind>
  std::shared_ptr<Kind> addPrepared(std::uint64_t channel) {
    auto capability = Kind::capabilityWithChannel(channel, true);
    add(capability);
    capability->prepareCapability();
    return capability;
  }
  // Inserts a fresh mutable setting and prepares it, as the fixture editor does.
  static void addPreparedSetting(ZQCapability& capability);
  // Ends the current undo group.
  void step() { undo.eventLoopTurnDidEnd(); }

  platform::UndoManager* undoManager() const override { return &undo; }
  std::vector<ZQCapabilityPtr> orderedCapabilities() const override;
  std::vector<ZQCapabilityPtr> capabilitiesForChannel(std::uint64_t channel) const override;
  std::uint64_t numberOfBeams() const override { return beams; }
  std::shared_ptr<const ZQEmbeddedGoboSource> embeddedGoboSource() const override { return profile; }

  platform::NotificationCenter center;
  mutable platform::UndoManager undo{center};
  ZQUndoSupportHelper helper;
  std::vector<ZQCapabilityPtr> capabilities;
  std::uint64_t beams = 1;
  std::shared_ptr<FakeProfile> profile = std::make_shared<FakeProfile>();

 private:
  std::vector<platform::Observation> settingsObservations_;
};

// Everything a capability holds, as one text (kind fields included).
std::string describe(const ZQCapability& capability);
std::string describe(const ZQSetting& setting);
// Everything a personality holds: footprint, custom name, capabilities in
// canonical order.
std::string describe(const ZQPersonality& personality);
// Everything a profile archives, but for the revision (new at every save).
std::string describe(const ZQFixtureProfile& profile);

// The document of an edited profile, with its own undo manager whose groups
// close explicitly (step()).
class FakeDocument : public ZQFixtureProfileDocument {
 public:
  FakeDocument() { undo.setGroupsByEvent(true); }
  platform::UndoManager* undoManager() const override { return &undo; }
  void step() { undo.eventLoopTurnDidEnd(); }
  platform::NotificationCenter center;
  mutable platform::UndoManager undo{center};
};

// A keyed archive of the object under "root".
platform::Data archive(const std::shared_ptr<const platform::Archivable>& object);
// The capability under "root", read as the profile readers read it.
std::expected<ZQCapabilityPtr, platform::Error> decodeCapability(const platform::Data& data);
// Archive and read back; fails the test when it does not read.
ZQCapabilityPtr roundTrip(const ZQCapabilityPtr& capability);

// The keyed-archive error code of an error, or -1 for other domains.
std::int64_t archiveErrorCode(const platform::Error& error);

// An object that writes exactly what it is given, to make archives of any
// shape. Each Tag is its own class, so that one archive can name several
// classes (setClassName per Tag).
template <int Tag>
class RawObject : public platform::Archivable {
 public:
  void encodeWithCoder(platform::KeyedArchiver& coder) const override {
    for (const auto& [type, values] : integerArrays) coder.encodeArrayOfIntegers(type, values);
    for (const auto& [key, value] : values) coder.encodeValue(value, key);
  }
  bool initWithCoder(platform::KeyedUnarchiver&) override { return false; }

  RawObject& set(std::string key, platform::ArchiveValue value) {
    values.emplace_back(std::move(key), std::move(value));
    return *this;
  }
  // A key-less array of integers (a setting's range is one of two bytes).
  RawObject& integers(platform::ArchivedIntegerType type, std::vector<std::int64_t> elements) {
    integerArrays.emplace_back(type, std::move(elements));
    return *this;
  }

  std::vector<std::pair<platform::ArchivedIntegerType, std::vector<std::int64_t>>> integerArrays;
  std::vector<std::pair<std::string, platform::ArchiveValue>> values;
};
using RawCapability = RawObject<1>;
using RawSetting = RawObject<2>;
using RawCondition = RawObject<3>;

// A hand-made capability archive: the capability written under the kind's
// class name, its settings under "ZQSetting", its conditions under
// "ZQCapabilityCondition".
platform::Data rawArchive(const std::shared_ptr<RawCapability>& capability, std::string_view className);
// A raw setting with a range and a "params" value.
std::shared_ptr<RawSetting> rawSetting(std::vector<std::int64_t> rangeBytes, platform::ArchiveValue params);
// A raw capability on a channel with the given settings.
std::shared_ptr<RawCapability> rawCapability(std::int64_t channel,
                                             std::vector<std::shared_ptr<RawSetting>> settings);

}  // namespace tarnovel::test
