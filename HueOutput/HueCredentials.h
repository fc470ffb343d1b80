#pragma once

// How the Hue output learns a bridge's credentials: the application keeps
// them in its documents and registers a provider at start-up; the bridge
// connection asks it before every request.
//
//   HueCredentialsCentral::setProvider(std::make_shared<MyProvider>());
//
// The application key goes to the bridge as "hue-application-key"; the client
// key is never sent, and neither is ever logged.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarnovel {

struct HueCredentials {
  std::string userName;   // the application key a bridge issued when it was linked
  std::string clientKey;  // issued with it; kept, never sent

  friend bool operator==(const HueCredentials&, const HueCredentials&) = default;
};

class HueCredentialsProvider {
 public:
  virtual ~HueCredentialsProvider() = default;
  // The credentials of the bridge with that ID, or none when the
  // application knows no such bridge. The completion runs once, on any
  // thread; the provider decides where it works.
  virtual void credentials(const std::string& bridgeID,
                           std::move_only_function<void(std::optional<HueCredentials>)> completion) = 0;

 protected:
  HueCredentialsProvider() = default;
};

// The one registration point, read from any thread.
class HueCredentialsCentral {
 public:
  HueCredentialsCentral() = delete;
  static std::shared_ptr<HueCredentialsProvider> provider();
  // Registers (or, with null, removes) the provider.
  static void setProvider(std::shared_ptr<HueCredentialsProvider> provider);
};

}  // namespace tarnovel
