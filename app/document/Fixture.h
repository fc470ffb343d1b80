#pragma once

// A patched fixture: an identity that never changes (its UUID), a short name,
// how many identical units share the patch, comments, the user's pan and
// tilt limits, and whether the master intensity applies to it. Fixture is
// the abstract base of DMXFixture and HueFixture; it keeps what both share,
// leaves the questions about the physical fixture to them, and links the
// fixture to what the output session makes for it at every reset: its spec
// and its output and preview states (held weakly; the session owns them).
//
//   auto range = fixture->panRangeInRadians();       // any thread
//   fixture->setPanLowerLimit(-90);                  // undoable through the fixtures store
//
// Threads: the output reads the short name, the limits, the master flag, the
// disabled flag, the states and the spec while the main thread writes them:
// each lives in its own box (the spec under the spec lock), so each single
// read or write is whole and no lock spans two fields. Everything else is
// main-thread data.

#include "BeamLayouts/BeamsConfiguration.h"
#include "FixtureSpecs/ClosedRange.h"
#include "FixtureSpecs/FixtureInterface.h"
#include "TarnovelBase/Atomic.h"
#include "TarnovelBase/FixtureType.h"
#include "TarnovelBase/ZQUndoSupportHelper.h"
#include "app/document/StageInterfaces.h"
#include "platform/archive/Archivable.h"
#include "platform/core/UUID.h"
#include "platform/dispatch/Locks.h"
#include "platform/notify/ObservableObject.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel {

class Document;
class FixtureSpec;
class FixtureState;
class FixturesStore;
class Universe;
struct FixturePatchingDescriptor;

