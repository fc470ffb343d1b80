#pragma once

// The mixer source of one preset of a running sequence, as the sequence's
// steps see it. The mixing engine's preset mixer source implements it; the
// sequence runner switches it on and off through the same object.

namespace tarnovel {

class SequenceStepMixerSource {
 public:
  virtual ~SequenceStepMixerSource() = default;

  // Whether the source is switched on, read under the source's own lock.
  virtual bool isActive() const = 0;
};

}  // namespace tarnovel
