#pragma once

// What a Hue fixture spec reads of the Hue output's model of bridges and
// devices. The model belongs to the Hue output, which serialises every
// access to it on its own queue; its implementation of this interface runs
// the read there and hands the answer back, so the fixture spec never
// touches the model's state directly.

#include "HueOutput/values/HueReachability.h"

namespace tarnovel {

class HueDeviceInterface;

class HueModelReader {
 public:
  virtual ~HueModelReader() = default;

  // The device's reachability as the model holds it now.
  virtual HueReachability reachability(const HueDeviceInterface& device) const = 0;

 protected:
  HueModelReader() = default;
  HueModelReader(const HueModelReader&) = default;
  HueModelReader& operator=(const HueModelReader&) = default;
};

}  // namespace tarnovel
