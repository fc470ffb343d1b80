#pragma once

// The iris of a fixture: its opening, in the unit the profile gives it. The
// capability's setting of mode 0 carries the value range.
// One value per fixture, mapped linearly onto the DMX range of the
// capability's setting; a fine capability makes it 16 bits.

#include "FixtureSpecs/DMXSingleValueSpec.h"

#include <string_view>

namespace tarnovel {

class ZQIrisCapability;
class ZQIrisFineCapability;

struct DMXIrisTraits {
  using Interface = IrisSpec;
  using Payload = IrisPayload;
  using Capability = ZQIrisCapability;
  using FineCapability = ZQIrisFineCapability;
  static constexpr SingleValueSetupOptions options{.lowKey = "minSize",
                                                   .highKey = "maxSize",
                                                   .clampsBoundsToUnit = false,
                                                   .equalBoundsRange = {0, 1},
                                                   .usesModeZeroSetting = true};
  static Payload read(const FixtureStateNodeInterface& node) { return node.irisPayload(); }
  static void write(FPCNode& node, Payload payload) { node.setIrisPayload(payload); }
  static double& value(Payload& payload) { return payload.irisSize; }
  // The iris fully open.
  static double highlightValue(ClosedRange<double> range) { return range.upperBound; }
};

// Not made (featureNotSupported) when the mode has no iris capability with a setting of mode 0.
class DMXIrisSpec final : public DMXSingleValueSpec<DMXIrisTraits> {
 public:
  static constexpr std::string_view className = "DMXIrisSpec";

  using DMXSingleValueSpec::DMXSingleValueSpec;

  // The payload values the fixture can show.
  ClosedRange<double> sizeRange() const override { return valueRange(); }
  // The default payload, which depends on no fixture.
  static void writeDefaultPayload(FPCNode& node) { node.setIrisPayload(IrisPayload{1.0}); }
};

}  // namespace tarnovel
