#pragma once

#include "app/document/PresetInterfaces.h"

#include <cstdint>
#include <memory>

namespace tarnovel {

class FadeConfiguration;

// What a step reads of its preset. Preset implements it (its accessors of
// the same names); the effective values are the preset's own where it
// defines them and its sequence's otherwise.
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
  // The preset's own curves, and those in force for its fade (its
  // sequence's where the sequence's fade applies). Never none.
  virtual const std::shared_ptr<FadeConfiguration>& fadeConfiguration() const = 0;
  virtual std::shared_ptr<FadeConfiguration> effectiveFadeConfiguration() const = 0;
};

}  // namespace tarnovel
