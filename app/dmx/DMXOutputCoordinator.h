#pragma once

// Ties the current document's DMX universes to OLA: patches them onto device
// ports after every start of OLA and after document changes, unpatches them
// before a stop, registers the input universes for DMX input, turns failed
// patches into patching error items for the main window, and offers the
// command that restarts OLA.
//
//   coordinator->repatchUniverses([&] { ... });   // after the current document changed
//
// The document, the main window's errors list and the local-network check
// come in through the narrow interfaces below; the document model and the
// window fill them in.
//
// Threads: main thread only; completions run on the main thread.

#include "app/dmx/OLAPatchingDescriptor.h"
#include "app/dmx/ZQOLAController.h"
#include "platform/core/UUID.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

// One DMX universe of the current document, as the coordinator reads it.
struct DMXUniverseSummary {
  std::int64_t index = 0;
  std::int64_t direction = 1;  // 0 input, 1 output
  std::int64_t plugInID = 0;
  std::optional<std::string> lastKnownDeviceName;
};

// The current document's DMX universes; none when no project is open.
class DMXOutputDocumentSource {
 public:
  virtual ~DMXOutputDocumentSource() = default;
  virtual std::optional<std::vector<DMXUniverseSummary>> currentDMXUniverses() const = 0;
  // One descriptor per DMX universe, in the document's order, without fixtures.
  virtual std::vector<OLAPatchingDescriptor> currentPatchingDescriptors() const = 0;
};

struct PatchingErrorItem {
  platform::UUID id;
  std::string message;
  std::string explaination;
  std::string buttonTitle;
  std::function<void()> buttonAction;
};

// The main window's patching errors (its popover under the subtitle).
class PatchingErrorsPresenter {
 public:
  virtual ~PatchingErrorsPresenter() = default;
  virtual void setDMXErrorItems(std::vector<PatchingErrorItem> items) = 0;
  virtual void showPatchingErrorsIfApplicable() = 0;
};

// Whether this program may reach the local network: 1 granted, 2 denied,
// 3 unknown. Linux asks no such question, so the default answers unknown.
using LocalNetworkPermissionCheck = std::function<void(std::function<void(int status)> callback)>;

class DMXOutputCoordinator final : public ZQDMXOutputCoordination,
                                   public std::enable_shared_from_this<DMXOutputCoordinator> {
 public:
  explicit DMXOutputCoordinator(std::shared_ptr<ZQOLAController> controller);

  void setDocumentSource(std::weak_ptr<DMXOutputDocumentSource> source) { document_ = std::move(source); }
  void setErrorsPresenter(std::weak_ptr<PatchingErrorsPresenter> presenter) {
    errors_ = std::move(presenter);
  }
  LocalNetworkPermissionCheck checkLocalNetworkPermission;
  // Plug-in and device names as the user interface shows them.
  ZQOLANaming naming = ZQOLANaming::plain();
  std::function<void()> beep;
  // Opens the system's settings where network access is granted.
  std::function<void()> openSystemSettings;

  void patchUniverses(std::move_only_function<void()> completion) override;
  void unpatchUniverses(std::move_only_function<void()> completion) override;
  void repatchUniverses(std::move_only_function<void()> completion);
  void updateErrorsAfterPatching(bool showErrors) override;
  void startObservingUniverses(std::move_only_function<void()> completion) override;
  void stopObservingUniverses(std::move_only_function<void()> completion);
  void updateObservingUniverses(std::move_only_function<void()> completion) override;

  // The "Restart DMX Output" command, and whether its menu item is enabled.
  void restartOLA();
  bool canRestartOLA() const;

  // The error items for the current document's failed universes (no
  // permission item); what updateErrorsAfterPatching publishes.
  std::vector<PatchingErrorItem> makeErrorItems();

  const std::optional<std::vector<OLAPatchingDescriptor>>& currentPatchingDescriptors() const {
    return currentPatchingDescriptors_;
  }
  const std::vector<std::int64_t>& currentObservedUniverses() const { return currentObservedUniverses_; }

 private:
  void unpatchDescriptors(std::vector<OLAPatchingDescriptor> descriptors,
                          std::move_only_function<void()> completion);
  void publish(std::vector<PatchingErrorItem> items, bool showErrors);
  PatchingErrorItem errorItemFor(std::int64_t plugInID, const std::vector<DMXUniverseSummary>& failed);
  void setOutputOptions(bool openDMX, bool euroliteProMK2);

  std::shared_ptr<ZQOLAController> controller_;
  std::weak_ptr<DMXOutputDocumentSource> document_;
  std::weak_ptr<PatchingErrorsPresenter> errors_;
  std::optional<std::vector<OLAPatchingDescriptor>> currentPatchingDescriptors_;
  std::vector<std::int64_t> currentObservedUniverses_;
};

}  // namespace tarnovel
