#include "app/playback/SequenceEnumerator.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace tarnovel {

namespace {

constexpr std::uint64_t kReplacementForSeedZero = 0x9E3779B97F4A7C15ULL;

}  // namespace

SequenceEnumerator::SequenceEnumerator(std::int64_t stepsCount, bool isReversed, bool autoreverses,
                                       bool isRandom)
    : SequenceEnumerator(stepsCount, isReversed, autoreverses, isRandom, secureRandomSeed()) {}

SequenceEnumerator::SequenceEnumerator(std::int64_t stepsCount, bool isReversed, bool autoreverses,
                                       bool isRandom, std::uint64_t seed)
    : stepsCount_(std::max<std::int64_t>(stepsCount, 0)),
      isReversed_(isReversed),
      autoreverses_(autoreverses),
      isRandom_(isRandom),
      rng_(seed == 0 ? kReplacementForSeedZero : seed) {}

SequenceEnumerator::Next SequenceEnumerator::next() {
  if (stepsCount_ == 0) {
    currentIndex_.reset();
    return {std::nullopt, false};
  }

  if (isRandom_) {
    bool completedLoop = false;
    if (!randomOrder_ || randomOrder_->empty()) {
      loopCount_ = loopCount_ ? *loopCount_ + 1 : 0;
      completedLoop = *loopCount_ > 0;
      drawRandomOrder();
    }
    currentIndex_ = randomOrder_->back();
    randomOrder_->pop_back();
    return {currentIndex_, completedLoop};
  }

  if (!currentIndex_) {
    direction_ = isReversed_ ? SequenceRunningDirection::backward : SequenceRunningDirection::forward;
    currentIndex_ = isReversed_ ? stepsCount_ - 1 : 0;
    loopCount_ = 0;
    return {currentIndex_, false};
  }

  const std::int64_t index = *currentIndex_;
  const bool insidePass =
      direction_ == SequenceRunningDirection::forward ? index < stepsCount_ - 1 : index > 0;
  if (insidePass) {
    currentIndex_ = stepOn(index);
    return {currentIndex_, false};
  }

  loopCount_ = loopCount_.value_or(0) + 1;
  if (autoreverses_) {
    direction_ = direction_ == SequenceRunningDirection::forward ? SequenceRunningDirection::backward
                                                                 : SequenceRunningDirection::forward;
    currentIndex_ = stepsCount_ > 1 ? stepOn(index) : 0;
  } else {
    currentIndex_ = direction_ == SequenceRunningDirection::forward ? 0 : stepsCount_ - 1;
  }
  return {currentIndex_, true};
}

bool SequenceEnumerator::standsAtEndOfPass() const {
  if (stepsCount_ == 0) return false;
  if (isRandom_) return !randomOrder_ || randomOrder_->empty();
  if (!currentIndex_) return false;
  return direction_ == SequenceRunningDirection::forward ? *currentIndex_ == stepsCount_ - 1
                                                         : *currentIndex_ == 0;
}

void SequenceEnumerator::drawRandomOrder() {
  std::vector<std::int64_t> order(static_cast<std::size_t>(stepsCount_));
  std::iota(order.begin(), order.end(), std::int64_t{0});
  // Fisher-Yates, forward form.
  for (std::size_t p = 0; order.size() - p > 1; ++p) {
    const std::uint64_t r = rng_.nextBelow(order.size() - p);
    std::swap(order[p], order[p + r]);
  }
  // The last element plays first: never the step that has just played.
  if (stepsCount_ > 1 && currentIndex_ && order.back() == *currentIndex_)
    std::reverse(order.begin(), order.end());
  randomOrder_ = std::move(order);
}

}  // namespace tarnovel
