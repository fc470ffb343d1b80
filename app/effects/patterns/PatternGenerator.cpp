#include "app/effects/patterns/PatternGenerator.h"

#include "TarnovelBase/ZQExtendedColor.h"
#include "app/effects/runtime/EffectParameterDefaults.h"
#include "app/effects/runtime/FanningEffectRunner.h"
#include "app/effects/runtime/PatternKinds.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnovel {

std::string PatternGeneratorError::description() const {
  switch (kind) {
    case Kind::generic:
      return message;
    case Kind::badParameter:
      return fmt::format("Bad parameter: {}={}.", message, value);
    case Kind::unexpectedTimingParameter:
      return "Unexpected timing parameter.";
  }
  return message;
}

std::string describePatternSetupError(const PatternSetupError& error) {
  if (const auto* generator = std::get_if<PatternGeneratorError>(&error)) return generator->description();
  return std::get<TarnovelError>(error).text().value_or("Internal inconsistency.");
}

ExtendedComponentColor summedSample(const ExtendedComponentColor& a, const ExtendedComponentColor& b) {
  const auto x = a.componentColor.convertedToRGB();
  const auto y = b.componentColor.convertedToRGB();
  auto screen = [&](int i) { return 1 - (1 - x[i]) * (1 - y[i]); };
  return ExtendedComponentColor(ComponentColor::rgb(screen(0), screen(1), screen(2)),
                                a.coolWhite + b.coolWhite, a.warmWhite + b.warmWhite, a.amber + b.amber,
                                a.lime + b.lime, a.ultraviolet + b.ultraviolet,
                                a.colorTemperature + b.colorTemperature,
                                a.greenSaturation + b.greenSaturation, a.xfadeToColor + b.xfadeToColor);
}

double easingValue(int kind, double x) {
  constexpr double pi = std::numbers::pi;
  switch (kind) {
    case 1:
      return std::sin((x - 1) * pi / 2) + 1;
    case 2:
      return std::sin(x * pi / 2);
    case 3:
      return (std::sin(x * pi - pi / 2) + 1) / 2;
    case 4:
      return x * x;
    case 5:
      return -x * (x - 2);
    case 6:
      return x < 0.5 ? 2 * x * x : 4 * x - 2 * x * x - 1;
    case 7:
      return x * x * x;
    case 8:
      return (x - 1) * (x - 1) * (x - 1) + 1;
    case 9:
      return x < 0.5 ? 4 * x * x * x : 0.5 * std::pow(2 * x - 2, 3) + 1;
    default:
      return x;
  }
}

double uniformSample(SeedableRandomNumberGenerator& random, double low, double high) {
  // 53 random bits over [0, 1], both ends reachable.
  const double unit = static_cast<double>(random.next() >> 11) / static_cast<double>((1ULL << 53) - 1);
  return low + (high - low) * unit;
}

template <class S>
S sampleAtFraction(const std::vector<S>& samples, double x, bool interpolate) {
  const auto n = static_cast<std::int64_t>(samples.size());
  if (n == 0) return S{};
  if (!std::isfinite(x)) x = 0;
  const double scaled = static_cast<double>(n) * x;
  const auto i = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(scaled)), 0, n - 1);
  const auto& sample = samples[static_cast<std::size_t>(i)];
  if (interpolate && i < n - 1)
    return blendedSample(sample, samples[static_cast<std::size_t>(i + 1)], scaled - std::floor(scaled));
  return sample;
}

double edgeOpacity(int easingKind, double x, double smoothness, double noise,
                   SeedableRandomNumberGenerator& random) {
  if (1 - smoothness > x) return 1;
  // The very edge of a shape without a soft part: nothing to ease.
  if (!(smoothness > 0)) return 0;
  const double v = easingValue(easingKind, (1 - x) / smoothness);
  if (!(noise > 0)) return v;
  const double m = 1 - v;
  const double w = 1 - uniformSample(random, m / 3, m);
  return noise >= 1 ? w : w * noise + v * (1 - noise);
}

// ---- Parameters

namespace {

std::optional<double> sampleFrom(const platform::ArchiveValue& value, const double*) {
  return effectNumberValue(value);
}

std::optional<ExtendedComponentColor> sampleFrom(const platform::ArchiveValue& value,
                                                 const ExtendedComponentColor*) {
  return effectColorValue(value);
}

}  // namespace

template <class S>
std::expected<std::vector<S>, PatternGeneratorError> readPatternSamples(const Effect& effect) {
  auto value = effectParameterValue(effect, "values");
  const platform::ArchiveValue::Array* list = value ? value->arrayValue() : nullptr;
  if (!list)
    return std::unexpected(
        PatternGeneratorError::badParameter("values", value ? value->debugDescription() : "nil"));
  std::vector<S> samples;
  samples.reserve(list->size());
  for (const auto& element : *list) {
    auto sample = sampleFrom(element, static_cast<const S*>(nullptr));
    if (!sample)
      return std::unexpected(PatternGeneratorError::badParameter("values", value->debugDescription()));
    samples.push_back(*sample);
  }
  return samples;
}

namespace {

// The checks every generator makes first: the samples, then the pixel count,
// then the least number of samples.
template <class S>
std::expected<std::vector<S>, PatternGeneratorError> commonChecks(std::int64_t pixelCount,
                                                                  const Effect& effect,
                                                                  std::size_t leastSamples) {
  auto samples = readPatternSamples<S>(effect);
  if (pixelCount < 1)
    return std::unexpected(PatternGeneratorError::badParameter("pixelCount", std::to_string(pixelCount)));
  if (!samples) return std::unexpected(samples.error());
  if (samples->size() < leastSamples) {
    auto value = effectParameterValue(effect, "values");
    return std::unexpected(
        PatternGeneratorError::badParameter("values", value ? value->debugDescription() : "nil"));
  }
  return samples;
}

double finiteOrZero(double x) {
  return std::isfinite(x) ? x : 0;
}

// The first sample is the background, the others the foregrounds in turn.
template <class G>
void splitBackground(G& generator) {
  generator.bgSample = generator.samples.front();
  generator.fgSamples.assign(generator.samples.begin() + 1, generator.samples.end());
}

std::int64_t floorModulo(std::int64_t a, std::int64_t b) {
  const std::int64_t r = a % b;
  return r < 0 ? r + b : r;
}

}  // namespace

