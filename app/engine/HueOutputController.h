#pragma once

// Where the Hue output gets a bridge's credentials (its application key and
// client key): from the project. While the setup screen shows the patch
// being edited, a bridge linked there a moment ago already counts, before
// the edits are applied; otherwise the current project's Hue universe of
// that bridge answers.
//
//   auto credentials = HueOutputController::install(scheduler.mainQueue());   // start-up
//
// The credentials are secrets: nothing here logs or stores them.
//
// Threads: asked from any thread; every read of the project and the setup
// screen happens on the main queue, where the answer is given.

#include "HueOutput/HueCredentials.h"
#include "platform/dispatch/Queue.h"

#include <memory>
#include <optional>
#include <string>

namespace tarnovel {

// The setup screen's patch being edited, as the Hue output controller asks
// it. The user interface installs it; without it only the project answers.
// Main thread.
class EditedPatchCredentialsSource {
 public:
  virtual ~EditedPatchCredentialsSource() = default;
  // Whether the main window shows the setup screen now.
  virtual bool isShowingSetupScreen() const = 0;
  // The credentials of the bridge's universe in the patch being edited; none
  // when that patch has no universe of the bridge.
  virtual std::optional<HueCredentials> editedPatchCredentials(const std::string& bridgeID) const = 0;
};

class HueOutputController final : public HueCredentialsProvider,
                                  public std::enable_shared_from_this<HueOutputController> {
 public:
  explicit HueOutputController(std::shared_ptr<platform::Queue> mainQueue)
      : mainQueue_(std::move(mainQueue)) {}

  // Makes the controller and registers it as the Hue output's provider.
  static std::shared_ptr<HueOutputController> install(std::shared_ptr<platform::Queue> mainQueue);

  void credentials(const std::string& bridgeID,
                   std::move_only_function<void(std::optional<HueCredentials>)> completion) override;
  // The answer as of now. Main thread.
  std::optional<HueCredentials> currentCredentials(const std::string& bridgeID) const;

 private:
  std::shared_ptr<platform::Queue> mainQueue_;
};

}  // namespace tarnovel
