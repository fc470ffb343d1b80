#include "app/playback/SequenceStepsEnumerator.h"
#include "app/playback/tests/support/PlaybackTestSupport.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace tarnovel {
namespace {

using test::makeEnumerator;
using test::makePresets;
using test::makeSteps;
using test::Order;

// "2" for index 2, "2*" for an index that begins a new pass, "-" for none,
// "-*" for the end.
std::string draws(SequenceEnumerator& order, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const auto next = order.next();
    if (!text.empty()) text += ' ';
    text += next.index ? std::to_string(*next.index) : "-";
    if (next.completedLoop) text += '*';
  }
  return text;
}

std::string draws(SequenceStepsEnumerator& steps, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const auto next = steps.next();
    if (!text.empty()) text += ' ';
    text += next.step ? next.step->name : "-";
    if (next.completedLoop) text += '*';
  }
  return text;
}

TEST(SequenceEnumerator, OrderedModesPlayTheirPassesInOrder) {
  struct Row {
    const char* name;
    std::int64_t steps;
    bool reversed, autoreverses;
    const char* order;
  };
  const Row rows[]{
      {"plain", 3, false, false, "0 1 2 0* 1 2 0* 1"},
      {"reversed", 3, true, false, "2 1 0 2* 1 0 2* 1"},
      {"back and forth", 3, false, true, "0 1 2 1* 0 1* 2 1*"},
      {"reversed back and forth", 3, true, true, "2 1 0 1* 2 1* 0 1*"},
      {"one step back and forth", 1, false, true, "0 0* 0* 0*"},
      {"one step plain", 1, false, false, "0 0* 0*"},
      {"no steps", 0, false, true, "- - -"},
  };
  for (const Row& row : rows) {
    SequenceEnumerator order(row.steps, row.reversed, row.autoreverses, false, 1);
    const std::string expected = row.order;
    const int count = static_cast<int>(std::count(expected.begin(), expected.end(), ' ')) + 1;
    EXPECT_EQ(draws(order, count), expected) << row.name;
  }
}

TEST(SequenceEnumerator, DirectionAndLoopCountFollowTheDraws) {
  SequenceEnumerator order(3, false, true, false, 1);
  EXPECT_FALSE(order.loopCount());
  order.next();
  EXPECT_EQ(order.loopCount(), 0);
  order.next();
  order.next();  // 0 1 2
  EXPECT_EQ(order.direction(), SequenceRunningDirection::forward);
  order.next();  // 1, the pass backwards begins
  EXPECT_EQ(order.direction(), SequenceRunningDirection::backward);
  EXPECT_EQ(order.loopCount(), 1);
  EXPECT_EQ(static_cast<std::int64_t>(order.direction()), 1);
}

// Every random pass plays each step once; a new pass never begins with the
// step that ended the previous one; copies draw the same future.
TEST(SequenceEnumerator, RandomPassesArePermutationsThatNeverRepeatAStepAcrossPasses) {
  for (std::uint64_t seed : {1ULL, 2ULL, 99ULL, 0xDEADBEEFULL}) {
    for (std::int64_t count : {2, 3, 5}) {
      SequenceEnumerator order(count, false, false, true, seed);
      std::optional<std::int64_t> previous;
      for (int pass = 0; pass < 40; ++pass) {
        std::set<std::int64_t> seen;
        for (std::int64_t i = 0; i < count; ++i) {
          const auto next = order.next();
          ASSERT_TRUE(next.index);
          EXPECT_EQ(next.completedLoop, i == 0 && pass > 0);
          if (i == 0 && previous) EXPECT_NE(*next.index, *previous) << "seed " << seed << " pass " << pass;
          seen.insert(*next.index);
          previous = next.index;
        }
        EXPECT_EQ(static_cast<std::int64_t>(seen.size()), count);
        EXPECT_EQ(order.loopCount(), pass);
      }
    }
  }

  SequenceEnumerator original(6, false, false, true, 12345);
  original.next();
  original.next();
  SequenceEnumerator copy = original;
  EXPECT_EQ(draws(copy, 30), draws(original, 30));

  SequenceEnumerator single(1, false, false, true, 3);
  EXPECT_EQ(draws(single, 4), "0 0* 0* 0*");
}

TEST(SequenceEnumerator, ASeedOfZeroIsReplaced) {
  SequenceEnumerator zero(8, false, false, true, 0);
  SequenceEnumerator replacement(8, false, false, true, 0x9E3779B97F4A7C15ULL);
  EXPECT_EQ(zero.generator(), replacement.generator());
  EXPECT_EQ(draws(zero, 16), draws(replacement, 16));
}

// SplitMix64 from a known state, and the unbiased bounded draw.
TEST(SeedableRandomNumberGenerator, DrawsAreSplitMix64Steps) {
  SeedableRandomNumberGenerator rng(0);
  EXPECT_EQ(rng.next(), 0xE220A8397B1DCDAFULL);
  EXPECT_EQ(rng.next(), 0x6E789E6AA1B965F4ULL);
  SeedableRandomNumberGenerator bounded(42);
  for (int i = 0; i < 1000; ++i) EXPECT_LT(bounded.nextBelow(7), 7u);
  EXPECT_EQ(bounded.nextBelow(1), 0u);
  EXPECT_NE(secureRandomSeed(), secureRandomSeed());
}