// ---- Chase

template <class S>
std::expected<ChasePatternGenerator<S>, PatternGeneratorError> ChasePatternGenerator<S>::make(
    std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction& modifierValue,
    std::uint64_t) {
  auto samples = commonChecks<S>(pixelCount, effect, 1);
  if (!samples) return std::unexpected(samples.error());
  ChasePatternGenerator generator;
  generator.pixelCount = pixelCount;
  generator.samples = std::move(*samples);
  generator.phase = finiteOrZero(patternDoubleParameter(effect, "phase"));
  const double offset = modifierValue ? modifierValue(Modifier::timeOffset) : 0;
  generator.shift = finiteOrZero(patternDoubleParameter(effect, "chaseShift") + offset);
  generator.delay = finiteOrZero(patternDoubleParameter(effect, "chaseDelay"));
  generator.smoothness = finiteOrZero(patternDoubleParameter(effect, "chaseSmoothness"));
  const auto steps = patternIntegerParameter(effect, "chaseStepsPerValue");
  if (steps < 1)
    return std::unexpected(PatternGeneratorError::badParameter("chaseStepsPerValue", std::to_string(steps)));
  // A step count no pattern needs, kept from overflowing the period.
  generator.stepsPerSample = std::min<std::int64_t>(steps, std::int64_t{1} << 32);
  generator.stepsPerPeriod = generator.stepsPerSample * static_cast<std::int64_t>(generator.samples.size());
  return generator;
}

template <class S>
std::expected<S, PatternGeneratorError> ChasePatternGenerator<S>::pixelValue(
    std::int64_t pixel, const PatternTiming& timing) const {
  std::int64_t step = 0;
  double progress = 0;
  if (const auto* clock = std::get_if<EffectRunnerBase::ClockTiming>(&timing)) {
    double t = finiteOrZero(clock->effectTime);
    double period = finiteOrZero(clock->period);
    if (period == 0) {
      t = 0;
      period = 1;
    }
    const double f = period / static_cast<double>(stepsPerPeriod);
    const auto p = static_cast<double>(pixel);
    double g = t + phase * period - shift * p * f;
    // Whole periods added until g is not negative, in one step.
    if (g < 0) {
      g = std::fmod(g, period);
      if (g < 0) g += period;
    }
    g -= p * delay * f;
    if (!(g >= 0)) g = 0;
    const double steps = std::floor(g / f);
    step = floorModulo(static_cast<std::int64_t>(std::fmod(steps, static_cast<double>(stepsPerPeriod))),
                       stepsPerPeriod);
    progress = std::fmod(g, f) / f;
  } else {
    const auto& beat = std::get<EffectRunnerBase::BeatTiming>(timing);
    const auto counter =
        static_cast<std::int64_t>(beat.periodCounter % static_cast<std::uint64_t>(stepsPerPeriod));
    step = floorModulo(counter - floorModulo(pixel, stepsPerPeriod), stepsPerPeriod);
    progress =
        beat.period > 0 ? std::clamp((beat.effectTime - beat.periodStartTime) / beat.period, 0.0, 1.0) : 0;
  }
  if (!std::isfinite(progress)) progress = 0;
  const auto k = static_cast<std::size_t>(step / stepsPerSample);
  const double x =
      (static_cast<double>(step % stepsPerSample) + progress) / static_cast<double>(stepsPerSample);
  if (smoothness > x) {
    const auto& previous = k == 0 ? samples.back() : samples[k - 1];
    const double w = (std::sin(x / smoothness * std::numbers::pi - std::numbers::pi / 2) + 1) / 2;
    return blendedSample(previous, samples[k], w);
  }
  return samples[k];
}

// ---- Fill

template <class S>
std::expected<FillPatternGenerator<S>, PatternGeneratorError> FillPatternGenerator<S>::make(
    std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction&, std::uint64_t) {
  auto samples = commonChecks<S>(pixelCount, effect, 2);
  if (!samples) return std::unexpected(samples.error());
  // A cycle of N(N+1)/2 steps; a pixel count whose cycle cannot be counted is
  // not a pixel count an effect has.
  if (pixelCount > (std::int64_t{1} << 31))
    return std::unexpected(PatternGeneratorError::badParameter("pixelCount", std::to_string(pixelCount)));
  FillPatternGenerator generator;
  generator.pixelCount = pixelCount;
  generator.samples = std::move(*samples);
  splitBackground(generator);
  generator.stepsPerPeriod = pixelCount * (pixelCount + 1) / 2;
  return generator;
}

template <class S>
std::expected<void, PatternGeneratorError> FillPatternGenerator<S>::prepare(const PatternTiming& timing) {
  const auto* clock = std::get_if<EffectRunnerBase::ClockTiming>(&timing);
  if (!clock) return std::unexpected(PatternGeneratorError::unexpectedTimingParameter());
  const double t = clock->effectTime;
  if (t < 0) return std::unexpected(PatternGeneratorError::badParameter("effectTime", fmt::format("{}", t)));
  const double period = clock->period;
  if (!(period > 0) || !std::isfinite(t) || !std::isfinite(period)) {
    curSampleIndex = 0;
    curStep = 0;
    return {};
  }
  const auto foregrounds = static_cast<double>(fgSamples.size());
  curSampleIndex = static_cast<std::int64_t>(std::fmod(std::floor(t / period), foregrounds));
  const double stepLength = period / static_cast<double>(stepsPerPeriod);
  curStep =
      static_cast<std::int64_t>(std::fmod(std::floor(t / stepLength), static_cast<double>(stepsPerPeriod)));
  return {};
}

