#pragma once

// Hue lights for tests: a patched light with a settable device, a Hue model
// with settable reachability, and a fixture state with a fade duration.

#include "FixtureSpecs/FixtureInterface.h"
#include "FixtureSpecs/HueModelReader.h"
#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"
#include "HueOutput/values/HueGamutType.h"
#include "HueOutput/values/HueRequest.h"
#include "platform/coding/Coding.h"
#include "platform/coding/CodingValue.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tarnovel::test {

class TestHueDevice final : public HueDeviceInterface {
 public:
  HueReachability reachability() const override { return reachability_; }
  HueReachability reachability_ = HueReachability::unknown;
};

// Reads the device directly, as the Hue output's model does on its queue.
class TestHueModel final : public HueModelReader {
 public:
  HueReachability reachability(const HueDeviceInterface& device) const override {
    ++reads;
    return device.reachability();
  }
  mutable int reads = 0;
};

class TestHueFixture final : public HueFixtureInterface {
 public:
  explicit TestHueFixture(platform::CodingDictionary capabilities, std::string modelID = "LCA001")
      : capabilities_(std::move(capabilities)), modelID_(std::move(modelID)) {}

  platform::UUID uuid() const override { return uuid_; }
  std::string shortName() const override { return "Desk"; }
  std::int64_t numberOfBeams() const override { return 1; }
  std::int64_t beamType() const override { return 1; }
  double beamSpread() const override { return 0; }
  ClosedRange<double> panRangeInRadians() const override { return {0, 0}; }
  ClosedRange<double> tiltRangeInRadians() const override { return {0, 0}; }
  bool isDisabled() const override { return disabled; }
  bool ignoresMasterIntensity() const override { return false; }
  std::string deviceName() const override { return "Desk lamp"; }
  std::string modelID() const override { return modelID_; }
  platform::CodingDictionary capabilities() const override { return capabilities_; }
  std::string address() const override { return "/clip/v2/resource/light/desk"; }
  std::shared_ptr<const HueDeviceInterface> device() const override { return device_; }
  bool hasBeenMatched() const override { return matched; }

  platform::UUID uuid_ = platform::UUID::random();
  bool disabled = false;
  bool matched = true;
  std::shared_ptr<TestHueDevice> device_ = std::make_shared<TestHueDevice>();

 private:
  platform::CodingDictionary capabilities_;
  std::string modelID_;
};

inline platform::Data encodedGamut(const HueGamut& gamut) {
  return *platform::encodeToPropertyList(gamut);
}

// "on=1 bri=0.5000 ct=250 xy=(0.6915,0.3083) fx=candle dur=400": the set
// state fields and the duration, for golden tables.
inline std::string lightStateText(const std::optional<HueRequest>& request) {
  if (!request) return "none";
  std::string text;
  char buffer[96];
  auto add = [&text](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
  if (request->on) add(std::string("on=") + (*request->on ? "1" : "0"));
  if (request->intensity) {
    std::snprintf(buffer, sizeof buffer, "bri=%.4f", *request->intensity);
    add(buffer);
  }
  if (request->colorTemperature) add("ct=" + std::to_string(*request->colorTemperature));
  if (request->color) {
    std::snprintf(buffer, sizeof buffer, "xy=(%.4f,%.4f)", request->color->x, request->color->y);
    add(buffer);
  }
  if (request->effect) add("fx=" + *request->effect);
  if (request->duration) add("dur=" + std::to_string(*request->duration));
  return text;
}

}  // namespace tarnovel::test
