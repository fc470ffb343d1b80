#include "HueOutput/HueModelReading.h"

#include "FixtureSpecs/FixtureInterface.h"
#include "HueOutput/HueEnvironment.h"

namespace tarnovel {

HueModelReading::HueModelReading(std::shared_ptr<const HueEnvironment> environment)
    : environment_(environment ? std::move(environment) : HueEnvironment::shared()) {}

HueReachability HueModelReading::reachability(const HueDeviceInterface& device) const {
  return environment_->model().call([&] { return device.reachability(); });
}

}  // namespace tarnovel