template <class S>
bool FillPatternGenerator<S>::isLit(std::int64_t pixel) const {
  std::int64_t width = pixelCount;
  std::int64_t start = 0;
  while (width > 0 && curStep >= start + width) {
    start += width;
    --width;
  }
  return curStep - start == pixel || pixel >= width;
}

template <class S>
std::expected<S, PatternGeneratorError> FillPatternGenerator<S>::pixelValue(std::int64_t pixel,
                                                                            const PatternTiming&) const {
  return isLit(pixel) ? fgSamples[static_cast<std::size_t>(curSampleIndex)] : bgSample;
}

// ---- Scanner

namespace {

// Whole-number parameters of sizes, brought into lo...hi.
std::int64_t clampedInteger(const Effect& effect, std::string_view key, std::int64_t lo, std::int64_t hi) {
  return std::clamp(patternIntegerParameter(effect, key), lo, std::max(lo, hi));
}

// Effect time, period, period counter and period start of either timing.
struct TimingValues {
  bool isBeat = false;
  double effectTime = 0;
  double period = 0;
  double speed = 1;
  std::uint64_t periodCounter = 0;
  double periodStartTime = 0;
};

TimingValues timingValues(const PatternTiming& timing) {
  if (const auto* clock = std::get_if<EffectRunnerBase::ClockTiming>(&timing))
    return {false, finiteOrZero(clock->effectTime), finiteOrZero(clock->period), clock->speed, 0, 0};
  const auto& beat = std::get<EffectRunnerBase::BeatTiming>(timing);
  return {true,
          finiteOrZero(beat.effectTime),
          finiteOrZero(beat.period),
          1,
          beat.periodCounter,
          finiteOrZero(beat.periodStartTime)};
}

std::int64_t wholeModulo(double value, std::int64_t modulus) {
  if (!std::isfinite(value)) return 0;
  const double r = std::fmod(std::floor(value), static_cast<double>(modulus));
  return floorModulo(static_cast<std::int64_t>(r), modulus);
}

// Spacings of at least one pixel.
std::int64_t distanceParameter(const Effect& effect, std::string_view key) {
  return std::clamp<std::int64_t>(patternIntegerParameter(effect, key), 0, std::int64_t{1} << 31);
}

}  // namespace

template <class S>
std::expected<ScannerPatternGenerator<S>, PatternGeneratorError> ScannerPatternGenerator<S>::make(
    std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction&, std::uint64_t seed) {
  auto samples = commonChecks<S>(pixelCount, effect, 2);
  if (!samples) return std::unexpected(samples.error());
  ScannerPatternGenerator g;
  g.pixelCount = pixelCount;
  g.samples = std::move(*samples);
  splitBackground(g);
  g.phase = finiteOrZero(patternDoubleParameter(effect, "phase"));
  g.length = clampedInteger(effect, "scannerLength", 1, pixelCount);
  g.overshoot = clampedInteger(effect, "scannerOvershoot", 0, pixelCount);
  g.smoothness = finiteOrZero(patternDoubleParameter(effect, "scannerSmoothness"));
  g.noise = finiteOrZero(patternDoubleParameter(effect, "scannerNoise"));
  g.stepsPerPeriod = std::max<std::int64_t>(1, 2 * (pixelCount + 2 * g.overshoot - g.length));
  g.random = SeedableRandomNumberGenerator(seed);
  return g;
}

template <class S>
std::expected<void, PatternGeneratorError> ScannerPatternGenerator<S>::prepare(const PatternTiming& timing) {
  const auto v = timingValues(timing);
  if (v.effectTime < 0)
    return std::unexpected(
        PatternGeneratorError::badParameter("effectTime", fmt::format("{}", v.effectTime)));
  const auto foregrounds = static_cast<std::int64_t>(fgSamples.size());
  std::int64_t sampleIndex = 0;
  std::int64_t step = 0;
  if (v.period > 0) {
    if (!v.isBeat) {
      const double t = v.effectTime + phase * v.period;
      sampleIndex = wholeModulo(t / (v.period / 2), foregrounds);
      step = wholeModulo(t / (v.period / static_cast<double>(stepsPerPeriod)), stepsPerPeriod);
    } else {
      sampleIndex = static_cast<std::int64_t>(v.periodCounter % static_cast<std::uint64_t>(foregrounds));
      const double within =
          static_cast<double>(v.periodCounter % 2) * v.period + (v.effectTime - v.periodStartTime);
      step = wholeModulo(within / (2 * v.period / static_cast<double>(stepsPerPeriod)), stepsPerPeriod);
    }
  }
  curSampleIndex = sampleIndex;
  curStep = step;
  const std::int64_t half = stepsPerPeriod / 2;
  x = curStep < half ? curStep - overshoot : pixelCount + overshoot + half - length - curStep;
  return {};
}

template <class S>
std::expected<S, PatternGeneratorError> ScannerPatternGenerator<S>::pixelValue(std::int64_t p,
                                                                               const PatternTiming&) const {
  if (p < x || p >= x + length) return bgSample;
  const auto& foreground = fgSamples[static_cast<std::size_t>(curSampleIndex)];
  if (smoothness == 0 || length == 1) return foreground;
  const double d =
      std::abs(static_cast<double>(x) + static_cast<double>(length - 1) / 2 - static_cast<double>(p)) /
      static_cast<double>(length / 2 + 1);
  return blendedSample(bgSample, foreground, edgeOpacity(kEaseOutSine, d, smoothness, noise, random));
}

// ---- Yo-yo

