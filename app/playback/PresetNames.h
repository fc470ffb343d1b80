#pragma once

// The names a preset proposes from its content (the preset list gives new
// presets these names, and renames a preset that still carries its former
// default name after its content changed), and the colour words they use.
//
//   auto name = defaultPresetName(*preset);           // "Red, 50%", "Gobo 3, Pan/Tilt", ...
//   auto word = runtimeColorName(*wheelColor);         // "LEE 106 – Primary Red"
//
// The name is built from the features in a fixed order: colours, colour
// wheels and gobos first; then the first of pan/tilt, intensity, shutter,
// prisms, focus, zoom, iris, frost, fog and speed that gives a text, and
// after it only what stands out (an effect, an intensity below full, random
// and lightning strobes, shutter pulses); then custom features. Parts are
// joined by ", ", colour alternatives by "/".
//
// Threads: main thread. Fixture specs are read through their fixtures' spec
// locks.

#include "TarnovelBase/ComponentColor.h"
#include "TarnovelBase/FeaturePayload.h"

#include <memory>
#include <optional>
#include <string>

namespace tarnovel {

class ColorSpec;
class Document;
class PersistentFPStore;
class Preset;
class ZQColor;

// "ColorName-<name>" of a component colour by its hue, saturation and
// brightness, localised.
std::string hueColorName(const ComponentColor& color);
// The name of a runtime colour of any kind (wheel slots, fanning stops), or
// none (a built-in colour other than ultraviolet, a correction of another
// type, an unknown special colour).
std::optional<std::string> runtimeColorName(const ZQColor& color);
// The name of a colour payload as the fixture's colour spec can show it, or
// none (a fixture without colour never names a payload).
std::optional<std::string> payloadColorName(const ColorPayload& payload, const ColorSpec* spec);

// The proposed name of the content; "DefaultPresetNames-Empty" for content
// that defines nothing, none for content no rule names (lamp or command only).
std::optional<std::string> defaultPresetName(const std::shared_ptr<PersistentFPStore>& store,
                                             const std::shared_ptr<Document>& document);
std::optional<std::string> defaultPresetName(const Preset& preset);

}  // namespace tarnovel
