#include "HueOutput/HueBonjourDiscovery.h"

#include "HueOutput/HueEnvironment.h"
#include "HueOutput/HueLog.h"
#include "platform/core/UTF8.h"
#include "platform/dispatch/Queue.h"
#include "platform/net/ServiceBrowser.h"

namespace tarnovel {

namespace {

// A TXT value as text: none when missing, not UTF-8 or empty.
std::optional<std::string> txtText(const std::map<std::string, platform::Data>& record,
                                   const std::string& key) {
  auto found = record.find(key);
  if (found == record.end()) return std::nullopt;
  std::string text(found->second.begin(), found->second.end());
  if (text.empty() || !platform::isValidUTF8(text)) return std::nullopt;
  return text;
}

}  // namespace

std::shared_ptr<HueBonjourDiscovery> HueBonjourDiscovery::make(
    std::shared_ptr<const HueEnvironment> environment) {
  if (!environment) environment = HueEnvironment::shared();
  return std::shared_ptr<HueBonjourDiscovery>(new HueBonjourDiscovery(std::move(environment)));
}

HueBonjourDiscovery::HueBonjourDiscovery(std::shared_ptr<const HueEnvironment> environment)
    : environment_(std::move(environment)) {}

void HueBonjourDiscovery::start() {
  if (isRunning_) return;
  isRunning_ = true;
  browser_ = environment_->makeServiceBrowser();
  std::weak_ptr<HueBonjourDiscovery> weak = weak_from_this();
  browser_->start(
      environment_->mainQueue(),
      [weak](const std::vector<platform::BrowsedService>& services) {
        if (auto self = weak.lock()) self->resultsChanged(services);
      },
      [weak](const platform::Error& error) {
        auto self = weak.lock();
        if (!self || !self->failureHandler) return;
        self->failureHandler(error.domain == platform::kServiceDiscoveryErrorDomain &&
                                     error.code == platform::ServiceDiscoveryError::policyDenied
                                 ? HueBonjourDiscoveryError::noPermission
                                 : HueBonjourDiscoveryError::other);
      });
  selfRetain_ = shared_from_this();
}

void HueBonjourDiscovery::stop() {
  if (!isRunning_) return;
  isRunning_ = false;
  browser_->cancel();
  // The browser goes with the last resolution that still needs it.
  std::shared_ptr<platform::ServiceBrowser> retired(std::move(browser_));
  environment_->mainQueue()->async([retired] {});
  selfRetain_.reset();
}

void HueBonjourDiscovery::resultsChanged(const std::vector<platform::BrowsedService>& services) {
  if (!browser_) return;
  for (const platform::BrowsedService& service : services) {
    browser_->resolve(
        service, kResolveTimeoutNanos, environment_->mainQueue(),
        [self = shared_from_this(),
         name = service.name](std::expected<platform::ResolvedService, platform::Error> resolved) {
          HueLog& log = self->environment_->log();
          if (!resolved) {
            log.log("Failed to resolve Bonjour service \u201c" + name + "\u201d. " +
                    resolved.error().debugDescription());
            return;
          }
          std::optional<std::string> bridgeID = txtText(resolved->txtRecord, "bridgeid");
          if (!bridgeID) {
            log.log("Discovered service \u201c" + name + "\u201d at " + resolved->hostName +
                    " but failed to read bridge ID. The service will be ignored.");
            return;
          }
          std::optional<std::string> modelID = txtText(resolved->txtRecord, "modelid");
          if (!modelID) {
            log.log("Discovered service \u201c" + name + "\u201d at " + resolved->hostName +
                    " but failed to read model ID. The service will be ignored.");
            return;
          }
          if (self->discoveryHandler)
            self->discoveryHandler(name, resolved->hostName, resolved->port, *bridgeID, *modelID);
        });
  }
}

}  // namespace tarnovel