template <class S>
std::expected<YoYoPatternGenerator<S>, PatternGeneratorError> YoYoPatternGenerator<S>::make(
    std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction&, std::uint64_t) {
  auto samples = commonChecks<S>(pixelCount, effect, 2);
  if (!samples) return std::unexpected(samples.error());
  YoYoPatternGenerator g;
  g.pixelCount = pixelCount;
  g.samples = std::move(*samples);
  splitBackground(g);
  g.phase = finiteOrZero(patternDoubleParameter(effect, "phase"));
  g.center = std::clamp(finiteOrZero(patternDoubleParameter(effect, "yoYoCenter")), 0.0, 1.0);
  g.exponent = 4 * finiteOrZero(patternDoubleParameter(effect, "yoYoSteepness")) + 1;
  g.stepsPerPeriod = pixelCount;
  return g;
}

template <class S>
std::expected<void, PatternGeneratorError> YoYoPatternGenerator<S>::prepare(const PatternTiming& timing) {
  const auto v = timingValues(timing);
  const auto foregrounds = static_cast<std::int64_t>(fgSamples.size());
  if (v.isBeat) {
    curSampleIndex = static_cast<std::int64_t>(v.periodCounter % static_cast<std::uint64_t>(foregrounds));
    // A beat cycle without length shows the background.
    curPeriodFraction = v.period > 0 ? (v.effectTime - v.periodStartTime) / v.period : 0;
    if (!std::isfinite(curPeriodFraction)) curPeriodFraction = 0;
    return {};
  }
  if (v.effectTime < 0)
    return std::unexpected(
        PatternGeneratorError::badParameter("effectTime", fmt::format("{}", v.effectTime)));
  if (!(v.period > 0)) {
    curSampleIndex = 0;
    curPeriodFraction = 0;
    return {};
  }
  const double t = v.effectTime + phase * v.period;
  curSampleIndex = wholeModulo(t / v.period, foregrounds);
  double within = std::fmod(t, v.period);
  if (within < 0) within += v.period;
  curPeriodFraction = within / v.period;
  return {};
}

template <class S>
std::expected<S, PatternGeneratorError> YoYoPatternGenerator<S>::pixelValue(std::int64_t p,
                                                                            const PatternTiming&) const {
  const double a = curPeriodFraction;
  const double b = center;
  const double r = a < b ? a / b : 1 - (a - b) / (1 - b);
  const double e = std::round(static_cast<double>(pixelCount) * std::pow(r, exponent));
  const double edge = std::isfinite(e) && std::abs(e) < 9.0e18 ? e : 0;
  return static_cast<double>(p) < edge ? fgSamples[static_cast<std::size_t>(curSampleIndex)] : bgSample;
}

// ---- Rain

template <class S>
std::expected<RainPatternGenerator<S>, PatternGeneratorError> RainPatternGenerator<S>::make(
    std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction&, std::uint64_t seed) {
  auto samples = commonChecks<S>(pixelCount, effect, 2);
  if (!samples) return std::unexpected(samples.error());
  RainPatternGenerator g;
  g.pixelCount = pixelCount;
  g.samples = std::move(*samples);
  splitBackground(g);
  g.phase = finiteOrZero(patternDoubleParameter(effect, "phase"));
  g.length = clampedInteger(effect, "rainLength", 1, std::int64_t{1} << 31);
  g.distance = distanceParameter(effect, "rainDistance");
  g.smoothness = finiteOrZero(patternDoubleParameter(effect, "rainSmoothness"));
  g.noise = finiteOrZero(patternDoubleParameter(effect, "rainNoise"));
  g.stepsPerPeriod = g.length + g.distance;
  g.random = SeedableRandomNumberGenerator(seed);
  return g;
}

template <class S>
std::expected<S, PatternGeneratorError> RainPatternGenerator<S>::pixelValue(
    std::int64_t p, const PatternTiming& timing) const {
  const auto v = timingValues(timing);
  const double steps = static_cast<double>(stepsPerPeriod);
  const auto foregrounds = static_cast<std::int64_t>(fgSamples.size());
  const auto pixel = static_cast<double>(p);
  std::int64_t k = 0;
  double e = 0;
  if (!(v.period > 0)) return bgSample;
  if (!v.isBeat) {
    const double g = v.effectTime + phase * v.period - pixel * (v.period / steps);
    if (g < 0) return bgSample;
    k = wholeModulo(g / v.period, foregrounds);
    e = std::fmod(g, v.period) / v.period;
  } else {
    const double c = v.effectTime - pixel * v.period / steps;
    if (c < 0) return bgSample;
    const double h = std::ceil((v.periodStartTime - c) / v.period);
    const double cycle = std::max(0.0, static_cast<double>(v.periodCounter) - h);
    k = wholeModulo(cycle, foregrounds);
    e = (c - std::min(c, v.periodStartTime - h * v.period)) / v.period;
  }
  const double o = static_cast<double>(length) / steps;
  if (!(e < o)) return bgSample;
  const double opacity = edgeOpacity(kEaseOutSine, e / o, smoothness, noise, random);
  return blendedSample(bgSample, fgSamples[static_cast<std::size_t>(k)], opacity);
}

// ---- Meteor

template <class S>
std::expected<MeteorPatternGenerator<S>, PatternGeneratorError> MeteorPatternGenerator<S>::make(
    std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction&, std::uint64_t seed) {
  auto samples = commonChecks<S>(pixelCount, effect, 2);
  if (!samples) return std::unexpected(samples.error());
  MeteorPatternGenerator g;
  g.pixelCount = pixelCount;
  g.samples = std::move(*samples);
  splitBackground(g);
  g.phase = finiteOrZero(patternDoubleParameter(effect, "phase"));
  g.length = clampedInteger(effect, "meteorLength", 1, std::int64_t{1} << 31);
  g.distance = distanceParameter(effect, "meteorDistance");
  g.decay = std::clamp(1 - patternDoubleParameter(effect, "meteorTrail", 0), 0.0, 1.0);
  g.useSamplesAsPalette = patternBoolParameter(effect, "meteorUseValuesAsPalette");
  if (g.useSamplesAsPalette)
    g.opacities.assign(static_cast<std::size_t>(pixelCount), 0.0);
  else
    g.pixels.assign(static_cast<std::size_t>(pixelCount), g.bgSample);
  g.random = SeedableRandomNumberGenerator(seed);
  return g;
}

