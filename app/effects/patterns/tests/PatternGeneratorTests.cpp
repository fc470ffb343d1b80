#include "app/effects/patterns/PatternGenerator.h"

#include "app/effects/runtime/EffectParameterDefaults.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace tarnovel;

namespace pattern_generator_tests {

using Array = platform::ArchiveValue::Array;

std::shared_ptr<MutableEffect> patternEffect(std::int64_t pattern, Array values, EffectParameters more = {}) {
  installEffectParameterServices();
  more["pattern"] = pattern;
  more["values"] = platform::ArchiveValue(std::move(values));
  return MutableEffect::make(EffectClass::pattern, Feature::intensity, std::move(more));
}

PatternTiming clockAt(double time, double period) {
  return EffectRunnerBase::ClockTiming{time, 1, period, period};
}

PatternTiming beatAt(std::uint64_t counter, double time = 0, double start = 0, double period = 0.5) {
  EffectRunnerBase::BeatTiming beat;
  beat.effectTime = time;
  beat.periodCounter = counter;
  beat.periodStartTime = start;
  beat.period = period;
  return beat;
}

template <class G>
std::vector<double> pixels(const G& generator, const PatternTiming& timing) {
  std::vector<double> result;
  for (std::int64_t p = 0; p < generator.pixelCount; ++p) {
    auto value = generator.pixelValue(p, timing);
    EXPECT_TRUE(value) << value.error().description();
    result.push_back(value.value_or(-1));
  }
  return result;
}

constexpr double A = 0.1, B = 0.5, C = 0.9;

ChasePatternGenerator<double> chase(EffectParameters parameters, std::int64_t pixelCount = 3,
                                    double timeOffset = 0) {
  auto made = ChasePatternGenerator<double>::make(
      pixelCount, *patternEffect(1000, {A, B, C}, std::move(parameters)),
      [&](Modifier m) { return m == Modifier::timeOffset ? timeOffset : 0; });
  EXPECT_TRUE(made) << made.error().description();
  return made.value_or(ChasePatternGenerator<double>{});
}

TEST(ChaseGenerator, ShiftDelayAndPeriodZeroUnderClockTiming) {
  auto shifted = chase({{"chaseShift", 1.0}, {"chaseStepsPerValue", 1}});
  EXPECT_EQ(pixels(shifted, clockAt(0, 3)), (std::vector<double>{A, C, B}));
  EXPECT_EQ(pixels(shifted, clockAt(1, 3)), (std::vector<double>{B, A, C}));
  // A period of 0 shows the picture of effect time 0, whatever the time.
  EXPECT_EQ(pixels(shifted, clockAt(7.5, 0)), (std::vector<double>{A, C, B}));
  // The time-offset modifier adds to the shift when the generator is made.
  auto offset = chase({{"chaseShift", 0.5}, {"chaseStepsPerValue", 1}}, 3, 1.0);
  EXPECT_EQ(offset.shift, 1.5);
  EXPECT_TRUE(ChasePatternGenerator<double>::needsRebuild(MetaModifier::timeOffset));
  EXPECT_FALSE(ChasePatternGenerator<double>::needsRebuild(MetaModifier::speed));

  // Delay holds later pixels at step 0 until their start.
  auto delayed = chase({{"chaseDelay", 1.0}, {"chaseStepsPerValue", 1}});
  EXPECT_EQ(pixels(delayed, clockAt(1.5, 3)), (std::vector<double>{B, A, A}));
  // Phase moves the whole row by a fraction of the cycle.
  auto phased = chase({{"phase", 1.0 / 3}, {"chaseShift", 0.0}, {"chaseStepsPerValue", 1}});
  EXPECT_EQ(pixels(phased, clockAt(0.5, 3)), (std::vector<double>{B, B, B}));
}

TEST(ChaseGenerator, SmoothnessFadesFromThePreviousSampleAlongACosine) {
  // Two steps per sample over six seconds: each sample lasts two seconds,
  // the first second of it fading in.
  auto smooth = chase({{"chaseSmoothness", 0.5}, {"chaseStepsPerValue", 2}}, 1);
  auto at = [&](double t) { return smooth.pixelValue(0, clockAt(t, 6)).value(); };
  EXPECT_DOUBLE_EQ(at(2.0), A) << "the start of B is still the previous sample";
  EXPECT_NEAR(at(2.5), (A + B) / 2, 1e-12) << "half-way through the fade";
  EXPECT_NEAR(at(2.25), A + (B - A) * (std::sin(0.25 * std::numbers::pi - std::numbers::pi / 2) + 1) / 2,
              1e-12);
  EXPECT_DOUBLE_EQ(at(3.0), B);
  EXPECT_DOUBLE_EQ(at(3.5), B);
  EXPECT_NEAR(at(0.5), (C + A) / 2, 1e-12) << "the first sample fades in from the last";
}

TEST(ChaseGenerator, BeatTimingLagsOneStepPerPixel) {
  auto beat = chase({{"chaseShift", 5.0}, {"phase", 0.5}, {"chaseStepsPerValue", 1}});
  EXPECT_EQ(pixels(beat, beatAt(5)), (std::vector<double>{C, B, A})) << "phase and shift are not used";
  auto smooth = chase({{"chaseSmoothness", 1.0}, {"chaseStepsPerValue", 1}}, 1);
  EXPECT_NEAR(smooth.pixelValue(0, beatAt(1, 10.25, 10, 0.5)).value(), (A + B) / 2, 1e-12)
      << "progress within the beat cycle drives the fade";
}

TEST(FillGenerator, DropsRunAndPileUpThenTheNextForegroundFollows) {
  auto made = FillPatternGenerator<double>::make(3, *patternEffect(1100, {0.0, 1.0, 0.5}), {});
  ASSERT_TRUE(made);
  auto fill = *made;
  const std::vector<std::vector<double>> cycle{{1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                               {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  for (int step = 0; step < 6; ++step) {
    ASSERT_TRUE(fill.prepare(clockAt(step + 0.5, 6)));
    EXPECT_EQ(pixels(fill, clockAt(step + 0.5, 6)), cycle[static_cast<std::size_t>(step)]) << "step " << step;
  }
  ASSERT_TRUE(fill.prepare(clockAt(6.1, 6)));
  EXPECT_EQ(pixels(fill, clockAt(6.1, 6)), (std::vector<double>{0.5, 0, 0})) << "next cycle, next foreground";

  // Beat timing and negative times fail and keep the last picture.
  EXPECT_EQ(fill.prepare(beatAt(3)).error(), PatternGeneratorError::unexpectedTimingParameter());
  EXPECT_EQ(fill.prepare(clockAt(-1, 6)).error().message, "effectTime");
  EXPECT_EQ(pixels(fill, clockAt(0, 6)), (std::vector<double>{0.5, 0, 0}));

  auto one = *FillPatternGenerator<double>::make(1, *patternEffect(1100, {0.0, 1.0, 0.5}), {});
  for (auto [t, expected] : {std::pair{0.2, 1.0}, {1.2, 0.5}, {2.9, 1.0}}) {
    ASSERT_TRUE(one.prepare(clockAt(t, 1)));
    EXPECT_EQ(one.pixelValue(0, clockAt(t, 1)).value(), expected) << t;
  }
}

TEST(PatternGenerators, ChoiceOfGeneratorAndBadParameters) {
  auto fill = makePatternGenerator<double>(3, *patternEffect(1100, {0.0, 1.0}), {});
  ASSERT_TRUE(fill);
  EXPECT_TRUE(std::holds_alternative<FillPatternGenerator<double>>(fill->generator()));

  for (std::int64_t pattern : {0, 2000}) {
    auto none = makePatternGenerator<double>(3, *patternEffect(pattern, {0.0, 1.0}), {});
    ASSERT_FALSE(none);
    EXPECT_EQ(describePatternSetupError(none.error()),
              "Cannot find generator type for pattern ZQPattern(rawValue: " + std::to_string(pattern) + ").");
  }

  struct Case {
    const char* what;
    std::int64_t pixelCount;
    platform::ArchiveValue values;
    EffectParameters more;
    std::string name;
  };
  const Case cases[] = {
      {"no pixels", 0, Array{0.5}, {}, "pixelCount"},
      {"no pixels, no samples", 0, Array{}, {}, "pixelCount"},
      {"no samples", 2, Array{}, {}, "values"},
      {"no list", 2, platform::ArchiveValue("red"), {}, "values"},
      {"wrong kind", 2, Array{0.5, "x"}, {}, "values"},
      {"steps per value 0", 2, Array{0.5}, {{"chaseStepsPerValue", 0}}, "chaseStepsPerValue"},
      {"steps per value negative", 2, Array{0.5}, {{"chaseStepsPerValue", -3}}, "chaseStepsPerValue"},
  };
  for (const auto& c : cases) {
    EffectParameters parameters = c.more;
    parameters["pattern"] = 1000;
    parameters["values"] = c.values;
    auto effect = MutableEffect::make(EffectClass::pattern, Feature::intensity, parameters);
    auto made = makePatternGenerator<double>(c.pixelCount, *effect, {});
    ASSERT_FALSE(made) << c.what;
    const auto* error = std::get_if<PatternGeneratorError>(&made.error());
    ASSERT_TRUE(error) << c.what;
    EXPECT_EQ(error->kind, PatternGeneratorError::Kind::badParameter) << c.what;
    EXPECT_EQ(error->message, c.name) << c.what;
    EXPECT_TRUE(error->description().starts_with("Bad parameter: " + c.name + "=")) << error->description();
  }
  // A colour effect given numbers is just as bad.
  auto colour =
      MutableEffect::make(EffectClass::pattern, Feature::color, {{"pattern", 1000}, {"values", Array{0.5}}});
  auto made = makePatternGenerator<ExtendedComponentColor>(2, *colour, {});
  ASSERT_FALSE(made);
  EXPECT_EQ(std::get<PatternGeneratorError>(made.error()).message, "values");
}

TEST(PatternSamples, BlendSumAndPalette) {
  EXPECT_DOUBLE_EQ(blendedSample(0.2, 0.8, 0.25), 0.35);
  EXPECT_DOUBLE_EQ(blendedSample(0.2, 0.8, -1), 0.2);
  EXPECT_DOUBLE_EQ(blendedSample(0.2, 0.8, 2), 0.8);
  EXPECT_DOUBLE_EQ(blendedSample(0.2, 0.8, test::kNaN), 0.2);
  const ExtendedComponentColor red(ComponentColor::rgb(0.5, 0, 0), 0.25);
  auto sum = summedSample(red, red);
  EXPECT_DOUBLE_EQ(sum.componentColor[0], 0.75);
  EXPECT_DOUBLE_EQ(sum.coolWhite, 0.5);

  const std::vector<double> ramp{0, 1};
  for (auto [x, expected] :
       {std::pair{0.0, 0.0}, {0.25, 0.5}, {0.5, 1.0}, {0.75, 1.0}, {1.0, 1.0}, {-3.0, 0.0}})
    EXPECT_DOUBLE_EQ(sampleAtFraction(ramp, x), expected) << x;
  EXPECT_DOUBLE_EQ(sampleAtFraction(std::vector<double>{0.3}, 0.9), 0.3);
}

TEST(PatternSamples, EasingAndEdgeOpacity) {
  for (auto [kind, x, expected] : {std::tuple{0, 0.3, 0.3},
                                   {2, 0.5, std::sin(std::numbers::pi / 4)},
                                   {5, 0.4, 0.64},
                                   {6, 0.25, 0.125},
                                   {6, 0.75, 0.875},
                                   {8, 0.5, 0.875},
                                   {9, 0.25, 0.0625},
                                   {42, 0.7, 0.7}})
    EXPECT_NEAR(easingValue(kind, x), expected, 1e-12) << "kind " << kind;

  SeedableRandomNumberGenerator random(7);
  EXPECT_EQ(edgeOpacity(kEaseOutSine, 0.5, 0.25, 0, random), 1);
  EXPECT_NEAR(edgeOpacity(kEaseOutSine, 0.9, 0.25, 0, random), std::sin(0.4 * std::numbers::pi / 2), 1e-12);
  EXPECT_NEAR(edgeOpacity(kEaseOutQuad, 0.9, 0.25, 0, random), 0.64, 1e-12);
  EXPECT_EQ(edgeOpacity(kEaseOutQuad, 0.999, 0, 0, random), 1);
  EXPECT_EQ(edgeOpacity(kEaseOutQuad, 1, 0, 0.5, random), 0) << "the very edge without a soft part";
  const double v = 0.64;
  double lowest = 1, highest = 0;
  for (int i = 0; i < 200; ++i) {
    const double w = edgeOpacity(kEaseOutQuad, 0.9, 0.25, 1, random);
    lowest = std::min(lowest, w);
    highest = std::max(highest, w);
  }
  EXPECT_GE(lowest, v - 1e-12);
  EXPECT_LE(highest, 1 - (1 - v) / 3 + 1e-12);
  EXPECT_GT(highest - lowest, 0.05) << "the edge flickers";
  // The same seed draws the same edge.
  SeedableRandomNumberGenerator a(3), b(3);
  EXPECT_EQ(edgeOpacity(kEaseOutSine, 0.95, 0.5, 0.5, a), edgeOpacity(kEaseOutSine, 0.95, 0.5, 0.5, b));
}

template <class G>
G made(std::int64_t pattern, std::int64_t pixelCount, EffectParameters parameters,
       Array values = Array{0.0, 1.0, 0.5}, std::uint64_t seed = 1) {
  auto generator =
      G::make(pixelCount, *patternEffect(pattern, std::move(values), std::move(parameters)), {}, seed);
  EXPECT_TRUE(generator) << generator.error().description();
  return generator.value_or(G{});
}

TEST(ScannerGenerator, TheBarSweepsBackAndForthPastTheEnds) {
  struct Case {
    std::int64_t overshoot;
    std::int64_t steps;
    std::vector<std::int64_t> starts;
  };
  for (const auto& c : {Case{0, 6, {0, 1, 2, 3, 2, 1}}, Case{1, 10, {-1, 0, 1, 2, 3, 4, 3, 2, 1, 0}}}) {
    auto scanner = made<ScannerPatternGenerator<double>>(
        1050, 5, {{"scannerLength", 2}, {"scannerOvershoot", c.overshoot}, {"scannerSmoothness", 0.0}});
    ASSERT_EQ(scanner.stepsPerPeriod, c.steps);
    std::vector<std::int64_t> starts;
    for (std::int64_t step = 0; step < c.steps; ++step) {
      ASSERT_TRUE(scanner.prepare(clockAt(static_cast<double>(step) + 0.5, static_cast<double>(c.steps))));
      starts.push_back(scanner.x);
    }
    EXPECT_EQ(starts, c.starts) << "overshoot " << c.overshoot;
  }
  // At -1 only pixel 0 is lit; the foreground of the backward sweep is the
  // next sample.
  auto scanner = made<ScannerPatternGenerator<double>>(
      1050, 5, {{"scannerLength", 2}, {"scannerOvershoot", 1}, {"scannerSmoothness", 0.0}});
  ASSERT_TRUE(scanner.prepare(clockAt(0.5, 10)));
  EXPECT_EQ(pixels(scanner, clockAt(0.5, 10)), (std::vector<double>{1, 0, 0, 0, 0}));
  ASSERT_TRUE(scanner.prepare(clockAt(6.5, 10)));
  EXPECT_EQ(pixels(scanner, clockAt(6.5, 10)), (std::vector<double>{0, 0, 0, 0.5, 0.5}));
  // One beat cycle is one sweep; the odd cycles sweep back.
  ASSERT_TRUE(scanner.prepare(beatAt(1, 10.05, 10, 1)));
  EXPECT_EQ(scanner.x, 4);
  EXPECT_EQ(scanner.prepare(clockAt(-1, 10)).error().message, "effectTime");

  // Lengths and overshoots are brought into range.
  for (auto [length, overshoot, expectedLength, expectedOvershoot] :
       {std::tuple{0, -2, 1, 0}, {7, 9, 5, 5}, {5, 0, 5, 0}}) {
    auto g = made<ScannerPatternGenerator<double>>(
        1050, 5, {{"scannerLength", length}, {"scannerOvershoot", overshoot}});
    EXPECT_EQ(g.length, expectedLength);
    EXPECT_EQ(g.overshoot, expectedOvershoot);
  }
  auto full =
      made<ScannerPatternGenerator<double>>(1050, 5, {{"scannerLength", 5}, {"scannerSmoothness", 0.0}});
  EXPECT_EQ(full.stepsPerPeriod, 1);
  ASSERT_TRUE(full.prepare(clockAt(0.3, 1)));
  EXPECT_EQ(pixels(full, clockAt(0.3, 1)), (std::vector<double>{1, 1, 1, 1, 1}));

  // Soft edges: the middle fully lit, the outer pixels eased.
  auto soft = made<ScannerPatternGenerator<double>>(
      1050, 5, {{"scannerLength", 5}, {"scannerSmoothness", 0.5}, {"scannerNoise", 0.0}});
  ASSERT_TRUE(soft.prepare(clockAt(0, 1)));
  auto values = pixels(soft, clockAt(0, 1));
  EXPECT_DOUBLE_EQ(values[2], 1);
  EXPECT_NEAR(values[0], std::sin(2.0 / 3 * std::numbers::pi / 2), 1e-12);
  EXPECT_NEAR(values[4], values[0], 1e-12);
}

TEST(YoYoGenerator, TheBarGrowsToTheTurningPointAndShrinks) {
  auto lit = [](const YoYoPatternGenerator<double>& g) {
    std::int64_t count = 0;
    for (std::int64_t p = 0; p < g.pixelCount; ++p)
      count += g.pixelValue(p, clockAt(0, 1)).value() > 0 ? 1 : 0;
    return count;
  };
  auto yoYo = made<YoYoPatternGenerator<double>>(1070, 10, {{"yoYoCenter", 0.5}, {"yoYoSteepness", 0.0}});
  for (auto [t, expected] : {std::pair{0.25, 5}, {0.5, 10}, {0.75, 5}, {1.0, 0}}) {
    ASSERT_TRUE(yoYo.prepare(clockAt(t, 1)));
    EXPECT_EQ(lit(yoYo), expected) << t;
  }
  auto late = made<YoYoPatternGenerator<double>>(1070, 10, {{"yoYoCenter", 1.0}, {"yoYoSteepness", 0.0}});
  ASSERT_TRUE(late.prepare(clockAt(0.9, 1)));
  EXPECT_EQ(lit(late), 9);
  auto early = made<YoYoPatternGenerator<double>>(1070, 10, {{"yoYoCenter", 0.0}, {"yoYoSteepness", 0.0}});
  ASSERT_TRUE(early.prepare(clockAt(0, 1)));
  EXPECT_EQ(lit(early), 10);
  ASSERT_TRUE(early.prepare(beatAt(3, 0, 0, 0)));
  EXPECT_EQ(lit(early), 10) << "a beat cycle without length stands at its start";
  auto middle = made<YoYoPatternGenerator<double>>(1070, 10, {{"yoYoCenter", 0.5}});
  ASSERT_TRUE(middle.prepare(beatAt(3, 0, 0, 0)));
  EXPECT_EQ(lit(middle), 0);
  EXPECT_EQ(middle.prepare(clockAt(-0.5, 1)).error().message, "effectTime");
}

TEST(RainGenerator, DropsRunOnePixelPerStep) {
  auto rain = made<RainPatternGenerator<double>>(
      3000, 4, {{"rainLength", 2}, {"rainDistance", 2}, {"rainSmoothness", 0.0}, {"rainNoise", 0.0}});
  EXPECT_EQ(pixels(rain, clockAt(0, 4)), (std::vector<double>{1, 0, 0, 0}));
  EXPECT_EQ(pixels(rain, clockAt(1, 4)), (std::vector<double>{1, 1, 0, 0}));
  EXPECT_EQ(pixels(rain, clockAt(2, 4)), (std::vector<double>{0, 1, 1, 0}));
  EXPECT_EQ(pixels(rain, clockAt(4, 4)), (std::vector<double>{0.5, 0, 0, 1}))
      << "the next drop, the next sample";
  EXPECT_EQ(pixels(rain, clockAt(4, 0)), (std::vector<double>{0, 0, 0, 0}));
  // On the beat: a cycle of 4 steps per beat cycle.
  // A fifth into the second cycle: its drop enters at pixel 0 while the
  // tail of the first one is at pixel 3.
  EXPECT_EQ(pixels(rain, beatAt(1, 0.6, 0.5, 0.5)), (std::vector<double>{0.5, 0, 0, 1}));

  auto soft = made<RainPatternGenerator<double>>(
      3000, 1, {{"rainLength", 4}, {"rainDistance", 0}, {"rainSmoothness", 1.0}, {"rainNoise", 0.0}});
  for (double t : {0.0, 0.25, 0.5, 0.75})
    EXPECT_NEAR(soft.pixelValue(0, clockAt(t, 1)).value(), std::sin((1 - t) * std::numbers::pi / 2), 1e-12)
        << t;
  // Negative distances read as none.
  EXPECT_EQ(made<RainPatternGenerator<double>>(3000, 3, {{"rainDistance", -4}}).stepsPerPeriod,
            made<RainPatternGenerator<double>>(3000, 3, {{"rainDistance", 0}}).stepsPerPeriod);
}

TEST(MeteorGenerator, HeadsEnterEachCycleAndLeaveFadingTrails) {
  auto meteor = made<MeteorPatternGenerator<double>>(
      3005, 8, {{"meteorLength", 1}, {"meteorDistance", 3}, {"meteorTrail", 1.0}});
  ASSERT_TRUE(meteor.prepare(clockAt(0.5, 4)));
  EXPECT_EQ(pixels(meteor, clockAt(0.5, 4)), (std::vector<double>{1, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(meteor.prepare(clockAt(1.5, 4)));
  auto second = pixels(meteor, clockAt(1.5, 4));
  EXPECT_EQ(second[1], 1);
  EXPECT_GT(second[0], 0.5) << "the trail fades slowly at the longest trail";
  ASSERT_TRUE(meteor.prepare(clockAt(4.5, 4)));
  auto next = pixels(meteor, clockAt(4.5, 4));
  EXPECT_EQ(next[0], 0.5) << "a new head in the next sample";
  EXPECT_EQ(next[4], 1) << "the first head, four pixels on";

  // The same seed draws the same trails; a copy goes on as the original.
  auto a = made<MeteorPatternGenerator<double>>(3005, 16, {{"meteorTrail", 0.0}}, Array{0.0, 1.0}, 5);
  auto b = a;
  for (int frame = 0; frame < 40; ++frame) {
    ASSERT_TRUE(a.prepare(clockAt(frame * 0.05, 1)));
    ASSERT_TRUE(b.prepare(clockAt(frame * 0.05, 1)));
  }
  EXPECT_EQ(a.pixels, b.pixels);

  // Palette: heads at brightness 1 pick the last sample and fade down the palette.
  auto palette = made<MeteorPatternGenerator<double>>(
      3005, 4, {{"meteorLength", 1}, {"meteorDistance", 3}, {"meteorUseValuesAsPalette", true}});
  ASSERT_TRUE(palette.prepare(clockAt(0.5, 4)));
  EXPECT_EQ(palette.pixelValue(0, clockAt(0.5, 4)).value(), 0.5) << "brightness 1: the last sample";
  EXPECT_EQ(palette.opacities[0], 1);

  EXPECT_EQ(meteor.prepare(clockAt(1, 0)).error().message, "period");
  auto frozen = meteor;
  ASSERT_TRUE(frozen.prepare(EffectRunnerBase::ClockTiming{9, 0, 4, 4}));
  EXPECT_EQ(frozen.pixels, meteor.pixels) << "speed 0 leaves the picture alone";
}

TEST(FireGenerator, OneStepPerIntervalSparksNearTheStartAndAPaletteFromColdToHot) {
  for (auto [speed, interval] : {std::pair{1.0, 0.01}, {0.0, 0.05}, {-3.0, 0.05}, {4.0, 0.01}})
    EXPECT_DOUBLE_EQ(made<FirePatternGenerator<double>>(4000, 3, {{"fireSpeed", speed}}).interval, interval)
        << speed;
  EXPECT_EQ(made<FirePatternGenerator<double>>(4000, 3, {{"fireCooling", -5.0}}).cooling, 35)
      << "cooling below the editor's range";

  // Always sparking, twenty cells: heat appears only in the first seven
  // cells on the first step and drifts on from there.
  auto fire = made<FirePatternGenerator<double>>(4000, 20, {{"fireSparking", 1.0}, {"fireSpeed", 1.0}},
                                                 Array{0.0, 1.0}, 11);
  int sparksSeen = 0;
  for (int frame = 1; frame <= 200; ++frame) {
    auto before = fire.heat;
    ASSERT_TRUE(fire.prepare(clockAt(frame * 0.01 + 0.001, 1)));
    for (double cell : fire.heat) ASSERT_TRUE(cell >= 0 && cell <= 1);
    for (std::size_t i = 0; i < 2; ++i)
      if (fire.heat[i] > before[i]) ++sparksSeen;
  }
  EXPECT_GT(sparksSeen, 0);
  // A frame inside the same interval changes nothing.
  auto held = fire.heat;
  ASSERT_TRUE(fire.prepare(clockAt(2.0 + 0.005, 1)));
  EXPECT_EQ(fire.heat, held);
  EXPECT_EQ(fire.prepare(beatAt(1)).error(), PatternGeneratorError::unexpectedTimingParameter());

  // The palette: black, red, yellow, white as four intensity levels.
  auto palette = made<FirePatternGenerator<double>>(4000, 1, {}, Array{0.0, 0.25, 0.5, 1.0});
  palette.heat[0] = 0.5;
  EXPECT_DOUBLE_EQ(palette.pixelValue(0, clockAt(0, 1)).value(), 0.5) << "the third sample, not yet blended";
  auto single = made<FirePatternGenerator<double>>(4000, 1, {}, Array{0.7});
  single.heat[0] = 0.9;
  EXPECT_DOUBLE_EQ(single.pixelValue(0, clockAt(0, 1)).value(), 0.7);
  // Two cells: nothing drifts.
  auto two = made<FirePatternGenerator<double>>(4000, 2, {{"fireSparking", 0.0}, {"fireCooling", 0.0}});
  two.heat = {0.2, 0.9};
  two.simulateStep();
  const double most = (35.0 * 10 / 2 + 2) / 255;
  EXPECT_LE(two.heat[0], 0.2);
  EXPECT_LE(two.heat[1], 0.9) << "no drift into cell 1";
  EXPECT_GE(two.heat[1], 0.9 - most);
}

TEST(SparkleGenerator, SparklesLiveTheirLifetimeAndTakeTheSamplesInTurn) {
  auto sparkle = made<SparklePatternGenerator<double>>(3010, 12,
                                                       {{"sparkleInterval", 1.0},
                                                        {"sparkleLifetime", 2.5},
                                                        {"sparkleSmoothness", 0.4},
                                                        {"sparkleNoise", 0.0},
                                                        {"sparkleUseValuesAsPalette", false}},
                                                       Array{0.0, 1.0, 0.5}, 3);
  EXPECT_EQ(sparkle.maxVisibleSparkles, 4);
  std::vector<std::int64_t> sampleIndexes;
  for (double t : {0.0, 1.0, 2.0, 3.0, 4.0}) {
    ASSERT_TRUE(sparkle.prepare(clockAt(t, 1)));
    EXPECT_LE(sparkle.sparkles.size(), 3u);
    sampleIndexes.push_back(sparkle.sparkles.back().sampleIndex);
  }
  EXPECT_EQ(sampleIndexes, (std::vector<std::int64_t>{1, 2, 1, 2, 1}));
  ASSERT_TRUE(sparkle.prepare(clockAt(6.4, 1)));
  EXPECT_EQ(sparkle.sparkles.front().birthTime, 4.0) << "born at 4 s, alive until 6.5 s";
  ASSERT_TRUE(sparkle.prepare(clockAt(6.5, 1)));
  EXPECT_EQ(sparkle.sparkles.front().birthTime, 6.4)
      << "the one of 4 s is gone, none born in the same interval";

  // Fully lit for 60 % of the lifetime, 0.75 at 80 %.
  const auto& youngest = sparkle.sparkles.back();
  const double peak = sparkle.samples[static_cast<std::size_t>(youngest.sampleIndex)];
  auto single = sparkle;
  single.sparkles = {youngest};
  EXPECT_DOUBLE_EQ(single.pixelValue(youngest.location, clockAt(youngest.birthTime + 1.0, 1)).value(), peak);
  EXPECT_NEAR(single.pixelValue(youngest.location, clockAt(youngest.birthTime + 2.0, 1)).value(), 0.75 * peak,
              1e-12);
  EXPECT_EQ(single.pixelValue(youngest.location, beatAt(1)).error(),
            PatternGeneratorError::unexpectedTimingParameter());
  // In palette mode the brightness picks from the samples: 0.75 of the way
  // is the last band.
  single.useSamplesAsPalette = true;
  EXPECT_DOUBLE_EQ(single.pixelValue(youngest.location, clockAt(youngest.birthTime + 2.0, 1)).value(), 0.5);
  // Near its end (age 0.98) the brightness is 0.0975: 0.2925 of the way
  // from the first sample to the second.
  EXPECT_NEAR(single.pixelValue(youngest.location, clockAt(youngest.birthTime + 2.45, 1)).value(), 0.2925,
              1e-9);

  // A restart clears them all.
  ASSERT_TRUE(sparkle.prepare(clockAt(0.2, 1)));
  EXPECT_EQ(sparkle.sparkles.size(), 1u);
  EXPECT_EQ(sparkle.sparkles.front().birthTime, 0.2);
  EXPECT_EQ(sparkle.prepare(clockAt(-1, 1)).error().message, "effectTime");

  // Intervals and lifetimes at or below 0 read as the editor's least, 0.1 s.
  auto tight =
      made<SparklePatternGenerator<double>>(3010, 3, {{"sparkleInterval", 0.0}, {"sparkleLifetime", -2.0}});
  EXPECT_EQ(tight.interval, 0.1);
  EXPECT_EQ(tight.lifetime, 0.1);
}

TEST(JellyfishGenerator, BlobsEnterAtRandomSpeedsAndSizesAndPulse) {
  for (auto [speed, low, high, cycle] : {std::tuple{1.0, 2.5, 15.0, 8.0}, {0.0, 0.25, 1.5, 18.0}}) {
    auto g = made<JellyfishPatternGenerator<double>>(4500, 100, {{"jellyfishSpeed", speed}});
    EXPECT_NEAR(g.minSpeed, low, 1e-12);
    EXPECT_NEAR(g.maxSpeed, high, 1e-12);
    EXPECT_NEAR(g.sizeDuration, cycle, 1e-12);
  }
  auto g = made<JellyfishPatternGenerator<double>>(4500, 90,
                                                   {{"jellyfishSize", 0.5},
                                                    {"jellyfishCount", 3},
                                                    {"jellyfishSpeed", 1.0},
                                                    {"jellyfishSmoothness", 0.0},
                                                    {"jellyfishUseValuesAsPalette", false}});
  EXPECT_EQ(g.maxSize, 60);
  ASSERT_TRUE(g.prepare(clockAt(2, 1)));
  std::vector<std::int64_t> indexes;
  for (const auto& j : g.jellyfish) {
    indexes.push_back(j.sampleIndex);
    EXPECT_GE(j.size, 18);
    EXPECT_LT(j.size, 60);
    EXPECT_GE(j.speed, g.minSpeed);
    EXPECT_LT(j.speed, g.maxSpeed);
    EXPECT_EQ(j.position, -30) << "enters at the entry point";
    EXPECT_EQ(j.birthTime, 2);
  }
  EXPECT_EQ(indexes, (std::vector<std::int64_t>{1, 2, 1}));
  // Jellyfish 0 at a quarter of its pulse (2 s of 8) is at full size.
  EXPECT_NEAR(g.jellyfish[0].absoluteSize, g.jellyfish[0].size, 1e-9);
  // It has left past the exit after (120 + 30) / speed seconds and comes back.
  const double leaves = 2 + 150 / g.jellyfish[0].speed;
  ASSERT_TRUE(g.prepare(clockAt(leaves + 0.001, 1)));
  EXPECT_EQ(g.jellyfish[0].speed, 0);
  ASSERT_TRUE(g.prepare(clockAt(leaves + 0.002, 1)));
  EXPECT_GT(g.jellyfish[0].speed, 0);
  EXPECT_EQ(g.prepare(beatAt(1)).error(), PatternGeneratorError::unexpectedTimingParameter());

  for (std::int64_t count : {0, -4}) {
    auto none = made<JellyfishPatternGenerator<double>>(4500, 5, {{"jellyfishCount", count}});
    ASSERT_TRUE(none.prepare(clockAt(1, 1)));
    EXPECT_EQ(pixels(none, clockAt(1, 1)), (std::vector<double>(5, 0.0))) << count;
  }
}

TEST(SnakesGenerator, SnakesEnterWhenThereIsRoomAndLeaveAtTheEnd) {
  auto snakes = made<SnakesPatternGenerator<double>>(5000, 10,
                                                     {{"snakesMinLength", 3},
                                                      {"snakesMaxLength", 3},
                                                      {"snakesMinDistance", 2},
                                                      {"snakesMaxDistance", 2},
                                                      {"snakesSmoothness", 0.0},
                                                      {"snakesSpeed", 0.0}});
  EXPECT_EQ(snakes.advancementInterval, 1);
  EXPECT_DOUBLE_EQ(made<SnakesPatternGenerator<double>>(5000, 10, {{"snakesSpeed", 1.0}}).advancementInterval,
                   1.0 / 400);
  ASSERT_TRUE(snakes.prepare(clockAt(1.5, 1)));
  EXPECT_EQ(pixels(snakes, clockAt(1.5, 1)), (std::vector<double>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  for (int step = 2; step <= 5; ++step) ASSERT_TRUE(snakes.prepare(clockAt(step, 1)));
  EXPECT_EQ(snakes.snakes.size(), 2u);
  EXPECT_EQ(pixels(snakes, clockAt(5, 1)), (std::vector<double>{0.5, 0, 0, 1, 1, 1, 0, 0, 0, 0}));
  ASSERT_TRUE(snakes.prepare(clockAt(5.9, 1)));
  EXPECT_EQ(snakes.oldestSnakeHead, 5) << "one step per interval";
  for (int step = 6; step <= 11; ++step) ASSERT_TRUE(snakes.prepare(clockAt(step, 1)));
  EXPECT_EQ(snakes.snakes.front().sampleIndex, 0);
  ASSERT_TRUE(snakes.prepare(clockAt(12, 1)));
  EXPECT_EQ(snakes.snakes.front().sampleIndex, 1) << "the first snake has left";
  EXPECT_EQ(snakes.prepare(clockAt(-1, 1)).error().message, "effectTime");

  struct Case {
    EffectParameters parameters;
    const char* name;
  };
  for (const auto& c : {Case{{{"snakesMinLength", 0}}, "snakesMinLength"},
                        Case{{{"snakesMinLength", 4}, {"snakesMaxLength", 2}}, "snakesMaxLength"},
                        Case{{{"snakesMinDistance", -1}}, "snakesMinDistance"},
                        Case{{{"snakesMinDistance", 3}, {"snakesMaxDistance", 1}}, "snakesMaxDistance"}}) {
    auto bad = SnakesPatternGenerator<double>::make(10, *patternEffect(5000, {0.0, 1.0}, c.parameters), {});
    ASSERT_FALSE(bad) << c.name;
    EXPECT_EQ(bad.error().message, c.name);
  }
}

}  // namespace pattern_generator_tests
