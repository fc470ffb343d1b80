#pragma once

// Rotation, bounce and shake speeds and indexing angles as the label-and-value
// text of slider tags: "RAINBOW CW  0.50 r/s", "GOBO ROT. CCW  1.5 r/s",
// "INDEXED  45°". The mode says which value it is:
//
//   1  rainbow of a colour wheel (negative: counter-clockwise)
//   2  rainbow, clockwise only        3  rainbow, counter-clockwise only
//   4  gobo wheel cycling             5  gobo rotation
//   6  gobo bounce                    7  gobo indexing angle (degrees)
//   8  gobo shake (Hz)                9  endless pan
//   10 endless tilt                   11 prism rotation
//   12 prism bounce                   13 prism indexing angle (degrees)
//
// Modes 4, 5, 9, 10 and 11 show a stopped text at 0 and the magnitude with
// the other direction's label below 0. Any other mode gives empty text; an
// object that is not a number gives none. Text to value is not offered.

#include "app/ui/support/LabelAndValueText.h"

#include <cstdint>

namespace tarnovel {

class ZQMotionValueFormatter final : public LabelAndValueFormatter {
 public:
  explicit ZQMotionValueFormatter(std::int64_t mode) : mode_(mode) {}

  std::int64_t mode() const { return mode_; }

  std::optional<RichText> richTextForObjectValue(const platform::PropertyValue& object,
                                                 const TextAttributes& defaults) const override;

 private:
  std::int64_t mode_;
};

}  // namespace tarnovel
