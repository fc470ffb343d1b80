#include "HueOutput/values/HueRequest.h"

#include <cmath>

#include <fmt/format.h>

namespace tarnovel {

namespace {

platform::CodingValue object(std::string key, platform::CodingValue value) {
  platform::CodingDictionary dictionary;
  dictionary.set(std::move(key), std::move(value));
  return platform::CodingValue(std::move(dictionary));
}

}  // namespace

bool HueRequest::isEmpty() const {
  return !on && !intensity && !colorTemperature && !color && !effect;
}

double HueRequest::sendPause() const {
  if (isGroupCommand) return 1.0;
  int count = int(on.has_value()) + int(intensity.has_value()) + int(colorTemperature.has_value()) +
              int(color.has_value()) + int(effect.has_value());
  return (count * 40) / 1000.0;
}

std::string HueRequest::description() const {
  std::string text = "[" + tag;
  if (on) text += fmt::format(", on: {}", *on ? "true" : "false");
  if (intensity) text += fmt::format(", intensity: {:.2f}", *intensity);
  if (colorTemperature) text += fmt::format(", colorTemperature: {}", *colorTemperature);
  if (color) text += ", color: " + color->description();
  if (effect) text += ", effect: " + *effect;
  if (duration) text += fmt::format(", duration: {}ms", *duration);
  return text + "]";
}

platform::CodingDictionary HueRequest::hueRequestBody() const {
  platform::CodingDictionary body;
  if (on) body.set("on", object("on", *on));
  if (intensity && std::isfinite(*intensity)) body.set("dimming", object("brightness", *intensity * 100.0));
  if (colorTemperature) body.set("color_temperature", object("mirek", *colorTemperature));
  if (color && color->isFinite()) {
    platform::CodingDictionary xy;
    xy.set("x", color->x);
    xy.set("y", color->y);
    body.set("color", object("xy", std::move(xy)));
  }
  if (effect) body.set("effects", object("effect", *effect));
  if (duration) body.set("dynamics", object("duration", *duration));
  return body;
}

}  // namespace tarnovel
