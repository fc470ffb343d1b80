#pragma once

// A feature spec describes one feature (a standard feature or a custom one)
// of one patched fixture: what the fixture can do with it, how it falls into
// beam groups, which payloads show it highlighted, dark or at zero, and how
// an incoming payload is restricted to what the fixture can show. A fixture
// spec owns one per feature it supports; specs never change after they are
// built and are read from every thread without locks.
//
// Two families implement these interfaces: the DMX feature specs (one class
// per feature below a common DMX base class) and the Hue feature specs.
// - Every spec class derives virtually from FeatureSpec, directly or through
//   its family's base class, and from the interface of its feature:
//     class DMXFeatureSpec : public virtual FeatureSpec { ... };
//     class DMXColorSpec final : public DMXFeatureSpec, public ColorSpec { ... };
//   so that a ColorSpec* reached through FixtureSpec::color() is also the
//   FeatureSpec of the colour feature.
// - The type-level operations (the spec class for a feature, the default
//   payload) live in a FeatureSpecType: one static instance per spec class,
//   whose virtual operations stand in for the class's static ones. A fixture
//   spec names its family's base type (FixtureSpec::featureSpecBaseType).
// - Nodes are written through their typed setters (FPCNode.h); nothing here
//   allocates or throws on the output path.

#include "FixtureSpecs/ClosedRange.h"
#include "FixtureSpecs/ZQCustomOptionSpec.h"
#include "TarnovelBase/Feature.h"
#include "TarnovelBase/FeaturePayload.h"
#include "TarnovelBase/TarnovelError.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

class BeamGroup;
class FPCNode;
class FixtureSpec;
class FixtureStateInterface;
class ZQColor;
class ZQCustomOptionSpec;
class ZQGobo;

// A family's spec class, as a value: its static operations.
class FeatureSpecType {
 public:
  virtual ~FeatureSpecType() = default;

  // The spec class of this family for a feature, or none when the family has
  // no spec for it.
  virtual const FeatureSpecType* specType(const Feature& feature) const = 0;
  // Writes the feature's default payload, which depends on no fixture, into
  // the node; a class without a default writes nothing.
  virtual void writeDefaultPayload(FPCNode& node) const = 0;

 protected:
  FeatureSpecType() = default;
  FeatureSpecType(const FeatureSpecType&) = delete;
  FeatureSpecType& operator=(const FeatureSpecType&) = delete;
};

class FeatureSpec {
 public:
  virtual ~FeatureSpec() = default;

  virtual const Feature& feature() const = 0;
  // The feature's bit in the 64-bit feature masks: the StandardFeature raw
  // value (1 ... 21), or 24 + cfIndex for a custom feature.
  virtual std::uint8_t featureMaskBit() const = 0;
  // Whether the feature's payloads differ per segment (beam group) of this
  // fixture rather than once per fixture.
  virtual bool supportsSegmentGranularity() const = 0;
  // The feature's beam groups, in index order; one group with every beam
  // for a feature that does not differ per segment.
  virtual const std::vector<BeamGroup>& beamGroups() const = 0;
  // The index of the beam group that holds a segment, or none for a segment
  // of no group. A segment index at or beyond the fixture's number of
  // segments stops the program.
  virtual std::optional<std::uint16_t> beamGroupIndexForSegment(std::uint16_t segment) const = 0;

  // The look of a highlighted fixture, and of a fixture that stays dark
  // beside highlighted ones (only on/off, intensity, shutter and colour
  // differ between the two). `fixtureSpec` owns this spec.
  virtual void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const = 0;
  virtual void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const = 0;
  // The payload with every value zero.
  virtual void writeZeroPayload(FPCNode& node) const = 0;
  // Makes the fixture's operating-mode feature select an option that the
  // conditions of this spec's channels need.
  virtual void ensureConditions(FixtureStateInterface& fixtureState,
                                const FixtureSpec& fixtureSpec) const = 0;
  // Restricts a payload of this feature's type to what the fixture can show
  // (a representation it supports, numbers within its ranges). When the
  // fixture cannot show it at all, gives badParameter and leaves the payload
  // as it was.
  virtual std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const = 0;

