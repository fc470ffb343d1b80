#pragma once

// The DMX channels a feature spec drives and the byte it last computed for
// each. While a spec is built it registers each capability channel it uses
// with addChannel and keeps the returned handle (the position in its output
// channels, counted from 1); at output time it writes raw bytes with
// writeValue or scaled values with writeTransformedValue. The channel layout
// reads outputChannels() and outputValues().
//
//   ChannelBuilder builder;
//   ChannelHandlesPair dimmer{DMXFeatureSpecChannelsManager::addChannel({coarse}, context, builder),
//                             DMXFeatureSpecChannelsManager::addChannel({fine}, context, builder)};
//   ... DMXFeatureSpecChannelsManager manager(std::move(builder.outputChannels));
//   usedCapabilities = std::move(builder.usedCapabilities);
//   // each frame:
//   manager.writeTransformedValue(dimmer, transformer, payload.intensity);
//
// The output bytes are the one part of a spec that changes after it is
// built: the writes are const, take no lock and allocate nothing. They run
// on the output queue of the fixture's universe, within the frame that
// reads them.

#include "FixtureSpecs/DMXFixtureSpecValidationHelper.h"
#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "FixtureSpecs/ScalarValueTransformer.h"
#include "platform/core/IndexSet.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <vector>

namespace tarnovel {

class FixtureSpec;
class ZQCapability;
struct DMXFeatureSpecsCreationContext;

// The option indexes of the fixture's mode feature under which an output
// channel is in force.
struct Condition {
  platform::IndexSet optionIndexes;
  friend bool operator==(const Condition&, const Condition&) = default;
};

struct OutputChannel {
  // Within the footprint, counted from 0.
  std::uint64_t channel = 0;
  // None: in force in every operating mode.
  std::optional<Condition> condition;
  friend bool operator==(const OutputChannel&, const OutputChannel&) = default;
};

// A position in a spec's output channels, counted from 1; none: the spec has
// no channel for that value.
using ChannelHandle = std::optional<std::int32_t>;

struct ChannelHandlesPair {
  ChannelHandle coarse;
  ChannelHandle fine;  // none for an 8-bit value
  friend bool operator==(const ChannelHandlesPair&, const ChannelHandlesPair&) = default;
};

// What a spec collects while it is built: its output channels, and every
// capability it consumed (handed back to the creation code).
struct ChannelBuilder {
  std::vector<OutputChannel> outputChannels;
  CapabilitySet usedCapabilities;
};

class DMXFeatureSpecChannelsManager {
 public:
  // No channels (a spec before it made its manager).
  DMXFeatureSpecChannelsManager() = default;
  // One output byte per channel, all 0.
  explicit DMXFeatureSpecChannelsManager(std::vector<OutputChannel> outputChannels);

  // ---- While a spec is built

  // The handle of the channel of the first capability: the existing output
  // channel with that number, else a new one with the first capability's
  // condition (outputCondition). All the capabilities become used. No
  // capabilities: no handle and nothing changes. A channel at or beyond the
  // context's footprint is refused: the capabilities become used, the
  // collector gets "FED-ValidationError-ChannelBeyondFootprint" for the
  // first one, and there is no handle (so the spec never drives a channel
  // the fixture does not have).
  static ChannelHandle addChannel(std::span<const std::shared_ptr<ZQCapability>> capabilities,
                                  const DMXFeatureSpecsCreationContext& context, ChannelBuilder& builder);
  static ChannelHandle addChannel(std::initializer_list<std::shared_ptr<ZQCapability>> capabilities,
                                  const DMXFeatureSpecsCreationContext& context, ChannelBuilder& builder) {
    return addChannel(
        std::span<const std::shared_ptr<ZQCapability>>(capabilities.begin(), capabilities.size()), context,
        builder);
  }
  // Any range of shared pointers to capabilities of some kind; null
  // pointers are skipped.
  template <std::ranges::input_range Capabilities>
  requires(!std::same_as<std::remove_cvref_t<Capabilities>,
                         std::vector<std::shared_ptr<ZQCapability>>>) static ChannelHandle
      addChannel(const Capabilities& capabilities, const DMXFeatureSpecsCreationContext& context,
                 ChannelBuilder& builder) {
    std::vector<std::shared_ptr<ZQCapability>> plain;
    for (const auto& capability : capabilities)
      if (capability) plain.push_back(capability);
    return addChannel(std::span<const std::shared_ptr<ZQCapability>>(plain), context, builder);
  }
  static ChannelHandle addChannel(const std::vector<std::shared_ptr<ZQCapability>>& capabilities,
                                  const DMXFeatureSpecsCreationContext& context, ChannelBuilder& builder) {
    return addChannel(std::span<const std::shared_ptr<ZQCapability>>(capabilities), context, builder);
  }

