#include "app/dmx/DMXOutputCoordinator.h"

#include "app/dmx/ZQOLAObserver.h"
#include "app/dmx/ZQOLAPatcher.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"

#include <algorithm>
#include <map>

namespace tarnovel {

namespace {

// Plug-ins of locally attached interfaces: USB Pro, Open DMX, StageProfi,
// USB DMX, FTDI DMX.
bool isUSBDevicePlugIn(std::int64_t plugInID) {
  return plugInID == 5 || plugInID == 6 || plugInID == 8 || plugInID == 12 || plugInID == 13;
}

// Art-Net, ShowNet and ESP Net.
bool isClassicNetworkPlugIn(std::int64_t plugInID) {
  return plugInID >= 2 && plugInID <= 4;
}

std::string localized(std::string_view key) {
  return platform::localizedString(key);
}

std::string localizedFormat(std::string_view key, std::initializer_list<platform::FormatArgument> arguments) {
  return platform::formatString(platform::localizedString(key), arguments);
}

}  // namespace

DMXOutputCoordinator::DMXOutputCoordinator(std::shared_ptr<ZQOLAController> controller)
    : checkLocalNetworkPermission([](std::function<void(int)> callback) { callback(3); }),
      controller_(std::move(controller)) {}

void DMXOutputCoordinator::patchUniverses(std::move_only_function<void()> completion) {
  auto document = document_.lock();
  if (!document || !document->currentDMXUniverses()) {
    currentPatchingDescriptors_.reset();
    if (completion) completion();
    return;
  }
  currentPatchingDescriptors_ = document->currentPatchingDescriptors();
  // The patcher writes the assigned ports into the list it is given.
  controller_->OLAPatcher()->patchUniverses(*currentPatchingDescriptors_, std::move(completion));
}

void DMXOutputCoordinator::unpatchDescriptors(std::vector<OLAPatchingDescriptor> descriptors,
                                              std::move_only_function<void()> completion) {
  auto patcher = controller_->OLAPatcher();
  auto shared = std::make_shared<std::move_only_function<void()>>(std::move(completion));
  patcher->fetchAvailableDevices(
      [weakSelf = weak_from_this(), patcher, descriptors = std::move(descriptors), shared] {
        // Held weakly: the patcher's pending answers must not keep the
        // coordinator (and the controller it holds) alive. One that went away
        // meanwhile has nothing left to do; its caller still hears the end.
        auto self = weakSelf.lock();
        if (!self) {
          if (*shared) std::exchange(*shared, nullptr)();
          return;
        }
        auto done = [shared] {
          if (*shared) std::exchange(*shared, nullptr)();
        };
        // Our own server may release every output port; an external one is
        // shared, so only the document's universes are released.
        if (self->controller_->runMode() == 2)
          patcher->unpatchUniverses(descriptors, done);
        else
          patcher->unpatchEverything(done);
      });
}

void DMXOutputCoordinator::unpatchUniverses(std::move_only_function<void()> completion) {
  if (!currentPatchingDescriptors_) {
    if (completion) completion();
    return;
  }
  auto descriptors = std::move(*currentPatchingDescriptors_);
  currentPatchingDescriptors_.reset();
  unpatchDescriptors(std::move(descriptors), std::move(completion));
}

void DMXOutputCoordinator::repatchUniverses(std::move_only_function<void()> completion) {
  auto shared = std::make_shared<std::move_only_function<void()>>(std::move(completion));
  controller_->OLAPatcher()->fetchAvailableDevices([weakSelf = weak_from_this(), shared] {
    auto self = weakSelf.lock();
    if (!self) {
      if (*shared) std::exchange(*shared, nullptr)();
      return;
    }
    auto patch = [self, shared] { self->patchUniverses(std::exchange(*shared, nullptr)); };
    if (!self->currentPatchingDescriptors_) return patch();
    auto old = std::move(*self->currentPatchingDescriptors_);
    self->currentPatchingDescriptors_.reset();
    self->unpatchDescriptors(std::move(old), patch);
  });
}

void DMXOutputCoordinator::startObservingUniverses(std::move_only_function<void()> completion) {
  currentObservedUniverses_.clear();
  if (auto document = document_.lock())
    if (auto universes = document->currentDMXUniverses())
      for (const DMXUniverseSummary& universe : *universes)
        if (universe.direction == 0) currentObservedUniverses_.push_back(universe.index);
  if (currentObservedUniverses_.empty()) {
    if (completion) completion();
    return;
  }
  controller_->OLAObserver()->startObservingUniverses(currentObservedUniverses_, std::move(completion));
}

void DMXOutputCoordinator::stopObservingUniverses(std::move_only_function<void()> completion) {
  if (currentObservedUniverses_.empty()) {
    if (completion) completion();
    return;
  }
  auto old = std::exchange(currentObservedUniverses_, {});
  controller_->OLAObserver()->stopObservingUniverses(std::move(old), std::move(completion));
}

void DMXOutputCoordinator::updateObservingUniverses(std::move_only_function<void()> completion) {
  auto shared = std::make_shared<std::move_only_function<void()>>(std::move(completion));
  stopObservingUniverses([weakSelf = weak_from_this(), shared] {
    auto self = weakSelf.lock();
    if (!self) {
      if (*shared) std::exchange(*shared, nullptr)();
      return;
    }
    self->startObservingUniverses([shared] {
      if (*shared) std::exchange(*shared, nullptr)();
    });
  });
}

bool DMXOutputCoordinator::canRestartOLA() const {
  return controller_->state() == 1 || controller_->state() == 0;
}

void DMXOutputCoordinator::restartOLA() {
  if (controller_->state() == 1) {
    controller_->terminate([controller = controller_] { controller->startUp(); });
  } else if (controller_->state() == 0) {
    controller_->startUp();
  } else if (beep) {
    beep();
  }
}

void DMXOutputCoordinator::setOutputOptions(bool openDMX, bool euroliteProMK2) {
  if (!canRestartOLA()) {
    if (beep) beep();
    return;
  }
  controller_->setEnablesOpenDMX(openDMX);
  controller_->setEnablesEuroliteProMK2(euroliteProMK2);
  restartOLA();
}

PatchingErrorItem DMXOutputCoordinator::errorItemFor(std::int64_t plugInID,
                                                     const std::vector<DMXUniverseSummary>& failed) {
  const DMXUniverseSummary& first = failed.front();
  const std::string plugInName = naming.plugInDisplayName(static_cast<std::uint64_t>(plugInID));
  PatchingErrorItem item;
  item.id = platform::UUID::random();
  if (isUSBDevicePlugIn(plugInID)) {
    item.message =
        localizedFormat("PatchingError-Message-USBDevice", {first.lastKnownDeviceName.value_or(plugInName)});
    item.explaination = localized("PatchingError-Recovery-USBDevice");
  } else {
    item.message = localizedFormat("PatchingError-Message-Network", {plugInName});
    item.explaination = localized("PatchingError-Recovery-Network");
  }
  item.buttonTitle = localized("PatchingError-TryAgainButton");
  std::weak_ptr<DMXOutputCoordinator> weakSelf = weak_from_this();
  item.buttonAction = [weakSelf] {
    auto self = weakSelf.lock();
    if (!self) return;
    if (!self->canRestartOLA()) {
      if (self->beep) self->beep();
      return;
    }
    self->restartOLA();
  };

  std::optional<std::pair<const char*, std::pair<bool, bool>>> option;
  if (plugInID == 5 && (controller_->enablesOpenDMX() || controller_->enablesEuroliteProMK2()))
    option = {"DMXOutputPrefs-Sidebar-SerialUSB", {false, false}};
  else if (plugInID == 13 && !controller_->enablesOpenDMX())
    option = {"DMXOutputPrefs-Sidebar-OpenDMX", {true, false}};
  else if (plugInID == 12 && first.lastKnownDeviceName == "EurolitePro USB Device" &&
           !controller_->enablesEuroliteProMK2())
    option = {"DMXOutputPrefs-Sidebar-EuroliteProMK2", {false, true}};
  if (option) {
    const std::string optionName = localized(option->first);
    item.explaination = localizedFormat("PatchingError-Recovery-OutputOptionDisabled", {optionName});
    item.buttonTitle = localizedFormat("PatchingError-EnableOutputOptionButton", {optionName});
    item.buttonAction = [weakSelf, values = option->second] {
      if (auto self = weakSelf.lock()) self->setOutputOptions(values.first, values.second);
    };
  }
  return item;
}

std::vector<PatchingErrorItem> DMXOutputCoordinator::makeErrorItems() {
  std::vector<PatchingErrorItem> items;
  auto document = document_.lock();
  auto universes = document ? document->currentDMXUniverses() : std::nullopt;
  if (!universes) return items;
  std::vector<std::int64_t> order;
  std::map<std::int64_t, std::vector<DMXUniverseSummary>> failedByPlugIn;
  for (const DMXUniverseSummary& universe : *universes) {
    auto info = controller_->OLAPatcher()->patchingInfoForUniverse(universe.index);
    if (!info || info->state != 2) continue;
    if (!failedByPlugIn.contains(universe.plugInID)) order.push_back(universe.plugInID);
    failedByPlugIn[universe.plugInID].push_back(universe);
  }
  for (std::int64_t plugInID : order) items.push_back(errorItemFor(plugInID, failedByPlugIn[plugInID]));
  return items;
}

void DMXOutputCoordinator::updateErrorsAfterPatching(bool showErrors) {
  std::vector<PatchingErrorItem> items = makeErrorItems();
  if (items.empty()) {
    auto document = document_.lock();
    auto universes = document ? document->currentDMXUniverses() : std::nullopt;
    std::optional<std::int64_t> networkPlugIn;
    if (universes)
      for (const DMXUniverseSummary& universe : *universes)
        if (isClassicNetworkPlugIn(universe.plugInID)) {
          networkPlugIn = universe.plugInID;
          break;
        }
    if (networkPlugIn && checkLocalNetworkPermission) {
      std::weak_ptr<DMXOutputCoordinator> weakSelf = weak_from_this();
      checkLocalNetworkPermission([weakSelf, plugInID = *networkPlugIn, showErrors](int status) {
        auto self = weakSelf.lock();
        if (!self) return;
        std::vector<PatchingErrorItem> found;
        if (status == 2) {
          PatchingErrorItem item;
          item.id = platform::UUID::random();
          item.message =
              localizedFormat("PatchingError-Message-Permission",
                              {self->naming.plugInDisplayName(static_cast<std::uint64_t>(plugInID))});
          item.explaination = localized("PatchingError-Recovery-Permission");
          item.buttonTitle = localized("PatchingError-OpenSystemSettingsButton");
          item.buttonAction = [weakSelf] {
            if (auto self = weakSelf.lock(); self && self->openSystemSettings) self->openSystemSettings();
          };
          found.push_back(std::move(item));
        }
        self->publish(std::move(found), showErrors);
      });
      return;
    }
  }
  publish(std::move(items), showErrors);
}

void DMXOutputCoordinator::publish(std::vector<PatchingErrorItem> items, bool showErrors) {
  auto errors = errors_.lock();
  if (!errors) return;
  errors->setDMXErrorItems(std::move(items));
  if (showErrors) errors->showPatchingErrorsIfApplicable();
}

}  // namespace tarnovel
