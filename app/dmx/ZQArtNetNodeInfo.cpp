#include "app/dmx/ZQArtNetNodeInfo.h"

#include "platform/core/UTF8.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tarnovel {

namespace {

constexpr std::uint8_t kArtNetID[8] = {'A', 'r', 't', '-', 'N', 'e', 't', 0};

// Offsets of the ArtPollReply fields read.
constexpr std::size_t kOpCodeOffset = 8;
constexpr std::size_t kIPAddressOffset = 10;
constexpr std::size_t kVersionOffset = 16;
constexpr std::size_t kNetSwitchOffset = 18;
constexpr std::size_t kSubSwitchOffset = 19;
constexpr std::size_t kOEMOffset = 20;
constexpr std::size_t kUBEAOffset = 22;
constexpr std::size_t kESTAOffset = 24;
constexpr std::size_t kShortNameOffset = 26;
constexpr std::size_t kShortNameLength = 18;
constexpr std::size_t kLongNameOffset = 44;
constexpr std::size_t kLongNameLength = 64;
constexpr std::size_t kNumberOfPortsOffset = 172;
constexpr std::size_t kPortTypesOffset = 174;
constexpr std::size_t kSwInOffset = 186;
constexpr std::size_t kSwOutOffset = 190;
constexpr std::size_t kMACOffset = 201;

std::uint16_t bigEndian(std::span<const std::uint8_t> packet, std::size_t offset) {
  return static_cast<std::uint16_t>(packet[offset] << 8 | packet[offset + 1]);
}

std::string zeroTerminated(std::span<const std::uint8_t> packet, std::size_t offset, std::size_t length) {
  const auto field = packet.subspan(offset, length);
  const auto end = std::ranges::find(field, std::uint8_t{0});
  return std::string(field.begin(), end);
}

template <std::size_t N>
std::array<std::uint8_t, N> bytesAt(std::span<const std::uint8_t> packet, std::size_t offset) {
  std::array<std::uint8_t, N> bytes{};
  std::memcpy(bytes.data(), packet.data() + offset, N);
  return bytes;
}

std::optional<std::string> validText(const std::string& text) {
  if (!platform::isValidUTF8(text)) return std::nullopt;
  return text;
}

}  // namespace

std::optional<ZQArtNetNodeEntry> parseArtPollReply(std::span<const std::uint8_t> packet) {
  if (packet.size() < kArtPollReplyMinimumLength) return std::nullopt;
  if (!std::equal(std::begin(kArtNetID), std::end(kArtNetID), packet.begin())) return std::nullopt;
  // The OpCode is the one little-endian field of the packet.
  const auto opCode = static_cast<std::uint16_t>(packet[kOpCodeOffset] | packet[kOpCodeOffset + 1] << 8);
  if (opCode != kArtNetOpPollReply) return std::nullopt;

  ZQArtNetNodeEntry entry;
  entry.IPAddress = bytesAt<4>(packet, kIPAddressOffset);
  entry.firmwareVersion = bigEndian(packet, kVersionOffset);
  entry.netAndSub = static_cast<std::uint16_t>(packet[kNetSwitchOffset] << 8 | packet[kSubSwitchOffset]);
  entry.OEM = bigEndian(packet, kOEMOffset);
  entry.UBEA = packet[kUBEAOffset];
  entry.ESTA = bytesAt<2>(packet, kESTAOffset);
  entry.shortName = zeroTerminated(packet, kShortNameOffset, kShortNameLength);
  entry.longName = zeroTerminated(packet, kLongNameOffset, kLongNameLength);
  // The packet has room for four ports; a larger count cannot be read past them.
  entry.numberOfPorts = std::min<int>(bigEndian(packet, kNumberOfPortsOffset), 4);
  entry.portTypes = bytesAt<4>(packet, kPortTypesOffset);
  entry.swIn = bytesAt<4>(packet, kSwInOffset);
  entry.swOut = bytesAt<4>(packet, kSwOutOffset);
  entry.MAC = bytesAt<6>(packet, kMACOffset);
  return entry;
}

std::vector<std::uint8_t> makeArtPoll() {
  std::vector<std::uint8_t> poll(std::begin(kArtNetID), std::end(kArtNetID));
  poll.push_back(kArtNetOpPoll & 0xFF);
  poll.push_back(kArtNetOpPoll >> 8);
  poll.push_back(0);   // protocol version, high byte
  poll.push_back(14);  // protocol version, low byte
  poll.push_back(0);   // TalkToMe: answer this poll only, no diagnostics
  poll.push_back(0);   // priority of diagnostics
  return poll;
}

