#pragma once

// The fog output of a fog machine: an amount 0 ... 1, on one channel
// (never a fine one), mapped linearly onto the DMX range of the
// capability's setting.

#include "FixtureSpecs/DMXSingleValueSpec.h"

#include <string_view>

namespace tarnovel {

class ZQFogCapability;

struct DMXFogTraits {
  using Interface = FogSpec;
  using Payload = FogPayload;
  using Capability = ZQFogCapability;
  using FineCapability = void;
  static constexpr SingleValueSetupOptions options{.lowKey = "minAmount",
                                                   .highKey = "maxAmount",
                                                   .clampsBoundsToUnit = true,
                                                   .equalBoundsRange = {0, 1},
                                                   .usesModeZeroSetting = false};
  static Payload read(const FixtureStateNodeInterface& node) { return node.fogPayload(); }
  static void write(FPCNode& node, Payload payload) { node.setFogPayload(payload); }
  static double& value(Payload& payload) { return payload.fogAmount; }
  // No fog.
  static double highlightValue(ClosedRange<double>) { return 0.0; }
};

// Not made (featureNotSupported) when the mode has no fog capability (or it has no setting).
class DMXFogSpec final : public DMXSingleValueSpec<DMXFogTraits> {
 public:
  static constexpr std::string_view className = "DMXFogSpec";

  using DMXSingleValueSpec::DMXSingleValueSpec;

  // The payload values the fixture can show.
  ClosedRange<double> amountRange() const { return valueRange(); }
};

}  // namespace tarnovel
