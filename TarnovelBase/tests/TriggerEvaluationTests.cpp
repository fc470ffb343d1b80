#include "TarnovelBase/TriggerEvaluation.h"

#include "platform/notify/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using platform::Notification;
using platform::NotificationCenter;

TEST(TriggerEvaluation, BeginAndEndSetTheFlagPostAndSwitchSliderAnimations) {
  std::vector<std::string> log;
  auto& center = NotificationCenter::defaultCenter();
  auto began = center.addObserver(
      kTriggerEvaluationDidBeginNotification, nullptr,
      [&](const Notification& n) { log.push_back(n.name + (isEvaluatingTriggers ? " (evaluating)" : "")); });
  auto ended = center.addObserver(kTriggerEvaluationDidEndNotification, nullptr, [&](const Notification& n) {
    log.push_back(n.name + (isEvaluatingTriggers ? " (evaluating)" : ""));
  });
  setSliderAnimationsEnabledHandler([&](bool enabled) {
    log.push_back(std::string(enabled ? "animations on" : "animations off") +
                  (isEvaluatingTriggers ? " (evaluating)" : ""));
  });

  EXPECT_FALSE(isEvaluatingTriggers);
  beginTriggerEvaluation();
  EXPECT_TRUE(isEvaluatingTriggers);
  endTriggerEvaluation();
  EXPECT_FALSE(isEvaluatingTriggers);
  setSliderAnimationsEnabledHandler(nullptr);
  beginTriggerEvaluation();  // without a handler
  endTriggerEvaluation();

  EXPECT_EQ(log,
            (std::vector<std::string>{"triggerEvaluationDidBegin (evaluating)", "animations off (evaluating)",
                                      "animations on (evaluating)", "triggerEvaluationDidEnd",
                                      "triggerEvaluationDidBegin (evaluating)", "triggerEvaluationDidEnd"}));
}
