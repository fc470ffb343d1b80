#pragma once

// Joins the output engine and the project to OLA and the Hue bridges:
//
//   auto engine = OutputEngine::make(scheduler, std::make_shared<OLAFrameSink>(controller));
//   installOutputCoordinators(dmxCoordinator, hueCoordinator);   // at start-up
//
// The coordinators then read the document controller's current project and
// are called by its switch-over: the Hue searches are cancelled before and
// started again after every change of project, the DMX universes repatched.
//
// Threads: the sink takes frames on any thread; everything else runs on the
// main thread, as the coordinators do.

#include "app/dmx/DMXOutputCoordinator.h"
#include "app/dmx/HueOutputCoordinator.h"
#include "app/document/DocumentControllerServices.h"
#include "app/engine/HueOutputController.h"
#include "app/engine/OutputCoordinator.h"
#include "app/engine/OutputEngine.h"

#include <memory>

namespace tarnovel {

class Document;
class ZQOLAController;

// The output engine's frames, handed to OLA (which copies them at once).
class OLAFrameSink final : public DMXFrameSink {
 public:
  explicit OLAFrameSink(std::shared_ptr<ZQOLAController> controller) : controller_(std::move(controller)) {}
  void sendDMXFrame(const std::uint8_t* bytes, std::uint32_t length, std::int64_t universeIndex) override;

 private:
  std::shared_ptr<ZQOLAController> controller_;
};

// The DMX output coordinator as the switch-over sees it.
class DMXCoordinatorLink final : public DMXOutputCoordinatorService {
 public:
  explicit DMXCoordinatorLink(std::shared_ptr<DMXOutputCoordinator> coordinator)
      : coordinator_(std::move(coordinator)) {}
  void repatchUniverses(std::function<void()> done) override;
  void updateErrorsAfterPatching(bool notify) override;
  void stopObservingInputUniverses() override;
  void startObservingInputUniverses() override;

 private:
  std::shared_ptr<DMXOutputCoordinator> coordinator_;
};

// The Hue output coordinator as the switch-over sees it.
class HueCoordinatorLink final : public HueOutputCoordinatorService {
 public:
  explicit HueCoordinatorLink(std::shared_ptr<HueOutputCoordinator> coordinator)
      : coordinator_(std::move(coordinator)) {}
  void cancelFindBridges() override { coordinator_->cancelFindBridges(); }
  void updatePatchingErrors() override { coordinator_->findBridges(); }

 private:
  std::shared_ptr<HueOutputCoordinator> coordinator_;
};

// The document controller's current project as both coordinators read it.
class CurrentProjectOutputSource final : public DMXOutputDocumentSource, public HueOutputDocumentSource {
 public:
  std::optional<std::vector<DMXUniverseSummary>> currentDMXUniverses() const override;
  std::vector<OLAPatchingDescriptor> currentPatchingDescriptors() const override;
  std::optional<std::vector<std::shared_ptr<HueUniverseConnection>>> currentHueUniverses() const override;
};

// Points both coordinators at the current project and installs them in the
// document controller's service slots; either may be none (left as it is).
// Returns the source, which the coordinators hold weakly: keep it.
std::shared_ptr<CurrentProjectOutputSource> installOutputCoordinators(
    const std::shared_ptr<DMXOutputCoordinator>& dmx, const std::shared_ptr<HueOutputCoordinator>& hue);

// The engine's side of the Hue bridges and the curtain, installed at
// start-up once the engine exists: a pulse for every Hue universe of each
// session, the project as the Hue output's source of credentials (answered
// on `mainQueue`), and the output curtain.
struct EngineOutputServices {
  std::shared_ptr<HueOutputController> hueCredentials;
  std::shared_ptr<OutputCoordinator> curtain;
};
EngineOutputServices installEngineOutputServices(const std::shared_ptr<OutputEngine>& engine,
                                                 std::shared_ptr<platform::Queue> mainQueue);

}  // namespace tarnovel