ZQArtNetNodeInfo::ZQArtNetNodeInfo(const ZQArtNetNodeEntry& entry) {
  int inputs = 0;
  int outputs = 0;
  for (int i = 0; i < entry.numberOfPorts; ++i) {
    if (entry.portTypes[static_cast<std::size_t>(i)] & 0x40) ++inputs;
    if (entry.portTypes[static_cast<std::size_t>(i)] & 0x80) ++outputs;
  }
  net = static_cast<std::uint8_t>(entry.netAndSub >> 8);
  const auto sub = static_cast<std::uint8_t>(entry.netAndSub & 0xFF);
  if (inputs > 0)
    subnet = static_cast<std::uint8_t>(sub | entry.swIn[0] >> 4);
  else if (outputs > 0)
    subnet = static_cast<std::uint8_t>(sub | entry.swOut[0] >> 4);
  else
    subnet = sub;
  // The first SwIn and SwOut entries are taken, whichever ports carry the bits.
  inputPorts.emplace();
  for (int i = 0; i < inputs; ++i) inputPorts->push_back(entry.swIn[static_cast<std::size_t>(i)] & 0x0F);
  outputPorts.emplace();
  for (int i = 0; i < outputs; ++i) outputPorts->push_back(entry.swOut[static_cast<std::size_t>(i)] & 0x0F);

  IPAddress = fmt::format("{}.{}.{}.{}", entry.IPAddress[0], entry.IPAddress[1], entry.IPAddress[2],
                          entry.IPAddress[3]);
  firmwareVersion = entry.firmwareVersion;
  OEM = entry.OEM;
  UBEA = entry.UBEA;
  ESTA = static_cast<std::uint16_t>(entry.ESTA[0] << 8 | entry.ESTA[1]);
  hardwareAddress = fmt::format("{:02x}:{:02x}:{:02x}:{:02x}:{:02x}:{:02x}", entry.MAC[0], entry.MAC[1],
                                entry.MAC[2], entry.MAC[3], entry.MAC[4], entry.MAC[5]);
  shortName = validText(entry.shortName);
  longName = validText(entry.longName);
}

ZQArtNetNodeInfo::ZQArtNetNodeInfo(const platform::DefaultsDictionary& dictionary) {
  auto number = [&](const char* key) -> std::int64_t {
    const auto found = dictionary.find(key);
    if (found == dictionary.end()) return 0;
    const auto* value = found->second.get<std::int64_t>();
    return value ? *value : 0;
  };
  auto text = [&](const char* key) -> std::optional<std::string> {
    const auto found = dictionary.find(key);
    if (found == dictionary.end()) return std::nullopt;
    const auto* value = found->second.get<std::string>();
    return value ? std::optional<std::string>(*value) : std::nullopt;
  };
  auto list = [&](const char* key) -> std::optional<std::vector<std::uint8_t>> {
    const auto found = dictionary.find(key);
    if (found == dictionary.end()) return std::nullopt;
    const auto* values = found->second.get<platform::DefaultsArray>();
    if (!values) return std::nullopt;
    std::vector<std::uint8_t> ports;
    for (const auto& value : *values)
      if (const auto* port = value.get<std::int64_t>()) ports.push_back(static_cast<std::uint8_t>(*port));
    return ports;
  };
  IPAddress = text("IPAddress").value_or("");
  firmwareVersion = static_cast<std::uint16_t>(number("firmwareVersion"));
  OEM = static_cast<std::uint16_t>(number("OEM"));
  UBEA = static_cast<std::uint8_t>(number("UBEA"));
  ESTA = static_cast<std::uint16_t>(number("ESTA"));
  hardwareAddress = text("hardwareAddress").value_or("");
  net = static_cast<std::uint8_t>(number("net"));
  subnet = static_cast<std::uint8_t>(number("subnet"));
  shortName = text("shortName");
  longName = text("longName");
  inputPorts = list("inputPorts");
  outputPorts = list("outputPorts");
}

platform::DefaultsDictionary ZQArtNetNodeInfo::dictionaryRepresentation() const {
  platform::DefaultsDictionary dictionary{
      {"IPAddress", IPAddress}, {"firmwareVersion", firmwareVersion}, {"OEM", OEM}, {"UBEA", UBEA},
      {"ESTA", ESTA},           {"hardwareAddress", hardwareAddress}, {"net", net}, {"subnet", subnet}};
  if (shortName) dictionary["shortName"] = *shortName;
  if (longName) dictionary["longName"] = *longName;
  auto asArray = [](const std::vector<std::uint8_t>& ports) {
    platform::DefaultsArray values;
    for (const auto port : ports) values.emplace_back(port);
    return values;
  };
  if (inputPorts) dictionary["inputPorts"] = asArray(*inputPorts);
  if (outputPorts) dictionary["outputPorts"] = asArray(*outputPorts);
  return dictionary;
}

std::string ZQArtNetNodeInfo::description() const {
  return fmt::format("[{}: {} (net: {}, subnet: {})]", IPAddress, longName.value_or("(null)"), net, subnet);
}

}  // namespace tarnovel
