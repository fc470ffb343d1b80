#include "HueOutput/HueEnvironment.h"

#include "HueOutput/HueBridgeTrust.h"
#include "HueOutput/HueLog.h"
#include "platform/defaults/Defaults.h"
#include "platform/files/Files.h"
#include "platform/net/ServiceBrowser.h"

#include <unistd.h>

namespace tarnovel {

namespace {

std::string hostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace

const std::shared_ptr<const HueEnvironment>& HueEnvironment::shared() {
  static const std::shared_ptr<const HueEnvironment> environment = make({});
  return environment;
}

std::shared_ptr<const HueEnvironment> HueEnvironment::make(Setup setup) {
  return std::shared_ptr<const HueEnvironment>(new HueEnvironment(std::move(setup)));
}

HueEnvironment::HueEnvironment(Setup setup)
    : scheduler_(setup.scheduler ? setup.scheduler : &platform::Scheduler::real()),
      model_(platform::queueLabel(".hue-model"), *scheduler_),
      defaults_(setup.defaults ? setup.defaults : &platform::Defaults::standard()),
      log_(setup.log ? std::move(setup.log) : HueLog::shared()),
      makeServiceBrowser_(std::move(setup.makeServiceBrowser)),
      computerName_(setup.computerName.empty() ? hostName() : std::move(setup.computerName)) {
  std::filesystem::path caFile = setup.bridgeCAFile.empty()
                                     ? platform::findResource("HueOutput/Hue Bridge CA.pem")
                                     : std::move(setup.bridgeCAFile);
  trust_ = std::make_unique<HueBridgeTrust>(std::move(caFile), *defaults_, *log_);
  if (!makeServiceBrowser_)
    makeServiceBrowser_ = [] { return platform::makeAvahiServiceBrowser("_hue._tcp", "local."); };
}

HueEnvironment::~HueEnvironment() = default;

std::unique_ptr<platform::ServiceBrowser> HueEnvironment::makeServiceBrowser() const {
  return makeServiceBrowser_();
}

const std::shared_ptr<platform::Queue>& HueEnvironment::mainQueue() const {
  return scheduler_->mainQueue();
}

}  // namespace tarnovel
