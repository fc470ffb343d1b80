#pragma once

// One Art-Net node as its answer to our poll describes it, and the reading
// of that answer. Its dictionary form is what the settings keep for the
// chosen node ("ArtNetNodeDict") and what the OLA configurator reads back.
//
//   if (auto entry = parseArtPollReply(datagram.bytes)) nodes.emplace_back(*entry);
//   defaults.setObject(node.dictionaryRepresentation(), "ArtNetNodeDict");
//
// A reply is outside input: it is read only when it starts with "Art-Net\0",
// carries the ArtPollReply OpCode and is long enough for every field read
// (kArtPollReplyMinimumLength); anything else is no reply.

#include "platform/defaults/DefaultsValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarnovel {

inline constexpr std::uint16_t kArtNetPort = 6454;
inline constexpr std::uint16_t kArtNetOpPoll = 0x2000;
inline constexpr std::uint16_t kArtNetOpPollReply = 0x2100;
// Up to and including the MAC address, the last field read.
inline constexpr std::size_t kArtPollReplyMinimumLength = 207;

// The fields of one ArtPollReply, as the packet carries them.
struct ZQArtNetNodeEntry {
  std::array<std::uint8_t, 4> IPAddress{};
  std::uint16_t firmwareVersion = 0;
  // NetSwitch in the high byte, SubSwitch in the low byte.
  std::uint16_t netAndSub = 0;
  std::uint16_t OEM = 0;
  std::uint8_t UBEA = 0;
  // EstaMan as the packet's two bytes stand.
  std::array<std::uint8_t, 2> ESTA{};
  // The name fields, cut at their first zero byte (or at the field's end).
  std::string shortName;
  std::string longName;
  // The number of ports, at most the four the packet has room for.
  int numberOfPorts = 0;
  std::array<std::uint8_t, 4> portTypes{};
  std::array<std::uint8_t, 4> swIn{};
  std::array<std::uint8_t, 4> swOut{};
  std::array<std::uint8_t, 6> MAC{};
};

std::optional<ZQArtNetNodeEntry> parseArtPollReply(std::span<const std::uint8_t> packet);

// The ArtPoll we broadcast: protocol 14, a poll answered once.
std::vector<std::uint8_t> makeArtPoll();

struct ZQArtNetNodeInfo {
  std::string IPAddress;
  std::uint16_t firmwareVersion = 0;
  std::uint16_t OEM = 0;
  std::uint8_t UBEA = 0;
  std::uint16_t ESTA = 0;
  std::string hardwareAddress;
  std::uint8_t net = 0;
  std::uint8_t subnet = 0;
  // Absent when the node's name is not valid UTF-8.
  std::optional<std::string> shortName;
  std::optional<std::string> longName;
  std::optional<std::vector<std::uint8_t>> inputPorts;
  std::optional<std::vector<std::uint8_t>> outputPorts;

  ZQArtNetNodeInfo() = default;
  explicit ZQArtNetNodeInfo(const ZQArtNetNodeEntry& entry);
  // Missing numbers read as 0, missing or mistyped texts and lists stay absent.
  explicit ZQArtNetNodeInfo(const platform::DefaultsDictionary& dictionary);

  platform::DefaultsDictionary dictionaryRepresentation() const;
  // "[10.0.0.5: Stage Left (net: 3, subnet: 1)]"
  std::string description() const;

  friend bool operator==(const ZQArtNetNodeInfo&, const ZQArtNetNodeInfo&) = default;
};

}  // namespace tarnovel
