#pragma once

// The zoom of a fixture: the beam angle, in the unit the profile gives it.
// One value per fixture, mapped linearly onto the DMX range of the
// capability's setting; a fine capability makes it 16 bits.

#include "FixtureSpecs/DMXSingleValueSpec.h"

#include <string_view>

namespace tarnovel {

class ZQZoomCapability;
class ZQZoomFineCapability;

struct DMXZoomTraits {
  using Interface = ZoomSpec;
  using Payload = ZoomPayload;
  using Capability = ZQZoomCapability;
  using FineCapability = ZQZoomFineCapability;
  static constexpr SingleValueSetupOptions options{.lowKey = "minAngle",
                                                   .highKey = "maxAngle",
                                                   .clampsBoundsToUnit = false,
                                                   .equalBoundsRange = {10, 50},
                                                   .usesModeZeroSetting = false};
  static Payload read(const FixtureStateNodeInterface& node) { return node.zoomPayload(); }
  static void write(FPCNode& node, Payload payload) { node.setZoomPayload(payload); }
  static double& value(Payload& payload) { return payload.zoomAngle; }
  // The widest beam.
  static double highlightValue(ClosedRange<double> range) { return range.upperBound; }
};

// Not made (featureNotSupported) when the mode has no zoom capability (or it has no setting).
class DMXZoomSpec final : public DMXSingleValueSpec<DMXZoomTraits> {
 public:
  static constexpr std::string_view className = "DMXZoomSpec";

  using DMXSingleValueSpec::DMXSingleValueSpec;

  // The payload values the fixture can show.
  ClosedRange<double> angleRange() const { return valueRange(); }
  // The default payload, which depends on no fixture.
  static void writeDefaultPayload(FPCNode& node) { node.setZoomPayload(ZoomPayload{0}); }
};

}  // namespace tarnovel
