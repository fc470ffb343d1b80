#pragma once

// Where the Hue output runs: its scheduler and the executor of the Hue model,
// the user's settings, the Hue log, the bridge CA and certificate pins, the
// service browser and the computer's name. The application uses shared();
// tests make their own on a VirtualScheduler with a log in a temporary
// folder, a CA made at test time and a browser they feed.
//
//   auto env = HueEnvironment::shared();
//   env->model().enqueue([bridge] { use(bridge->rooms()); });   // the Hue model executor
//
// The model executor is the one place where Hue model objects and bridges
// are read and changed (see HueBridge.h).

#include "platform/dispatch/SerialExecutor.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tarnovel::platform {
class Defaults;
class Queue;
class ServiceBrowser;
}  // namespace tarnovel::platform

namespace tarnovel {

class HueLog;
class HueBridgeTrust;

class HueEnvironment {
 public:
  struct Setup {
    platform::Scheduler* scheduler = nullptr;  // default: the real scheduler
    platform::Defaults* defaults = nullptr;    // default: the standard user defaults
    std::shared_ptr<HueLog> log;               // default: HueLog::shared()
    // The bridge vendor's CA in PEM form; default: the resource
    // "HueOutput/Hue Bridge CA.pem". Read once, on first need.
    std::filesystem::path bridgeCAFile;
    // Default: Avahi browsing of "_hue._tcp" in "local.".
    std::function<std::unique_ptr<platform::ServiceBrowser>()> makeServiceBrowser;
    // The user-visible name of this computer; default: the host name.
    std::string computerName;
  };

  static const std::shared_ptr<const HueEnvironment>& shared();
  static std::shared_ptr<const HueEnvironment> make(Setup setup);
  ~HueEnvironment();

  platform::Scheduler& scheduler() const { return *scheduler_; }
  // The Hue model executor ("org.tarnovel.Tarnovel.hue-model").
  const platform::SerialExecutor& model() const { return model_; }
  const std::shared_ptr<platform::Queue>& mainQueue() const;
  platform::Defaults& defaults() const { return *defaults_; }
  HueLog& log() const { return *log_; }
  HueBridgeTrust& trust() const { return *trust_; }
  std::unique_ptr<platform::ServiceBrowser> makeServiceBrowser() const;
  const std::string& computerName() const { return computerName_; }

 private:
  explicit HueEnvironment(Setup setup);

  platform::Scheduler* scheduler_;
  platform::SerialExecutor model_;
  platform::Defaults* defaults_;
  std::shared_ptr<HueLog> log_;
  std::unique_ptr<HueBridgeTrust> trust_;
  std::function<std::unique_ptr<platform::ServiceBrowser>()> makeServiceBrowser_;
  std::string computerName_;
};

}  // namespace tarnovel
