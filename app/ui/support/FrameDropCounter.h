#pragma once

// Frame pacing figures of the stage: the share of dropped frames among the
// last 120, and the rate of events over the last 2 seconds. The beam
// renderer and the stage pulse record into them from their own threads; the
// developer panel reads them. Every call runs alone (each counter has its
// own lock), so recording and reading may come from any thread.
//
//   FrameDropCounter drops;
//   drops.addFrame(missedDeadline);
//   double fraction = drops.droppedFraction();       // 0.05: 6 of the last 120
//
//   RateCounter events;
//   events.addEvent(nowInSeconds);
//   double perSecond = events.eventsPerSecond();     // the events of the last 2 s, halved

#include <cstddef>
#include <deque>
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

class RateCounter {
 public:
  static constexpr double floatingTimeWindow = 2.0;

  // Records an event at a time in seconds; events 2 seconds or more older
  // than it go first. A time before the oldest recorded one removes nothing.
  void addEvent(double time);
  // The events recorded within the window, halved: events per second.
  double eventsPerSecond() const;
  std::size_t eventCount() const;

 private:
  mutable std::mutex mutex_;
  std::deque<double> timestamps_;
};

}  // namespace tarnovel