TEST(SequenceStepsEnumerator, RepeatCountsEndTheSequenceAfterTheirPasses) {
  struct Row {
    const char* name;
    Order order;
    int draws;
    const char* expected;
  };
  const Row rows[]{
      {"two passes back and forth", {.autoreverses = true, .repeatCount = 2}, 6, "0 1 2 1* 0 -*"},
      {"one pass", {.repeatCount = 1}, 4, "0 1 2 -*"},
      {"endless", {.repeatCount = 0}, 5, "0 1 2 0* 1"},
      {"negative counts as endless", {.repeatCount = -3}, 5, "0 1 2 0* 1"},
      {"two random passes", {.random = true, .repeatCount = 2}, 7, nullptr},
  };
  for (const Row& row : rows) {
    auto steps = makeEnumerator(makeSteps(makePresets(3)), row.order);
    const std::string drawn = draws(steps, row.draws);
    if (row.expected) {
      EXPECT_EQ(drawn, row.expected) << row.name;
    } else {
      // Six steps, then the end.
      EXPECT_TRUE(drawn.ends_with(" -*")) << drawn;
      EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '-'), 1) << drawn;
    }
  }
}

TEST(SequenceStepsEnumerator, TheOrderComesFromTheSequencesSettings) {
  test::FakeSequence sequence;
  sequence.steps = 3;
  sequence.autoreversing = true;
  sequence.repeat = 2;
  sequence.freezes = true;
  SequenceStepsEnumerator steps(sequence, makeSteps(makePresets(3)));
  EXPECT_EQ(steps.repeatCount(), 2);
  EXPECT_TRUE(steps.freezesAtEnd());
  EXPECT_EQ(draws(steps, 6), "0 1 2 1* 0 -*");
  EXPECT_EQ(steps.currentStep()->name, "0");

  // Random from the system's source: two enumerators agree only by chance,
  // but each pass still plays every step once.
  sequence.random = true;
  sequence.repeat = 0;
  SequenceStepsEnumerator random(sequence, makeSteps(makePresets(3)));
  EXPECT_TRUE(random.underlyingEnumerator().isRandom());
  std::set<std::string> pass;
  for (int i = 0; i < 3; ++i) pass.insert(random.next().step->name);
  EXPECT_EQ(pass.size(), 3u);
}

TEST(SequenceStepsEnumerator, FreezeAtEndKeepsTheLastStepCurrent) {
  for (bool freezes : {true, false}) {
    auto steps = makeEnumerator(makeSteps(makePresets(3)), {.repeatCount = 1, .freezesAtEnd = freezes});
    EXPECT_EQ(draws(steps, 3), "0 1 2");
    const auto end = steps.next();
    EXPECT_FALSE(end.step);
    EXPECT_TRUE(end.completedLoop);
    if (freezes) {
      ASSERT_TRUE(steps.currentStep());
      EXPECT_EQ(steps.currentStep()->name, "2");
      EXPECT_EQ(steps.previousStep()->name, "1");
    } else {
      EXPECT_FALSE(steps.currentStep());
      ASSERT_TRUE(steps.previousStep());
      EXPECT_EQ(steps.previousStep()->name, "2");
    }
  }
}

// The sequence gained a child after its steps were taken: the new index
// has no step.
TEST(SequenceStepsEnumerator, AnIndexBeyondTheStepsGivesNoStep) {
  auto steps = makeSteps(makePresets(2));
  for (bool freezes : {false, true}) {
    SequenceStepsEnumerator enumerator(0, freezes, steps, SequenceEnumerator(3, false, false, false, 1));
    EXPECT_EQ(draws(enumerator, 3), "0 1 -");
    if (freezes) {
      EXPECT_EQ(enumerator.currentStep()->name, "1");
    } else {
      EXPECT_FALSE(enumerator.currentStep());
    }
  }
  SequenceStepsEnumerator empty(0, false, {}, SequenceEnumerator(0, false, false, false, 1));
  EXPECT_EQ(draws(empty, 2), "- -");
}

TEST(SequenceStepsEnumerator, StepsOfTheCurrentLoopFollowThePlayingOrder) {
  auto backAndForth = makeEnumerator(makeSteps(makePresets(3)), {.autoreverses = true});
  auto names = [](const std::vector<SequenceStep>& steps) {
    std::string text;
    for (const auto& step : steps) text += step.name;
    return text;
  };
  EXPECT_EQ(names(backAndForth.stepsOfCurrentLoop()), "012");
  EXPECT_EQ(names(backAndForth.stepsOfCurrentLoop()), "10");
  EXPECT_EQ(names(backAndForth.stepsOfCurrentLoop()), "12");

  auto limited = makeEnumerator(makeSteps(makePresets(3)), {.repeatCount = 1});
  EXPECT_EQ(names(limited.stepsOfCurrentLoop()), "012");
  EXPECT_EQ(names(limited.stepsOfCurrentLoop()), "");

  // A copy predicts the passes the original then plays.
  auto random = makeEnumerator(makeSteps(makePresets(5)), {.random = true, .seed = 77});
  random.next();
  auto prediction = random;
  const std::string rest = names(prediction.stepsOfCurrentLoop());
  EXPECT_EQ(rest.size(), 4u);
  const std::string expected{rest[0], ' ', rest[1], ' ', rest[2], ' ', rest[3]};
  EXPECT_EQ(draws(random, 4), expected);
  EXPECT_EQ(names(prediction.stepsOfCurrentLoop()).size(), 5u);
}

