#include "HueOutput/HueAnswers.h"

#include "HueOutput/HueBridgeResources.h"
#include "HueOutput/HueConnection.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace tarnovel {

namespace {

const std::string* textAt(const platform::CodingDictionary& object, std::string_view key) {
  const platform::CodingValue* value = object.find(key);
  return value ? value->stringValue() : nullptr;
}

}  // namespace

HueResult<HueCredentials> parseHueLinkAnswer(const platform::CodingValue& answer) {
  const platform::CodingValue::Array* list = answer.arrayValue();
  if (!list || list->empty() || !list->front().dictionaryValue())
    return std::unexpected(HueError::malformedResponse(2));
  const platform::CodingDictionary& first = *list->front().dictionaryValue();
  if (const platform::CodingValue* success = first.find("success"); success && success->dictionaryValue()) {
    const std::string* userName = textAt(*success->dictionaryValue(), "username");
    const std::string* clientKey = textAt(*success->dictionaryValue(), "clientkey");
    if (!userName || !clientKey || userName->empty() || clientKey->empty())
      return std::unexpected(HueError::malformedResponse(3));
    return HueCredentials{*userName, *clientKey};
  }
  if (const platform::CodingValue* error = first.find("error"); error && error->dictionaryValue()) {
    const platform::CodingValue* type = error->dictionaryValue()->find("type");
    std::int64_t code = type ? type->int64Value().value_or(0) : 0;
    if (code == 101) return std::unexpected(HueError(HueError::Kind::linkButtonNotPressed));
    const std::string* description = textAt(*error->dictionaryValue(), "description");
    return std::unexpected(
        HueError::bridgeError(code, description ? std::optional(*description) : std::nullopt));
  }
  return std::unexpected(HueError::malformedResponse(10));
}

std::optional<std::int64_t> parseHueSoftwareVersion(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint64_t magnitude = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    if (magnitude > limit + 1) return std::nullopt;
    return magnitude == limit + 1 ? std::numeric_limits<std::int64_t>::min()
                                  : -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > limit) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

HueResult<HueBridgeConfig> parseHueBridgeConfig(const platform::CodingValue& answer) {
  const platform::CodingDictionary* object = answer.dictionaryValue();
  if (!object) return std::unexpected(HueError::malformedResponse(1000));
  auto text = [&](std::string_view key) -> std::optional<std::string> {
    const std::string* value = textAt(*object, key);
    return value ? std::optional(*value) : std::nullopt;
  };
  HueBridgeConfig config{text("apiversion"), text("bridgeid"), text("mac"), text("modelid"), text("name")};
  if (const std::string* version = textAt(*object, "swversion"))
    config.swVersion = parseHueSoftwareVersion(*version);
  return config;
}

HueResult<std::vector<std::pair<std::string, HueReachability>>> parseHueZigbeeConnectivity(
    const platform::CodingValue& answer) {
  const platform::CodingDictionary* object = answer.dictionaryValue();
  if (!object) return std::unexpected(HueError::malformedResponse(2100));
  const platform::CodingValue* data = object->find("data");
  const platform::CodingValue::Array* list = data ? data->arrayValue() : nullptr;
  if (!list || std::ranges::any_of(*list, [](const auto& entry) { return !entry.dictionaryValue(); }))
    return std::unexpected(HueError::malformedResponse(2101));
  std::vector<std::pair<std::string, HueReachability>> statuses;
  for (const platform::CodingValue& entry : *list) {
    const platform::CodingValue* owner = entry.dictionaryValue()->find("owner");
    const std::string* deviceID =
        owner && owner->dictionaryValue() ? textAt(*owner->dictionaryValue(), "rid") : nullptr;
    const std::string* status = textAt(*entry.dictionaryValue(), "status");
    if (!deviceID || !status) continue;
    statuses.emplace_back(*deviceID, initHueReachabilityFromZigbeeStatus(*status));
  }
  return statuses;
}

void parseHueBridgeAnswer(std::span<const std::uint8_t> body) {
  HueResult<platform::CodingValue> answer = decodeHueResponse(200, body);
  if (!answer) return;
  (void)parseHueLinkAnswer(*answer);
  (void)parseHueBridgeConfig(*answer);
  (void)parseHueZigbeeConnectivity(*answer);
  (void)parseHueResourceDocument(*answer, nullptr);
}

}  // namespace tarnovel
