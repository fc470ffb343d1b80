#pragma once

// The rate of events over the last 2 seconds, a frame-pacing figure of the
// stage: the beam renderer and the stage pulse record into it from their
// own threads, the developer panel reads it. Every call runs alone (the
// counter has its own lock), so recording and reading may come from any
// thread.
//
//   RateCounter events;
//   events.addEvent(nowInSeconds);
//   double perSecond = events.eventsPerSecond();     // the events of the last 2 s, halved

#include <cstddef>
#include <deque>
#include <mutex>

namespace tarnovel {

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
