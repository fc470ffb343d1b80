#pragma once

// The focus of a fixture: a fraction 0 ... 1 of its focus travel.
// One value per fixture, mapped linearly onto the DMX range of the
// capability's setting; a fine capability makes it 16 bits.

#include "FixtureSpecs/DMXSingleValueSpec.h"

#include <string_view>

namespace tarnovel {

class ZQFocusCapability;
class ZQFocusFineCapability;

struct DMXFocusTraits {
  using Interface = FocusSpec;
  using Payload = FocusPayload;
  using Capability = ZQFocusCapability;
  using FineCapability = ZQFocusFineCapability;
  static constexpr SingleValueSetupOptions options{.lowKey = "min",
                                                   .highKey = "max",
                                                   .clampsBoundsToUnit = true,
                                                   .equalBoundsRange = {0, 1},
                                                   .usesModeZeroSetting = false};
  static Payload read(const FixtureStateNodeInterface& node) { return node.focusPayload(); }
  static void write(FPCNode& node, Payload payload) { node.setFocusPayload(payload); }
  static double& value(Payload& payload) { return payload.focus; }
  // The middle of the focus range.
  static double highlightValue(ClosedRange<double> range) {
    return (range.lowerBound + range.upperBound) * 0.5;
  }
};

// Not made (featureNotSupported) when the mode has no focus capability (or it has no setting).
class DMXFocusSpec final : public DMXSingleValueSpec<DMXFocusTraits> {
 public:
  static constexpr std::string_view className = "DMXFocusSpec";

  using DMXSingleValueSpec::DMXSingleValueSpec;

  // The payload values the fixture can show.
  ClosedRange<double> focusRange() const { return valueRange(); }
};

}  // namespace tarnovel
