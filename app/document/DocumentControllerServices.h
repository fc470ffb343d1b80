#pragma once

// What the document controller's switch-over asks of the output engine and
// the main window, which are built above the document model. Each is
// installed in its ServiceSlot by the subsystem that owns it; a headless run
// leaves the slots empty and the switch-over skips those steps.

#include "platform/core/Error.h"

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>

namespace tarnovel {

namespace platform {
class PlatformDocument;
}  // namespace platform

// The Hue output's coordinator of bridge searches and patching errors.
class HueOutputCoordinatorService {
 public:
  virtual ~HueOutputCoordinatorService() = default;
  // Stops every running bridge search.
  virtual void cancelFindBridges() = 0;
  // Takes up the current project: unless a search runs, clears the Hue
  // patching errors and starts one search per Hue universe of the project.
  virtual void updatePatchingErrors() = 0;
};

// The DMX output's coordinator.
class DMXOutputCoordinatorService {
 public:
  virtual ~DMXOutputCoordinatorService() = default;
  // Patches the current project's universes to the DMX output; calls `done`
  // (on the main queue) when that has finished.
  virtual void repatchUniverses(std::function<void()> done) = 0;
  virtual void updateErrorsAfterPatching(bool notify) = 0;
  virtual void stopObservingInputUniverses() = 0;
  virtual void startObservingInputUniverses() = 0;
};

// The main window's controller.
class MainWindowControllerService {
 public:
  virtual ~MainWindowControllerService() = default;
  // Whether the controller has its window (new projects need it).
  virtual bool hasWindow() const = 0;
  // Lets go of the old project before the current project changes.
  virtual void prepareForDocumentChange() = 0;
  // Takes up the project that is current now (none possible).
  virtual void adoptCurrentDocument() = 0;
  // Refreshes the window's patching status line.
  virtual void updatePatchingStatus() = 0;
  // Shows an error as a sheet on the main window.
  virtual void presentError(const platform::Error& error) = 0;
};

// The fixture editor's documents (fixture profiles) go through the document
// controller too, but never become the current project.
class OtherDocumentsService {
 public:
  virtual ~OtherDocumentsService() = default;
  // Opens a document of a type other than the project type.
  virtual std::expected<std::shared_ptr<platform::PlatformDocument>, platform::Error> openDocument(
      const std::filesystem::path& url) = 0;
  virtual void documentControllerDidAddDocument(
      const std::shared_ptr<platform::PlatformDocument>& document) = 0;
  virtual void documentControllerDidRemoveDocument(
      const std::shared_ptr<platform::PlatformDocument>& document) = 0;
};

// The state of the keyboard at launch: holding Option skips reopening the
// last project.
class LaunchKeyboardService {
 public:
  virtual ~LaunchKeyboardService() = default;
  virtual bool isOptionKeyDown() const = 0;
};

}  // namespace tarnovel