  // The condition of a capability's output channel: none without a
  // condition and for the mode capability itself; the condition's setting
  // indexes limited to the operating modes, or none with
  // "FED-ValidationError-InvalidCondition" when none is left, or none with
  // "FED-ValidationError-NoModeCapability" when the mode has no operating
  // modes (errors only with a collector).
  static std::optional<Condition> outputCondition(const std::shared_ptr<ZQCapability>& capability,
                                                  const DMXFeatureSpecsCreationContext& context);

  // ---- Reading

  const std::vector<OutputChannel>& outputChannels() const { return outputChannels_; }
  std::span<const std::uint8_t> outputValues() const { return outputValues_; }
  // The byte of a handle; a handle outside the channels stops the program.
  std::uint8_t outputValue(std::int32_t handle) const;
  // The channel number of each output channel, in order.
  std::vector<std::uint64_t> channels() const;
  // Sets `hasCondition` of the entry of each conditional output channel;
  // channels beyond the entries are skipped.
  template <class ChannelInfo>
  void markConditionalChannels(std::span<ChannelInfo> channelInfos) const {
    for (const OutputChannel& output : outputChannels_)
      if (output.condition && output.channel < channelInfos.size())
        channelInfos[output.channel].hasCondition = true;
  }

  // ---- Output (const: the bytes are the manager's only mutable state)

  // Nothing without a handle; a handle outside 1 ... count stops the program.
  void writeValue(ChannelHandle handle, std::uint8_t value) const noexcept;
  // The coarse byte at the coarse handle and the fine byte at the fine
  // handle, each only when present (a present handle outside the channels
  // stops the program).
  void writeTransformedValue(ChannelHandlesPair handles, const ScalarValueTransformer& transformer,
                             double value) const noexcept;
  void writeTransformedValue(ChannelHandle coarse, ChannelHandle fine,
                             const ScalarValueTransformer& transformer, double value) const noexcept {
    writeTransformedValue(ChannelHandlesPair{coarse, fine}, transformer, value);
  }

  // ---- Operating mode

  // Switches the container's mode feature (the fixture spec's mode spec) to
  // the lowest option of the first conditional channel whose condition is
  // not met, when the container defines the mode feature and has that
  // option; otherwise changes nothing. `fixtureNode` is the container's
  // fixture-level node.
  void ensureConditions(FPContainer& container, FPCNode& fixtureNode, const FixtureSpec& fixtureSpec) const;
  void ensureConditions(FixtureStateInterface& fixtureState, const FixtureSpec& fixtureSpec) const {
    ensureConditions(fixtureState, fixtureState.node(FPCNodeSelector::fixture), fixtureSpec);
  }
  template <FPContainerOf Container>
  void ensureConditions(Container& container, const FixtureSpec& fixtureSpec) const {
    auto&& node = container.node(FPCNodeSelector::fixture);
    ensureConditions(container, node, fixtureSpec);
  }

 private:
  [[noreturn]] static void badHandle(std::int32_t handle, std::size_t count) noexcept;

  std::vector<OutputChannel> outputChannels_;
  mutable std::vector<std::uint8_t> outputValues_;
};

}  // namespace tarnovel
