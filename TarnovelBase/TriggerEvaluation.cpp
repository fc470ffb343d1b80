#include "TarnovelBase/TriggerEvaluation.h"

#include "platform/notify/NotificationCenter.h"

#include <mutex>

namespace tarnovel {

namespace {

std::mutex& handlerMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void(bool)>& sliderAnimationsHandler() {
  static std::function<void(bool)> handler;
  return handler;
}

void setSliderAnimationsEnabled(bool enabled) {
  std::function<void(bool)> handler;
  {
    std::lock_guard lock(handlerMutex());
    handler = sliderAnimationsHandler();
  }
  if (handler) handler(enabled);
}

}  // namespace

void setSliderAnimationsEnabledHandler(std::function<void(bool enabled)> handler) {
  std::lock_guard lock(handlerMutex());
  sliderAnimationsHandler() = std::move(handler);
}

void beginTriggerEvaluation(const void* sender) {
  isEvaluatingTriggers.store(true);
  platform::NotificationCenter::defaultCenter().post(kTriggerEvaluationDidBeginNotification, sender);
  setSliderAnimationsEnabled(false);
}

void endTriggerEvaluation(const void* sender) {
  setSliderAnimationsEnabled(true);
  isEvaluatingTriggers.store(false);
  platform::NotificationCenter::defaultCenter().post(kTriggerEvaluationDidEndNotification, sender);
}

}  // namespace tarnovel
