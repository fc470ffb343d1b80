#pragma once

// Whether the peer of a TLS handshake really is the bridge with a given ID.
// The HTTPS session hands every new connection's certificate chain to
// verify(); nothing else decides.
//
// 1. The leaf's issuer common name is "root-bridge" (exactly): the chain must
//    end at the bridge vendor's CA alone, read from the CA file; the host
//    name is not checked. A missing or damaged CA file refuses these bridges
//    with a clear log line instead of trusting them.
// 2. The issuer common name is the bridge ID (case ignored): the bridge signed
//    its own certificate. Refused unless the setting "AllowHueBridgesWithSSC"
//    is on; then the first such certificate seen for the bridge ID is
//    accepted with a warning and pinned (its SHA-256 under
//    "HueBridgeCertificatePins" in the user defaults), and any other one for
//    that ID is refused from then on.
// 3. Any other issuer is refused.
// In cases 1 and 2 the leaf's subject common name must also be the bridge ID
// (case ignored). Every step is written to the Hue log.

#include "platform/net/HTTPSession.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tarnovel::platform {
class Defaults;
}

namespace tarnovel {

class HueLog;

class HueBridgeTrust {
 public:
  static constexpr std::string_view kAllowSelfSignedKey = "AllowHueBridgesWithSSC";
  static constexpr std::string_view kPinsKey = "HueBridgeCertificatePins";

  HueBridgeTrust(std::filesystem::path caFile, platform::Defaults& defaults, HueLog& log);
  ~HueBridgeTrust();
  HueBridgeTrust(const HueBridgeTrust&) = delete;
  HueBridgeTrust& operator=(const HueBridgeTrust&) = delete;

  // Any thread (the sessions' threads call it during handshakes).
  bool verify(const platform::TLSPeerChain& chain, std::string_view bridgeID) const;

  struct Authority;

 private:
  // The CA, read on first need; none when the file is missing or damaged.
  const Authority& authority() const;

  std::filesystem::path caFile_;
  platform::Defaults& defaults_;
  HueLog& log_;
  mutable std::once_flag loadOnce_;
  mutable std::unique_ptr<Authority> authority_;
  mutable std::mutex pinsMutex_;
};

}  // namespace tarnovel
