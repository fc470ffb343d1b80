#pragma once

// The DMX spec of a single-value optic (focus, zoom, iris, fog): one value
// per fixture on one capability, with an optional fine capability that makes
// it 16 bits, mapped linearly onto the DMX range of the capability's setting.
// The features differ only in what a small traits type says:
//
//   struct DMXFocusTraits {
//     using Interface = FocusSpec;                  // the feature's spec interface
//     using Payload = FocusPayload;
//     using Capability = ZQFocusCapability;
//     using FineCapability = ZQFocusFineCapability; // void: never a fine channel
//     static constexpr SingleValueSetupOptions options{...};
//     static Payload read(const FixtureStateNodeInterface& node) { return node.focusPayload(); }
//     static void write(FPCNode& node, Payload payload) { node.setFocusPayload(payload); }
//     static double& value(Payload& payload) { return payload.focus; }
//     // The value of the highlight and dark payloads.
//     static double highlightValue(ClosedRange<double> range) { return range.lowerBound; }
//   };
//   class DMXFocusSpec final : public DMXSingleValueSpec<DMXFocusTraits> { ... };
//
// The specs of the four features are instantiated in DMXSingleValueSpec.cpp.

#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/DMXFeatureSpecChannelsManager.h"
#include "FixtureSpecs/DMXSingleValueSetup.h"
#include "FixtureSpecs/ScalarValueTransformer.h"

#include <expected>

namespace tarnovel {

template <class Traits>
class DMXSingleValueSpec : public DMXFeatureSpec, public Traits::Interface {
 public:
  // Throws FixtureSpecError::featureNotSupported when the mode has no
  // capability of the kind (or it lacks the setting it needs).
  explicit DMXSingleValueSpec(const DMXFeatureSpecInputs& inputs);

  // The payload values the fixture can show.
  ClosedRange<double> valueRange() const { return range_; }

  void writeChannelValues(FixtureStateInterface& fixtureState) const override;
  // Both: the traits' highlight value.
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeZeroPayload(FPCNode& node) const override;
  // Clamps the value into the range; fails only for a payload of another feature.
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const override;

 private:
  ClosedRange<double> range_;
  ChannelHandlesPair handles_;
  ScalarValueTransformer transformer_;
};

}  // namespace tarnovel
