// The overrides notifier: one delivery per main-queue turn with the union of
// the turn's features, selection changes at once, and the external-control
// flag of the turn's last change.

#include "FPAggregators/OverridesNotifier.h"
#include "TarnovelBase/TriggerEvaluation.h"
#include "platform/dispatch/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace tarnovel {
namespace overrides_notifier_tests {

using Kind = OverridesNotifier::Change::Kind;

struct NotifierRig {
  NotifierRig() {
    notifier->setScheduler(scheduler);
    notifier->addObserver([this](const OverridesNotifier::Change& change) {
      std::string text = change.kind == Kind::overridesChanged          ? "overrides"
                         : change.kind == Kind::fixtureSelectionChanged ? "fixtures"
                                                                        : "beams";
      for (const Feature& feature : change.features) text += " " + feature.stringValue();
      if (OverridesNotifier::isDeliveringExconChange()) text += " (excon)";
      deliveries.push_back(text);
    });
  }
  ~NotifierRig() { isEvaluatingTriggers = false; }

  platform::VirtualScheduler scheduler;
  std::shared_ptr<OverridesNotifier> notifier = std::make_shared<OverridesNotifier>();
  platform::UUID fixture = platform::UUID::random();
  std::vector<std::string> deliveries;
};

TEST(OverridesNotifier, MergesATurnsChangesIntoOneDelivery) {
  NotifierRig rig;
  int hookCalls = 0;
  rig.notifier->uncoalescedChangeHook = [&] { ++hookCalls; };
  rig.notifier->overridesChanged(rig.fixture, {Feature::intensity});
  rig.notifier->overridesChanged(rig.fixture, {});
  rig.notifier->overridesChanged(platform::UUID::random(), {Feature::color, Feature::intensity});
  EXPECT_TRUE(rig.deliveries.empty()) << "nothing before the turn ends";
  rig.scheduler.runUntilIdle();
  EXPECT_EQ(rig.deliveries, std::vector<std::string>{"overrides Intensity Color"});
  EXPECT_EQ(hookCalls, 2) << "an empty set records nothing";
}

TEST(OverridesNotifier, EmptyFeatureSetSchedulesNothing) {
  NotifierRig rig;
  rig.notifier->overridesChanged(rig.fixture, {});
  EXPECT_FALSE(rig.notifier->hasScheduledNotification());
  rig.scheduler.runUntilIdle();
  EXPECT_TRUE(rig.deliveries.empty());
}

TEST(OverridesNotifier, SelectionChangesOvertakeAQueuedDelivery) {
  NotifierRig rig;
  rig.notifier->overridesChanged(rig.fixture, {Feature::zoom});
  rig.notifier->beamSelectionChanged();
  rig.notifier->fixtureSelectionChanged();
  rig.scheduler.runUntilIdle();
  EXPECT_EQ(rig.deliveries, (std::vector<std::string>{"beams", "fixtures", "overrides Zoom"}));
}

TEST(OverridesNotifier, TheTurnsLastChangeDecidesWhetherItCameFromExternalControl) {
  NotifierRig rig;
  isEvaluatingTriggers = true;
  rig.notifier->overridesChanged(rig.fixture, {Feature::zoom});
  isEvaluatingTriggers = false;
  rig.notifier->overridesChanged(rig.fixture, {Feature::focus});
  rig.scheduler.runUntilIdle();
  rig.notifier->overridesChanged(rig.fixture, {Feature::focus});
  isEvaluatingTriggers = true;
  rig.notifier->overridesChanged(rig.fixture, {Feature::iris});
  isEvaluatingTriggers = false;
  rig.scheduler.runUntilIdle();
  EXPECT_EQ(rig.deliveries,
            (std::vector<std::string>{"overrides Focus Zoom", "overrides Focus Iris (excon)"}));
  EXPECT_FALSE(OverridesNotifier::isDeliveringExconChange());
}

TEST(OverridesNotifier, ChangesRecordedDuringADeliveryGoIntoTheNextTurn) {
  NotifierRig rig;
  bool recorded = false;
  rig.notifier->addObserver([&](const OverridesNotifier::Change&) {
    if (recorded) return;
    recorded = true;
    rig.notifier->overridesChanged(rig.fixture, {Feature::fog});
  });
  rig.notifier->overridesChanged(rig.fixture, {Feature::zoom});
  rig.scheduler.runUntilIdle();
  EXPECT_EQ(rig.deliveries, (std::vector<std::string>{"overrides Zoom", "overrides Fog"}));
}

TEST(OverridesNotifier, AGoneNotifierDeliversNothing) {
  platform::VirtualScheduler scheduler;
  int deliveries = 0;
  {
    auto notifier = std::make_shared<OverridesNotifier>();
    notifier->setScheduler(scheduler);
    notifier->addObserver([&](const OverridesNotifier::Change&) { ++deliveries; });
    notifier->overridesChanged(platform::UUID::random(), {Feature::zoom});
  }
  scheduler.runUntilIdle();
  EXPECT_EQ(deliveries, 0);
}

TEST(OverridesNotifierDeathTest, RecordingOffTheMainThreadStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        NotifierRig rig;
        std::thread([&] { rig.notifier->overridesChanged(rig.fixture, {Feature::zoom}); }).join();
      },
      "must be called on the main thread");
}

}  // namespace overrides_notifier_tests
}  // namespace tarnovel
