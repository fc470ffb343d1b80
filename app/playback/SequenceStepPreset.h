#pragma once

#include "app/document/PresetInterfaces.h"

#include <cstdint>

namespace tarnovel {

// What a step reads of its preset. The presets subsystem's preset
// implements it; the effective values are the preset's own where it defines
// them and its sequence's otherwise.
class SequenceStepPreset : public PresetInterface {
 public:
  // The preset's own hold and fade; a negative value means that the
  // sequence's applies.
  virtual double holdDuration() const = 0;
  virtual double fadeDuration() const = 0;
  virtual double effectiveHoldDuration() const = 0;
  virtual double effectiveFadeDuration() const = 0;
  // The length in beat-multiplier units, at least 1.
  virtual std::int64_t effectiveLength() const = 0;
};

}  // namespace tarnovel
