#pragma once

// The spec of one custom feature of a DMX fixture mode: a fan speed, a macro
// channel, the operating-mode channel. Its value is a CustomValue: which
// option (one per setting of its capabilities) and, for a continuous
// option, where within the option's DMX range (0 ... 1). The fixture spec
// core groups a mode's custom capabilities by channel and condition and
// makes one spec per group through the special initialiser:
//
//   auto spec = DMXCustomSpec::make(profile, personality, fixture, pairs.coarse, pairs.fine,
//                                   channelOrdinal, cfIndex, context, used);   // or a FixtureSpecError
//
// The general initialiser of the DMX spec classes refuses to make one.

#include "FixtureSpecs/DMXCustomOptionSpec.h"
#include "FixtureSpecs/DMXFeatureSpec.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarnovel {

class DMXCustomSpec final : public DMXFeatureSpec, public CustomSpec {
 public:
  static constexpr std::string_view className = "DMXCustomSpec";

  // Throws internalInconsistency("Please use special initializer for custom
  // spec classes.").
  explicit DMXCustomSpec(const DMXFeatureSpecInputs& inputs);

  // The special initialiser. `capabilities` are the feature's coarse custom
  // capabilities (mode capabilities included), all on one channel;
  // `fineCapabilities` holds the fine companion of each or null (same
  // length). `channelOrdinal` counts the custom features handed to creation
  // on this channel before it; `cfIndex` the custom specs made before it.
  // Throws FixtureSpecError: internalInconsistency for an empty list, lists
  // of different lengths, a custom index above 39, capabilities that are
  // not custom ones, capabilities on several channels, or fine companions
  // with several coarse capabilities; featureNotSupported without settings.
  DMXCustomSpec(const ZQFixtureProfile& fixtureProfile, const ZQPersonality& personality,
                const FixtureInterface* fixtureInterface,
                const std::vector<std::shared_ptr<ZQCapability>>& capabilities,
                const std::vector<std::shared_ptr<ZQCapability>>& fineCapabilities,
                std::uint64_t channelOrdinal, std::size_t cfIndex, DMXFeatureSpecsCreationContext context,
                CapabilitySet& usedCapabilities);

  // The spec of the special initialiser, or the error it threw.
  static std::expected<std::shared_ptr<const DMXFeatureSpec>, FixtureSpecError> make(
      const ZQFixtureProfile& fixtureProfile, const ZQPersonality& personality,
      const FixtureInterface* fixtureInterface,
      const std::vector<std::shared_ptr<ZQCapability>>& capabilities,
      const std::vector<std::shared_ptr<ZQCapability>>& fineCapabilities, std::uint64_t channelOrdinal,
      std::size_t cfIndex, const DMXFeatureSpecsCreationContext& context, CapabilitySet& usedCapabilities);

  // ---- CustomSpec
  const std::string& cfIdentifier() const override { return feature().customIdentifier(); }
  std::size_t cfIndex() const override { return cfIndex_; }
  // The distinct custom names of the capabilities (the mode capability by
  // its kind's name), joined with "/".
  const std::string& name() const override { return name_; }
  const std::vector<std::shared_ptr<const ZQCustomOptionSpec>>& optionSpecs() const override {
    return options_;
  }
  // The first setting flagged "default", else 0.
  std::int64_t defaultOptionIndex() const override { return defaultOptionIndex_; }
  bool showsDMXValues() const override { return showsDMXValues_; }
  // Exactly one option, and it is continuous.
  bool supportsMixing() const override { return supportsMixing_; }
  bool isModeFeature() const override { return isModeFeature_; }

  const std::vector<std::shared_ptr<const DMXCustomOptionSpec>>& dmxOptionSpecs() const {
    return dmxOptions_;
  }
  const ChannelHandlesPair& channelHandles() const { return chH_; }

  // 24 + cfIndex.
  std::uint8_t featureMaskBit() const override;

  // The selected option: a continuous one scaled into its range (coarse
  // and, where there is one, fine byte), a fixed one as the middle of its
  // range. An option index outside the options (negative ones included)
  // writes nothing. Allocates nothing and takes no lock.
  void writeChannelValues(FixtureStateInterface& fixtureState) const override;
  // The default option at its default value, for both looks.
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  // Option 0 at 0, by custom index (nodes of session containers only).
  void writeZeroPayload(FPCNode& node) const override;

  // Equal when the custom identifiers are.
  friend bool operator==(const DMXCustomSpec& a, const DMXCustomSpec& b) {
    return a.cfIdentifier() == b.cfIdentifier();
  }

 private:
  std::size_t cfIndex_;
  std::string name_;
  std::vector<std::shared_ptr<const DMXCustomOptionSpec>> dmxOptions_;
  std::vector<std::shared_ptr<const ZQCustomOptionSpec>> options_;  // the same objects
  std::int64_t defaultOptionIndex_ = 0;
  bool showsDMXValues_ = false;
  bool supportsMixing_ = false;
  bool isModeFeature_ = false;
  ChannelHandlesPair chH_;
  std::vector<ScalarValueTransformer> valueTransformers_;  // one per option
};

}  // namespace tarnovel
