#include "app/ui/controls/ZQUIUtilities.h"

#include "TarnovelBase/BaseFunctions.h"
#include "TarnovelBase/NumberFormatter.h"
#include "TarnovelBase/ZQBeatMultiplierFormatter.h"
#include "TarnovelBase/ZQDurationFormatter.h"
#include "TarnovelBase/ZQLengthFormatter.h"
#include "platform/log/Assert.h"
#include "platform/ui/Event.h"
#include "platform/ui/TrackingSession.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tarnovel {

using platform::ui::Event;
using platform::ui::EventType;
using platform::ui::ModifierFlags;

ZQIncrementGranularity ZQIncrementGranularityForModifierFlags(std::uint64_t modifierFlags) {
  if (modifierFlags & ModifierFlags::shift) return kZQIncrementGranularityCoarse;
  if (modifierFlags & ModifierFlags::option) return kZQIncrementGranularityFine;
  return kZQIncrementGranularityNormal;
}

double ZQStrideForGranularity(ZQIncrementGranularity granularity, const ZQStride& stride) {
  if (granularity == kZQIncrementGranularityCoarse) return stride.coarse;
  if (granularity == kZQIncrementGranularityFine) return stride.fine;
  return stride.normal;
}

namespace {

// The multiples of the step beyond the value, a millionth of a step away at least.
double uiUtilitiesNextMultiple(double value, double step) {
  return std::ceil((value + 0.000001 * step) / step) * step;
}
double uiUtilitiesPreviousMultiple(double value, double step) {
  return std::floor((value - 0.000001 * step) / step) * step;
}

}  // namespace

double ZQSliderValueSteppedUp(bool snap, bool wrap, double value, double step, double minimum,
                              double maximum) {
  double result = snap ? uiUtilitiesNextMultiple(value, step) : value + step;
  if (!wrap) return std::clamp(result, std::min(minimum, maximum), std::max(minimum, maximum));
  if (result > maximum) result = snap ? uiUtilitiesNextMultiple(minimum, step) : result - maximum + minimum;
  return result;
}

double ZQSliderValueSteppedDown(bool snap, bool wrap, double value, double step, double minimum,
                                double maximum) {
  double result = snap ? uiUtilitiesPreviousMultiple(value, step) : value - step;
  if (!wrap) return std::clamp(result, std::min(minimum, maximum), std::max(minimum, maximum));
  if (result < minimum)
    result = snap ? uiUtilitiesPreviousMultiple(maximum, step) : maximum - (minimum - result);
  return result;
}

namespace {

double uiUtilitiesSteppedByEvent(const Event& event, bool up, bool wrap, double value, double minimum,
                                 double maximum) {
  const double range = maximum - minimum;
  const bool option = event.modifierFlags.has(ModifierFlags::option);
  double step = 0;
  bool snap = false;
  switch (event.type) {
    case EventType::keyDown:
    case EventType::leftMouseDown:
      step = range * (option ? 0.01 : 0.1);
      snap = true;
      break;
    case EventType::scrollWheel:
      if (event.hasPreciseScrollingDeltas) {
        const double delta = event.scrollingDeltaY != 0 ? event.scrollingDeltaY : event.scrollingDeltaX;
        step = range * 0.002 * std::abs(delta);
      } else {
        step = range * (option ? 0.01 : 0.1);
      }
      break;
    default:
      return value;
  }
  return up ? ZQSliderValueSteppedUp(snap, wrap, value, step, minimum, maximum)
            : ZQSliderValueSteppedDown(snap, wrap, value, step, minimum, maximum);
}

double uiUtilitiesValueForFormatter(const Formatter* formatter, ZQIncrementGranularity granularity,
                                    double value, bool up) {
  if (dynamic_cast<const ZQBeatMultiplierFormatter*>(formatter) != nullptr) {
    const auto multiplier = static_cast<std::uint64_t>(std::max(0.0, std::trunc(value)));
    return static_cast<double>(up ? ZQNextBeatMultiplier(multiplier) : ZQPreviousBeatMultiplier(multiplier));
  }
  if (dynamic_cast<const ZQLengthFormatter*>(formatter) != nullptr) {
    if (up) return value <= 0 ? 2 : value + 1;
    return value <= 0 ? value : value - 1;
  }
  const auto* number = dynamic_cast<const NumberFormatter*>(formatter);
  const double multiplier =
      number == nullptr
          ? 1.0
          : number->multiplier.value_or(number->style == NumberFormatter::Style::percent ? 100.0 : 1.0);
  const double shown = value * multiplier;
  double unit = 1;
  if (const auto* duration = dynamic_cast<const ZQDurationFormatter*>(formatter)) {
    if (duration->showsNegativeValuesAsEmpty && shown < 0)
      return duration->minDuration < 0 ? 0 : duration->minDuration;
    unit = granularity == kZQIncrementGranularityFine     ? 0.1
           : granularity == kZQIncrementGranularityCoarse ? 10
                                                          : 1;
  } else if (granularity == kZQIncrementGranularityCoarse) {
    unit = 10;
  } else if (granularity == kZQIncrementGranularityFine) {
    unit = number != nullptr && number->maximumFractionDigits != 0 ? 0.1 : 1;
  }
  const double stepped = up ? uiUtilitiesNextMultiple(shown, unit) : uiUtilitiesPreviousMultiple(shown, unit);
  return stepped / multiplier;
}

}  // namespace

