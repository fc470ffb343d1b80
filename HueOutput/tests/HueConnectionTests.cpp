// The bridge connection: what goes out, how answers come back, and which
// certificates prove a bridge (against our fake bridge on 127.0.0.1).

#include "HueOutput/HueBridgeTrust.h"
#include "HueOutput/HueConnection.h"
#include "HueOutput/HueLog.h"
#include "HueOutput/tests/support/HueTestSupport.h"
#include "platform/coding/Serialization.h"
#include "platform/dispatch/Queue.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarnovel;
using namespace tarnovel::test;

namespace {

struct ConnectionTest : ::testing::Test {
  HueTestEnvironment t;
  FakeHueBridge bridge;

  ConnectionTest() { t.setCAFile(bridge.ca.certificatePEM); }

  HueResult<platform::CodingValue> request(const std::string& method, const std::string& path,
                                           std::optional<platform::CodingValue> body = std::nullopt,
                                           const std::string& bridgeID = kBridgeID) {
    auto connection = HueConnection::make("127.0.0.1", bridge.port(), bridgeID, t.env);
    std::optional<HueResult<platform::CodingValue>> result;
    connection->request(method, path, std::move(body), t.env->model().queue(),
                        [&](HueResult<platform::CodingValue> answer) { result = std::move(answer); });
    t.settle();
    EXPECT_TRUE(result.has_value());
    return result ? std::move(*result) : std::unexpected(HueError(HueError::Kind::generic));
  }
};

TEST_F(ConnectionTest, SendsJSONHeadersTheApplicationKeyButNeverTheClientKey) {
  t.credentials->known[kBridgeID] = HueCredentials{"app-key-1", "client-key-1"};
  bridge.answer("PUT /clip/v2/resource/light/l1", 200, R"({"data":[{"rid":"l1"}]})");
  platform::CodingValue body(platform::CodingDictionary{{"on", platform::CodingDictionary{{"on", true}}}});
  auto answer = request("PUT", "/clip/v2/resource/light/l1", body);
  ASSERT_TRUE(answer) << answer.error().description();

  auto recorded = bridge.requests();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].header("Content-Type"), "application/json");
  EXPECT_EQ(recorded[0].header("Accept"), "application/json");
  EXPECT_EQ(recorded[0].header("hue-application-key"), "app-key-1");
  for (const auto& [name, value] : recorded[0].headers)
    EXPECT_EQ(value.find("client-key-1"), std::string::npos);
  EXPECT_EQ(platform::readJSON(recorded[0].body).value(), body);
  EXPECT_NE(recorded[0].body.find('\n'), std::string::npos) << "pretty-printed";

  // A bridge the provider does not know, and no provider at all: no key.
  t.credentials->known.clear();
  ASSERT_TRUE(request("PUT", "/clip/v2/resource/light/l1"));
  HueCredentialsCentral::setProvider(nullptr);
  ASSERT_TRUE(request("PUT", "/clip/v2/resource/light/l1"));
  for (std::size_t index = 1; index < 3; ++index)
    EXPECT_FALSE(bridge.requests().at(index).header("hue-application-key")) << index;
}