template <class S>
std::expected<void, PatternGeneratorError> MeteorPatternGenerator<S>::prepare(const PatternTiming& timing) {
  const auto v = timingValues(timing);
  if (v.effectTime < 0)
    return std::unexpected(
        PatternGeneratorError::badParameter("effectTime", fmt::format("{}", v.effectTime)));
  const std::int64_t spacing = length + distance;
  double cycle = 0;
  double within = 0;
  double cycleLength = 0;
  if (v.isBeat) {
    if (!(v.period > 0)) return {};
    cycle = v.periodStartTime >= 0 ? std::floor(v.periodStartTime / v.period) : -1;
    within = v.effectTime - v.periodStartTime;
    cycleLength = v.period;
  } else {
    if (!(v.period > 0))
      return std::unexpected(PatternGeneratorError::badParameter("period", fmt::format("{}", v.period)));
    if (v.speed == 0) return {};
    const double t = v.effectTime + phase * v.period;
    cycle = std::floor(t / v.period);
    within = std::fmod(t, v.period);
    if (within < 0) within += v.period;
    cycleLength = v.period;
  }
  const auto c = static_cast<double>(spacing);
  const double r = std::floor(c * within / cycleLength);
  const auto n = static_cast<std::int64_t>(std::isfinite(r) ? r : 0) - spacing + 1;
  const auto foregrounds = static_cast<std::int64_t>(fgSamples.size());
  const std::int64_t k =
      std::isfinite(cycle) ? static_cast<std::int64_t>(std::clamp(cycle, -1.0, 9.0e18)) : -1;
  const std::int64_t s = k >= 0 ? k % foregrounds : 0;

  // Trails fade at random, pixel by pixel.
  const auto chance = static_cast<std::uint64_t>(std::floor(decay * decay * 95 + 5));
  const double f = decay * decay * 0.4 + 0.1;
  for (std::int64_t i = 0; i < pixelCount; ++i) {
    if (random.nextBelow(1000) >= chance) continue;
    const auto index = static_cast<std::size_t>(i);
    if (useSamplesAsPalette)
      opacities[index] = f >= 1 ? 0 : opacities[index] * (1 - f);
    else
      pixels[index] = blendedSample(pixels[index], bgSample, f);
  }
  if (k < 0) return {};
  for (std::int64_t i = 0; i < pixelCount; ++i) {
    const std::int64_t q = i - n;
    const std::int64_t g = q / spacing;
    const std::int64_t h = q % spacing;
    if (g > k || h < distance) continue;
    const auto index = static_cast<std::size_t>(i);
    if (useSamplesAsPalette)
      opacities[index] = 1;
    else
      pixels[index] = fgSamples[static_cast<std::size_t>(floorModulo(s - g, foregrounds))];
  }
  return {};
}

template <class S>
std::expected<S, PatternGeneratorError> MeteorPatternGenerator<S>::pixelValue(std::int64_t p,
                                                                              const PatternTiming&) const {
  const auto index = static_cast<std::size_t>(p);
  if (useSamplesAsPalette) return sampleAtFraction(samples, opacities[index], true);
  return pixels[index];
}

// ---- Fire

template <class S>
std::expected<FirePatternGenerator<S>, PatternGeneratorError> FirePatternGenerator<S>::make(
    std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction&, std::uint64_t seed) {
  auto samples = commonChecks<S>(pixelCount, effect, 1);
  if (!samples) return std::unexpected(samples.error());
  FirePatternGenerator g;
  g.pixelCount = pixelCount;
  g.samples = std::move(*samples);
  // The editor's ranges (0...1) keep the interval and the cooling positive.
  auto fraction = [&](std::string_view key, double fallback) {
    return std::clamp(patternDoubleParameter(effect, key, fallback), 0.0, 1.0);
  };
  g.interval = (1 - fraction("fireSpeed", 0)) * 0.04 + 0.01;
  g.cooling = fraction("fireCooling", 0) * 75 + 35;
  g.sparking = fraction("fireSparking", 0) * 150 + 50;
  g.heat.assign(static_cast<std::size_t>(pixelCount), 0.0);
  g.random = SeedableRandomNumberGenerator(seed);
  return g;
}

template <class S>
void FirePatternGenerator<S>::simulateStep() {
  const auto n = static_cast<std::size_t>(pixelCount);
  const double a = (cooling * 10 / static_cast<double>(pixelCount) + 2) / 255;
  for (auto& cell : heat) {
    // Uniform in [0, a): the closed draw with its top end excluded.
    double cool = uniformSample(random, 0, a);
    if (cool >= a) cool = 0;
    cell = std::max(0.0, cell - cool);
  }
  for (std::size_t i = n; i-- > 2;) heat[i] = (heat[i - 1] + 2 * heat[i - 2]) / 3;
  if (uniformSample(random, 0, 1) < sparking / 255) {
    const auto y = static_cast<std::size_t>(random.nextBelow(std::min<std::uint64_t>(n, 7)));
    heat[y] += uniformSample(random, 0.627, 1.0);
  }
  for (auto& cell : heat) cell = std::min(1.0, cell);
}

