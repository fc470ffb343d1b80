#pragma once

// The colour-temperature slider of the colour pane and the colour picker:
// temperatures from minTemperature to maxTemperature spread linearly over
// the slider; with allowsOff the bottom 5 % of the slider is an off zone
// meaning temperature 0 (no colour temperature).
//
//   ZQColorTemperatureSliderValueTransformer slider(2700, 6500, true);
//   slider.sliderValueForColorTemperature(2700);   // 0.05
//   slider.colorTemperatureForSliderValue(0.04);   // 0 (off)
//
// Temperatures outside the range clamp to its ends; 0, negative and NaN
// temperatures sit at the bottom.

#include "platform/ui/ValueTransformer.h"

namespace tarnovel {

class ZQColorTemperatureSliderValueTransformer final : public platform::ui::ValueTransformer {
 public:
  ZQColorTemperatureSliderValueTransformer(double minTemperature, double maxTemperature, bool allowsOff)
      : minTemperature_(minTemperature), maxTemperature_(maxTemperature), allowsOff_(allowsOff) {}

  double minTemperature() const { return minTemperature_; }
  double maxTemperature() const { return maxTemperature_; }
  bool allowsOff() const { return allowsOff_; }

  double sliderValueForColorTemperature(double temperature) const;
  double colorTemperatureForSliderValue(double sliderValue) const;

  platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
  platform::PropertyValue reverseTransformedValue(const platform::PropertyValue& value) const override;
  bool allowsReverseTransformation() const override { return true; }

 private:
  double offZone() const { return allowsOff_ ? 0.05 : 0; }

  double minTemperature_;
  double maxTemperature_;
  bool allowsOff_;
};

}  // namespace tarnovel
