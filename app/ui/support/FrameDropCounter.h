#pragma once

// The share of dropped frames among the last 120, a frame-pacing figure of
// the stage: the beam renderer records into it from its own thread, the
// developer panel reads it. Every call runs alone (the counter has its own
// lock), so recording and reading may come from any thread.
//
//   FrameDropCounter drops;
//   drops.addFrame(missedDeadline);
//   double fraction = drops.droppedFraction();       // 0.05: 6 of the last 120

#include <cstddef>
#include <mutex>
#include <vector>

namespace tarnovel {

class FrameDropCounter {
 public:
  static constexpr std::size_t numberOfSamples = 120;

  // Room for every sample is taken here, so recording never allocates.
  FrameDropCounter();

  // Records one frame; the oldest of 120 goes first.
  void addFrame(bool dropped);
  // Dropped frames over recorded frames (0 before the first frame).
  double droppedFraction() const;
  std::size_t sampleCount() const;

 private:
  mutable std::mutex mutex_;
  std::vector<bool> samples_;  // a ring: next_ is where the next sample goes
  std::size_t next_ = 0;
  std::size_t count_ = 0;
  std::size_t dropped_ = 0;
};

}  // namespace tarnovel
