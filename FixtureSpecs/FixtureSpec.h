#pragma once

// A fixture spec is the read-only run-time description of one patched
// fixture: which features it has and the feature spec of each, how its beams
// fall into segments, and the flags that the output, the mixing, the
// aggregators, the stage and the effects consult. The output session builds
// one per fixture at every output reset and drops them all at the next; the
// fixture validator builds one without a fixture to check a profile mode.
// A spec never changes after it is built and is read from every thread
// without locks.
//
// Feature bits: inside a spec every feature has a one-byte feature bit, both
// its index in the spec's lookup tables and its bit in the 64-bit feature
// masks: a standard feature's StandardFeature raw value (1 ... 21), or
// 24 + cfIndex for the custom feature with custom index cfIndex (24 ... 63,
// so at most 40 custom features); 0, 22 and 23 name no feature.
//
// Providing a fixture spec (DMXFixtureSpec and HueFixtureSpec do):
// - Derive from FixtureSpec and hold it in a std::shared_ptr<const ...>;
//   answer every pure virtual below. The spec owns its feature specs and its
//   fixture interface; every pointer and reference it hands out stays valid
//   as long as the spec (a null pointer is "none").
// - The typed accessors onOff() ... command() return the spec of each
//   standard feature through its own interface (FeatureSpec.h), so keep them
//   as typed pointers: with the feature specs' virtual inheritance a
//   FeatureSpec* cannot be cast down statically.
// - The feature lookups (customFeatureSpecs() and the twelve after it) come
//   from the spec's FeatureSpecsDirectory, which both kinds of spec share.
// - The non-virtual operations at the end are written once, here, from the
//   virtual ones; implementations do not repeat them.
//
// The other interfaces of this module:
// - Feature specs (FeatureSpec.h): every spec class derives virtually from
//   FeatureSpec and from the interface of its feature; a FeatureSpecType per
//   class carries the type-level operations.
// - Fixtures (FixtureInterface.h): the document's DMX and Hue fixtures
//   implement FixtureInterface through DMXFixtureInterface or
//   HueFixtureInterface, answering from atomic boxes or under their own locks.
// - Payload nodes and containers (FPCNode.h): the payload container engine
//   implements them; FPCNodeAccessors writes the typed accessors.
// - Segments (BeamSegmentsMap.h): a value, built once per spec.

#include "FixtureSpecs/BeamSegmentsMap.h"
#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "FixtureSpecs/FPLevel.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "TarnovelBase/Feature.h"
#include "platform/core/UUID.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

class FixtureInterface;

class FixtureSpec {
 public:
  virtual ~FixtureSpec() = default;

  // For logs.
  virtual std::string description() const = 0;

  // The patched fixture; none for a spec built only to validate a profile.
  virtual const FixtureInterface* fixtureIfc() const = 0;
  virtual std::optional<platform::UUID> fixtureID() const = 0;
  // The fixture's position in the document's list of all fixtures when the
  // output session built its specs (0 for a validation spec).
  virtual std::int64_t index() const = 0;
  // The output session that built the spec.
  virtual std::uint64_t sessionID() const = 0;
  virtual const BeamSegmentsMap& segments() const = 0;
  // The fixture was disabled when the spec was built.
  virtual bool isDisabled() const = 0;
  virtual bool ignoresMasterIntensity() const = 0;
  // At least one feature can take different values per segment.
  virtual bool supportsSegmentGranularity() const = 0;
  // True for a Hue light, false for a DMX fixture.
  virtual bool isHueFixture() const = 0;
  // Intensity and shutter share at least one DMX channel (never for Hue).
  virtual bool intensityAndShutterCompete() const = 0;
  // The light fades between values by itself: true for Hue lights.
  virtual bool fadesByItself() const = 0;
  // The base type of this spec family's feature specs, for the type-level
  // operations that need no feature spec instance.
  virtual const FeatureSpecType& featureSpecBaseType() const = 0;

  // The spec of each standard feature, in StandardFeature order; none when
  // the fixture lacks the feature.
  virtual const OnOffSpec* onOff() const = 0;
  virtual const IntensitySpec* intensity() const = 0;
  virtual const ColorSpec* color() const = 0;
  virtual const ColorWheelSpec* colorWheel0() const = 0;
  virtual const ColorWheelSpec* colorWheel1() const = 0;
  virtual const ColorWheelSpec* colorWheel2() const = 0;
  virtual const PanTiltSpec* panTilt() const = 0;
  virtual const SpeedSpec* speed() const = 0;
  virtual const GoboWheelSpec* goboWheel0() const = 0;
  virtual const GoboWheelSpec* goboWheel1() const = 0;
  virtual const GoboWheelSpec* goboWheel2() const = 0;
  virtual const ShutterSpec* shutter() const = 0;
  virtual const PrismWheelSpec* prismWheel0() const = 0;
  virtual const PrismWheelSpec* prismWheel1() const = 0;
  virtual const FocusSpec* focus() const = 0;
  virtual const ZoomSpec* zoom() const = 0;
  virtual const IrisSpec* iris() const = 0;
  virtual const FrostSpec* frost() const = 0;
  virtual const FogSpec* fog() const = 0;
  virtual const LampSpec* lamp() const = 0;
  virtual const CommandSpec* command() const = 0;

