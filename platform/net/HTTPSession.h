#pragma once

// HTTPS requests: libcurl over OpenSSL, with the peer's certificates checked
// by the caller's own verifier instead of the system's trust store.
//
//   auto session = HTTPSession::make("org.tarnovel.Tarnovel.hue-session.ecb5fa", scheduler);
//   HTTPRequest request{.method = "GET", .url = "https://192.0.2.7:443/api/0/config"};
//   request.verifyPeer = [](const TLSPeerChain& chain) { return checkTheChain(chain); };
//   session->send(std::move(request), queue, [](std::expected<HTTPResponse, Error> answer) { ... });
//
// A session is one connection pool (like a browser profile): connections it
// opened are reused only by its own requests, so a verifier's verdict never
// serves another session's peer. TLS sessions are never resumed, so every
// new connection is verified. Each session runs its transfers on one thread
// of its own; requests may be sent from any thread and run concurrently.
//
// Completions are queued on the queue given with the request, exactly once,
// never from inside send(). Destroying the session cancels what is still
// running: those completions arrive with URLError::cancelled.
//
// Nothing is retried and nothing is followed (no redirects). An answer is read
// up to the request's byte limit; a longer one fails with
// URLError::dataLengthExceedsMaximum instead of growing without bound.

#include "platform/core/Data.h"
#include "platform/core/Error.h"
#include "platform/dispatch/Scheduler.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarnovel::platform {

class Queue;

// The error domain of failed transfers and its codes.
inline constexpr const char* kURLErrorDomain = "URLErrorDomain";
namespace URLError {
inline constexpr std::int64_t unknown = -1;
inline constexpr std::int64_t cancelled = -999;
inline constexpr std::int64_t badURL = -1000;
inline constexpr std::int64_t timedOut = -1001;
inline constexpr std::int64_t cannotFindHost = -1003;
inline constexpr std::int64_t cannotConnectToHost = -1004;
inline constexpr std::int64_t networkConnectionLost = -1005;
// No route to the network at all (also what a host that forbids local
// network access shows).
inline constexpr std::int64_t notConnectedToInternet = -1009;
inline constexpr std::int64_t dataLengthExceedsMaximum = -1103;
inline constexpr std::int64_t secureConnectionFailed = -1200;
// The verifier refused the peer's certificates.
inline constexpr std::int64_t serverCertificateUntrusted = -1202;
}  // namespace URLError

// The certificates the peer presented, leaf first, each in DER form.
struct TLSPeerChain {
  std::vector<Data> certificates;
};

// Decides whether the peer is who the caller expects. Runs on the session's
// thread during the handshake; true lets the handshake go on. Host names are
// not checked by the session when a verifier is set: that is the verifier's
// business.
using TLSPeerVerifier = std::function<bool(const TLSPeerChain& chain)>;

struct HTTPRequest {
  std::string method = "GET";
  std::string url;
  // Sent in this order; a header may appear more than once.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The whole transfer, connecting included.
  std::uint64_t timeoutNanos = 20 * kNanosPerSecond;
  std::size_t maxResponseBytes = std::size_t{8} << 20;
  // Without one, the system's trust store and host-name check apply.
  TLSPeerVerifier verifyPeer;
};

struct HTTPResponse {
  int status = 0;
  Data body;
};

using HTTPCompletion = std::move_only_function<void(std::expected<HTTPResponse, Error>)>;

class HTTPSession : public std::enable_shared_from_this<HTTPSession> {
 public:
  // `label` names the session's thread in logs.
  static std::shared_ptr<HTTPSession> make(std::string label);
  ~HTTPSession();
  HTTPSession(const HTTPSession&) = delete;
  HTTPSession& operator=(const HTTPSession&) = delete;

  void send(HTTPRequest request, std::shared_ptr<Queue> completionQueue, HTTPCompletion completion);

  // Requests of every session whose completion has not been queued yet. Tests
  // on virtual time wait for this to reach zero before they run the queued
  // completions (see waitForRequestsInFlightToChange).
  static std::size_t requestsInFlight();
  // Blocks until the number above differs from `seen` or the real-time
  // timeout passes; true when it changed.
  static bool waitForRequestsInFlightToChange(std::size_t seen, std::uint64_t timeoutNanos);

  struct Engine;

 private:
  explicit HTTPSession(std::string label);
  std::unique_ptr<Engine> engine_;
};

}  // namespace tarnovel::platform
