#pragma once

// The iris of a fixture: its opening, in the unit the profile gives it. The
// capability's setting of mode 0 carries the value range.
// One value per fixture, mapped linearly onto the DMX range of the
// capability's setting; a fine capability makes it 16 bits.

#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/DMXFeatureSpecChannelsManager.h"
#include "FixtureSpecs/ScalarValueTransformer.h"

#include <optional>
#include <string_view>
#include <vector>

namespace tarnovel {

class DMXIrisSpec final : public DMXFeatureSpec, public IrisSpec {
 public:
  static constexpr std::string_view className = "DMXIrisSpec";

  // Throws FixtureSpecError::featureNotSupported when the mode has no
  // iris capability with a setting of mode 0.
  DMXIrisSpec(const Feature& feature, const ZQFixtureProfile& fixtureProfile,
              const ZQPersonality& personality, const FixtureInterface* fixtureInterface,
              const std::optional<std::vector<PrecursorBeamGroup>>& precursorBeamGroups,
              DMXFeatureSpecsCreationContext context, CapabilitySet& usedCapabilities);

  // The payload values the fixture can show.
  ClosedRange<double> sizeRange() const override { return range_; }

  // The default payload, which depends on no fixture.
  static void writeDefaultPayload(FPCNode& node);
  void writeChannelValues(FixtureStateInterface& fixtureState) const override;
  // Both: the iris fully open.
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeZeroPayload(FPCNode& node) const override;
  // Clamps the value into the range; never fails for a IrisPayload.
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const override;

 private:
  ClosedRange<double> range_;
  ChannelHandlesPair handles_;
  ScalarValueTransformer transformer_;
};

}  // namespace tarnovel
