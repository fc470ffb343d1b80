#pragma once

// Small decisions that many screens share: how OLA plug-ins and devices are
// named and classified, which universe numbers a plug-in takes, how features
// and colour components are named and formatted, how a numeric text field
// recovers from text its formatter refused, how a state button steps through
// its modes, and how a new object gets a name that is not taken yet.
//
// Localised texts come from the main strings table. Main thread.

#include "platform/core/IndexSet.h"
#include "platform/ui/Image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QLineEdit;

namespace tarnovel {

class Fixture;
class Formatter;
class ZQColor;

namespace platform::ui {
class Responder;
class UserInterfaceItem;
}  // namespace platform::ui

// ---- Actions

// The target's answer to validating the item on behalf of another responder:
// its own verdict, else whether it performs the item's action.
bool ZQValidateUserInterfaceItem(platform::ui::Responder& target, platform::ui::UserInterfaceItem& item);

// Sends "apply<Key>:" (the key with an upper-case first letter: coolWhite
// gives "applyCoolWhite:") to the target with the value, when the target
// has that action; does nothing otherwise. The action's handler reads the
// value from its sender with appliedPropertyValue.
void ZQApplyPropertyValue(platform::ui::Responder* target, std::string_view key, double value);
// The value an "apply<Key>:" action was sent with; none for another sender.
std::optional<double> appliedPropertyValue(const platform::ui::UserInterfaceItem* sender);

// ---- OLA plug-ins and devices (the OLA server's plug-in ids: 1 Dummy,
// 2 Art-Net, 3 ShowNet, 4 ESP Net, 5 USB Pro, ... 19 Renard)

std::string ZQOLAPlugInDisplayName(std::uint64_t pluginID);
// Locally attached interfaces: USB Pro, Open DMX, StageProfi, USB DMX, FTDI DMX.
bool ZQOLAPlugInIsUSBDevice(std::uint64_t pluginID);
// Art-Net, ShowNet and ESP Net.
bool ZQOLAPlugInIsClassicNetworkPlugIn(std::uint64_t pluginID);
// Whether the universe inspector and the device finder offer devices of the
// plug-in: all but Dummy, ShowNet, SandNet, Pathport and KiNET.
bool ZQOLAPlugInIsOffered(std::int32_t pluginID);
// A device's name as shown: the plug-in's name for network plug-ins, the
// usual product names for two USB Pro devices, else the device's own name.
std::string ZQOLADeviceDisplayName(std::int32_t pluginID, std::string_view deviceName);

// The universe numbers a universe patched to the plug-in may take:
// Art-Net 0...15, E1.31 1...63999, ESP Net 0...511, others 0...63999.
platform::IndexRange ZQUniverseRangeForOLAPlugIn(std::uint64_t pluginID);
// The universe kept inside that range (below: the first, above: the last).
std::uint64_t ZQUniverseClampedForOLAPlugIn(std::uint64_t pluginID, std::int64_t universe);

// ---- Features and colour components

// Whether the feature key is a custom feature's ("custom...").
bool ZQIsCustomFeatureName(std::string_view featureKey);
// A custom feature's name in the open project (none when the project has no
// such feature, see AppInterface); ZQLocalizedStandardFeatureName otherwise.
std::optional<std::string> ZQLocalizedFeatureName(std::string_view featureKey);
// "FeatureName-" and the key's part before its first digit, then for a key
// with a number a space and the number plus one: ColorWheel1 is
// "Colour Wheel 2", Intensity "Intensity".
std::string ZQLocalizedStandardFeatureName(std::string_view featureKey);
// The colour slider kinds the fixtures support, as the installed
// AppInterface answers; none without one.
std::set<std::int64_t> ZQColorSlidersSupportedByFixtures(const std::set<std::shared_ptr<Fixture>>& fixtures,
                                                         bool allowCMYFixtures);

// "HSB-Hue", "ColorComponentName-Amber", ... for the colour components the
// colour panes show; none for other keys.
std::optional<std::string> ZQColorComponentDisplayName(std::string_view componentKey);
// The formatter of a colour component's slider: the shared hue and green
// saturation formatters, a new percentage formatter for the other
// fractions, none for colour temperature and unknown keys.
std::shared_ptr<const Formatter> ZQColorComponentFormatter(std::string_view componentKey);

// ---- State buttons

// The mode after `current` in `modes` (wrapping from the last to the
// first); the first mode when `current` is not one of them. An empty list
// is reported and gives `current` back.
std::int64_t ZQCycleModes(std::span<const std::int64_t> modes, std::int64_t current);

// ---- Numeric text fields

// After the field's formatter refused `rejected`: the typed number (0 for
// text that is no number) is replaced by the formatter's minimum when below
// it, by its maximum when above it, else by the minimum; without a minimum
// the field is emptied. The bounds are those of a NumberFormatter, a
// ZQAngleFormatter or a ZQDurationFormatter (a duration's minimum is at
// least 0, a negative maximum is none); infinite bounds count as none. Any
// other formatter, or none, empties the field. Beeps in every case.
void ZQFixNumericFieldAfterFormatFailure(QLineEdit& field, const Formatter* formatter,
                                         std::string_view rejected);
// The field shows the formatter's minimum (as above), or is emptied when
// there is none. No beep.
void ZQResetNumericFieldToMinimum(QLineEdit& field, const Formatter* formatter);

// ---- Colours

// The drag image of a colour, 20 x 20 points: a disc of the colour shadowed
// halfway to black (grey for a colour without a platform colour) with the
// colour's swatch drawn inside it, 1 point in, so the swatch has a dark rim.
platform::ui::Image ZQColorDragImage(const ZQColor& color);

// ---- Names

// The first candidate that no name in use equals (case ignored). For a name
// ending in a number n of at least 1 the candidates are the text before the
// digits followed by n, n + 1, ... ("Light 2" with "Light 2" and "Light 3"
// taken gives "Light 4", "Light3" gives "Light4"); a trailing number keeps no
// leading zeros, so "Cue 007" gives "Cue 7" even when "Cue 007" is free.
// Otherwise they are the name itself, then the name, a space and 2, 3, ...
// ("Light" -> "Light 2", "Light 0" -> "Light 0 2"). Without a list, the
// name itself.
std::string ZQFindUnusedNameByAppendingNumericSuffix(
    std::string_view origName, const std::optional<std::vector<std::string>>& namesInUse);

// ---- Developer features

// The user default "DevFeaturesEnabled" (false when unset).
bool ZQDevFeaturesEnabled();

}  // namespace tarnovel