 protected:
  FeatureSpec() = default;
  FeatureSpec(const FeatureSpec&) = delete;
  FeatureSpec& operator=(const FeatureSpec&) = delete;
};

// ---- The interface of each standard feature's spec
//
// The requirements that the engine reads through the fixture spec are
// declared here; a spec class may offer more on its own class.

class OnOffSpec : public virtual FeatureSpec {};

class IntensitySpec : public virtual FeatureSpec {
 public:
  // The fixture has no dimmer of its own and dims through its colour
  // channels (a Hue intensity spec answers false).
  virtual bool simulatesIntensityViaColor() const = 0;
};

// The colour of one beam group: which ways of mixing and which additional
// emitters it has.
class ColorBeamGroupSpec {
 public:
  virtual ~ColorBeamGroupSpec() = default;
  virtual bool supportsRGB() const = 0;
  virtual bool supportsCMY() const = 0;
  virtual bool supportsCoolWhite() const = 0;
  virtual bool supportsWarmWhite() const = 0;
  virtual bool supportsAmber() const = 0;
  virtual bool supportsLime() const = 0;
  virtual bool supportsUltraviolet() const = 0;
};

// The emitter flags answer whether some beam group has that emitter.
class ColorSpec : public virtual FeatureSpec {
 public:
  virtual bool supportsRGB() const = 0;
  virtual bool supportsCMY() const = 0;
  virtual bool supportsAdditionalColors() const = 0;
  virtual bool supportsCoolWhite() const = 0;
  virtual bool supportsWarmWhite() const = 0;
  virtual bool supportsAmber() const = 0;
  virtual bool supportsLime() const = 0;
  virtual bool supportsUltraviolet() const = 0;
  virtual bool supportsColorTemperature() const = 0;
  virtual bool supportsColorTemperatureOff() const = 0;
  // Kelvin.
  virtual ClosedRange<double> colorTemperatureRange() const = 0;
  virtual bool supportsGreenSaturation() const = 0;
  virtual bool supportsXfadeToColor() const = 0;
  // The colour of one beam group; valid as long as this spec. An index
  // outside the spec's beam groups stops the program.
  virtual const ColorBeamGroupSpec& beamGroupSpec(std::uint16_t groupIndex) const = 0;
};

class ColorWheelSpec : public virtual FeatureSpec {
 public:
  // 0 ... 2.
  virtual int wheelIndex() const = 0;
  // One colour per slot, in slot order.
  virtual const std::vector<std::shared_ptr<const ZQColor>>& colors() const = 0;
  virtual const std::vector<std::string>& colorNames() const = 0;
  // The slot of the wheel's neutral (white) colour; a position in colors().
  virtual std::size_t neutralSlotIndex() const = 0;
  virtual bool supportsRainbowCW() const = 0;
  virtual bool supportsRainbowCCW() const = 0;
  virtual ClosedRange<double> rainbowSpeedRange() const = 0;
};

class PanTiltSpec : public virtual FeatureSpec {
 public:
  // Radians.
  virtual ClosedRange<double> physicalPanRange() const = 0;
  virtual ClosedRange<double> allowedPanRange() const = 0;
  virtual ClosedRange<double> physicalTiltRange() const = 0;
  virtual ClosedRange<double> allowedTiltRange() const = 0;
  virtual bool supportsInfinitePan() const = 0;
  virtual bool supportsInfinitePanCW() const = 0;
  virtual bool supportsInfinitePanCCW() const = 0;
  virtual ClosedRange<double> infinitePanSpeedRange() const = 0;
  virtual bool supportsInfiniteTilt() const = 0;
  virtual bool supportsInfiniteTiltCW() const = 0;
  virtual bool supportsInfiniteTiltCCW() const = 0;
  virtual ClosedRange<double> infiniteTiltSpeedRange() const = 0;
};

class SpeedSpec : public virtual FeatureSpec {
 public:
  virtual bool supportsTracking() const = 0;
  virtual bool supportsTrackingSlow() const = 0;
  virtual bool supportsTrackingMedium() const = 0;
  virtual bool supportsTrackingFast() const = 0;
  virtual bool supportsVector() const = 0;
  virtual bool supportsBlackoutPanTilt() const = 0;
  virtual bool supportsBlackoutWheel() const = 0;
  virtual bool supportsBlackoutAny() const = 0;
  // For any SpeedMode raw value; false for other values.
  virtual bool supports(std::int8_t speedMode) const = 0;
};

