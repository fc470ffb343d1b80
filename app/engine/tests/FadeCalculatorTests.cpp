#include "app/engine/FadeCalculator.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

using Phase = MixerSourceFadePhase;
constexpr auto kBoth = static_cast<MixerSourceChangeFlags>(2 | 4);

FadeCalculator started(Phase target, double time, double duration) {
  FadeCalculator calculator;
  if (calculator.startFade(target, false, time, duration, time)) calculator.noteFadeStarted();
  return calculator;
}

TEST(FadeCalculator, ZeroDurationFadeReportsBothFlagsAndItsEndPhaseOnce) {
  auto calculator = started(Phase::fadingIn, 5, 0);
  auto first = calculator.update(5);
  EXPECT_EQ(first.flags, kBoth);
  EXPECT_EQ(first.phase, Phase::active);
  EXPECT_EQ(first.opacity, 1.0);
  auto second = calculator.update(6);
  EXPECT_EQ(second.flags, 0);
  EXPECT_EQ(second.phase, Phase::active);
}

TEST(FadeCalculator, TimedFadeInRisesThenSettles) {
  auto calculator = started(Phase::fadingIn, 10, 2);
  EXPECT_EQ(calculator.update(10).flags, kBoth);
  auto half = calculator.update(11);
  EXPECT_DOUBLE_EQ(*half.opacity, 0.5);
  EXPECT_EQ(half.flags, 4);
  EXPECT_EQ(half.phase, Phase::fadingIn);
  auto end = calculator.update(12);
  EXPECT_EQ(end.phase, Phase::active);
  EXPECT_EQ(end.flags, kBoth);
}

TEST(FadeCalculator, ReversingHalfWayStartsFromTheOpacityReached) {
  auto calculator = started(Phase::fadingIn, 0, 2);
  calculator.update(1);
  ASSERT_TRUE(calculator.startFade(Phase::fadingOut, false, 1, 2, 1));
  calculator.noteFadeStarted();
  EXPECT_DOUBLE_EQ(*calculator.update(1).opacity, 0.5);
  EXPECT_DOUBLE_EQ(*calculator.update(1.5).opacity, 0.25);
  auto end = calculator.update(2);
  EXPECT_EQ(end.phase, Phase::inactive);
  EXPECT_DOUBLE_EQ(*end.opacity, 0.0);
}

TEST(FadeCalculator, AllowedTransitionsFollowTheTable) {
  struct Row {
    Phase from;
    Phase target;
    double duration;
    bool changes;
    Phase to;
  };
  const Row rows[] = {
      {Phase::inactive, Phase::fadingIn, 1, true, Phase::fadingIn},
      {Phase::inactive, Phase::fadingIn, 0, true, Phase::active},
      {Phase::inactive, Phase::fadingOut, 1, false, Phase::inactive},
      {Phase::active, Phase::fadingOut, 1, true, Phase::fadingOut},
      {Phase::active, Phase::fadingOut, 0, true, Phase::inactive},
      {Phase::active, Phase::fadingIn, 1, false, Phase::active},
      {Phase::fadingIn, Phase::fadingIn, 1, false, Phase::fadingIn},
      {Phase::fadingIn, Phase::fadingOut, 0, true, Phase::inactive},
      {Phase::fadingInManually, Phase::fadingOut, 1, true, Phase::fadingOut},
      {Phase::fadingOutManually, Phase::fadingIn, 0, true, Phase::active},
      {Phase::active, Phase::fadingOutManually, 0, true, Phase::fadingOutManually},
      {Phase::inactive, Phase::inactive, 0, false, Phase::inactive},
  };
  for (const auto& row : rows) {
    FadeCalculator calculator;
    calculator.startFade(row.from, true, 0, 1, 0);
    ASSERT_EQ(calculator.phase(), row.from);
    EXPECT_EQ(calculator.startFade(row.target, false, 1, row.duration, 1), row.changes)
        << int(row.from) << " -> " << int(row.target);
    EXPECT_EQ(calculator.phase(), row.to) << int(row.from) << " -> " << int(row.target);
  }
}

TEST(FadeCalculator, CancelRestartsTheTargetFromItsStart) {
  auto calculator = started(Phase::fadingIn, 0, 2);
  calculator.update(1);
  ASSERT_TRUE(calculator.startFade(Phase::fadingIn, true, 1, 2, 1));
  EXPECT_DOUBLE_EQ(*calculator.update(1).opacity, 0.0);
  ASSERT_TRUE(calculator.startFade(Phase::fadingOut, true, 1, 0, 1));
  EXPECT_EQ(calculator.phase(), Phase::inactive);
}

TEST(FadeCalculator, FadeStartedWhilePausedWaitsForTheClock) {
  FadeCalculator calculator;
  calculator.setClockPaused(true, 3);
  ASSERT_TRUE(calculator.startFade(Phase::fadingIn, false, 5, 2, 5));
  calculator.noteFadeStarted();
  auto paused = calculator.update(8);
  EXPECT_FALSE(paused.opacity.has_value());
  EXPECT_EQ(paused.flags, kBoth);
  calculator.setClockPaused(false, 20);
  EXPECT_DOUBLE_EQ(*calculator.update(20).opacity, 0.0);
  EXPECT_DOUBLE_EQ(*calculator.update(21).opacity, 0.5);
  EXPECT_EQ(calculator.update(22).phase, Phase::active);
}

TEST(FadeCalculator, ManualFadeEndsOnlyAtExactlyZeroOrOne) {
  for (double progress : {0.0, 1.0}) {
    auto calculator = started(Phase::fadingInManually, 0, 0);
    calculator.update(0);
    calculator.setManualProgress(progress);
    EXPECT_EQ(calculator.update(1).phase, Phase::active) << progress;
  }
  auto calculator = started(Phase::fadingOutManually, 0, 0);
  calculator.setManualProgress(0.5);
  EXPECT_DOUBLE_EQ(*calculator.update(0).opacity, 0.5);
  EXPECT_EQ(calculator.update(0.5).flags, 0) << "progress did not change";
  calculator.setManualProgress(0.25);
  auto update = calculator.update(1);
  EXPECT_EQ(update.flags, 4);
  EXPECT_DOUBLE_EQ(*update.opacity, 0.75);
  EXPECT_EQ(update.phase, Phase::fadingOutManually);
}

TEST(FadeCalculator, ChangeDurationKeepsTheFractionDone) {
  auto calculator = started(Phase::fadingIn, 0, 4);
  calculator.update(2);
  calculator.changeDuration(2, 2);
  EXPECT_DOUBLE_EQ(*calculator.update(2).opacity, 0.5);
  EXPECT_EQ(calculator.update(3).phase, Phase::active);
}

TEST(FadeCalculator, BaseTimeInTheFutureHoldsTheStartOpacity) {
  auto in = started(Phase::fadingIn, 10, 2);
  EXPECT_DOUBLE_EQ(*in.update(9).opacity, 0.0);
  FadeCalculator out;
  out.startFade(Phase::active, true, 0, 0, 0);
  out.startFade(Phase::fadingOut, false, 10, 2, 10);
  EXPECT_DOUBLE_EQ(*out.update(9).opacity, 1.0);
}

}  // namespace
}  // namespace tarnovel
