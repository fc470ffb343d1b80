#pragma once

// The channel layout of a DMX fixture: which feature specs act on which
// channel of the fixture's footprint, the byte a channel carries when no
// spec claims it, and the per-frame write of the fixture's channels into its
// universe's frame.
//
// Several specs may drive one channel: a lamp or command spec that holds its
// channel only while its value is active, a dimmer and a shutter sharing a
// channel, capabilities that act only in some operating mode of the fixture.
// The layout lists them per channel once, when the fixture spec is built;
// each frame then only asks, channel by channel, which of them claims it.
//
// The frame path allocates nothing and takes no lock of its own: the fixture
// state's mask and payload reads synchronise themselves.

#include "platform/core/IndexSet.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tarnovel {

struct Condition;
class DMXFeatureSpec;
class DMXFixtureSpec;
class FixtureStateInterface;
class ZQPersonality;

// One channel of the footprint.
struct ChannelInfo {
  // Every spec with an output channel here: the temporary ones (lamp,
  // command) first, then the others, each group in the fixture spec's order.
  // The fixture spec owns them.
  std::vector<const DMXFeatureSpec*> featureSpecs;
  // For each spec, the handle of its output channel here (counted from 1).
  std::vector<std::size_t> channelHandles;
  // Some output channel here acts only in some operating modes.
  bool hasCondition = false;
  // The byte sent when no spec claims the channel.
  std::uint8_t neutralValue = 0;
};

class DMXFixtureSpecOutputHelper {
 public:
  // The largest universe frame.
  static constexpr std::size_t kUniverseSize = 512;

  DMXFixtureSpecOutputHelper(std::uint64_t address, std::uint64_t footprint,
                             std::vector<ChannelInfo> channelInfos);

  // One entry per channel of the personality's footprint (at most one
  // universe's worth). Output channels at or beyond it (a damaged or edited
  // mode) are left out, so the layout never names a channel the fixture does
  // not have.
  static std::vector<ChannelInfo> makeChannelInfos(std::span<const DMXFeatureSpec* const> featureSpecs,
                                                   const ZQPersonality& personality);
  // Per channel of the footprint (at most one universe's worth), the lowest
  // DMX value that no setting of a capability on that channel covers; 0 when
  // all are covered.
  static std::vector<std::uint8_t> neutralValues(const ZQPersonality& personality);

  std::uint64_t address() const { return address_; }
  std::uint64_t footprint() const { return footprint_; }
  const std::vector<ChannelInfo>& channelInfos() const { return channelInfos_; }

  // Takes the state's features needing update, lets the specs of those
  // features refresh their bytes, and writes every channel they drive (and,
  // when the operating mode changed, every conditional channel) at
  // address + channel. Other channels keep what the frame holds. The caller
  // makes sure the footprint fits the frame from the address on.
  void writeFrame(std::span<std::uint8_t, kUniverseSize> frame, const DMXFixtureSpec& fixtureSpec,
                  FixtureStateInterface& fixtureState) const;
  // The byte of one channel (0 <= channel < footprint) for the state: the
  // first spec in the channel's list that claims it, else the neutral value.
  std::uint8_t channelValue(std::size_t channel, const DMXFixtureSpec& fixtureSpec,
                            FixtureStateInterface& fixtureState) const;
  // Whether the fixture's operating mode (its mode feature's option index at
  // the fixture level) is one the condition names. Without a mode spec every
  // condition holds; with the mode feature undefined in the state none does.
  static bool conditionIsMet(const Condition& condition, const DMXFixtureSpec& fixtureSpec,
                             FixtureStateInterface& fixtureState);

 private:
  std::uint64_t address_;
  std::uint64_t footprint_;
  std::vector<ChannelInfo> channelInfos_;
};

}  // namespace tarnovel
