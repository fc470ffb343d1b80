#pragma once

// One command to a Hue light or to a grouped light (a room's, a zone's or
// the home's): the state properties to change and the transition time. Made
// with its fields in order, or by name:
//
//   HueRequest request{.address = "/clip/v2/resource/light/" + id, .tag = deviceName,
//                      .duration = fadeMilliseconds};
//   request.on = true;
//   request.intensity = 0.5;
//   platform::CodingDictionary body = request.hueRequestBody();   // the PUT's JSON body
//
// A plain value: copy it into any task or actor.

#include "HueOutput/values/HueColorPoint.h"
#include "platform/coding/CodingValue.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tarnovel {

struct HueRequest {
  // The resource path on the bridge: "/clip/v2/resource/light/<id>" or
  // "/clip/v2/resource/grouped_light/<id>"; the PUT's URL path and the key
  // under which requests for one target are merged.
  std::string address;
  // The target's name in log lines (for a group, its lights' names joined with ", ").
  std::string tag;
  bool isGroupCommand = false;

  // The five state properties; unset ones are left as the light has them.
  std::optional<bool> on;
  std::optional<double> intensity;               // a fraction of full brightness
  std::optional<std::int64_t> colorTemperature;  // mirek
  std::optional<HueColorPoint> color;
  std::optional<std::string> effect;  // one of the effect names the light announces
  // Transition time in milliseconds; not a state property.
  std::optional<std::int64_t> duration;

  // No state property is set (a duration alone changes nothing).
  bool isEmpty() const;
  // Seconds to wait after sending before the bridge gets the next request: 1
  // for a group command, else 0.04 for each state property set.
  double sendPause() const;
  // "[Desk lamp, on: true, intensity: 0.50, duration: 400ms]": the tag, then
  // each set field in field order; address and group flag are not shown.
  std::string description() const;
  // The JSON body: {"on": {"on": b}, "dimming": {"brightness": percent},
  // "color_temperature": {"mirek": m}, "color": {"xy": {"x": x, "y": y}},
  // "effects": {"effect": name}, "dynamics": {"duration": ms}}, each member
  // only when its field is set. An intensity or colour that is not finite is
  // left out (the bridge refuses it), though sendPause still counts it.
  platform::CodingDictionary hueRequestBody() const;

  friend bool operator==(const HueRequest&, const HueRequest&) = default;
};

}  // namespace tarnovel
