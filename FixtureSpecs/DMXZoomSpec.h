#pragma once

// The zoom of a fixture: the beam angle, in the unit the profile gives it.
// One value per fixture, mapped linearly onto the DMX range of the
// capability's setting; a fine capability makes it 16 bits.

#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/DMXFeatureSpecChannelsManager.h"
#include "FixtureSpecs/ScalarValueTransformer.h"

#include <optional>
#include <string_view>
#include <vector>

namespace tarnovel {

class DMXZoomSpec final : public DMXFeatureSpec, public ZoomSpec {
 public:
  static constexpr std::string_view className = "DMXZoomSpec";

  // Throws FixtureSpecError::featureNotSupported when the mode has no
  // zoom capability (or it has no setting).
  DMXZoomSpec(const Feature& feature, const ZQFixtureProfile& fixtureProfile,
              const ZQPersonality& personality, const FixtureInterface* fixtureInterface,
              const std::optional<std::vector<PrecursorBeamGroup>>& precursorBeamGroups,
              DMXFeatureSpecsCreationContext context, CapabilitySet& usedCapabilities);

  // The payload values the fixture can show.
  ClosedRange<double> angleRange() const { return range_; }

  // The default payload, which depends on no fixture.
  static void writeDefaultPayload(FPCNode& node);
  void writeChannelValues(FixtureStateInterface& fixtureState) const override;
  // Both: the widest beam.
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeZeroPayload(FPCNode& node) const override;
  // Clamps the value into the range; never fails for a ZoomPayload.
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const override;

 private:
  ClosedRange<double> range_;
  ChannelHandlesPair handles_;
  ScalarValueTransformer transformer_;
};

}  // namespace tarnovel
