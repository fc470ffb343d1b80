#pragma once

// The number formatters of the colour, beam and speed controls. The make
// functions give a new formatter at every call (the caller may change it);
// the shared ones give one immutable formatter, made on first use.
//
//   makeHueFormatter()                  0.5 -> "180°"            (× 360, whole degrees)
//   makeColorTemperatureFormatter()     6500 -> "6,500 K"        (negative: "−6,500 K")
//   sharedColorTemperatureFormatter()   as above, negative "-6,500"
//   makeGreenSaturationFormatter()      0.25 -> "+25%", -0.25 -> "−25%"
//   makeAngleFormatter()                radians: 1.5708 -> "90°", negative "−90°"
//   makeSpeedFormatter()                1.5 -> "1.5×" (exactly one fraction digit)
//   sharedFocusFormatter()              0.5 -> "50 %" (thin space), as sharedIrisSizeFormatter()
//   sharedZoomAngleFormatter()          25.4 -> "25°"
//
// "−" is U+2212, the typographic minus; the formatters without it keep the
// plain "-". Decimal forms group thousands with ",". Main thread.

#include "TarnovelBase/NumberFormatter.h"

#include <memory>

namespace tarnovel {

std::shared_ptr<NumberFormatter> makeHueFormatter();
std::shared_ptr<NumberFormatter> makeColorTemperatureFormatter();
std::shared_ptr<NumberFormatter> makeGreenSaturationFormatter();
std::shared_ptr<NumberFormatter> makeAngleFormatter();
std::shared_ptr<NumberFormatter> makeSpeedFormatter();

std::shared_ptr<const NumberFormatter> sharedColorTemperatureFormatter();
std::shared_ptr<const NumberFormatter> sharedGreenSaturationFormatter();
std::shared_ptr<const NumberFormatter> sharedFocusFormatter();
std::shared_ptr<const NumberFormatter> sharedZoomAngleFormatter();
std::shared_ptr<const NumberFormatter> sharedIrisSizeFormatter();

}  // namespace tarnovel
