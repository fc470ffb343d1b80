#pragma once

// The HTTPS client of one Philips Hue bridge: every exchange with a bridge
// goes through it. A request is a method, a path and an optional JSON body;
// the answer is the parsed JSON value (an object or an array) or a HueError.
//
//   connection->request("GET", "/api/0/config", std::nullopt, env->model().queue(),
//                       [](HueResult<platform::CodingValue> answer) { ... });
//
// Each request carries "Content-Type" and "Accept" application/json and,
// when the registered credentials provider knows the bridge, its
// application key as "hue-application-key". The peer is accepted only when
// it proves the bridge ID (HueBridgeTrust). The connection owns one HTTPS
// session, so its verified connections serve this bridge only. Requests may
// be made from any thread, several at once; answers are read up to 8 MiB.

#include "HueOutput/HueError.h"
#include "platform/coding/CodingValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tarnovel::platform {
class HTTPSession;
class Queue;
}  // namespace tarnovel::platform

namespace tarnovel {

class HueEnvironment;

class HueConnection {
 public:
  static constexpr std::size_t kMaxAnswerBytes = std::size_t{8} << 20;
  static constexpr std::uint64_t kTimeoutNanos = 20'000'000'000;

  static std::shared_ptr<HueConnection> make(std::string hostName, int port, std::string bridgeID,
                                             std::shared_ptr<const HueEnvironment> environment);
  ~HueConnection();
  HueConnection(const HueConnection&) = delete;
  HueConnection& operator=(const HueConnection&) = delete;

  const std::string& hostName() const { return hostName_; }
  int port() const { return port_; }
  const std::string& bridgeID() const { return bridgeID_; }

  // `path` starts with "/". The completion runs on `queue`. Failures:
  // malformedURL, serializationFailed (a body JSON cannot hold),
  // connectionFailed (host not found), noPermission (no route to the
  // network), networkError (any other transport failure, a refused
  // certificate included), and those of decodeHueResponse.
  void request(std::string method, std::string path, std::optional<platform::CodingValue> body,
               std::shared_ptr<platform::Queue> queue, HueCompletion<platform::CodingValue> completion) const;

 private:
  HueConnection(std::string hostName, int port, std::string bridgeID,
                std::shared_ptr<const HueEnvironment> environment);

  std::string hostName_;
  int port_;
  std::string bridgeID_;
  std::shared_ptr<const HueEnvironment> environment_;
  std::shared_ptr<platform::HTTPSession> session_;
};

// The answer step of a request, for any bytes: status 200 or 201 with a JSON
// object or array is the parsed value; 200 or 201 with anything else is
// malformedResponse 1; every other status is bridgeError with that status
// and bridgeErrorDescription of the body. Nesting and size are bounded by
// the JSON reader.
HueResult<platform::CodingValue> decodeHueResponse(int status, std::span<const std::uint8_t> body);
// The "description" of the first element of the body's "errors" array, when
// the body is a JSON object with such an array whose first element is an
// object holding a text there.
std::optional<std::string> bridgeErrorDescription(std::span<const std::uint8_t> body);

}  // namespace tarnovel
