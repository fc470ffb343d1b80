#pragma once

// What the Hue fixture specs read of the Hue model, answered on the Hue
// model executor: a call from elsewhere waits briefly for the executor, a
// call on it answers at once.
//
//   HueModelReading reading(env);
//   spec->lightRequest(state, reading);

#include "FixtureSpecs/HueModelReader.h"

#include <memory>

namespace tarnovel {

class HueEnvironment;

class HueModelReading final : public HueModelReader {
 public:
  explicit HueModelReading(std::shared_ptr<const HueEnvironment> environment = nullptr);
  // The device must be one of the Hue output's own (HueDevice).
  HueReachability reachability(const HueDeviceInterface& device) const override;

 private:
  std::shared_ptr<const HueEnvironment> environment_;
};

}  // namespace tarnovel
