#pragma once

// The kinds outside the colour, gobo, prism and custom families: intensity,
// movement, optics, shutter, lamp and fog.

#include "profiles/ZQCapability.h"

namespace tarnovel {

// A kind with nothing of its own beyond its traits.
#define ZQ_PLAIN_CAPABILITY_KIND(ClassName) \
  class ClassName : public ZQCapability {   \
    ZQ_CAPABILITY_KIND_MEMBERS(ClassName)   \
   protected:                               \
    ClassName() = default;                  \
    friend class ZQCapabilityClass;         \
  };

// A kind whose preparation is one override.
#define ZQ_PREPARING_CAPABILITY_KIND(ClassName, ...) \
  class ClassName : public ZQCapability {            \
    ZQ_CAPABILITY_KIND_MEMBERS(ClassName)            \
    __VA_ARGS__                                      \
   protected:                                        \
    ClassName() = default;                           \
    friend class ZQCapabilityClass;                  \
  };

// Intensity (dimmer) and its fine channel: a new capability takes the next
// free group of beams; the fine channel those of its coarse channel.
ZQ_PREPARING_CAPABILITY_KIND(ZQIntensityCapability, void prepareCapability() override;)
ZQ_PREPARING_CAPABILITY_KIND(ZQIntensityFineCapability, void prepareCapability() override;)

// Pan and tilt, coarse and fine; each takes the next free group of beams.
// Pan and tilt are named by their long names.
ZQ_PREPARING_CAPABILITY_KIND(ZQPanCapability, void prepareCapability() override;)
ZQ_PREPARING_CAPABILITY_KIND(ZQPanFineCapability, void prepareCapability() override;)
ZQ_PREPARING_CAPABILITY_KIND(ZQTiltCapability, void prepareCapability() override;)
ZQ_PREPARING_CAPABILITY_KIND(ZQTiltFineCapability, void prepareCapability() override;)

// Endless rotation; new settings are mode 0.
ZQ_PREPARING_CAPABILITY_KIND(ZQInfinitePanCapability, void prepareSettingAtIndex(std::size_t index) override;)
ZQ_PREPARING_CAPABILITY_KIND(ZQInfiniteTiltCapability,
                             void prepareSettingAtIndex(std::size_t index) override;)

// Pan/tilt speed: tracking (mode 1), then the blackout modes 10 and 11, then
// vector (0), each new setting after the one before it; "transformation" 1.
ZQ_PREPARING_CAPABILITY_KIND(ZQPanTiltSpeedCapability,
                             void prepareSettingAtIndex(std::size_t index) override;)

ZQ_PLAIN_CAPABILITY_KIND(ZQFocusCapability)
ZQ_PLAIN_CAPABILITY_KIND(ZQFocusFineCapability)
ZQ_PLAIN_CAPABILITY_KIND(ZQZoomCapability)
ZQ_PLAIN_CAPABILITY_KIND(ZQZoomFineCapability)
ZQ_PLAIN_CAPABILITY_KIND(ZQFogCapability)
ZQ_PLAIN_CAPABILITY_KIND(ZQIrisFineCapability)
ZQ_PLAIN_CAPABILITY_KIND(ZQFrostFineCapability)

// Iris: new settings are mode 0. Decoding keeps only a first setting of mode 0.
ZQ_PREPARING_CAPABILITY_KIND(ZQIrisCapability, void prepareSettingAtIndex(std::size_t index) override;
                             bool initWithCoder(platform::KeyedUnarchiver& coder) override;)

// Frost: linear (0), off (10), on (11), pulses (1, 2); after an off setting
// the next is on.
ZQ_PREPARING_CAPABILITY_KIND(ZQFrostCapability, void prepareSettingAtIndex(std::size_t index) override;)

// Lamp on/off and plain on/off: two settings splitting the channel.
ZQ_PREPARING_CAPABILITY_KIND(ZQLampCapability, void prepareSettingAtIndex(std::size_t index) override;)
ZQ_PREPARING_CAPABILITY_KIND(ZQOnOffCapability, void prepareSettingAtIndex(std::size_t index) override;)

// Shutter and strobe: settings are shutter states ("mode") with "style",
// "minSpeed" and "maxSpeed". A new capability copies the settings of the
// first other one; old random strobes (mode 2, style 1) read as mode 10.
ZQ_PREPARING_CAPABILITY_KIND(ZQShutterStrobeCapability, void prepareCapability() override;
                             void prepareSettingAtIndex(std::size_t index) override;
                             bool initWithCoder(platform::KeyedUnarchiver& coder) override;)

#undef ZQ_PLAIN_CAPABILITY_KIND
#undef ZQ_PREPARING_CAPABILITY_KIND

}  // namespace tarnovel
