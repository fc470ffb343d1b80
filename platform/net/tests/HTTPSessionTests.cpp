#include "platform/dispatch/Queue.h"
#include "platform/net/HTTPSession.h"
#include "platform/net/ServiceBrowser.h"
#include "tests/support/LocalHTTPSServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>

using namespace tarnovel;
using namespace tarnovel::platform;
using test::CannedResponse;
using test::LocalHTTPSServer;
using test::RecordedRequest;

namespace {

struct Fixture {
  test::TestCertificate ca = test::makeCertificateAuthority("Test CA");
  test::TestCertificate leaf = test::makeLeafCertificate("device", ca);
  LocalHTTPSServer server{{leaf, ca}};
  std::shared_ptr<HTTPSession> session = HTTPSession::make("test-session");
  std::shared_ptr<Queue> queue = Scheduler::real().makeSerialQueue(queueLabel(".http-test"));

  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(server.port()) + path;
  }

  std::expected<HTTPResponse, Error> send(HTTPRequest request) {
    std::promise<std::expected<HTTPResponse, Error>> promise;
    auto future = promise.get_future();
    session->send(std::move(request), queue, [&](std::expected<HTTPResponse, Error> result) {
      EXPECT_TRUE(queue->isCurrent());
      promise.set_value(std::move(result));
    });
    return future.get();
  }
};

TEST(HTTPSession, SendsMethodHeadersAndBodyAndReadsTheAnswerThroughTheCallersVerifier) {
  Fixture f;
  f.server.setHandler([](const RecordedRequest&) { return CannedResponse{201, R"({"ok":true})"}; });
  std::vector<Data> seenChain;
  HTTPRequest request{.method = "PUT", .url = f.url("/clip/v2/resource/light/1")};
  request.headers = {{"Content-Type", "application/json"}, {"hue-application-key", "key"}};
  request.body = R"({"on":{"on":true}})";
  request.verifyPeer = [&](const TLSPeerChain& chain) {
    seenChain = chain.certificates;
    return true;
  };

  auto answer = f.send(request);
  ASSERT_TRUE(answer) << answer.error().debugDescription();
  EXPECT_EQ(answer->status, 201);
  EXPECT_EQ(std::string(answer->body.begin(), answer->body.end()), R"({"ok":true})");
  ASSERT_EQ(seenChain.size(), 2u);  // leaf first, then the CA the server sent
  EXPECT_EQ(seenChain[0], f.leaf.der);
  EXPECT_EQ(seenChain[1], f.ca.der);

  auto recorded = f.server.requests();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].method, "PUT");
  EXPECT_EQ(recorded[0].path, "/clip/v2/resource/light/1");
  EXPECT_EQ(recorded[0].header("hue-application-key"), "key");
  EXPECT_EQ(recorded[0].body, R"({"on":{"on":true}})");

  // A second request reuses the verified connection and still arrives.
  request.method = "GET";
  request.body.clear();
  ASSERT_TRUE(f.send(request));
  EXPECT_EQ(f.server.requests().back().method, "GET");
}

TEST(HTTPSession, RefusedPeerNeverGetsTheRequest) {
  Fixture f;
  HTTPRequest request{.method = "GET", .url = f.url("/api/0/config")};
  request.verifyPeer = [](const TLSPeerChain&) { return false; };
  auto answer = f.send(request);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().domain, kURLErrorDomain);
  EXPECT_EQ(answer.error().code, URLError::serverCertificateUntrusted);
  EXPECT_EQ(f.server.requestCount(), 0u);
}

TEST(HTTPSession, WithoutAVerifierTheSystemTrustRefusesAnUnknownAuthority) {
  Fixture f;
  auto answer = f.send(HTTPRequest{.method = "GET", .url = f.url("/")});
  ASSERT_FALSE(answer);
  EXPECT_EQ(f.server.requestCount(), 0u);
}

TEST(HTTPSession, AnswersBeyondTheLimitFailInsteadOfGrowing) {
  Fixture f;
  f.server.setHandler([](const RecordedRequest&) { return CannedResponse{200, std::string(100'000, 'x')}; });
  HTTPRequest request{.method = "GET", .url = f.url("/clip/v2/resource"), .maxResponseBytes = 50'000};
  request.verifyPeer = [](const TLSPeerChain&) { return true; };
  auto answer = f.send(request);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().code, URLError::dataLengthExceedsMaximum);

  request.maxResponseBytes = 100'000;
  EXPECT_TRUE(f.send(request));
}

TEST(HTTPSession, TransportFailuresHaveTheirCodes) {
  Fixture f;
  int closedPort = 0;
  {
    LocalHTTPSServer gone({f.leaf, f.ca});
    closedPort = gone.port();
  }  // nothing listens there any more

  struct Case {
    std::string url;
    std::int64_t code;
  };
  for (const Case& c :
       {Case{"https://127.0.0.1:" + std::to_string(closedPort) + "/", URLError::cannotConnectToHost},
        Case{"https://no-such-host.invalid/", URLError::cannotFindHost},
        Case{"gopher://127.0.0.1/", URLError::badURL}}) {
    HTTPRequest request{.method = "GET", .url = c.url};
    request.verifyPeer = [](const TLSPeerChain&) { return true; };
    auto answer = f.send(request);
    ASSERT_FALSE(answer) << c.url;
    EXPECT_EQ(answer.error().code, c.code) << c.url << ": " << answer.error().debugDescription();
  }
}

TEST(HTTPSession, ClosingTheSessionCancelsWhatIsStillRunning) {
  Fixture f;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  f.server.setHandler([released](const RecordedRequest&) {
    released.wait();
    return CannedResponse{200, "{}"};
  });
  std::promise<std::expected<HTTPResponse, Error>> promise;
  HTTPRequest request{.method = "GET", .url = f.url("/slow")};
  request.verifyPeer = [](const TLSPeerChain&) { return true; };
  f.session->send(request, f.queue, [&](auto result) { promise.set_value(std::move(result)); });
  while (f.server.requestCount() == 0) std::this_thread::yield();
  f.session.reset();
  auto answer = promise.get_future().get();
  release.set_value();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().code, URLError::cancelled);
}

TEST(AvahiServiceBrowser, WithoutADaemonTheBrowseReportsAFailureAndNothingElse) {
  // The system bus is pointed nowhere, so the browse reaches no daemon (and
  // no network) whatever this machine runs.
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tarnovel-test-bus", 1);
  auto browser = makeAvahiServiceBrowser("_hue._tcp", "local.");
  auto queue = Scheduler::real().makeSerialQueue(queueLabel(".browse-test"));
  std::promise<Error> failure;
  bool listed = false;
  browser->start(
      queue, [&](const std::vector<BrowsedService>&) { listed = true; },
      [&](const Error& error) { failure.set_value(error); });
  Error error = failure.get_future().get();
  EXPECT_EQ(error.domain, kServiceDiscoveryErrorDomain);
  EXPECT_NE(error.code, ServiceDiscoveryError::policyDenied);

  std::promise<std::expected<ResolvedService, Error>> resolved;
  browser->resolve(BrowsedService{"Bridge", "_hue._tcp", "local"}, kNanosPerSecond, queue,
                   [&](auto result) { resolved.set_value(std::move(result)); });
  EXPECT_FALSE(resolved.get_future().get());
  browser->cancel();
  queue->sync([] {});
  EXPECT_FALSE(listed);
}

}  // namespace