template <class S>
std::expected<void, PatternGeneratorError> FirePatternGenerator<S>::prepare(const PatternTiming& timing) {
  const auto* clock = std::get_if<EffectRunnerBase::ClockTiming>(&timing);
  if (!clock) return std::unexpected(PatternGeneratorError::unexpectedTimingParameter());
  const double steps = std::floor(finiteOrZero(clock->effectTime) / interval);
  const auto k = static_cast<std::int64_t>(std::clamp(steps, -9.0e18, 9.0e18));
  if (k == intervalCounter) return {};
  intervalCounter = k;
  simulateStep();
  return {};
}

template <class S>
std::expected<S, PatternGeneratorError> FirePatternGenerator<S>::pixelValue(std::int64_t p,
                                                                            const PatternTiming&) const {
  return sampleAtFraction(samples, heat[static_cast<std::size_t>(p)], true);
}

// ---- Sparkle

template <class S>
std::expected<SparklePatternGenerator<S>, PatternGeneratorError> SparklePatternGenerator<S>::make(
    std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction&, std::uint64_t seed) {
  auto samples = commonChecks<S>(pixelCount, effect, 2);
  if (!samples) return std::unexpected(samples.error());
  SparklePatternGenerator g;
  g.pixelCount = pixelCount;
  g.samples = std::move(*samples);
  // The editor's range, 0.1...3600 s, keeps the sparkle list bounded.
  auto seconds = [&](std::string_view key) {
    const double value = patternDoubleParameter(effect, key);
    return std::clamp(std::isfinite(value) ? value : 0.1, 0.1, 3600.0);
  };
  g.interval = seconds("sparkleInterval");
  g.lifetime = seconds("sparkleLifetime");
  g.smoothness = finiteOrZero(patternDoubleParameter(effect, "sparkleSmoothness"));
  g.noise = finiteOrZero(patternDoubleParameter(effect, "sparkleNoise"));
  g.useSamplesAsPalette = patternBoolParameter(effect, "sparkleUseValuesAsPalette");
  g.maxVisibleSparkles = static_cast<std::int64_t>(std::ceil(g.lifetime / g.interval + 1));
  g.sparkles.reserve(static_cast<std::size_t>(g.maxVisibleSparkles));
  g.random = SeedableRandomNumberGenerator(seed);
  return g;
}

template <class S>
std::expected<void, PatternGeneratorError> SparklePatternGenerator<S>::prepare(const PatternTiming& timing) {
  const auto* clock = std::get_if<EffectRunnerBase::ClockTiming>(&timing);
  if (!clock) return std::unexpected(PatternGeneratorError::unexpectedTimingParameter());
  const double t = finiteOrZero(clock->effectTime);
  if (t < 0) return std::unexpected(PatternGeneratorError::badParameter("effectTime", fmt::format("{}", t)));
  const auto c = static_cast<std::int64_t>(std::min(std::floor(t / interval), 9.0e18));
  if (c < curCycle) sparkles.clear();
  std::erase_if(sparkles, [&](const Sparkle& sparkle) { return sparkle.birthTime + lifetime <= t; });
  if (c != curCycle) {
    curCycle = c;
    ++curSampleIndex;
    if (curSampleIndex >= static_cast<std::int64_t>(samples.size())) curSampleIndex = 1;
    sparkles.push_back({static_cast<std::int64_t>(random.nextBelow(static_cast<std::uint64_t>(pixelCount))),
                        curSampleIndex, t});
  }
  return {};
}

template <class S>
std::expected<S, PatternGeneratorError> SparklePatternGenerator<S>::pixelValue(
    std::int64_t p, const PatternTiming& timing) const {
  const auto* clock = std::get_if<EffectRunnerBase::ClockTiming>(&timing);
  if (!clock) return std::unexpected(PatternGeneratorError::unexpectedTimingParameter());
  const double t = finiteOrZero(clock->effectTime);
  S result = samples.front();
  for (const auto& sparkle : sparkles) {
    if (sparkle.location != p) continue;
    const double o = edgeOpacity(kEaseOutQuad, (t - sparkle.birthTime) / lifetime, smoothness, noise, random);
    if (useSamplesAsPalette) return sampleAtFraction(samples, o, true);
    result = blendedSample(result, samples[static_cast<std::size_t>(sparkle.sampleIndex)], o);
  }
  return result;
}

// ---- Jellyfish

namespace {

// A bound of at least one for a bounded draw.
std::uint64_t drawBound(double bound) {
  if (!(bound >= 1)) return 1;
  return static_cast<std::uint64_t>(std::min(bound, 4294967295.0));
}

}  // namespace

template <class S>
std::expected<JellyfishPatternGenerator<S>, PatternGeneratorError> JellyfishPatternGenerator<S>::make(
    std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction&, std::uint64_t seed) {
  auto samples = commonChecks<S>(pixelCount, effect, 2);
  if (!samples) return std::unexpected(samples.error());
  JellyfishPatternGenerator g;
  g.pixelCount = pixelCount;
  g.samples = std::move(*samples);
  const auto n = static_cast<double>(pixelCount);
  const double s =
      std::sin((finiteOrZero(patternDoubleParameter(effect, "jellyfishSpeed")) - 1) * std::numbers::pi / 2) +
      1;
  const double v = 0.005 * n + (0.05 * n - 0.005 * n) * s;
  g.minSpeed = 0.5 * v;
  g.maxSpeed = 3 * v;
  const double size = std::clamp(finiteOrZero(patternDoubleParameter(effect, "jellyfishSize")), 0.0, 1.0);
  g.maxSize = n / 3 + (n - n / 3) * size;
  g.sizeDuration = 18 - 10 * s;
  g.smoothness = finiteOrZero(patternDoubleParameter(effect, "jellyfishSmoothness"));
  g.useSamplesAsPalette = patternBoolParameter(effect, "jellyfishUseValuesAsPalette");
  // A negative count is none; a count no editor offers is kept from
  // allocating without end.
  const auto count = std::clamp<std::int64_t>(patternIntegerParameter(effect, "jellyfishCount"), 0, 4096);
  g.jellyfish.assign(static_cast<std::size_t>(count), Jellyfish{});
  g.random = SeedableRandomNumberGenerator(seed);
  return g;
}

