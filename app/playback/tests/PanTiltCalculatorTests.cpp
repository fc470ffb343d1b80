#include "app/playback/PanTiltCalculator.h"
#include "app/playback/ZQCatmullRomInterpolator.h"
#include "app/playback/tests/support/BeatClockTestSupport.h"
#include "app/playback/tests/support/PlaybackTestSupport.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {
namespace pan_tilt_calculator_tests {

using test::FakeStepPreset;
using test::setPanTilt;

constexpr double kTolerance = 1e-9;

void expectAt(const std::optional<FixturePosition>& actual, double pan, double tilt,
              const std::string& where) {
  ASSERT_TRUE(actual) << where;
  EXPECT_NEAR(actual->panAngle, pan, kTolerance) << where;
  EXPECT_NEAR(actual->tiltAngle, tilt, kTolerance) << where;
}

class PanTiltCalculatorTest : public test::BeatClockTest {
 protected:
  void SetUp() override {
    BeatClockTest::SetUp();
    project = test::PatchedFixtures::make({test::movingHeadProfile(), test::twinHeadProfile()});
    head = project.fixtureID(0);
    twin = project.fixtureID(1);
    session = std::make_shared<test::FakePlaybackSession>(project.specs);
  }

  void TearDown() override {
    calculator.reset();
    time.runUntilIdle();
    BeatClockTest::TearDown();
  }

  PanTiltCalculator& make(bool diagnostics = false) {
    calculator = std::make_unique<PanTiltCalculator>(mixing, clock, diagnostics);
    return *calculator;
  }

  // Presets named "0", "1", ... with hold 2 and fade 1 (3 s a step at speed 1).
  std::vector<std::shared_ptr<FakeStepPreset>> presets(std::size_t count, double hold = 2, double fade = 1) {
    return test::makePresets(count, hold, fade);
  }

  SequenceStepsEnumerator steps(const std::vector<std::shared_ptr<FakeStepPreset>>& presets,
                                test::Order order = {}) {
    return test::makeEnumerator(test::makeSteps(presets), order);
  }

  WallClockTime now() { return WallClockTime(time.wallNow()); }

