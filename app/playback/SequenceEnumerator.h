#pragma once

// The playing order of a sequence's steps, by index: forward, backward
// (reversed), back and forth (autoreversing) or random, pass after pass.
//
//   SequenceEnumerator order(3, /*reversed*/ false, /*autoreverses*/ true, /*random*/ false);
//   order.next();   // {0, false}, then {1, false}, {2, false}, {1, true}, {0, false}, {1, true} ...
//
// For three steps the orders are: plain 0 1 2, 0 1 2, ...; reversed 2 1 0,
// 2 1 0, ...; back and forth 0 1 2, 1 0, 1 2, 1 0, ... (each direction is
// one pass; the end step is not played twice). A random pass plays every
// step once, and never starts with the step that ended the previous pass.
// `completedLoop` is true for the index that begins a new pass.
//
// A plain value without locks: a copy carries the generator's state and the
// pending random order, so it produces exactly the same order.

#include "app/playback/SeedableRandomNumberGenerator.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tarnovel {

enum class SequenceRunningDirection : std::int64_t { forward = 0, backward = 1 };

class SequenceEnumerator {
 public:
  struct Next {
    std::optional<std::int64_t> index;
    bool completedLoop = false;
    friend bool operator==(const Next&, const Next&) = default;
  };

  // Seeded from the system's secure random source.
  SequenceEnumerator(std::int64_t stepsCount, bool isReversed, bool autoreverses, bool isRandom);
  // With a given seed; a seed of 0 is replaced by 0x9E3779B97F4A7C15.
  SequenceEnumerator(std::int64_t stepsCount, bool isReversed, bool autoreverses, bool isRandom,
                     std::uint64_t seed);

  Next next();

  // Whether the index handed out last ends a pass (in random order: the
  // pending order is used up). A sequence without steps never stands at an end.
  bool standsAtEndOfPass() const;

  std::int64_t stepsCount() const { return stepsCount_; }
  bool isReversed() const { return isReversed_; }
  bool autoreverses() const { return autoreverses_; }
  bool isRandom() const { return isRandom_; }
  std::optional<std::int64_t> currentIndex() const { return currentIndex_; }
  // Passes completed so far; none before the first draw.
  std::optional<std::int64_t> loopCount() const { return loopCount_; }
  SequenceRunningDirection direction() const { return direction_; }
  const std::optional<std::vector<std::int64_t>>& randomOrder() const { return randomOrder_; }
  const SeedableRandomNumberGenerator& generator() const { return rng_; }

 private:
  void drawRandomOrder();
  // One ordinary step in the current direction.
  std::int64_t stepOn(std::int64_t index) const {
    return direction_ == SequenceRunningDirection::forward ? index + 1 : index - 1;
  }

  std::int64_t stepsCount_;
  bool isReversed_;
  bool autoreverses_;
  bool isRandom_;
  std::optional<std::int64_t> currentIndex_;
  std::optional<std::int64_t> loopCount_;
  SequenceRunningDirection direction_ = SequenceRunningDirection::forward;
  SeedableRandomNumberGenerator rng_;
  // Consumed from the end.
  std::optional<std::vector<std::int64_t>> randomOrder_;
};

}  // namespace tarnovel
