#include "HueOutput/HueConnection.h"

#include "HueOutput/HueBridgeTrust.h"
#include "HueOutput/HueCredentials.h"
#include "HueOutput/HueEnvironment.h"
#include "platform/coding/Serialization.h"
#include "platform/dispatch/Queue.h"
#include "platform/net/HTTPSession.h"

#include <algorithm>

namespace tarnovel {

namespace {

std::string_view textOf(std::span<const std::uint8_t> bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// What a URL may hold here without changing its meaning: no blanks, controls
// or characters that end the host or path part.
bool isURLSafe(std::string_view text, std::string_view alsoRefused) {
  return std::none_of(text.begin(), text.end(), [&](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f || alsoRefused.find(c) != std::string_view::npos;
  });
}

std::optional<std::string> makeURL(const std::string& hostName, int port, const std::string& path) {
  std::string host = hostName;
  // An IPv6 address needs its brackets in a URL.
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  if (host.empty() || port <= 0 || port > 65535 || path.empty() || path.front() != '/' ||
      !isURLSafe(hostName, "/?#@\\") || !isURLSafe(path, "#\\"))
    return std::nullopt;
  return "https://" + host + ":" + std::to_string(port) + path;
}

HueError transportError(const platform::Error& error) {
  if (error.domain == platform::kURLErrorDomain) {
    if (error.code == platform::URLError::cannotFindHost) return HueError(HueError::Kind::connectionFailed);
    if (error.code == platform::URLError::notConnectedToInternet)
      return HueError(HueError::Kind::noPermission);
  }
  return HueError::networkError(error);
}

}  // namespace

std::optional<std::string> bridgeErrorDescription(std::span<const std::uint8_t> body) {
  if (body.empty()) return std::nullopt;
  auto value = platform::readJSON(textOf(body));
  if (!value) return std::nullopt;
  const platform::CodingDictionary* object = value->dictionaryValue();
  const platform::CodingValue* errors = object ? object->find("errors") : nullptr;
  const platform::CodingValue::Array* list = errors ? errors->arrayValue() : nullptr;
  if (!list || list->empty()) return std::nullopt;
  const platform::CodingDictionary* first = list->front().dictionaryValue();
  const platform::CodingValue* description = first ? first->find("description") : nullptr;
  if (!description || !description->stringValue()) return std::nullopt;
  return *description->stringValue();
}

HueResult<platform::CodingValue> decodeHueResponse(int status, std::span<const std::uint8_t> body) {
  if (status != 200 && status != 201)
    return std::unexpected(HueError::bridgeError(status, bridgeErrorDescription(body)));
  auto value = platform::readJSON(textOf(body));
  if (!value || (!value->dictionaryValue() && !value->arrayValue()))
    return std::unexpected(HueError::malformedResponse(1));
  return std::move(*value);
}

std::shared_ptr<HueConnection> HueConnection::make(std::string hostName, int port, std::string bridgeID,
                                                   std::shared_ptr<const HueEnvironment> environment) {
  return std::shared_ptr<HueConnection>(
      new HueConnection(std::move(hostName), port, std::move(bridgeID), std::move(environment)));
}

HueConnection::HueConnection(std::string hostName, int port, std::string bridgeID,
                             std::shared_ptr<const HueEnvironment> environment)
    : hostName_(std::move(hostName)),
      port_(port),
      bridgeID_(std::move(bridgeID)),
      environment_(std::move(environment)),
      session_(platform::HTTPSession::make(platform::queueLabel(".hue-session." + bridgeID_))) {}

HueConnection::~HueConnection() = default;

void HueConnection::request(std::string method, std::string path, std::optional<platform::CodingValue> body,
                            std::shared_ptr<platform::Queue> queue,
                            HueCompletion<platform::CodingValue> completion) const {
  auto fail = [&](HueError error) {
    queue->async([completion = std::move(completion), error = std::move(error)]() mutable {
      completion(std::unexpected(std::move(error)));
    });
  };
  std::optional<std::string> url = makeURL(hostName_, port_, path);
  if (!url) return fail(HueError::malformedURL("https://" + hostName_ + ":" + std::to_string(port_) + path));

  platform::HTTPRequest request{.method = std::move(method), .url = std::move(*url)};
  request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
  request.timeoutNanos = kTimeoutNanos;
  request.maxResponseBytes = kMaxAnswerBytes;
  if (body) {
    auto text =
        platform::writeJSON(*body, platform::JSONWritingOptions{.prettyPrinted = true, .sortedKeys = false});
    if (!text) return fail(HueError(HueError::Kind::serializationFailed));
    request.body = std::move(*text);
  }
  request.verifyPeer = [environment = environment_,
                        bridgeID = bridgeID_](const platform::TLSPeerChain& chain) {
    return environment->trust().verify(chain, bridgeID);
  };

  auto send = [session = session_, queue, completion = std::move(completion)](
                  platform::HTTPRequest request, std::optional<HueCredentials> credentials) mutable {
    if (credentials) request.headers.emplace_back("hue-application-key", credentials->userName);
    session->send(std::move(request), queue,
                  [completion = std::move(completion)](
                      std::expected<platform::HTTPResponse, platform::Error> answer) mutable {
                    if (!answer) return completion(std::unexpected(transportError(answer.error())));
                    completion(decodeHueResponse(answer->status, answer->body));
                  });
  };
  std::shared_ptr<HueCredentialsProvider> provider = HueCredentialsCentral::provider();
  if (!provider) return send(std::move(request), std::nullopt);
  provider->credentials(bridgeID_, [send = std::move(send), request = std::move(request)](
                                       std::optional<HueCredentials> credentials) mutable {
    send(std::move(request), std::move(credentials));
  });
}

}  // namespace tarnovel
