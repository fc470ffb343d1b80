#include "app/ui/support/ZQColorTemperatureSliderValueTransformer.h"

#include "TarnovelBase/Formatter.h"

#include <algorithm>

namespace tarnovel {

double ZQColorTemperatureSliderValueTransformer::sliderValueForColorTemperature(double temperature) const {
  if (!(temperature > 0)) return 0;
  const double off = offZone();
  // A range without width puts every temperature at its start.
  if (!(maxTemperature_ > minTemperature_)) return off;
  const double clamped = std::clamp(temperature, minTemperature_, maxTemperature_);
  return (1 - off) * (clamped - minTemperature_) / (maxTemperature_ - minTemperature_) + off;
}

double ZQColorTemperatureSliderValueTransformer::colorTemperatureForSliderValue(double sliderValue) const {
  const double off = offZone();
  if (!(sliderValue >= off)) return 0;
  const double clamped = std::clamp(sliderValue, off, 1.0);
  return (maxTemperature_ - minTemperature_) * (clamped - off) / (1 - off) + minTemperature_;
}

platform::PropertyValue ZQColorTemperatureSliderValueTransformer::transformedValue(
    const platform::PropertyValue& value) const {
  const auto temperature = formatterNumberAsDouble(value);
  if (!temperature) return {};
  return sliderValueForColorTemperature(*temperature);
}

platform::PropertyValue ZQColorTemperatureSliderValueTransformer::reverseTransformedValue(
    const platform::PropertyValue& value) const {
  const auto slider = formatterNumberAsDouble(value);
  if (!slider) return {};
  return colorTemperatureForSliderValue(*slider);
}

}  // namespace tarnovel
