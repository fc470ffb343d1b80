#pragma once

// Functions shared by the controls: the granularity of a step from the
// modifier keys, stepping a value (by a step, by an event, by one unit of a
// formatter), snapping to stops, telling a click from a hold and a drag,
// and the corner masks and radii of the controls' shapes.
//
//   double next = ZQSliderValueSteppedUp(true, false, 0.35, 0.1, 0, 1);          // 0.4
//   auto g = ZQIncrementGranularityForModifierFlags(event.modifierFlags.bits);    // Shift: coarse
//   double v = ZQIncrementedValueForFormatter(percentFormatter.get(), g, 0.123);
//   ZQTrackMouseDownGesture(this, down, 3, 0.4, [this](ZQMouseDownGesture g) { ... });
//
// The arithmetic is pure and thread-safe; the gesture tracking runs on the
// main thread.

#include <cstddef>
#include <cstdint>
#include <functional>

class QWidget;

namespace tarnovel {

class Formatter;

namespace platform::ui {
struct Event;
}

// How big a step is.
using ZQIncrementGranularity = std::int64_t;
inline constexpr ZQIncrementGranularity kZQIncrementGranularityFine = 0;
inline constexpr ZQIncrementGranularity kZQIncrementGranularityNormal = 1;
inline constexpr ZQIncrementGranularity kZQIncrementGranularityCoarse = 2;

// The step of each granularity, in this order.
struct ZQStride {
  double normal = 0;
  double fine = 0;
  double coarse = 0;
};

// Shift held: coarse; else Option held: fine; else normal.
ZQIncrementGranularity ZQIncrementGranularityForModifierFlags(std::uint64_t modifierFlags);
double ZQStrideForGranularity(ZQIncrementGranularity granularity, const ZQStride& stride);

// One step up or down. Snapping moves to the next multiple of the step
// beyond the value (a value on a multiple moves a whole step). Without
// wrapping the result is limited to [minimum, maximum]; with it, a step
// past one end comes in at the other.
double ZQSliderValueSteppedUp(bool snap, bool wrap, double value, double step, double minimum,
                              double maximum);
double ZQSliderValueSteppedDown(bool snap, bool wrap, double value, double step, double minimum,
                                double maximum);

// One step by a key, a click or a scroll: a tenth of the range (a hundredth
// with Option), snapped, for keys and clicks; for a scroll with precise
// deltas 0.2 % of the range per point of the delta, unsnapped. Other events
// leave the value as it is.
double ZQSliderValueIncrementedByEvent(const platform::ui::Event& event, bool wrap, double value,
                                       double minimum, double maximum);
double ZQSliderValueDecrementedByEvent(const platform::ui::Event& event, bool wrap, double value,
                                       double minimum, double maximum);

// One unit of what the formatter shows: the next beat multiplier, one
// length unit, a tenth, one or ten seconds of a duration, one shown unit of
// a number (a tenth when fine and the formatter shows fractions), in the
// formatter's multiplied scale. No formatter counts as a plain number.
double ZQIncrementedValueForFormatter(const Formatter* formatter, ZQIncrementGranularity granularity,
                                      double value);
double ZQDecrementedValueForFormatter(const Formatter* formatter, ZQIncrementGranularity granularity,
                                      double value);

// Replaces the location by the first stop (in the given order) at most
// `distance` away; true when one was. A missing location, or missing stops
// with a count, is reported and answers false.
bool ZQSnapDouble(double* location, std::size_t numberOfStops, const double* stops, double distance);

// What the mouse did after a mouse-down.
enum class ZQMouseDownGesture : std::int64_t {
  click = 100,      // released
  hold = 101,       // still down when the delay ran out
  drag = 102,       // moved farther than the distance
  deepPress = 103,  // never here: no pressure events reach the application
};

// Tracks the mouse after the mouse-down (a tracking session of the view)
// and calls the completion with the gesture once it is known. An infinite
// delay never makes a hold. The events
// it takes are consumed; the caller goes on from the completion (a drag
// begins its own session there).
void ZQTrackMouseDownGesture(QWidget* view, const platform::ui::Event& mouseDown, double distance,
                             double delay, std::function<void(ZQMouseDownGesture)> completion);

// The controls' corner bits (1 lower left, 2 lower right, 4 upper right, 8
// upper left) as layer corner bits (1 min x min y, 2 max x min y, 4 min x
// max y, 8 max x max y; y up).
std::uint64_t ZQLayerCornerMask(std::uint64_t cornerMask);
// Top and bottom corners exchanged.
std::uint64_t ZQFlippedCornerMask(std::uint64_t cornerMask);
// 26, 18, 8, 3 for inset levels 0 to 3; 0 for any other level.
double ZQCornerRadiusForInsetLevel(std::int64_t insetLevel);

}  // namespace tarnovel
