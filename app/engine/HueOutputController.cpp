#include "app/engine/HueOutputController.h"

#include "app/document/CurrentProject.h"
#include "app/document/Document.h"
#include "app/document/DocumentStores.h"
#include "app/document/HueFixture.h"
#include "app/document/ServiceSlot.h"
#include "app/document/Universe.h"

namespace tarnovel {

std::shared_ptr<HueOutputController> HueOutputController::install(
    std::shared_ptr<platform::Queue> mainQueue) {
  auto controller = std::make_shared<HueOutputController>(std::move(mainQueue));
  HueCredentialsCentral::setProvider(controller);
  return controller;
}

void HueOutputController::credentials(
    const std::string& bridgeID, std::move_only_function<void(std::optional<HueCredentials>)> completion) {
  mainQueue_->async([self = shared_from_this(), bridgeID, completion = std::move(completion)]() mutable {
    completion(self->currentCredentials(bridgeID));
  });
}

std::optional<HueCredentials> HueOutputController::currentCredentials(const std::string& bridgeID) const {
  auto document = currentProject();
  if (!document) return std::nullopt;
  if (auto edited = ServiceSlot<EditedPatchCredentialsSource>::current();
      edited && edited->isShowingSetupScreen())
    if (auto credentials = edited->editedPatchCredentials(bridgeID)) return credentials;
  auto universe = document->universes()->hueUniverseWithBridgeID(bridgeID);
  if (!universe) return std::nullopt;
  return HueCredentials{universe->userName, universe->clientKey};
}

}  // namespace tarnovel
