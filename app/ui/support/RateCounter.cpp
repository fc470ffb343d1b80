#include "app/ui/support/RateCounter.h"

namespace tarnovel {

void RateCounter::addEvent(double time) {
  std::lock_guard lock(mutex_);
  while (!timestamps_.empty() && time - timestamps_.front() >= floatingTimeWindow) timestamps_.pop_front();
  timestamps_.push_back(time);
}

double RateCounter::eventsPerSecond() const {
  std::lock_guard lock(mutex_);
  return static_cast<double>(timestamps_.size()) / floatingTimeWindow;
}

std::size_t RateCounter::eventCount() const {
  std::lock_guard lock(mutex_);
  return timestamps_.size();
}

}  // namespace tarnovel