double ZQSliderValueIncrementedByEvent(const Event& event, bool wrap, double value, double minimum,
                                       double maximum) {
  return uiUtilitiesSteppedByEvent(event, true, wrap, value, minimum, maximum);
}

double ZQSliderValueDecrementedByEvent(const Event& event, bool wrap, double value, double minimum,
                                       double maximum) {
  return uiUtilitiesSteppedByEvent(event, false, wrap, value, minimum, maximum);
}

double ZQIncrementedValueForFormatter(const Formatter* formatter, ZQIncrementGranularity granularity,
                                      double value) {
  return uiUtilitiesValueForFormatter(formatter, granularity, value, true);
}

double ZQDecrementedValueForFormatter(const Formatter* formatter, ZQIncrementGranularity granularity,
                                      double value) {
  return uiUtilitiesValueForFormatter(formatter, granularity, value, false);
}

bool ZQSnapDouble(double* location, std::size_t numberOfStops, const double* stops, double distance) {
  if (!platform::softAssert(location != nullptr, "ZQSnapDouble was given no location to snap")) return false;
  if (!platform::softAssert(numberOfStops == 0 || stops != nullptr,
                            "ZQSnapDouble was given no stops for a count of", numberOfStops))
    return false;
  for (std::size_t i = 0; i < numberOfStops; ++i)
    if (std::abs(stops[i] - *location) <= distance) {
      *location = stops[i];
      return true;
    }
  return false;
}

void ZQTrackMouseDownGesture(QWidget* view, const Event& mouseDown, double distance, double delay,
                             std::function<void(ZQMouseDownGesture)> completion) {
  using platform::ui::eventMask;
  using platform::ui::TrackingSession;
  // The session lives while it tracks (sessions hold themselves only weakly).
  static std::shared_ptr<TrackingSession> running;
  auto result = std::make_shared<ZQMouseDownGesture>(ZQMouseDownGesture::click);
  const platform::Point start = mouseDown.locationInWindow;
  auto session = TrackingSession::begin(
      view, mouseDown,
      eventMask(EventType::leftMouseUp) | eventMask(EventType::leftMouseDragged) |
          eventMask(EventType::periodic),
      [result, start, distance](const Event& event) {
        switch (event.type) {
          case EventType::leftMouseDragged:
            if (std::hypot(event.locationInWindow.x - start.x, event.locationInWindow.y - start.y) <=
                distance)
              return TrackingSession::keepTracking;
            *result = ZQMouseDownGesture::drag;
            break;
          case EventType::periodic:
            *result = ZQMouseDownGesture::hold;
            break;
          default:
            *result = ZQMouseDownGesture::click;
            break;
        }
        return TrackingSession::stop;
      },
      [result, completion = std::move(completion)] {
        std::shared_ptr<TrackingSession> ended = std::move(running);
        if (completion) completion(*result);
      });
  running = session;
  // An infinite delay asks for no hold at all.
  if (std::isfinite(delay)) session->startPeriodicEvents(delay, 1.0);
}

std::uint64_t ZQLayerCornerMask(std::uint64_t cornerMask) {
  return (cornerMask & 3) | ((cornerMask & 4) << 1) | ((cornerMask & 8) >> 1);
}

std::uint64_t ZQFlippedCornerMask(std::uint64_t cornerMask) {
  return ((cornerMask & 1) << 3) | ((cornerMask & 8) >> 3) | ((cornerMask & 2) << 1) |
         ((cornerMask & 4) >> 1);
}

double ZQCornerRadiusForInsetLevel(std::int64_t insetLevel) {
  switch (insetLevel) {
    case 0:
      return 26;
    case 1:
      return 18;
    case 2:
      return 8;
    case 3:
      return 3;
    default:
      return 0;
  }
}

}  // namespace tarnovel