template <class S>
std::expected<void, PatternGeneratorError> JellyfishPatternGenerator<S>::prepare(
    const PatternTiming& timing) {
  const auto* clock = std::get_if<EffectRunnerBase::ClockTiming>(&timing);
  if (!clock) return std::unexpected(PatternGeneratorError::unexpectedTimingParameter());
  const double t = finiteOrZero(clock->effectTime);
  double within = std::fmod(t, sizeDuration);
  if (within < 0) within += sizeDuration;
  const double f = within / sizeDuration;
  const double c = std::ceil(maxSize / 2);
  const double lo = -c;
  const double hi = static_cast<double>(pixelCount) + c;
  const auto count = static_cast<double>(jellyfish.size());
  for (std::size_t i = 0; i < jellyfish.size(); ++i) {
    auto& j = jellyfish[i];
    if (j.speed == 0) {
      j.speed =
          minSpeed +
          static_cast<double>(random.nextBelow(drawBound(std::floor((maxSpeed - minSpeed) * 1000)))) / 1000;
      j.size = 0.3 * maxSize +
               static_cast<double>(random.nextBelow(drawBound(std::floor(0.7 * maxSize * 1000)))) / 1000;
      ++curSampleIndex;
      if (curSampleIndex >= static_cast<std::int64_t>(samples.size())) curSampleIndex = 1;
      j.sampleIndex = curSampleIndex;
      j.birthTime = t;
    }
    const double position = (t - j.birthTime) * j.speed + lo;
    if (position >= hi) {
      j.speed = 0;
      j.absoluteSize = 0;
      continue;
    }
    j.position = position;
    const double b = std::fmod(static_cast<double>(i) / count + f, 1.0);
    const double pulse = b < 0.5 ? 4096 * std::pow(b, 4) * std::pow(2 * b - 1, 4) : 0;
    j.absoluteSize = pulse * j.size;
  }
  return {};
}

template <class S>
std::expected<S, PatternGeneratorError> JellyfishPatternGenerator<S>::pixelValue(std::int64_t p,
                                                                                 const PatternTiming&) const {
  S result = samples.front();
  for (const auto& j : jellyfish) {
    const double a = j.absoluteSize / 2;
    const double b = std::abs(static_cast<double>(p) - j.position);
    if (!(a > b)) continue;
    if (useSamplesAsPalette) {
      const double x = 1 - (a - b) / (maxSize / 2);
      const double o = edgeOpacity(kEaseOutSine, x, smoothness, 0, random);
      result = summedSample(result, sampleAtFraction(samples, 0.7 * o, true));
    } else {
      const double x = 1 - (a - b) / a;
      const double o = edgeOpacity(kEaseOutSine, x, smoothness, 0, random);
      result = blendedSample(result, samples[static_cast<std::size_t>(j.sampleIndex)], o);
    }
  }
  return result;
}

// ---- Snakes

template <class S>
std::expected<SnakesPatternGenerator<S>, PatternGeneratorError> SnakesPatternGenerator<S>::make(
    std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction&, std::uint64_t seed) {
  auto samples = commonChecks<S>(pixelCount, effect, 2);
  if (!samples) return std::unexpected(samples.error());
  auto bad = [](const char* name, std::int64_t value) {
    return std::unexpected(PatternGeneratorError::badParameter(name, std::to_string(value)));
  };
  // Lengths and gaps beyond any strip are kept from overflowing the sums.
  constexpr std::int64_t kLongest = std::int64_t{1} << 31;
  const auto minLength = std::min(patternIntegerParameter(effect, "snakesMinLength"), kLongest);
  const auto maxLength = std::min(patternIntegerParameter(effect, "snakesMaxLength"), kLongest);
  if (minLength < 1) return bad("snakesMinLength", minLength);
  if (maxLength < minLength) return bad("snakesMaxLength", maxLength);
  const auto minDistance = std::min(patternIntegerParameter(effect, "snakesMinDistance"), kLongest);
  const auto maxDistance = std::min(patternIntegerParameter(effect, "snakesMaxDistance"), kLongest);
  if (minDistance < 0) return bad("snakesMinDistance", minDistance);
  if (maxDistance < minDistance) return bad("snakesMaxDistance", maxDistance);
  SnakesPatternGenerator g;
  g.pixelCount = pixelCount;
  g.samples = std::move(*samples);
  splitBackground(g);
  g.minLength = minLength;
  g.maxLength = maxLength;
  g.minDistance = minDistance;
  g.maxDistance = maxDistance;
  g.smoothness = finiteOrZero(patternDoubleParameter(effect, "snakesSmoothness"));
  g.noise = finiteOrZero(patternDoubleParameter(effect, "snakesNoise"));
  const double speed = finiteOrZero(patternDoubleParameter(effect, "snakesSpeed"));
  g.advancementInterval = 1 / (399 * speed * speed + 1);
  g.snakes.reserve(static_cast<std::size_t>(std::min<std::int64_t>(pixelCount, 4096)) + 1);
  g.random = SeedableRandomNumberGenerator(seed);
  return g;
}

template <class S>
void SnakesPatternGenerator<S>::advance() {
  ++oldestSnakeHead;
  if (!snakes.empty() && oldestSnakeHead - snakes.front().length + 1 > pixelCount - 1) {
    oldestSnakeHead -= snakes.front().length + snakes.front().trailingDistance;
    snakes.erase(snakes.begin());
  }
  std::int64_t free = oldestSnakeHead;
  for (const auto& snake : snakes) free -= snake.length + snake.trailingDistance;
  if (free < 0) return;
  Snake snake;
  snake.length = minLength + static_cast<std::int64_t>(
                                 random.nextBelow(static_cast<std::uint64_t>(maxLength - minLength) + 1));
  snake.trailingDistance =
      minDistance +
      static_cast<std::int64_t>(random.nextBelow(static_cast<std::uint64_t>(maxDistance - minDistance) + 1));
  snake.sampleIndex = nextSampleIndex;
  nextSampleIndex = (nextSampleIndex + 1) % static_cast<std::int64_t>(fgSamples.size());
  snakes.push_back(snake);
}

