#pragma once

// An HTTPS server on 127.0.0.1 for tests: HTTP/1.1 with keep-alive, one
// thread per connection, every request recorded in arrival order and
// answered by the test's handler. It serves the certificate chain it was
// last given to each new connection.
//
//   LocalHTTPSServer server({leaf, ca});
//   server.setHandler([](const RecordedRequest& r) { return CannedResponse{200, "{}"}; });
//   ... "https://127.0.0.1:" + std::to_string(server.port()) + "/api/0/config" ...
//   EXPECT_EQ(server.requests().at(0).path, "/api/0/config");

#include "tests/support/TestCertificates.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnovel::test {

struct RecordedRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name, compared without regard to case.
  std::optional<std::string> header(std::string_view name) const;
};

struct CannedResponse {
  int status = 200;
  std::string body;
};

class LocalHTTPSServer {
 public:
  // The leaf first, then the certificates sent after it (may be none).
  explicit LocalHTTPSServer(std::vector<TestCertificate> chain);
  ~LocalHTTPSServer();
  LocalHTTPSServer(const LocalHTTPSServer&) = delete;
  LocalHTTPSServer& operator=(const LocalHTTPSServer&) = delete;

  int port() const;
  // For connections made from now on.
  void setCertificateChain(std::vector<TestCertificate> chain);
  // Called on connection threads, one call per request.
  void setHandler(std::function<CannedResponse(const RecordedRequest&)> handler);

  std::vector<RecordedRequest> requests() const;
  std::size_t requestCount() const;
  void clearRequests();
  // Closes every open connection, so that the next request connects anew.
  void dropConnections();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tarnovel::test
