#include "app/outputlink/OutputLink.h"

#include "app/dmx/ZQOLAController.h"
#include "app/document/DMXFixture.h"
#include "app/document/Document.h"
#include "app/document/DocumentController.h"
#include "app/document/HueFixture.h"
#include "app/document/ServiceSlot.h"
#include "app/document/Universe.h"
#include "app/engine/HueUniverseOutputPulse.h"

namespace tarnovel {

namespace {

// One Hue universe of the project; the coordinator holds it only while it
// searches, so a universe removed meanwhile stays alive until then.
class HueUniverseLink final : public HueUniverseConnection {
 public:
  explicit HueUniverseLink(std::shared_ptr<HueUniverse> universe) : universe_(std::move(universe)) {}
  std::string bridgeID() const override { return universe_->bridgeID(); }
  std::string modelID() const override { return universe_->modelID; }
  std::string bridgeName() const override { return universe_->bridgeName(); }
  std::string lastKnownHostName() const override { return universe_->lastKnownHostName; }
  int lastKnownPort() const override {
    const std::int64_t port = universe_->lastKnownPort;
    return port > 0 && port <= 65535 ? static_cast<int>(port) : 0;
  }
  void setIsConnecting(bool connecting) override { universe_->isConnecting = connecting; }
  void attachBridge(std::shared_ptr<HueBridge> bridge, std::move_only_function<void()> done) override {
    universe_->adoptBridge(bridge);
    if (done) done();
  }

 private:
  std::shared_ptr<HueUniverse> universe_;
};

std::shared_ptr<UniversesStore> currentUniverses() {
  auto document = DocumentController::shared().currentTarnovelDocument();
  return document ? document->universes() : nullptr;
}

}  // namespace

void OLAFrameSink::sendDMXFrame(const std::uint8_t* bytes, std::uint32_t length, std::int64_t universeIndex) {
  controller_->sendDMXFrame(bytes, length, universeIndex);
}

void DMXCoordinatorLink::repatchUniverses(std::function<void()> done) {
  coordinator_->repatchUniverses([done = std::move(done)] {
    if (done) done();
  });
}

void DMXCoordinatorLink::updateErrorsAfterPatching(bool notify) {
  coordinator_->updateErrorsAfterPatching(notify);
}

void DMXCoordinatorLink::stopObservingInputUniverses() {
  coordinator_->stopObservingUniverses(nullptr);
}

void DMXCoordinatorLink::startObservingInputUniverses() {
  coordinator_->startObservingUniverses(nullptr);
}

std::optional<std::vector<DMXUniverseSummary>> CurrentProjectOutputSource::currentDMXUniverses() const {
  auto universes = currentUniverses();
  if (!universes) return std::nullopt;
  std::vector<DMXUniverseSummary> summaries;
  for (const auto& universe : universes->allDMXUniverses()) {
    summaries.push_back(DMXUniverseSummary{.index = universe->index(),
                                           .direction = universe->direction,
                                           .plugInID = universe->plugInID,
                                           .lastKnownDeviceName = universe->lastKnownDeviceName});
  }
  return summaries;
}

std::vector<OLAPatchingDescriptor> CurrentProjectOutputSource::currentPatchingDescriptors() const {
  std::vector<OLAPatchingDescriptor> descriptors;
  auto universes = currentUniverses();
  if (!universes) return descriptors;
  for (const auto& universe : universes->allDMXUniverses()) {
    // The port is the patcher's to choose among the device's free ports; a
    // stored one would be patched even when its device is gone. OLA numbers
    // its devices from 1: the project's 0 is "no alias", which the patcher
    // reads as a negative (the device is then found by its name).
    descriptors.push_back(
        OLAPatchingDescriptor{.universeIndex = universe->index(),
                              .plugInID = universe->plugInID,
                              .deviceID = universe->deviceID,
                              .deviceAlias = universe->deviceAlias > 0 ? universe->deviceAlias : -1,
                              .portID = -1,
                              .direction = universe->direction,
                              .priority = universe->priority,
                              .lastKnownDeviceName = universe->lastKnownDeviceName});
  }
  return descriptors;
}

std::optional<std::vector<std::shared_ptr<HueUniverseConnection>>>
CurrentProjectOutputSource::currentHueUniverses() const {
  auto universes = currentUniverses();
  if (!universes) return std::nullopt;
  std::vector<std::shared_ptr<HueUniverseConnection>> links;
  for (auto& universe : universes->allHueUniverses())
    links.push_back(std::make_shared<HueUniverseLink>(universe));
  return links;
}

std::shared_ptr<CurrentProjectOutputSource> installOutputCoordinators(
    const std::shared_ptr<DMXOutputCoordinator>& dmx, const std::shared_ptr<HueOutputCoordinator>& hue) {
  auto source = std::make_shared<CurrentProjectOutputSource>();
  if (dmx) {
    dmx->setDocumentSource(std::static_pointer_cast<DMXOutputDocumentSource>(source));
    ServiceSlot<DMXOutputCoordinatorService>::install(std::make_shared<DMXCoordinatorLink>(dmx));
  }
  if (hue) {
    hue->setDocumentSource(std::static_pointer_cast<HueOutputDocumentSource>(source));
    ServiceSlot<HueOutputCoordinatorService>::install(std::make_shared<HueCoordinatorLink>(hue));
  }
  return source;
}

EngineOutputServices installEngineOutputServices(const std::shared_ptr<OutputEngine>& engine,
                                                 std::shared_ptr<platform::Queue> mainQueue) {
  ServiceSlot<HueOutputPulseFactory>::install(std::make_shared<EngineHuePulseFactory>(engine));
  return {HueOutputController::install(std::move(mainQueue)), OutputCoordinator::install(engine)};
}

}  // namespace tarnovel