template <class S>
std::expected<void, PatternGeneratorError> SnakesPatternGenerator<S>::prepare(const PatternTiming& timing) {
  const auto* clock = std::get_if<EffectRunnerBase::ClockTiming>(&timing);
  if (!clock) return std::unexpected(PatternGeneratorError::unexpectedTimingParameter());
  const double t = finiteOrZero(clock->effectTime);
  if (t < 0) return std::unexpected(PatternGeneratorError::badParameter("effectTime", fmt::format("{}", t)));
  const auto k = static_cast<std::int64_t>(std::min(std::floor(t / advancementInterval), 9.0e18));
  if (k == advancementCounter) return {};
  advancementCounter = k;
  advance();
  return {};
}

template <class S>
std::expected<S, PatternGeneratorError> SnakesPatternGenerator<S>::pixelValue(std::int64_t p,
                                                                              const PatternTiming&) const {
  std::int64_t h = oldestSnakeHead;
  for (const auto& snake : snakes) {
    const std::int64_t tail = h - snake.length + 1;
    if (p >= tail) {
      if (p > h) return bgSample;
      const double d = std::abs(static_cast<double>(h) - static_cast<double>(snake.length - 1) / 2 -
                                static_cast<double>(p)) /
                       static_cast<double>(snake.length / 2 + 1);
      return blendedSample(bgSample, fgSamples[static_cast<std::size_t>(snake.sampleIndex)],
                           edgeOpacity(kEaseOutSine, d, smoothness, noise, random));
    }
    h -= snake.length + snake.trailingDistance;
  }
  return bgSample;
}

// ---- Choice of generator

template <class S>
std::expected<GenericPatternGenerator<S>, PatternSetupError> makePatternGenerator(
    std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction& modifierValue,
    std::uint64_t seed) {
  const auto pattern = patternIntegerParameter(effect, "pattern");
  auto wrap = [](auto made) -> std::expected<GenericPatternGenerator<S>, PatternSetupError> {
    if (!made) return std::unexpected(PatternSetupError(made.error()));
    return GenericPatternGenerator<S>(std::move(*made));
  };
  switch (pattern) {
    case static_cast<std::int64_t>(ZQPattern::chase):
      return wrap(ChasePatternGenerator<S>::make(pixelCount, effect, modifierValue, seed));
    case static_cast<std::int64_t>(ZQPattern::fill):
      return wrap(FillPatternGenerator<S>::make(pixelCount, effect, modifierValue, seed));
    case static_cast<std::int64_t>(ZQPattern::scanner):
      return wrap(ScannerPatternGenerator<S>::make(pixelCount, effect, modifierValue, seed));
    case static_cast<std::int64_t>(ZQPattern::yoYo):
      return wrap(YoYoPatternGenerator<S>::make(pixelCount, effect, modifierValue, seed));
    case static_cast<std::int64_t>(ZQPattern::rain):
      return wrap(RainPatternGenerator<S>::make(pixelCount, effect, modifierValue, seed));
    case static_cast<std::int64_t>(ZQPattern::meteor):
      return wrap(MeteorPatternGenerator<S>::make(pixelCount, effect, modifierValue, seed));
    case static_cast<std::int64_t>(ZQPattern::fire):
      return wrap(FirePatternGenerator<S>::make(pixelCount, effect, modifierValue, seed));
    case static_cast<std::int64_t>(ZQPattern::sparkle):
      return wrap(SparklePatternGenerator<S>::make(pixelCount, effect, modifierValue, seed));
    case static_cast<std::int64_t>(ZQPattern::jellyfish):
      return wrap(JellyfishPatternGenerator<S>::make(pixelCount, effect, modifierValue, seed));
    case static_cast<std::int64_t>(ZQPattern::snakes):
      return wrap(SnakesPatternGenerator<S>::make(pixelCount, effect, modifierValue, seed));
    default:
      return std::unexpected(PatternSetupError(TarnovelError::internalInconsistency(
          fmt::format("Cannot find generator type for pattern ZQPattern(rawValue: {}).", pattern))));
  }
}

#define TARNOVEL_PATTERN_SAMPLE_TYPE(S)                                                               \
  template S sampleAtFraction<S>(const std::vector<S>&, double, bool);                                \
  template std::expected<std::vector<S>, PatternGeneratorError> readPatternSamples<S>(const Effect&); \
  template struct ChasePatternGenerator<S>;                                                           \
  template struct FillPatternGenerator<S>;                                                            \
  template struct ScannerPatternGenerator<S>;                                                         \
  template struct YoYoPatternGenerator<S>;                                                            \
  template struct RainPatternGenerator<S>;                                                            \
  template struct MeteorPatternGenerator<S>;                                                          \
  template struct FirePatternGenerator<S>;                                                            \
  template struct SparklePatternGenerator<S>;                                                         \
  template struct JellyfishPatternGenerator<S>;                                                       \
  template struct SnakesPatternGenerator<S>;                                                          \
  template std::expected<GenericPatternGenerator<S>, PatternSetupError> makePatternGenerator<S>(      \
      std::int64_t, const Effect&, const PatternModifierFunction&, std::uint64_t);

TARNOVEL_PATTERN_SAMPLE_TYPE(double)
TARNOVEL_PATTERN_SAMPLE_TYPE(ExtendedComponentColor)

#undef TARNOVEL_PATTERN_SAMPLE_TYPE

}  // namespace tarnovel
