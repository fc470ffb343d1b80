#pragma once

// The focus of a fixture: a fraction 0 ... 1 of its focus travel.
// One value per fixture, mapped linearly onto the DMX range of the
// capability's setting; a fine capability makes it 16 bits.

#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/DMXFeatureSpecChannelsManager.h"
#include "FixtureSpecs/ScalarValueTransformer.h"

#include <optional>
#include <string_view>
#include <vector>

namespace tarnovel {

class DMXFocusSpec final : public DMXFeatureSpec, public FocusSpec {
 public:
  static constexpr std::string_view className = "DMXFocusSpec";

  // Throws FixtureSpecError::featureNotSupported when the mode has no
  // focus capability (or it has no setting).
  DMXFocusSpec(const Feature& feature, const ZQFixtureProfile& fixtureProfile,
               const ZQPersonality& personality, const FixtureInterface* fixtureInterface,
               const std::optional<std::vector<PrecursorBeamGroup>>& precursorBeamGroups,
               DMXFeatureSpecsCreationContext context, CapabilitySet& usedCapabilities);

  // The payload values the fixture can show.
  ClosedRange<double> focusRange() const { return range_; }

  void writeChannelValues(FixtureStateInterface& fixtureState) const override;
  // Both: the middle of the focus range.
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeZeroPayload(FPCNode& node) const override;
  // Clamps the value into the range; never fails for a FocusPayload.
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const override;

 private:
  ClosedRange<double> range_;
  ChannelHandlesPair handles_;
  ScalarValueTransformer transformer_;
};

}  // namespace tarnovel