TEST_F(ConnectionTest, AnswersBecomeValuesOrErrors) {
  struct Case {
    int status;
    std::string body;
    std::optional<HueError::Kind> error;
    std::int64_t code;
    std::optional<std::string> description;
  };
  const Case cases[] = {
      {200, R"({"a":1})", std::nullopt, 0, std::nullopt},
      {201, R"([1,2])", std::nullopt, 0, std::nullopt},
      {200, R"("just text")", HueError::Kind::malformedResponse, 1, std::nullopt},
      {200, R"({"a":)", HueError::Kind::malformedResponse, 1, std::nullopt},
      {207, R"({"errors":[{"description":"device unreachable"}]})", HueError::Kind::bridgeError, 207,
       "device unreachable"},
      {403, R"({"errors":[]})", HueError::Kind::bridgeError, 403, std::nullopt},
      {500, "", HueError::Kind::bridgeError, 500, std::nullopt},
      {404, R"({"errors":[{"description":7}]})", HueError::Kind::bridgeError, 404, std::nullopt},
      {400, std::string(200, '[') + std::string(200, ']'), HueError::Kind::bridgeError, 400, std::nullopt},
      {200, std::string(100'000, '[') + std::string(100'000, ']'), HueError::Kind::malformedResponse, 1,
       std::nullopt},
  };
  for (const Case& c : cases) {
    bridge.answer("GET /api/0/config", c.status, c.body);
    auto answer = request("GET", "/api/0/config");
    SCOPED_TRACE(c.body.substr(0, 60));
    if (!c.error) {
      EXPECT_TRUE(answer);
      continue;
    }
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind(), *c.error);
    EXPECT_EQ(answer.error().code(), c.code);
    EXPECT_EQ(answer.error().text(), c.description);
  }
}

TEST_F(ConnectionTest, TransportAndRequestFailures) {
  auto malformed = request("GET", "/api/0/config x");
  ASSERT_FALSE(malformed);
  EXPECT_EQ(malformed.error().kind(), HueError::Kind::malformedURL);
  EXPECT_EQ(malformed.error().text(),
            "https://127.0.0.1:" + std::to_string(bridge.port()) + "/api/0/config x");

  auto notJSON =
      request("PUT", "/clip/v2/resource/light/l1",
              platform::CodingValue(platform::CodingDictionary{{"x", platform::CodingValue(std::nan(""))}}));
  ASSERT_FALSE(notJSON);
  EXPECT_EQ(notJSON.error().kind(), HueError::Kind::serializationFailed);
  EXPECT_EQ(bridge.requests().size(), 0u);

  auto unknownHost = HueConnection::make("no-such-bridge.invalid", 443, kBridgeID, t.env);
  std::optional<HueResult<platform::CodingValue>> result;
  unknownHost->request("GET", "/api/0/config", std::nullopt, t.env->model().queue(),
                       [&](auto answer) { result = std::move(answer); });
  t.settle();
  ASSERT_TRUE(result && !*result);
  EXPECT_EQ(result->error().kind(), HueError::Kind::connectionFailed);
}

