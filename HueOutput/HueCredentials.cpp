#include "HueOutput/HueCredentials.h"

#include <mutex>

namespace tarnovel {

namespace {

struct Registration {
  std::mutex mutex;
  std::shared_ptr<HueCredentialsProvider> provider;
};

Registration& registration() {
  static Registration instance;
  return instance;
}

}  // namespace

std::shared_ptr<HueCredentialsProvider> HueCredentialsCentral::provider() {
  std::lock_guard lock(registration().mutex);
  return registration().provider;
}

void HueCredentialsCentral::setProvider(std::shared_ptr<HueCredentialsProvider> provider) {
  std::lock_guard lock(registration().mutex);
  registration().provider = std::move(provider);
}

}  // namespace tarnovel