class GoboWheelSpec : public virtual FeatureSpec {
 public:
  // 0 ... 2.
  virtual int wheelIndex() const = 0;
  // One entry per slot, in slot order; null for a slot without a gobo.
  virtual const std::vector<std::shared_ptr<const ZQGobo>>& gobos() const = 0;
  // The slot of the open gobo; a position in gobos().
  virtual std::size_t openSlotIndex() const = 0;
  virtual bool supportsRotationSpeed() const = 0;
  virtual ClosedRange<double> rotationSpeedRange() const = 0;
  virtual bool supportsShakeSpeed() const = 0;
  virtual ClosedRange<double> shakeSpeedRange() const = 0;
};

class ShutterSpec : public virtual FeatureSpec {
 public:
  virtual bool supportsOpen() const = 0;
  virtual bool supportsClosed() const = 0;
  virtual bool supportsSteadyStrobe() const = 0;
  virtual bool supportsSyncStrobe() const = 0;
  virtual bool supportsSoundActiveStrobe() const = 0;
  virtual ClosedRange<double> strobeSpeedRange() const = 0;
  virtual bool supportsRandomStrobe() const = 0;
  virtual bool supportsRandomSyncStrobe() const = 0;
  virtual bool supportsLightningStrobe() const = 0;
  virtual bool supportsPulseOpening() const = 0;
  virtual bool supportsPulseClosing() const = 0;
  virtual bool supportsPulseAlternating() const = 0;
  virtual bool supportsBurstPulse() const = 0;
  virtual ClosedRange<double> pulseSpeedRange() const = 0;
  virtual bool supportsRandomPulseOpening() const = 0;
  virtual bool supportsRandomPulseClosing() const = 0;
  virtual bool supportsRandomPulseAlternating() const = 0;
  virtual bool supportsRandomBurstPulse() const = 0;
  // Whether some beam group supports the state (a ShutterState code); the
  // variant 2 turns the plain strobe into the sound-active strobe. Unknown
  // states: false.
  virtual bool supportsShutterState(std::int8_t shutterState, int variant) const = 0;
};

class PrismWheelSpec : public virtual FeatureSpec {
 public:
  // 0 or 1.
  virtual int wheelIndex() const = 0;
  virtual ClosedRange<double> rotationSpeedRange() const = 0;
};

class FocusSpec : public virtual FeatureSpec {};
class ZoomSpec : public virtual FeatureSpec {};

class IrisSpec : public virtual FeatureSpec {
 public:
  // The smallest to the largest iris.
  virtual ClosedRange<double> sizeRange() const = 0;
};

class FrostSpec : public virtual FeatureSpec {};
class FogSpec : public virtual FeatureSpec {};

class LampSpec : public virtual FeatureSpec {
 public:
  // The lamp value is held only for a while, because the lamp shares its
  // channel with other functions.
  virtual bool isTemporary() const = 0;
};

class CommandSpec : public virtual FeatureSpec {
 public:
  // A command is held only for a while (holdTime).
  virtual bool isTemporary() const = 0;
  virtual const std::vector<std::string>& commandNames() const = 0;
  // Seconds.
  virtual double holdTime() const = 0;
};

// ---- Custom features

class CustomSpec : public virtual FeatureSpec {
 public:
  // The identifier of the custom Feature.
  virtual const std::string& cfIdentifier() const = 0;
  // The position in the fixture spec's custom specs, 0 ... 39.
  virtual std::size_t cfIndex() const = 0;
  // The feature's display name.
  virtual const std::string& name() const = 0;
  // The options, in option-index order.
  virtual const std::vector<std::shared_ptr<const ZQCustomOptionSpec>>& optionSpecs() const = 0;
  virtual std::int64_t defaultOptionIndex() const = 0;
  // Values are shown as DMX values rather than percentages.
  virtual bool showsDMXValues() const = 0;
  // One continuous option: values can be mixed.
  virtual bool supportsMixing() const = 0;
  // The custom feature selects the fixture's operating mode.
  virtual bool isModeFeature() const = 0;
};

}  // namespace tarnovel
