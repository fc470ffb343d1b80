#pragma once

// How the user interface shows the value of each meta modifier: the text of
// sliders, tags and fields, and the plain number of segment displays. The
// engine's descriptions (MetaModifierSpec) hold no formatters; these are
// their user-interface half.
//
//   metaModifierValueFormatter(MetaModifier::intensity).stringForObjectValue(0.5);   // "×50%"
//   metaModifierValueFormatter(MetaModifier::panAngle).stringForObjectValue(-M_PI / 2);   // "−90°"
//   metaModifierSegmentDisplayFormatter(MetaModifier::hue)->stringForObjectValue(1.0 / 36);   // "10"
//
//   meta modifier                        value text            segment display
//   speed                                1.0× (one digit)      none
//   beatMultiplier                       × 2, ÷ 4              none
//   timeOffset, greenSaturation          +10%, −25%            ×100
//   fadeTime, intensity, xfadeToColor,   ×100%                 ×100 (focus: none)
//     focus, zoomAngle, irisSize,
//     frostAmount, fogAmount
//   hue                                  +10° (of a turn)      ×360
//   colorTemperature                     +100 K, −500 K        none
//   panAngle, tiltAngle                  +10°, −90° (radians)  none
//
// Each formatter is made once, on first use (from any thread), and shared by
// every meta modifier that shows its values the same way; they are immutable.

#include "TarnovelBase/Formatter.h"
#include "app/engine/values/MetaModifier.h"

namespace tarnovel {

const Formatter& metaModifierValueFormatter(MetaModifier metaModifier);
// None where a segment display shows no number for the meta modifier.
const Formatter* metaModifierSegmentDisplayFormatter(MetaModifier metaModifier);

}  // namespace tarnovel
