#pragma once

#include <cstdint>

namespace tarnovel {

// What the step order reads of a sequence when it starts. Sequence
// implements it.
class SequencePlaybackView {
 public:
  virtual ~SequencePlaybackView() = default;
  // Passes to play; 0 or less plays endlessly.
  virtual std::int64_t repeatCount() const = 0;
  virtual bool freezesAtEnd() const = 0;
  virtual bool isReversed() const = 0;
  virtual bool isAutoreversing() const = 0;
  virtual bool isRandom() const = 0;
  // The number of steps (child nodes) of the sequence now.
  virtual std::int64_t numberOfSteps() const = 0;
};

}  // namespace tarnovel
