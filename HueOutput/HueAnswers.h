#pragma once

// The readers of a bridge's answers, each from the parsed JSON value (see
// decodeHueResponse in HueConnection.h for the bytes). None of them fails on
// unexpected content beyond the errors stated; all are bounded by their
// input. parseHueBridgeAnswer runs every reader on one body of bytes: the
// entry point of the fuzz target for bridge answers.

#include "HueOutput/HueBridge.h"
#include "HueOutput/HueCredentials.h"
#include "HueOutput/HueError.h"
#include "HueOutput/values/HueReachability.h"
#include "platform/coding/CodingValue.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tarnovel {

// POST "/api": an array whose first element holds "success" with a
// non-empty "username" and "clientkey", or "error" with "type" (101:
// linkButtonNotPressed) and "description". malformedResponse 2 (not an
// array of an object first), 3 (success without both keys) or 10 (neither).
HueResult<HueCredentials> parseHueLinkAnswer(const platform::CodingValue& answer);

// GET "/api/0/config": malformedResponse 1000 when it is not an object.
HueResult<HueBridgeConfig> parseHueBridgeConfig(const platform::CodingValue& answer);

// "swversion": an optional "+" or "-", then decimal digits only, within the
// 64-bit range.
std::optional<std::int64_t> parseHueSoftwareVersion(std::string_view text);

// GET "/clip/v2/resource/zigbee_connectivity": (device ID, reachability)
// for each usable entry; malformedResponse 2100 / 2101.
HueResult<std::vector<std::pair<std::string, HueReachability>>> parseHueZigbeeConnectivity(
    const platform::CodingValue& answer);

// Every reader over one answer body; never fails, never stops the program.
void parseHueBridgeAnswer(std::span<const std::uint8_t> body);

}  // namespace tarnovel