// Every certificate case of the checks, against the same fake bridge.
TEST_F(ConnectionTest, CertificatesProveTheBridgeOrAreRefused) {
  bridge.answer("GET /api/0/config", 200, R"({"bridgeid":"ECB5FAFFFE0A1B2C"})");
  TestCertificate otherRootBridge = makeCertificateAuthority("root-bridge");
  TestCertificate otherCA = makeCertificateAuthority("Some CA");
  struct Case {
    std::string name;
    std::vector<TestCertificate> chain;
    bool allowSelfSigned;
    bool accepted;
    std::string logged;
  };
  const Case cases[] = {
      {"vendor CA, our bridge", {bridge.leaf, bridge.ca}, false, true, "succeeded (steps 1 and 2)"},
      {"vendor CA, leaf only", {bridge.leaf}, false, true, "succeeded (steps 1 and 2)"},
      {"vendor CA, upper-case ID",
       {makeLeafCertificate("ECB5FAFFFE0A1B2C", bridge.ca), bridge.ca},
       false,
       true,
       "succeeded"},
      {"vendor CA, another bridge's ID",
       {makeLeafCertificate("0017880000000001", bridge.ca), bridge.ca},
       false,
       false,
       "failed."},
      {"another CA also named root-bridge",
       {makeLeafCertificate(kBridgeID, otherRootBridge), otherRootBridge},
       false,
       false,
       "Evaluation of bridge certificate failed"},
      {"issuer Root-Bridge",
       {makeLeafCertificate(kBridgeID, makeCertificateAuthority("Root-Bridge"))},
       true,
       false,
       "Unknown certificate issuer \"Root-Bridge\"."},
      {"unknown issuer",
       {makeLeafCertificate(kBridgeID, otherCA), otherCA},
       true,
       false,
       "Unknown certificate issuer \"Some CA\"."},
      {"self-signed, setting off",
       {makeSelfSignedCertificate(kBridgeID)},
       false,
       false,
       "The bridge uses a self-signed certificate."},
      {"self-signed, setting on",
       {makeSelfSignedCertificate("ECB5FAFFFE0A1B2C")},
       true,
       true,
       "*** WARNING: Accepted the self-signed certificate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.defaults->setBool(HueBridgeTrust::kAllowSelfSignedKey, c.allowSelfSigned);
    t.defaults->removeObjectForKey(HueBridgeTrust::kPinsKey);
    bridge.server.setCertificateChain(c.chain);
    std::size_t before = bridge.requests().size();
    auto answer = request("GET", "/api/0/config");
    EXPECT_EQ(answer.has_value(), c.accepted) << (answer ? "" : answer.error().description());
    EXPECT_EQ(bridge.requests().size(), before + (c.accepted ? 1 : 0))
        << "a refused peer never gets the request";
    if (!answer) {
      EXPECT_EQ(answer.error().kind(), HueError::Kind::networkError);
    }
    EXPECT_TRUE(t.logContains(c.logged));
    EXPECT_TRUE(t.logContains(std::string("Verifying certificate of bridge with ID ") + kBridgeID + "..."));
  }
}

TEST_F(ConnectionTest, AnAcceptedSelfSignedCertificateIsPinnedAndAnotherOneRefused) {
  bridge.answer("GET /api/0/config", 200, "{}");
  t.defaults->setBool(HueBridgeTrust::kAllowSelfSignedKey, true);
  TestCertificate first = makeSelfSignedCertificate(kBridgeID);
  bridge.server.setCertificateChain({first});
  ASSERT_TRUE(request("GET", "/api/0/config"));
  ASSERT_TRUE(t.defaults->dictionaryForKey(HueBridgeTrust::kPinsKey));

  // The same certificate again (a new connection): still accepted.
  bridge.server.dropConnections();
  EXPECT_TRUE(request("GET", "/api/0/config"));

  // Another self-signed certificate with the right name: refused from now on.
  bridge.server.setCertificateChain({makeSelfSignedCertificate(kBridgeID)});
  bridge.server.dropConnections();
  auto answer = request("GET", "/api/0/config");
  EXPECT_FALSE(answer);
  EXPECT_TRUE(t.logContains("is not the one accepted before; it is refused."));

  // The pin outlives the process: a new environment on the same settings file refuses it too.
  t.defaults->synchronize();
  platform::Defaults reread(t.defaults->filePath());
  EXPECT_EQ(reread.dictionaryForKey(HueBridgeTrust::kPinsKey),
            t.defaults->dictionaryForKey(HueBridgeTrust::kPinsKey));
}

TEST_F(ConnectionTest, AMissingOrDamagedCAFileFailsClosedWithAClearError) {
  for (const std::string& pem :
       {std::string(), std::string("-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n")}) {
    HueTestEnvironment fresh;  // the CA file is read once per environment
    fresh.setCAFile(pem);
    auto connection = HueConnection::make("127.0.0.1", bridge.port(), kBridgeID, fresh.env);
    std::optional<HueResult<platform::CodingValue>> result;
    connection->request("GET", "/api/0/config", std::nullopt, fresh.env->model().queue(),
                        [&](auto answer) { result = std::move(answer); });
    fresh.settle();
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    EXPECT_TRUE(fresh.logContains(pem.empty() ? "The Hue bridge CA certificate is missing"
                                              : "The Hue bridge CA certificate is damaged"));
  }
  EXPECT_EQ(bridge.requests().size(), 0u);
}

}  // namespace
