#pragma once

// Certificates made at test time with OpenSSL (P-256 keys, SHA-256
// signatures), for local TLS servers of the tests.
//
//   TestCertificate ca = makeCertificateAuthority("root-bridge");
//   TestCertificate leaf = makeLeafCertificate("ecb5fafffe0a1b2c", ca);
//   TestCertificate own = makeSelfSignedCertificate("ecb5fafffe0a1b2c");

#include "platform/core/Data.h"

#include <string>

namespace tarnovel::test {

struct TestCertificate {
  std::string certificatePEM;
  std::string privateKeyPEM;
  platform::Data der;
};

TestCertificate makeCertificateAuthority(const std::string& commonName, int validityDays = 3650);
// Signed by `issuer`; valid from a day ago for `validityDays` days.
TestCertificate makeLeafCertificate(const std::string& commonName, const TestCertificate& issuer,
                                    int validityDays = 825);
// Issuer and subject both `commonName`, signed with its own key.
TestCertificate makeSelfSignedCertificate(const std::string& commonName, int validityDays = 825);

}  // namespace tarnovel::test