  // The custom feature specs in custom-index order (position = cfIndex).
  virtual std::span<const CustomSpec* const> customFeatureSpecs() const = 0;
  // The custom spec of the mode feature, to which channel conditions refer.
  virtual const CustomSpec* modeSpec() const = 0;
  virtual const CustomSpec* customSpecForIdentifier(std::string_view identifier) const = 0;
  // An index outside customFeatureSpecs() stops the program.
  virtual const CustomSpec& customSpecAtIndex(std::size_t cfIndex) const = 0;
  virtual const FeatureSpec* featureSpecForFeature(const Feature& feature) const = 0;
  // 1 ... 21 standard, 24 and above custom; any other bit gives none.
  virtual const FeatureSpec* featureSpecForFeatureBit(std::uint8_t featureBit) const = 0;
  // The highest feature bit in use.
  virtual std::uint8_t maxFeatureIndex() const = 0;
  virtual const Feature* featureForFeatureBit(std::uint8_t featureBit) const = 0;
  // A standard feature's raw value when the spec supports it; a custom
  // feature's bit from the spec's table of custom bits; otherwise none.
  virtual std::optional<std::uint8_t> featureBitForFeature(const Feature& feature) const = 0;
  virtual const std::vector<Feature>& supportedFeatures() const = 0;
  virtual FeatureMask supportedFeaturesMask() const = 0;

  // ---- Written once, from the above

  std::int64_t numberOfBeams() const { return segments().numberOfBeams(); }
  std::size_t numberOfSegments() const { return segments().numberOfSegments(); }

  // The wheel spec of colour and gobo wheel 0 ... 2 and prism wheel 0 ... 1,
  // or none; any other wheel number stops the program ("Unexpected wheel
  // index <n>!").
  const ColorWheelSpec* colorWheelSpec(int wheel) const;
  const GoboWheelSpec* goboWheelSpec(int wheel) const;
  const PrismWheelSpec* prismWheelSpec(int wheel) const;

  // The features of this fixture stored at a level: at the segment level
  // those of intensity, colour, pan/tilt and shutter it has; at the fixture
  // level its other standard features (StandardFeature order), then its
  // custom features.
  std::vector<Feature> featuresAtLevel(FPLevel level) const;

  // Puts the fixture into a plain visible state: on, full intensity, its
  // default colour, neutral wheels, shutter open where it can be, iris at its
  // largest. Each feature the spec has is defined in the container, then its
  // default payload is written at the fixture level; other features are left
  // alone. `Container` is an FPContainer with a node(FPCNodeSelector) lookup.
  template <class Container>
  void fillDefaultPayloads(Container& container) const;
  // Puts the fixture into a dark state: on/off off, intensity 0, shutter
  // closed (or its first of open, strobe, sync strobe), iris at its
  // smallest, and black colour only for a fixture that has neither
  // intensity nor shutter.
  template <class Container>
  void fillDarkPayloads(Container& container) const;

  // Calls visit(feature, featureBit, stop) for the supported standard
  // features in ascending feature bit, then for the custom specs in list
  // order with bit 24 + cfIndex, until visit sets stop to true. A custom
  // index whose bit would exceed 255 stops the program.
  template <class Visit>
  void enumerateSupportedFeatures(Visit&& visit) const;

  // Calls visit(featureSpec, stop) for the standard feature specs in
  // StandardFeature order, then for the custom specs in list order, until
  // visit sets stop to true.
  template <class Visit>
  void enumerateFeatureSpecs(Visit&& visit) const;

 protected:
  FixtureSpec() = default;
  FixtureSpec(const FixtureSpec&) = delete;
  FixtureSpec& operator=(const FixtureSpec&) = delete;
};

namespace fixture_spec_detail {
// Calls define(feature, write) for each row of the default (or dark)
// payloads, in order; define marks the feature defined and calls write with
// the fixture-level node.
using WritePayload = std::function<void(FPCNode& node)>;
using DefineFeature = std::function<void(const Feature& feature, const WritePayload& write)>;
void fillDefaultPayloads(const FixtureSpec& fixtureSpec, const DefineFeature& define);
void fillDarkPayloads(const FixtureSpec& fixtureSpec, const DefineFeature& define);
}  // namespace fixture_spec_detail

template <class Container>
void FixtureSpec::fillDefaultPayloads(Container& container) const {
  fixture_spec_detail::fillDefaultPayloads(
      *this, [&](const Feature& feature, const fixture_spec_detail::WritePayload& write) {
        container.setDefined(true, feature, *this);
        auto&& node = container.node(FPCNodeSelector::fixture);
        write(node);
      });
}

template <class Container>
void FixtureSpec::fillDarkPayloads(Container& container) const {
  fixture_spec_detail::fillDarkPayloads(
      *this, [&](const Feature& feature, const fixture_spec_detail::WritePayload& write) {
        container.setDefined(true, feature, *this);
        auto&& node = container.node(FPCNodeSelector::fixture);
        write(node);
      });
}

template <class Visit>
void FixtureSpec::enumerateSupportedFeatures(Visit&& visit) const {
  bool stop = false;
  FeatureMask standardBits = supportedFeaturesMask() & ((FeatureMask{1} << standardFeatureTableSize) - 2);
  const std::vector<Feature>& standardFeatures = Feature::allStandardFeatures();
  for (std::uint8_t bit : setBits(standardBits)) {
    visit(standardFeatures[bit - 1], bit, stop);
    if (stop) return;
  }
  for (const CustomSpec* spec : customFeatureSpecs()) {
    std::uint8_t bit = customFeatureSlot(spec->cfIndex());
    visit(spec->feature(), bit, stop);
    if (stop) return;
  }
}

template <class Visit>
void FixtureSpec::enumerateFeatureSpecs(Visit&& visit) const {
  bool stop = false;
  for (std::uint8_t bit = 1; bit < standardFeatureTableSize; ++bit) {
    if (const FeatureSpec* spec = featureSpecForFeatureBit(bit)) {
      visit(*spec, stop);
      if (stop) return;
    }
  }
  for (const CustomSpec* spec : customFeatureSpecs()) {
    visit(static_cast<const FeatureSpec&>(*spec), stop);
    if (stop) return;
  }
}

}  // namespace tarnovel