class Fixture : public platform::ObservableObject,
                public platform::Archivable,
                public ZQUndoSupportingObject {
 public:
  using GetUndoManager = std::function<platform::UndoManager*()>;

  ~Fixture() override;
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  // ---- Identity and settings

  platform::UUID uuid() const { return uuid_; }
  std::string shortName() const { return shortName_.value(); }
  void setShortName(std::string name);
  // At least 1.
  std::int64_t instanceCount() const { return instanceCount_; }
  void setInstanceCount(std::int64_t count);
  const std::string& comments() const { return comments_; }
  void setComments(std::string comments) { changeProperty("comments", comments_, std::move(comments)); }
  // Degrees; NaN means no limit. Observable and undoable.
  double panLowerLimit() const { return panLowerLimit_.value(); }
  double panUpperLimit() const { return panUpperLimit_.value(); }
  double tiltLowerLimit() const { return tiltLowerLimit_.value(); }
  double tiltUpperLimit() const { return tiltUpperLimit_.value(); }
  void setPanLowerLimit(double degrees) { setLimit("panLowerLimit", panLowerLimit_, degrees); }
  void setPanUpperLimit(double degrees) { setLimit("panUpperLimit", panUpperLimit_, degrees); }
  void setTiltLowerLimit(double degrees) { setLimit("tiltLowerLimit", tiltLowerLimit_, degrees); }
  void setTiltUpperLimit(double degrees) { setLimit("tiltUpperLimit", tiltUpperLimit_, degrees); }
  bool ignoresMasterIntensity() const { return ignoresMasterIntensity_.value(); }
  void setIgnoresMasterIntensity(bool ignores);
  // Derived from the fixture's stage items (updateIsDisabled).
  bool isDisabled() const { return isDisabled_.value(); }
  // The short name.
  std::string description() const { return shortName(); }

  // ---- Links written by others

  std::shared_ptr<FixtureState> outputState() const { return outputState_.value(); }
  void setOutputState(const std::shared_ptr<FixtureState>& state) { outputState_.setValue(state); }
  std::shared_ptr<FixtureState> previewState() const { return previewState_.value(); }
  void setPreviewState(const std::shared_ptr<FixtureState>& state) { previewState_.setValue(state); }
  // Under the spec lock; the reader uses its own reference after the lock.
  std::shared_ptr<const FixtureSpec> spec() const;
  void setSpec(const std::shared_ptr<const FixtureSpec>& spec);
  std::shared_ptr<FixturesStore> fixturesStore() const { return fixturesStore_.lock(); }
  // Set and cleared together by the fixtures store.
  void setFixturesStore(const std::shared_ptr<FixturesStore>& store, GetUndoManager getUndoManager);
  platform::UndoManager* undoManager() const override;
  // The fixture behind a spec, when its fixture interface is a Fixture.
  static std::shared_ptr<const Fixture> fixtureOfSpec(const FixtureSpec& spec);

  // ---- The questions each kind answers

  virtual std::shared_ptr<Universe> universe() const = 0;
  virtual ZQFixtureType fixtureType() const = 0;
  virtual std::string manufacturerDisplayName() const = 0;
  virtual std::string modelDisplayName() const = 0;
  virtual std::string modelAndModeDisplayName() const = 0;
  // What kind of fixture it is (same profile and mode, or same Hue model).
  virtual std::string profileAndModeIdentifier() const = 0;
  // Where it is patched, for lists and inspectors.
  virtual std::string locationDescription() const = 0;
  virtual BeamsConfiguration beamsConfiguration() const = 0;
  virtual std::int64_t numberOfBeams() const = 0;
  virtual std::int64_t numberOfMainBeams() const = 0;
  // 0 spot, 1 wash, 2 beam.
  virtual std::int64_t beamType() const = 0;
  // Degrees.
  virtual double beamSpread() const = 0;
  // The physical ranges, degrees.
  virtual ClosedRange<double> panRange() const = 0;
  virtual ClosedRange<double> tiltRange() const = 0;

  // ---- Derived answers

  // The physical range narrowed by the user's limits, in radians; always a
  // valid range (a limit beyond the opposite end of the physical range
  // collapses the range onto that end).
  ClosedRange<double> panRangeInRadians() const;
  ClosedRange<double> tiltRangeInRadians() const;
  // Whether the current spec has the feature named by the text; false
  // without a spec or for a text that names no feature.
  bool supportsFeature(std::string_view featureName) const;
  bool supportsColorTemperature() const;
  bool supportsColorTemperatureOff() const;
  double minColorTemperature() const;
  double maxColorTemperature() const;

  // ---- Disabled state (carried by the stage items)

  // Disabled exactly when the stage has items for the fixture and every one
  // is disabled; a newly disabled fixture leaves the overrides in force.
  void updateIsDisabled();
  // The same from the stage's items by fixture, for callers that update many
  // fixtures at once (the map is made once, not once per fixture).
  void updateIsDisabled(const std::map<platform::UUID, FixtureStageItems>& items);
  // Sets the disabled flag of every stage item of the fixture.
  void setIsDisabled(bool disabled);

  // ---- Undo

  std::vector<std::string> keysToObserveForUndo() const override;
  std::optional<std::string> localizedUndoActionNameForKey(std::string_view keyPath) const override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  Fixture();
  // The base fields from a descriptor (the subclasses' initialisers call it last).
  void takeDescriptor(const FixturePatchingDescriptor& descriptor);
  // The keys shared by both kinds: "UUID", "shortName", "instanceCount",
  // "comments", the four limits, "ignoresMasterIntensity".
  void encodeFixtureKeys(platform::KeyedArchiver& coder) const;
  // False (the fixture is not made) without "UUID" or "shortName".
  bool decodeFixtureKeys(platform::KeyedUnarchiver& coder);
  // The document through the fixtures store, when both are there.
  std::shared_ptr<Document> document() const;

 private:
  void setLimit(std::string_view key, Atomic<double>& limit, double degrees);
  ClosedRange<double> rangeInRadians(ClosedRange<double> range, double lower, double upper) const;
  void clearFromOverridesInForce();

  std::weak_ptr<FixturesStore> fixturesStore_;
  GetUndoManager getUndoManager_;
  platform::UUID uuid_;
  Atomic<std::string> shortName_;
  std::int64_t instanceCount_ = 1;
  std::string comments_;
  Atomic<double> panLowerLimit_;
  Atomic<double> panUpperLimit_;
  Atomic<double> tiltLowerLimit_;
  Atomic<double> tiltUpperLimit_;
  AtomicWithAtomics<bool> ignoresMasterIntensity_{false};
  AtomicWeak<FixtureState> outputState_;
  AtomicWeak<FixtureState> previewState_;
  std::weak_ptr<const FixtureSpec> spec_;
  std::unique_ptr<platform::UnfairLock> specLock_;
  AtomicWithAtomics<bool> isDisabled_{false};
};

// Answers the fixture specs' FixtureInterface from the Fixture base; the two
// kinds derive from it with their refinement of the interface.
template <class Interface>
class FixtureWithInterface : public Fixture, public Interface {
 public:
  platform::UUID uuid() const override { return Fixture::uuid(); }
  std::string shortName() const override { return Fixture::shortName(); }
  ClosedRange<double> panRangeInRadians() const override { return Fixture::panRangeInRadians(); }
  ClosedRange<double> tiltRangeInRadians() const override { return Fixture::tiltRangeInRadians(); }
  bool isDisabled() const override { return Fixture::isDisabled(); }
  bool ignoresMasterIntensity() const override { return Fixture::ignoresMasterIntensity(); }
};

}  // namespace tarnovel