  test::PatchedFixtures project;
  platform::UUID head, twin;
  std::shared_ptr<test::FakePlaybackSession> session;
  std::shared_ptr<platform::Queue> mixing = time.makeSerialQueue(platform::queueLabel(".mixing"));
  std::unique_ptr<PanTiltCalculator> calculator;
};

TEST_F(PanTiltCalculatorTest, ThePathReachesEachStepsPositionAtTheEndOfThePreviousStep) {
  ScopedService<PlaybackOutputSession> current(session);
  auto three = presets(3);
  for (int i = 0; i < 3; ++i) setPanTilt(*three[i], head, 10.0 * (i + 1), 1.0 * (i + 1));
  for (double speed : {1.0, 2.0}) {
    auto& calc = make();
    const WallClockTime t0 = now();
    calc.start(SequenceClockTiming{speed}, false, steps(three), t0);
    const auto& entries = calc.storage()->fixtureCalculators.at(head);
    ASSERT_EQ(entries.size(), 1u);
    const double step = 3 / speed;
    EXPECT_EQ(*entries[0]->times(), (std::vector<double>{step, 2 * step, 3 * step}));
    EXPECT_EQ(entries[0]->totalTime(), 3 * step);
    expectAt(calc.calcPanTiltAngles(head, 0, t0), 10, 1, "loop start");
    expectAt(calc.calcPanTiltAngles(head, 0, t0 + step), 20, 2, "end of step 1");
    expectAt(calc.calcPanTiltAngles(head, 0, t0 + 2 * step), 30, 3, "end of step 2");
    expectAt(calc.calcPanTiltAngles(head, 0, t0 + 3 * step), 10, 1, "loop end");
    expectAt(calc.calcPanTiltAngles(head, 0, t0 + 4 * step), 20, 2, "second loop");
  }
}

// Steps without pan/tilt for the fixture take their time; steps of no
// duration neither take time nor give a point.
TEST_F(PanTiltCalculatorTest, StepsWithoutAPositionTakeTheirTimeAndEmptyStepsNothing) {
  ScopedService<PlaybackOutputSession> current(session);
  auto four = presets(4);
  setPanTilt(*four[0], head, 1, 1);
  four[2]->effectiveHold = four[2]->effectiveFade = 0;
  setPanTilt(*four[2], head, 99, 99);
  setPanTilt(*four[3], head, 4, 4);
  auto& calc = make();
  const WallClockTime t0 = now();
  calc.start(SequenceClockTiming{1}, false, steps(four), t0);
  const auto& entry = calc.storage()->fixtureCalculators.at(head)[0];
  EXPECT_EQ(entry->points(), (std::vector<platform::Point>{{1, 1}, {4, 4}}));
  EXPECT_EQ(*entry->times(), (std::vector<double>{3, 9}));
  EXPECT_EQ(entry->totalTime(), 9);
  expectAt(calc.calcPanTiltAngles(head, 0, t0 + 3), 4, 4, "second point at the end of the first one's step");
  // The twin head is in no preset: its beam groups have no path.
  ASSERT_EQ(calc.storage()->fixtureCalculators.at(twin).size(), 2u);
  EXPECT_FALSE(calc.storage()->fixtureCalculators.at(twin)[0]);
  EXPECT_FALSE(calc.calcPanTiltAngles(twin, 0, t0));
}

// The last steps of the loop give the fixture no position: the way back to
// the first position takes their time, so the path is continuous across
// the loop's end.
TEST_F(PanTiltCalculatorTest, TheWayBackToTheFirstPositionSpansTheStepsWithoutOne) {
  ScopedService<PlaybackOutputSession> current(session);
  auto three = presets(3);
  setPanTilt(*three[0], head, 0, 0);
  setPanTilt(*three[1], head, 6, 6);
  auto& calc = make();
  const WallClockTime t0 = now();
  calc.start(SequenceClockTiming{1}, false, steps(three), t0);
  const auto& entry = calc.storage()->fixtureCalculators.at(head)[0];
  EXPECT_EQ(*entry->times(), (std::vector<double>{3, 6}));
  EXPECT_EQ(entry->totalTime(), 9);
  EXPECT_EQ(entry->interpolator()->totalTime(), 9);
  expectAt(calc.calcPanTiltAngles(head, 0, t0 + 3), 6, 6, "second point");
  // Halfway back, by symmetry of the two-point loop: the middle of the line.
  expectAt(calc.calcPanTiltAngles(head, 0, t0 + 6), 3, 3, "halfway back");
  expectAt(calc.calcPanTiltAngles(head, 0, t0 + 9), 0, 0, "back at the first position");
}

TEST_F(PanTiltCalculatorTest, ConstantVelocitySpacesThePathCentripetallyOverTheLoop) {
  ScopedService<PlaybackOutputSession> current(session);
  auto three = presets(3);
  setPanTilt(*three[0], head, 0, 0);
  setPanTilt(*three[1], head, 4, 0);
  setPanTilt(*three[2], head, 4, 3);
  auto& calc = make();
  const WallClockTime t0 = now();
  calc.start(SequenceClockTiming{1}, true, steps(three), t0);
  const auto& entry = calc.storage()->fixtureCalculators.at(head)[0];
  EXPECT_FALSE(entry->times());
  const auto reference =
      ZQCatmullRomInterpolator::make(ZQCatmullRomCurveType::centripetal, {{0, 0}, {4, 0}, {4, 3}}, 9, true);
  for (double t : {0.0, 1.0, 4.5, 8.0}) {
    const platform::Point p = reference->interpolateWithTime(t);
    expectAt(calc.calcPanTiltAngles(head, 0, t0 + t), p.x, p.y, std::to_string(t));
  }
}

TEST_F(PanTiltCalculatorTest, ASinglePositionHoldsAndEachBeamGroupHasItsOwnPath) {
  ScopedService<PlaybackOutputSession> current(session);
  auto three = presets(3);
  setPanTilt(*three[1], head, 7, 8);
  for (int i = 0; i < 3; ++i) {
    setPanTilt(*three[i], twin, i, 0, 0);
    setPanTilt(*three[i], twin, 0, -i, 1);
  }
  auto& calc = make();
  const WallClockTime t0 = now();
  calc.start(SequenceClockTiming{1}, false, steps(three), t0);
  EXPECT_FALSE(calc.storage()->fixtureCalculators.at(head)[0]->interpolator());
  for (double t : {0.0, 2.0, 7.5}) expectAt(calc.calcPanTiltAngles(head, 0, t0 + t), 7, 8, "single point");
  EXPECT_FALSE(calc.calcPanTiltAngles(head, 1, t0));  // the head has one beam group
  expectAt(calc.calcPanTiltAngles(twin, 0, t0 + 3), 1, 0, "first head");
  expectAt(calc.calcPanTiltAngles(twin, 1, t0 + 3), 0, -1, "second head");
  EXPECT_FALSE(calc.calcPanTiltAngles(twin, 2, t0));
}

TEST_F(PanTiltCalculatorTest, BeatTimedStepsLastTheirLengthOnTheGrid) {
  ScopedService<PlaybackOutputSession> current(session);
  intake().setTempo(120);
  time.runUntilIdle();
  auto three = presets(3);
  three[1]->length = 2;
  for (int i = 0; i < 3; ++i) setPanTilt(*three[i], head, i, i);
  auto& calc = make();
  calc.start(SequenceBeatTiming{{48, 0, 0}}, false, steps(three), now());
  // Two beats a unit at 120 BPM: 1 s, 2 s, 1 s (within the grid's nanosecond rounding).
  const auto& times = *calc.storage()->fixtureCalculators.at(head)[0]->times();
  ASSERT_EQ(times.size(), 3u);
  EXPECT_NEAR(times[0], 1, 1e-6);
  EXPECT_NEAR(times[1], 3, 1e-6);
  EXPECT_NEAR(times[2], 4, 1e-6);

  // Without a tempo every beat-timed step lasts 0: no path, no answer.
  intake().startExternalTicks();
  time.runUntilIdle();
  calc.start(SequenceBeatTiming{{24, 0, 0}}, false, steps(three), now());
  EXPECT_TRUE(calc.storage()->fixtureCalculators.at(head).size() == 1 &&
              !calc.storage()->fixtureCalculators.at(head)[0]);
  EXPECT_FALSE(calc.calcPanTiltAngles(head, 0, now()));
}

TEST_F(PanTiltCalculatorTest, PausedFrozenAndFinishedSequences) {
  ScopedService<PlaybackOutputSession> current(session);
  auto three = presets(3);
  for (int i = 0; i < 3; ++i) setPanTilt(*three[i], head, 10.0 * i, 0);
  auto& calc = make();
  const WallClockTime t0 = now();

  calc.start(SequenceClockTiming{0}, false, steps(three), t0);  // speed 0: paused, nothing built
  EXPECT_FALSE(calc.storage());
  EXPECT_FALSE(calc.calcPanTiltAngles(head, 0, t0 + 1));

  calc.start(SequenceClockTiming{2}, false, steps(three), t0);
  ASSERT_TRUE(calc.calcPanTiltAngles(head, 0, t0 + 1));
  calc.freeze(t0 + 1);
  EXPECT_FALSE(calc.calcPanTiltAngles(head, 0, t0 + 2));
  calc.unfreeze(t0 + 3);  // two frozen seconds are added to the loop
  expectAt(calc.calcPanTiltAngles(head, 0, t0 + 3 + 0.5), 10, 0, "after the freeze");

  // Held at the end (freeze at end): the position at the end of the last
  // loop without the last fade, (9 - 1) / 2 = 4 s into the 4.5 s loop.
  calc.stopAtEnd();
  EXPECT_EQ(calc.lastLoopDuration(), 8);
  const auto& entry = calc.storage()->fixtureCalculators.at(head)[0];
  const FixturePosition expected = entry->position(4);
  expectAt(calc.calcPanTiltAngles(head, 0, t0 + 100), expected.panAngle, expected.tiltAngle, "held");
}

TEST_F(PanTiltCalculatorTest, DuplicateFixtureIDsBuildNoPath) {
  auto three = presets(3);
  for (int i = 0; i < 3; ++i) setPanTilt(*three[i], head, i, i);
  auto doubled = project.specs;
  doubled.push_back(project.specs[0]);
  ScopedService<PlaybackOutputSession> current(std::make_shared<test::FakePlaybackSession>(doubled));
  platform::LogCapture log;
  auto& calc = make();
  calc.start(SequenceClockTiming{1}, false, steps(three), now());
  EXPECT_TRUE(log.contains("ERROR: Encountered duplicate fixture IDs!"));
  EXPECT_TRUE(calc.storage()->fixtureCalculators.empty());
  EXPECT_FALSE(calc.calcPanTiltAngles(head, 0, now()));
}

TEST_F(PanTiltCalculatorTest, WithoutASessionThePathsAreBuiltAtTheFirstQuestion) {
  auto three = presets(3);
  for (int i = 0; i < 3; ++i) setPanTilt(*three[i], head, i, i);
  platform::LogCapture log;
  auto& calc = make();
  const WallClockTime t0 = now();
  calc.start(SequenceClockTiming{1}, false, steps(three), t0);
  EXPECT_TRUE(
      log.contains("failed to create FixturePanTiltCalculators in start(). They will be created later."));
  EXPECT_FALSE(calc.storage());
  EXPECT_FALSE(calc.calcPanTiltAngles(head, 0, t0 + 3));
  ScopedService<PlaybackOutputSession> current(session);
  expectAt(calc.calcPanTiltAngles(head, 0, t0 + 3), 1, 1, "built belatedly");
}

TEST_F(PanTiltCalculatorTest, RetimingRebuildsThePathsAndKeepsThePhase) {
  auto three = presets(3);
  for (int i = 0; i < 3; ++i) setPanTilt(*three[i], head, 10.0 * i, 0);
  auto& calc = make();
  {
    ScopedService<PlaybackOutputSession> current(session);
    calc.start(SequenceClockTiming{1}, false, steps(three), now());
  }
  time.advanceBy(3 * platform::kNanosPerSecond);  // a third through the 9 s loop
  // Without a session the timing changes but the paths stay.
  const auto before = calc.storage()->fixtureCalculators.at(head)[0];
  calc.updateTimingParameters(SequenceClockTiming{2});
  EXPECT_EQ(calc.storage()->fixtureCalculators.at(head)[0], before);
  EXPECT_EQ(calc.progressTracker().speed, 2);

  ScopedService<PlaybackOutputSession> current(session);
  calc.updateTimingParameters(SequenceClockTiming{3});
  const auto& after = calc.storage()->fixtureCalculators.at(head)[0];
  EXPECT_NE(after, before);
  EXPECT_EQ(*after->times(), (std::vector<double>{1, 2, 3}));
  expectAt(calc.calcPanTiltAngles(head, 0, now()), 10, 0, "still a third through");
}

TEST_F(PanTiltCalculatorTest, AReplacingControllerAdoptsProgressTimingAndCopiesOfThePaths) {
  ScopedService<PlaybackOutputSession> current(session);
  auto three = presets(3);
  for (int i = 0; i < 3; ++i) setPanTilt(*three[i], head, 10.0 * i, 0);
  auto& old = make();
  const WallClockTime t0 = now();
  old.start(SequenceClockTiming{1}, false, steps(three), t0);
  PanTiltCalculator replacement(mixing, clock, false);
  replacement.adoptState(old);
  EXPECT_EQ(replacement.progressTracker(), old.progressTracker());
  const auto& copied = replacement.storage()->fixtureCalculators.at(head)[0];
  EXPECT_NE(copied, old.storage()->fixtureCalculators.at(head)[0]);
  EXPECT_EQ(copied->points(), old.storage()->fixtureCalculators.at(head)[0]->points());
  expectAt(replacement.calcPanTiltAngles(head, 0, t0 + 3), 10, 0, "adopted");
  // No steps of its own: never rebuilt nor retimed.
  replacement.updateTimingParameters(SequenceClockTiming{5});
  EXPECT_EQ(replacement.progressTracker().speed, 1);
}

// The diagnostic record: key frames, then a sample every 0.1 s on the mixing
// queue; the tear-down writes it to the logs folder and stops the sampling.
TEST_F(PanTiltCalculatorTest, DiagnosticModeRecordsSamplesAndWritesThemAtTearDown) {
  const auto home =
      std::filesystem::temp_directory_path() / ("tarnovel-pantilt-" + std::to_string(::getpid()));
  std::filesystem::remove_all(home);
  const char* previousHome = std::getenv("TARNOVEL_HOME");
  const std::optional<std::string> restoredHome =
      previousHome ? std::optional<std::string>(previousHome) : std::nullopt;
  ::setenv("TARNOVEL_HOME", home.c_str(), 1);
  ScopedService<PlaybackOutputSession> current(session);
  auto two = presets(2);
  setPanTilt(*two[0], head, 1, 2);
  setPanTilt(*two[1], head, 3, 4);
  auto& calc = make(/*diagnostics*/ true);
  calc.start(SequenceClockTiming{1}, false, steps(two), now());
  const auto entry = calc.storage()->fixtureCalculators.at(head)[0];
  ASSERT_TRUE(entry->debugOutput());
  EXPECT_EQ(*entry->debugOutput(), "Keyframes:\n3.00\t1.0\t2.0\n6.00\t3.0\t4.0\n\n");
  time.advanceBy(1 * platform::kNanosPerSecond);
  const std::string record = *entry->debugOutput();
  EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), 4 + 10);

  calc.updateTimingParameters(SequenceClockTiming{2});  // tears down, builds anew
  const auto written = platform::readFile(platform::logsDirectory() / "PanTilt.txt");
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(std::string(written->begin(), written->end()), record);
  EXPECT_FALSE(entry->debugOutput());
  time.advanceBy(1 * platform::kNanosPerSecond);  // the old path is sampled no more
  EXPECT_FALSE(entry->debugOutput());
  if (restoredHome) {
    ::setenv("TARNOVEL_HOME", restoredHome->c_str(), 1);
  } else {
    ::unsetenv("TARNOVEL_HOME");
  }
  std::filesystem::remove_all(home);
}

}  // namespace pan_tilt_calculator_tests
}  // namespace tarnovel
