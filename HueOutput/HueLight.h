#pragma once

// The lights of a Hue device, the groups that take group commands, and the
// bridge's home. Confined to the Hue model executor (see HueDevice.h).

#include "HueOutput/values/HueCapabilities.h"
#include "HueOutput/values/HueGamut.h"
#include "HueOutput/values/HueGamutType.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel::platform {
class CodingValue;
}

namespace tarnovel {

class HueBridge;
class HueDevice;

// A closed range of colour temperatures in mirek.
struct HueMirekRange {
  std::int64_t minimum = 153;
  std::int64_t maximum = 500;
  friend bool operator==(const HueMirekRange&, const HueMirekRange&) = default;
};

inline constexpr std::string_view kHueLightAddressPrefix = "/clip/v2/resource/light/";
inline constexpr std::string_view kHueGroupedLightAddressPrefix = "/clip/v2/resource/grouped_light/";

class HueLight {
 public:
  // From a light resource; none without an "id" text and a "metadata" object.
  static std::shared_ptr<HueLight> make(const platform::CodingValue& resource);

  const std::string& id() const { return id_; }
  const std::string& name() const { return name_; }
  const std::string& archetype() const { return archetype_; }
  HueCapabilities capabilities() const { return capabilities_; }
  // Always inside 153...500.
  HueMirekRange colorTemperatureRange() const { return colorTemperatureRange_; }
  HueGamutType colorGamutType() const { return colorGamutType_; }
  const HueGamut& colorGamut() const { return colorGamut_; }
  const std::vector<std::string>& effectNames() const { return effectNames_; }
  std::shared_ptr<HueDevice> device() const { return device_.lock(); }
  void setDevice(const std::shared_ptr<HueDevice>& device) { device_ = device; }
  // "/clip/v2/resource/light/<id>": where its light commands go.
  std::string address() const { return std::string(kHueLightAddressPrefix) + id_; }
  std::string description() const { return name_; }

  friend bool operator==(const HueLight& a, const HueLight& b) { return a.id_ == b.id_; }

 private:
  HueLight() = default;

  std::string id_;
  std::string name_;
  std::string archetype_;
  HueCapabilities capabilities_;
  HueMirekRange colorTemperatureRange_;
  HueGamutType colorGamutType_ = HueGamutType::other;
  HueGamut colorGamut_ = HueGamut::full;
  std::vector<std::string> effectNames_;
  std::weak_ptr<HueDevice> device_;
};

// The lights that one grouped light of the bridge switches together.
struct HueGroup {
  std::vector<std::shared_ptr<HueLight>> lights;
  std::string address;  // "/clip/v2/resource/grouped_light/<id>"
};

class HueHome {
 public:
  // From a "bridge_home" resource; none without an "id" text.
  static std::shared_ptr<HueHome> make(const platform::CodingValue& resource);

  const std::string& id() const { return id_; }
  const std::optional<std::string>& groupedLightID() const { return groupedLightID_; }
  std::optional<std::string> address() const;
  std::shared_ptr<HueBridge> bridge() const { return bridge_.lock(); }
  void setBridge(const std::shared_ptr<HueBridge>& bridge) { bridge_ = bridge; }
  const std::vector<std::shared_ptr<HueLight>>& lights() const { return lights_; }
  void setLights(std::vector<std::shared_ptr<HueLight>> lights) { lights_ = std::move(lights); }

  friend bool operator==(const HueHome& a, const HueHome& b) { return a.id_ == b.id_; }

 private:
  HueHome() = default;
  friend struct HueResourceParsing;

  std::string id_;
  std::optional<std::string> groupedLightID_;
  std::weak_ptr<HueBridge> bridge_;
  std::vector<std::shared_ptr<HueLight>> lights_;
};

}  // namespace tarnovel
