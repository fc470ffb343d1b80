#pragma once

// The fog output of a fog machine: an amount 0 ... 1, on one channel
// (never a fine one).
// One value per fixture, mapped linearly onto the DMX range of the
// capability's setting; a fine capability makes it 16 bits.

#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/DMXFeatureSpecChannelsManager.h"
#include "FixtureSpecs/ScalarValueTransformer.h"

#include <optional>
#include <string_view>
#include <vector>

namespace tarnovel {

class DMXFogSpec final : public DMXFeatureSpec, public FogSpec {
 public:
  static constexpr std::string_view className = "DMXFogSpec";

  // Throws FixtureSpecError::featureNotSupported when the mode has no
  // fog capability (or it has no setting).
  DMXFogSpec(const Feature& feature, const ZQFixtureProfile& fixtureProfile, const ZQPersonality& personality,
             const FixtureInterface* fixtureInterface,
             const std::optional<std::vector<PrecursorBeamGroup>>& precursorBeamGroups,
             DMXFeatureSpecsCreationContext context, CapabilitySet& usedCapabilities);

  // The payload values the fixture can show.
  ClosedRange<double> amountRange() const { return range_; }

  void writeChannelValues(FixtureStateInterface& fixtureState) const override;
  // Both: no fog.
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeZeroPayload(FPCNode& node) const override;
  // Clamps the value into the range; never fails for a FogPayload.
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const override;

 private:
  ClosedRange<double> range_;
  ChannelHandlesPair handles_;
  ScalarValueTransformer transformer_;
};

}  // namespace tarnovel
