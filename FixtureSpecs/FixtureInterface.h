#pragma once

// What a fixture spec reads of the patched fixture it describes. The
// document's fixtures implement these interfaces; a spec keeps its fixture
// alive through a std::shared_ptr<const FixtureInterface> (or one of the two
// refinements) for its own lifetime. Every property may be read from the
// output side while the main thread edits the fixture, so implementations
// keep what they answer here in atomic boxes or behind their own locks.

#include "FixtureSpecs/ClosedRange.h"
#include "HueOutput/values/HueReachability.h"
#include "platform/core/UUID.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarnovel::platform {
class CodingDictionary;
}  // namespace tarnovel::platform

namespace tarnovel {

class ZQFixtureProfile;
class ZQPersonality;

class FixtureInterface {
 public:
  virtual ~FixtureInterface() = default;

  virtual platform::UUID uuid() const = 0;
  virtual std::string shortName() const = 0;
  // For a flexible profile its flex width times its flex height, else the
  // profile's number of beams.
  virtual std::int64_t numberOfBeams() const = 0;
  // The profile's beam type code: 0 spot, 1 wash, 2 beam.
  virtual std::int64_t beamType() const = 0;
  virtual double beamSpread() const = 0;
  // The fixture's pan and tilt limits, in radians.
  virtual ClosedRange<double> panRangeInRadians() const = 0;
  virtual ClosedRange<double> tiltRangeInRadians() const = 0;
  virtual bool isDisabled() const = 0;
  virtual bool ignoresMasterIntensity() const = 0;

 protected:
  FixtureInterface() = default;
  FixtureInterface(const FixtureInterface&) = default;
  FixtureInterface& operator=(const FixtureInterface&) = default;
};

class DMXFixtureInterface : public FixtureInterface {
 public:
  virtual std::shared_ptr<const ZQFixtureProfile> profile() const = 0;
  // The mode the fixture is patched in.
  virtual std::shared_ptr<const ZQPersonality> personality() const = 0;
  virtual std::int64_t personalityIndex() const = 0;
  virtual std::int64_t flexWidth() const = 0;
  virtual std::int64_t flexHeight() const = 0;
  // The fixture's DMX address in its universe.
  virtual std::int64_t address() const = 0;
  // The number of channels of its mode (at its flex size for a flexible
  // profile).
  virtual std::int64_t footprint() const = 0;
  // Its universe is an input universe; false without a universe.
  virtual bool isOnInputUniverse() const = 0;
};

// The Hue device of a light, as a fixture spec sees it; implemented by the
// Hue output's device objects.
class HueDeviceInterface {
 public:
  virtual ~HueDeviceInterface() = default;
  // As the bridge last reported it. Read it where the Hue model's state is
  // read (on the Hue model's queue).
  virtual HueReachability reachability() const = 0;
};

class HueFixtureInterface : public FixtureInterface {
 public:
  virtual std::string deviceName() const = 0;
  virtual std::string modelID() const = 0;
  // The light's capabilities record as the fixture stores it ("supportsEffects",
  // "effectNames", the gamut, ...).
  virtual platform::CodingDictionary capabilities() const = 0;
  // The light's resource path on its bridge.
  virtual std::string address() const = 0;
  // None when the light has no device (yet, or any more).
  virtual std::shared_ptr<const HueDeviceInterface> device() const = 0;
  virtual bool hasBeenMatched() const = 0;
};

}  // namespace tarnovel