TEST(SequenceStepsEnumerator, AdoptingContinuesWithTheNewStepsAtTheOldPosition) {
  const auto presets = makePresets(4);
  auto old = makeEnumerator(makeSteps(presets), {.random = true, .seed = 5});
  old.next();
  old.next();
  // The rebuilt output engine gives every step a new mixer source.
  auto rebuilt = makeEnumerator(makeSteps(presets), {.random = true, .seed = 6});
  ASSERT_TRUE(rebuilt.adoptState(old));
  EXPECT_EQ(rebuilt.currentStep()->index, old.currentStep()->index);
  EXPECT_NE(rebuilt.currentStep()->mixerSource, old.currentStep()->mixerSource);
  EXPECT_EQ(rebuilt.previousStep()->index, old.previousStep()->index);
  EXPECT_EQ(draws(rebuilt, 12), draws(old, 12));
}

TEST(SequenceStepsEnumerator, AChangedSequenceCannotBeAdopted) {
  const auto presets = makePresets(3);
  auto old = makeEnumerator(makeSteps(presets), {});
  old.next();
  auto replaced = presets;
  replaced[1] = test::FakeStepPreset::make("other", 2, 1);
  struct Row {
    const char* name;
    std::vector<std::shared_ptr<test::FakeStepPreset>> presets;
  };
  const Row rows[]{{"a step more", makePresets(4)}, {"a preset replaced", replaced}};
  for (const Row& row : rows) {
    auto fresh = makeEnumerator(makeSteps(row.presets), {});
    platform::LogCapture log;
    EXPECT_FALSE(fresh.adoptState(old)) << row.name;
    EXPECT_TRUE(log.contains("Could not adapt sequence runner state because the subsources don't match."));
    EXPECT_FALSE(fresh.currentStep());
    EXPECT_EQ(fresh.next().step->name, "0") << row.name;
  }
}

TEST(SequenceStep, AStepIsASnapshotOfItsPreset) {
  auto preset = test::FakeStepPreset::make("Blue", 4, -1, 2);
  preset->effectiveFade = 1.5;
  auto source = std::make_shared<test::FakeStepMixerSource>();
  const SequenceStep step = SequenceStep::make(3, preset, source);
  EXPECT_EQ(step.index, 3);
  EXPECT_EQ(step.description(), "Blue");
  EXPECT_EQ(step.holdDuration, 4);
  EXPECT_EQ(step.fadeDuration, -1);
  EXPECT_EQ(step.effectiveFadeDuration, 1.5);
  EXPECT_EQ(step.effectiveLength, 2);

  preset->hold = 9;
  preset->setName("Red");
  EXPECT_EQ(step.holdDuration, 4);
  EXPECT_EQ(step.name, "Blue");
  EXPECT_NE(SequenceStep::make(3, preset, source), step);
  EXPECT_NE(SequenceStep::make(3, test::FakeStepPreset::make("Blue", 4, -1, 2), source), step);

  // Equality is that of the numbers: a NaN duration equals nothing.
  preset->effectiveHold = std::nan("");
  const SequenceStep withNaN = SequenceStep::make(3, preset, source);
  EXPECT_NE(withNaN, withNaN);
}

TEST(SequenceStep, ActivationsReachTheHueLogOfTheCurrentSession) {
  auto preset = test::FakeStepPreset::make("Warm", 2, 1);
  const auto a = platform::UUID::random(), b = platform::UUID::random();
  preset->store->matchFixtures({a, b});
  auto source = std::make_shared<test::FakeStepMixerSource>();
  const SequenceStep step = SequenceStep::make(0, preset, source);

  step.logHueActivation(1);  // no session: nothing, and nothing breaks

  auto session = std::make_shared<test::FakePlaybackSession>();
  ScopedService<PlaybackOutputSession> current(session);
  source->active = true;
  step.logHueActivation(0.5);
  source->active = false;
  step.logHueActivation(0);
  ASSERT_EQ(session->hueLines.size(), 2u);
  EXPECT_EQ(session->hueLines[0].message, "Sequence step \"Warm\" becomes active");
  EXPECT_EQ(session->hueLines[0].fadeDuration, 0.5);
  EXPECT_EQ(session->hueLines[0].fixtureIDs, (std::vector<platform::UUID>{std::min(a, b), std::max(a, b)}));
  EXPECT_EQ(session->hueLines[1].message, "Sequence step \"Warm\" resigns active");
}

}  // namespace
}  // namespace tarnovel
