#include "app/dmx/HueOutputCoordinator.h"

#include "HueOutput/HueBridge.h"
#include "HueOutput/HueEnvironment.h"
#include "platform/dispatch/Queue.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"

#include <algorithm>

namespace tarnovel {

namespace {

std::string localizedFormat(const char* key, const std::string& argument) {
  return platform::formatString(platform::localizedString(key), {argument});
}

}  // namespace

HueOutputCoordinator& HueOutputCoordinator::shared() {
  static HueOutputCoordinator* const coordinator = [] {
    // Never destroyed: finders may report until the process ends.
    auto* owner = new std::shared_ptr<HueOutputCoordinator>(make());
    return owner->get();
  }();
  return *coordinator;
}

std::shared_ptr<HueOutputCoordinator> HueOutputCoordinator::make(
    std::shared_ptr<const HueEnvironment> environment) {
  return std::shared_ptr<HueOutputCoordinator>(
      new HueOutputCoordinator(environment ? std::move(environment) : HueEnvironment::shared()));
}

HueOutputCoordinator::HueOutputCoordinator(std::shared_ptr<const HueEnvironment> environment)
    : environment_(std::move(environment)) {}

HueOutputCoordinator::~HueOutputCoordinator() {
  for (const auto& finder : activeBridgeFinders_) finder->cancel();
}

void HueOutputCoordinator::findBridges() {
  const auto source = documentSource_.lock();
  if (!source) return;
  auto universes = source->currentHueUniverses();
  if (!universes) return;
  if (!activeBridgeFinders_.empty()) return;
  if (auto presenter = presenter_.lock()) presenter->setHueErrorItems({});

  std::vector<std::shared_ptr<HueBridgeFinder>> finders;
  for (const auto& universe : *universes) {
    universe->setIsConnecting(true);
    finders.push_back(HueBridgeFinder::make(
        universe->lastKnownHostName(), universe->lastKnownPort(), universe->bridgeID(), universe->modelID(),
        [weak = weak_from_this(), universe](const std::shared_ptr<HueBridgeFinder>& finder,
                                            HueBridgeFinder::Result result) {
          if (auto self = weak.lock())
            self->finderDidReport(finder, universe, std::move(result));
          else
            universe->setIsConnecting(false);
        },
        environment_));
  }
  setActiveBridgeFinders(std::move(finders));
}

void HueOutputCoordinator::cancelFindBridges() {
  const auto finders = activeBridgeFinders_;
  for (const auto& finder : finders) finder->cancel();
  setActiveBridgeFinders({});
}

void HueOutputCoordinator::setActiveBridgeFinders(std::vector<std::shared_ptr<HueBridgeFinder>> finders) {
  activeBridgeFinders_ = std::move(finders);
  updateWindowSubtitle();
}

void HueOutputCoordinator::updateWindowSubtitle() {
  if (auto presenter = presenter_.lock()) presenter->updateWindowSubtitle();
}

void HueOutputCoordinator::finderDidReport(const std::shared_ptr<HueBridgeFinder>& finder,
                                           const std::shared_ptr<HueUniverseConnection>& universe,
                                           HueBridgeFinder::Result result) {
  // Identity, not equality: a finder of an earlier search that reports late
  // leaves the current search's finders alone.
  auto finish = [weak = weak_from_this(), universe, which = finder.get()] {
    universe->setIsConnecting(false);
    auto self = weak.lock();
    if (!self) return;
    std::erase_if(self->activeBridgeFinders_, [which](const auto& active) { return active.get() == which; });
    self->updateWindowSubtitle();
  };
  if (auto* found = std::get_if<HueBridgeFinder::Found>(&result)) {
    connectFoundBridge(found->bridge, universe, std::move(finish));
  } else if (auto* notFound = std::get_if<HueBridgeFinder::NotFound>(&result)) {
    reportBridgeNotFound(notFound->reason, *universe);
    finish();
  } else {
    finish();
  }
}

void HueOutputCoordinator::connectFoundBridge(std::shared_ptr<HueBridge> bridge,
                                              std::shared_ptr<HueUniverseConnection> universe,
                                              std::move_only_function<void()> done) {
  bridge->readResources([weak = weak_from_this(), bridge, universe, done = std::move(done),
                         mainQueue = environment_->mainQueue()](HueResult<void> read) mutable {
    // On the Hue model executor: the configuration may be read here.
    if (read) {
      mainQueue->async([bridge, universe, done = std::move(done)]() mutable {
        universe->attachBridge(bridge, std::move(done));
      });
      return;
    }
    std::string name = "?";
    if (const auto& config = bridge->config(); config && config->name) name = *config->name;
    mainQueue->async(
        [weak, name, explanation = read.error().errorDescription(), done = std::move(done)]() mutable {
          if (auto self = weak.lock())
            self->showRetryableError(localizedFormat("PatchingUI-CantReadBridgeResourcesAlert-Message", name),
                                     explanation);
          done();
        });
  });
}

void HueOutputCoordinator::reportBridgeNotFound(const HueBridgeFinder::FailureReason& reason,
                                                const HueUniverseConnection& universe) {
  const std::string message = localizedFormat("HueBridgeConnectError-Message", universe.bridgeName());
  bool noPermission = false;
  if (const auto* discovery = std::get_if<HueBridgeFinder::DiscoveryError>(&reason))
    noPermission = discovery->error == HueBonjourDiscoveryError::noPermission;
  else if (const auto* verification = std::get_if<HueBridgeFinder::VerificationFailed>(&reason))
    noPermission = verification->error.is(HueError::Kind::noPermission);
  if (noPermission)
    showPermissionError(message, HueError(HueError::Kind::noPermission).errorDescription());
  else
    showRetryableError(message, platform::localizedString("HueBridgeConnectError-Info"));
}

void HueOutputCoordinator::showRetryableError(std::string message, std::string explanation) {
  publish(PatchingErrorItem{platform::UUID::random(), std::move(message), std::move(explanation),
                            platform::localizedString("PatchingError-TryAgainButton"),
                            [weak = weak_from_this()] {
                              auto self = weak.lock();
                              if (!self) return;
                              if (!self->activeBridgeFinders_.empty()) {
                                if (self->beep) self->beep();
                                return;
                              }
                              self->findBridges();
                            }});
}

void HueOutputCoordinator::showPermissionError(std::string message, std::string explanation) {
  publish(PatchingErrorItem{platform::UUID::random(), std::move(message), std::move(explanation),
                            platform::localizedString("PatchingError-OpenSystemSettingsButton"),
                            [weak = weak_from_this()] {
                              auto self = weak.lock();
                              if (self && self->openNetworkPermissionSettings)
                                self->openNetworkPermissionSettings();
                            }});
}

void HueOutputCoordinator::publish(PatchingErrorItem item) {
  auto presenter = presenter_.lock();
  if (!presenter) return;
  std::vector<PatchingErrorItem> items;
  items.push_back(std::move(item));
  presenter->setHueErrorItems(std::move(items));
  presenter->showPatchingErrorsIfApplicable();
}

}  // namespace tarnovel
