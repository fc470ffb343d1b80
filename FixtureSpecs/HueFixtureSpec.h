#pragma once

// The fixture spec of a Philips Hue light patched into the project: one
// beam, one segment, the light's Hue feature specs, and the two requests
// that the Hue output sends for it.
//
//   auto spec = std::make_shared<const HueFixtureSpec>(hueFixture, index, sessionID);
//   if (std::optional<HueRequest> request = spec->lightRequest(fixtureState, hueModel)) send(*request);
//
// The spec never changes after it is built, except for the changes it holds
// back while its light cannot be reached (see lightRequest); it is read from
// every thread without locks.

#include "FixtureSpecs/FeatureSpecsDirectory.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "FixtureSpecs/HueFeatureSpec.h"
#include "HueOutput/values/HueRequest.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tarnovel {

class HueFixtureInterface;
class HueModelReader;

class HueFixtureSpec final : public DirectoryFixtureSpec<HueFeatureSpec> {
 public:
  // Never fails: a light whose capabilities offer nothing gets a spec
  // without feature specs.
  HueFixtureSpec(std::shared_ptr<const HueFixtureInterface> hueFixture, std::int64_t index,
                 std::uint64_t sessionID);

  const HueFixtureInterface& hueFixtureIfc() const { return *hueFixture_; }
  const FeatureSpecsDirectory<HueFeatureSpec>& directory() const { return directory_; }

  // The request that brings the light to its state's current payloads, for
  // the supported features whose update is due; none when nothing is to be
  // sent. A light that cannot be reached now (unreachable, or matched once
  // and without device since) gets none, and its due changes stay pending:
  // they go out with the first request after it is back. The fade duration
  // becomes the request's duration in whole milliseconds (NaN as 0, beyond
  // the integer range as its nearest end, negative as 0).
  std::optional<HueRequest> lightRequest(FixtureStateInterface& fixtureState,
                                         const HueModelReader& hueModel) const;
  // The request that switches the light off; none when it cannot be reached.
  std::optional<HueRequest> offRequest(const HueModelReader& hueModel) const;

  // ---- FixtureSpec
  std::string description() const override { return description_; }
  const FixtureInterface* fixtureIfc() const override;
  std::optional<platform::UUID> fixtureID() const override { return fixtureID_; }
  std::int64_t index() const override { return index_; }
  std::uint64_t sessionID() const override { return sessionID_; }
  const BeamSegmentsMap& segments() const override { return segments_; }
  bool isDisabled() const override { return isDisabled_; }
  bool ignoresMasterIntensity() const override { return ignoresMasterIntensity_; }
  bool supportsSegmentGranularity() const override { return false; }
  bool isHueFixture() const override { return true; }
  bool intensityAndShutterCompete() const override { return false; }
  bool fadesByItself() const override { return true; }
  const FeatureSpecType& featureSpecBaseType() const override { return HueFeatureSpec::baseType(); }

  const OnOffSpec* onOff() const override { return onOff_; }
  const IntensitySpec* intensity() const override { return intensity_; }
  const ColorSpec* color() const override { return color_; }
  const ColorWheelSpec* colorWheel0() const override { return nullptr; }
  const ColorWheelSpec* colorWheel1() const override { return nullptr; }
  const ColorWheelSpec* colorWheel2() const override { return nullptr; }
  const PanTiltSpec* panTilt() const override { return nullptr; }
  const SpeedSpec* speed() const override { return nullptr; }
  const GoboWheelSpec* goboWheel0() const override { return nullptr; }
  const GoboWheelSpec* goboWheel1() const override { return nullptr; }
  const GoboWheelSpec* goboWheel2() const override { return nullptr; }
  const ShutterSpec* shutter() const override { return nullptr; }
  const PrismWheelSpec* prismWheel0() const override { return nullptr; }
  const PrismWheelSpec* prismWheel1() const override { return nullptr; }
  const FocusSpec* focus() const override { return nullptr; }
  const ZoomSpec* zoom() const override { return nullptr; }
  const IrisSpec* iris() const override { return nullptr; }
  const FrostSpec* frost() const override { return nullptr; }
  const FogSpec* fog() const override { return nullptr; }
  const LampSpec* lamp() const override { return nullptr; }
  const CommandSpec* command() const override { return nullptr; }

 private:
  // Whether a request may go to the light now.
  bool lightCanBeReached(const HueModelReader& hueModel) const;
  HueRequest makeRequest() const;

  std::shared_ptr<const HueFixtureInterface> hueFixture_;
  std::optional<platform::UUID> fixtureID_;
  std::int64_t index_;
  std::uint64_t sessionID_;
  BeamSegmentsMap segments_;
  bool isDisabled_;
  bool ignoresMasterIntensity_;
  const OnOffSpec* onOff_ = nullptr;
  const IntensitySpec* intensity_ = nullptr;
  const ColorSpec* color_ = nullptr;
  std::string description_;
  // Due changes held back while the light could not be reached; only the
  // Hue output's pulse (one caller at a time) reads and writes it.
  mutable std::atomic<FeatureMask> pendingFeatures_{0};
};

// The fade duration in whole milliseconds, truncated toward zero: NaN and
// negative durations give 0, durations beyond the integer range its largest
// value.
std::int64_t hueDurationMilliseconds(double seconds);

}  // namespace tarnovel
