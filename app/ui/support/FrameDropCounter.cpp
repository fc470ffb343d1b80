#include "app/ui/support/FrameDropCounter.h"

namespace tarnovel {

FrameDropCounter::FrameDropCounter() : samples_(numberOfSamples, false) {}

void FrameDropCounter::addFrame(bool dropped) {
  std::lock_guard lock(mutex_);
  if (count_ == numberOfSamples) {
    if (samples_[next_]) --dropped_;
  } else {
    ++count_;
  }
  samples_[next_] = dropped;
  if (dropped) ++dropped_;
  next_ = (next_ + 1) % numberOfSamples;
}

double FrameDropCounter::droppedFraction() const {
  std::lock_guard lock(mutex_);
  return count_ == 0 ? 0 : static_cast<double>(dropped_) / static_cast<double>(count_);
}

std::size_t FrameDropCounter::sampleCount() const {
  std::lock_guard lock(mutex_);
  return count_;
}

}  // namespace tarnovel
