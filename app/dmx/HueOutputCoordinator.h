#pragma once

// Connects the current project's Hue universes to their bridges: one bridge
// finder per universe (last known address first, then Bonjour); a found
// bridge has its resources read and is handed to its universe, a bridge not
// found becomes a Hue patching error with a button that searches again.
//
//   coordinator.cancelFindBridges();   // before the current project changes
//   ... switch projects ...
//   coordinator.findBridges();         // after the new project is in place
//
// One search at a time: findBridges does nothing while finders still run.
// The Hue patching errors are cleared when a search starts; every failure
// then replaces them with its own single item, so the last reported stays.
//
// Threads: the main thread (the Hue environment's main queue) for every
// operation, completion and button action. Resources and the bridge's
// configuration are read on the Hue model executor.

#include "HueOutput/HueBridgeFinder.h"
#include "app/dmx/DMXOutputCoordinator.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

class HueBridge;
class HueEnvironment;

// What the coordinator needs of one Hue universe of the current project.
class HueUniverseConnection {
 public:
  virtual ~HueUniverseConnection() = default;
  virtual std::string bridgeID() const = 0;
  virtual std::string modelID() const = 0;
  virtual std::string bridgeName() const = 0;
  virtual std::string lastKnownHostName() const = 0;
  virtual int lastKnownPort() const = 0;
  // True from the start of the universe's search until its result is handled.
  virtual void setIsConnecting(bool connecting) = 0;
  // Hands the found bridge, its resources read, to the universe; `done` runs
  // on the main thread once it is attached.
  virtual void attachBridge(std::shared_ptr<HueBridge> bridge, std::move_only_function<void()> done) = 0;
};

// The current project's Hue universes, in their stored order; none when no
// project is current.
class HueOutputDocumentSource {
 public:
  virtual ~HueOutputDocumentSource() = default;
  virtual std::optional<std::vector<std::shared_ptr<HueUniverseConnection>>> currentHueUniverses() const = 0;
};

// The main window's share: its Hue patching errors, their popover and the
// subtitle that tells while bridges are looked for. Absent without a main
// window; failures are then not shown.
class HuePatchingErrorsPresenter {
 public:
  virtual ~HuePatchingErrorsPresenter() = default;
  virtual void setHueErrorItems(std::vector<PatchingErrorItem> items) = 0;
  virtual void showPatchingErrorsIfApplicable() = 0;
  virtual void updateWindowSubtitle() = 0;
};

class HueOutputCoordinator : public std::enable_shared_from_this<HueOutputCoordinator> {
 public:
  // The application's coordinator, on the shared Hue environment, made
  // empty on first use and never destroyed.
  static HueOutputCoordinator& shared();
  static std::shared_ptr<HueOutputCoordinator> make(
      std::shared_ptr<const HueEnvironment> environment = nullptr);
  ~HueOutputCoordinator();

  void setDocumentSource(std::weak_ptr<HueOutputDocumentSource> source) {
    documentSource_ = std::move(source);
  }
  void setErrorsPresenter(std::weak_ptr<HuePatchingErrorsPresenter> presenter) {
    presenter_ = std::move(presenter);
  }
  // The system alert sound, for a retry refused while a search runs.
  std::function<void()> beep;
  // Opens the system's settings where network access is granted; none on
  // systems that ask no such permission.
  std::function<void()> openNetworkPermissionSettings;

  void findBridges();
  void cancelFindBridges();
  // The finders of the last search that have not reported yet.
  const std::vector<std::shared_ptr<HueBridgeFinder>>& activeBridgeFinders() const {
    return activeBridgeFinders_;
  }

  void showRetryableError(std::string message, std::string explanation);
  void showPermissionError(std::string message, std::string explanation);

 private:
  explicit HueOutputCoordinator(std::shared_ptr<const HueEnvironment> environment);
  void setActiveBridgeFinders(std::vector<std::shared_ptr<HueBridgeFinder>> finders);
  void finderDidReport(const std::shared_ptr<HueBridgeFinder>& finder,
                       const std::shared_ptr<HueUniverseConnection>& universe,
                       HueBridgeFinder::Result result);
  void connectFoundBridge(std::shared_ptr<HueBridge> bridge, std::shared_ptr<HueUniverseConnection> universe,
                          std::move_only_function<void()> done);
  void reportBridgeNotFound(const HueBridgeFinder::FailureReason& reason,
                            const HueUniverseConnection& universe);
  void publish(PatchingErrorItem item);
  void updateWindowSubtitle();

  std::shared_ptr<const HueEnvironment> environment_;
  std::weak_ptr<HueOutputDocumentSource> documentSource_;
  std::weak_ptr<HuePatchingErrorsPresenter> presenter_;
  std::vector<std::shared_ptr<HueBridgeFinder>> activeBridgeFinders_;
};

}  // namespace tarnovel
