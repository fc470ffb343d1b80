#pragma once

// Pattern generators: a value built from a pattern effect's parameters for a
// number of pixels, advanced once per frame with the effect's timing, that
// then answers the sample (an intensity or a colour) each pixel shows in
// that frame. One generator type per pattern kind; GenericPatternGenerator
// holds any of them for one sample type.
//
//   auto generator = makePatternGenerator<double>(pixelCount, *effect, modifierValue);
//   generator->prepare(timing);                        // once per frame
//   auto sample = generator->pixelValue(pixel, timing);   // every pixel
//
// Threads: generators are plain values owned by one applier on the mixing
// queue. prepare does the per-frame work; pixelValue only reads and
// allocates nothing.

#include "FPStorage/Effect.h"
#include "TarnovelBase/ExtendedComponentColor.h"
#include "TarnovelBase/TarnovelError.h"
#include "app/effects/runtime/EffectParameterDefaults.h"
#include "app/effects/runtime/EffectRunnerBase.h"
#include "app/engine/values/MetaModifier.h"
#include "app/playback/SeedableRandomNumberGenerator.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarnovel {

using PatternTiming = EffectRunnerBase::Timing;
using PatternModifierFunction = std::function<double(Modifier)>;

struct PatternGeneratorError {
  enum class Kind : std::uint8_t { generic, badParameter, unexpectedTimingParameter };
  Kind kind = Kind::generic;
  // generic: the message; badParameter: the parameter's name.
  std::string message;
  // badParameter: the offending value's text form.
  std::string value;

  static PatternGeneratorError generic(std::string message) {
    return {Kind::generic, std::move(message), {}};
  }
  static PatternGeneratorError badParameter(std::string name, std::string value) {
    return {Kind::badParameter, std::move(name), std::move(value)};
  }
  static PatternGeneratorError unexpectedTimingParameter() {
    return {Kind::unexpectedTimingParameter, {}, {}};
  }
  std::string description() const;
  friend bool operator==(const PatternGeneratorError&, const PatternGeneratorError&) = default;
};

// What building a generator can fail with: a pattern without a generator
// (internal inconsistency) or the generator's own objection.
using PatternSetupError = std::variant<TarnovelError, PatternGeneratorError>;
std::string describePatternSetupError(const PatternSetupError& error);

// ---- Samples

// Blended from a toward b: a at fraction ≤ 0, b at ≥ 1, linear between.
inline double blendedSample(double a, double b, double fraction) {
  if (!(fraction > 0)) return a;
  if (fraction >= 1) return b;
  return a * (1 - fraction) + b * fraction;
}
inline ExtendedComponentColor blendedSample(const ExtendedComponentColor& a, const ExtendedComponentColor& b,
                                            double fraction) {
  return a.blended(b, fraction);
}
inline double summedSample(double a, double b) {
  return a + b;
}
// Base colours combined in RGB as a screen (1 − (1 − a)(1 − b)); the other
// levels added.
ExtendedComponentColor summedSample(const ExtendedComponentColor& a, const ExtendedComponentColor& b);

// The shared easing curves (0 linear, 1 ease-in sine, 2 ease-out sine,
// 3 ease-in-out sine, 4-6 quadratic in / out / in-out, 7-9 cubic); any other
// kind is linear.
double easingValue(int kind, double x);
inline constexpr int kEaseOutSine = 2;
inline constexpr int kEaseOutQuad = 5;

// A uniform double in [low, high] from the generator.
double uniformSample(SeedableRandomNumberGenerator& random, double low, double high);

// The samples as a palette: sample i owns the band [i/n, (i+1)/n) and fades
// into the next across it (with interpolation); the last is not blended.
template <class S>
S sampleAtFraction(const std::vector<S>& samples, double x, bool interpolate = true);

// Opacity of a point at x (0 core or head, 1 outer edge) of a shape whose
// outer fraction `smoothness` fades out along the easing curve; noise lifts
// the fading part randomly toward full. x at the edge with no smoothness
// is transparent.
double edgeOpacity(int easingKind, double x, double smoothness, double noise,
                   SeedableRandomNumberGenerator& random);

// ---- Generators

// Every pattern of the chase: each sample in turn on every pixel, the pixels
// offset against each other. Clock and beat timing; no state.
template <class S>
struct ChasePatternGenerator {
  std::int64_t pixelCount = 0;
  std::vector<S> samples;
  double phase = 0;
  double shift = 0;
  double delay = 0;
  double smoothness = 0;
  std::int64_t stepsPerSample = 1;
  std::int64_t stepsPerPeriod = 1;

  static std::expected<ChasePatternGenerator, PatternGeneratorError> make(
      std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction& modifierValue,
      std::uint64_t seed = 0);
  static bool needsRebuild(MetaModifier modifier) { return modifier == MetaModifier::timeOffset; }
  std::expected<void, PatternGeneratorError> prepare(const PatternTiming&) { return {}; }
  std::expected<S, PatternGeneratorError> pixelValue(std::int64_t pixel, const PatternTiming& timing) const;
};

// A drop of the cycle's foreground runs along the pixels and piles up at the
// far end until all are lit; the next cycle starts over the background with
// the next foreground. Clock timing only.
template <class S>
struct FillPatternGenerator {
  std::int64_t pixelCount = 0;
  std::vector<S> samples;
  S bgSample{};
  std::vector<S> fgSamples;
  std::int64_t stepsPerPeriod = 1;
  std::int64_t curSampleIndex = 0;
  std::int64_t curStep = 0;

  static std::expected<FillPatternGenerator, PatternGeneratorError> make(
      std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction& modifierValue,
      std::uint64_t seed = 0);
  static bool needsRebuild(MetaModifier) { return false; }
  std::expected<void, PatternGeneratorError> prepare(const PatternTiming& timing);
  std::expected<S, PatternGeneratorError> pixelValue(std::int64_t pixel, const PatternTiming& timing) const;
  bool isLit(std::int64_t pixel) const;
};

// A bar of the foreground sweeping back and forth, optionally past both
// ends, with soft edges; a new foreground at each reversal.
template <class S>
struct ScannerPatternGenerator {
  std::int64_t pixelCount = 0;
  std::vector<S> samples;
  S bgSample{};
  std::vector<S> fgSamples;
  double phase = 0;
  std::int64_t length = 1;
  std::int64_t overshoot = 0;
  double smoothness = 0;
  double noise = 0;
  std::int64_t stepsPerPeriod = 1;
  std::int64_t curSampleIndex = 0;
  std::int64_t curStep = 0;
  std::int64_t x = 0;
  // The soft edges' noise; a copy draws what the original would.
  mutable SeedableRandomNumberGenerator random{0};

  static std::expected<ScannerPatternGenerator, PatternGeneratorError> make(
      std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction& modifierValue,
      std::uint64_t seed = 0);
  static bool needsRebuild(MetaModifier) { return false; }
  std::expected<void, PatternGeneratorError> prepare(const PatternTiming& timing);
  std::expected<S, PatternGeneratorError> pixelValue(std::int64_t pixel, const PatternTiming& timing) const;
};

// A bar growing from pixel 0 and shrinking back within each cycle.
template <class S>
struct YoYoPatternGenerator {
  std::int64_t pixelCount = 0;
  std::vector<S> samples;
  S bgSample{};
  std::vector<S> fgSamples;
  double phase = 0;
  double center = 0;
  double exponent = 1;
  std::int64_t stepsPerPeriod = 1;
  std::int64_t curSampleIndex = 0;
  double curPeriodFraction = 0;

  static std::expected<YoYoPatternGenerator, PatternGeneratorError> make(
      std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction& modifierValue,
      std::uint64_t seed = 0);
  static bool needsRebuild(MetaModifier) { return false; }
  std::expected<void, PatternGeneratorError> prepare(const PatternTiming& timing);
  std::expected<S, PatternGeneratorError> pixelValue(std::int64_t pixel, const PatternTiming& timing) const;
};

// A train of evenly spaced drops with a solid head and a soft tail.
template <class S>
struct RainPatternGenerator {
  std::int64_t pixelCount = 0;
  std::vector<S> samples;
  S bgSample{};
  std::vector<S> fgSamples;
  double phase = 0;
  std::int64_t length = 1;
  std::int64_t distance = 0;
  double smoothness = 0;
  double noise = 0;
  std::int64_t stepsPerPeriod = 1;
  mutable SeedableRandomNumberGenerator random{0};

  static std::expected<RainPatternGenerator, PatternGeneratorError> make(
      std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction& modifierValue,
      std::uint64_t seed = 0);
  static bool needsRebuild(MetaModifier) { return false; }
  std::expected<void, PatternGeneratorError> prepare(const PatternTiming&) { return {}; }
  std::expected<S, PatternGeneratorError> pixelValue(std::int64_t pixel, const PatternTiming& timing) const;
};

// Heads stamped into a per-pixel picture that fades randomly back to the
// background, so each head drags a flickering trail; in palette mode the
// picture is a brightness that picks from the samples.
template <class S>
struct MeteorPatternGenerator {
  std::int64_t pixelCount = 0;
  std::vector<S> samples;
  S bgSample{};
  std::vector<S> fgSamples;
  double phase = 0;
  std::int64_t length = 1;
  std::int64_t distance = 0;
  double decay = 1;
  bool useSamplesAsPalette = false;
  std::vector<S> pixels;
  std::vector<double> opacities;
  SeedableRandomNumberGenerator random{0};

  static std::expected<MeteorPatternGenerator, PatternGeneratorError> make(
      std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction& modifierValue,
      std::uint64_t seed = 0);
  static bool needsRebuild(MetaModifier) { return false; }
  std::expected<void, PatternGeneratorError> prepare(const PatternTiming& timing);
  std::expected<S, PatternGeneratorError> pixelValue(std::int64_t pixel, const PatternTiming& timing) const;
};

// Heat cells that cool, drift away from pixel 0 and are refreshed by sparks
// near it; the samples are the palette from cold to hot. Clock timing only.
template <class S>
struct FirePatternGenerator {
  std::int64_t pixelCount = 0;
  std::vector<S> samples;
  double interval = 0.05;
  double cooling = 35;
  double sparking = 50;
  std::vector<double> heat;
  std::int64_t intervalCounter = 0;
  SeedableRandomNumberGenerator random{0};

  static std::expected<FirePatternGenerator, PatternGeneratorError> make(
      std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction& modifierValue,
      std::uint64_t seed = 0);
  static bool needsRebuild(MetaModifier) { return false; }
  std::expected<void, PatternGeneratorError> prepare(const PatternTiming& timing);
  std::expected<S, PatternGeneratorError> pixelValue(std::int64_t pixel, const PatternTiming& timing) const;
  void simulateStep();
};

// One randomly placed pixel lit per interval, held for a lifetime and
// faded out at its end. Clock timing only.
template <class S>
struct SparklePatternGenerator {
  struct Sparkle {
    std::int64_t location = 0;
    std::int64_t sampleIndex = 0;
    double birthTime = 0;
    friend bool operator==(const Sparkle&, const Sparkle&) = default;
  };
  std::int64_t pixelCount = 0;
  std::vector<S> samples;
  double interval = 1;
  double lifetime = 1;
  double smoothness = 0;
  double noise = 0;
  std::int64_t maxVisibleSparkles = 1;
  bool useSamplesAsPalette = false;
  std::vector<Sparkle> sparkles;
  std::int64_t curCycle = -1;
  std::int64_t curSampleIndex = 0;
  mutable SeedableRandomNumberGenerator random{0};

  static std::expected<SparklePatternGenerator, PatternGeneratorError> make(
      std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction& modifierValue,
      std::uint64_t seed = 0);
  static bool needsRebuild(MetaModifier) { return false; }
  std::expected<void, PatternGeneratorError> prepare(const PatternTiming& timing);
  std::expected<S, PatternGeneratorError> pixelValue(std::int64_t pixel, const PatternTiming& timing) const;
};

// Soft blobs floating from below pixel 0 past the last pixel at random
// speeds, their width pulsing. Clock timing only.
template <class S>
struct JellyfishPatternGenerator {
  struct Jellyfish {
    double birthTime = 0;
    double speed = 0;
    double size = 0;
    std::int64_t sampleIndex = 0;
    double position = 0;
    double absoluteSize = 0;
    friend bool operator==(const Jellyfish&, const Jellyfish&) = default;
  };
  std::int64_t pixelCount = 0;
  std::vector<S> samples;
  double maxSize = 1;
  double sizeDuration = 18;
  double minSpeed = 0;
  double maxSpeed = 0;
  double smoothness = 0;
  bool useSamplesAsPalette = false;
  std::vector<Jellyfish> jellyfish;
  std::int64_t curSampleIndex = 0;
  mutable SeedableRandomNumberGenerator random{0};

  static std::expected<JellyfishPatternGenerator, PatternGeneratorError> make(
      std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction& modifierValue,
      std::uint64_t seed = 0);
  static bool needsRebuild(MetaModifier) { return false; }
  std::expected<void, PatternGeneratorError> prepare(const PatternTiming& timing);
  std::expected<S, PatternGeneratorError> pixelValue(std::int64_t pixel, const PatternTiming& timing) const;
};

// A queue of snakes of random length and gap moving one pixel per step.
// Clock timing only.
template <class S>
struct SnakesPatternGenerator {
  struct Snake {
    std::int64_t length = 1;
    std::int64_t trailingDistance = 0;
    std::int64_t sampleIndex = 0;
    friend bool operator==(const Snake&, const Snake&) = default;
  };
  std::int64_t pixelCount = 0;
  std::vector<S> samples;
  S bgSample{};
  std::vector<S> fgSamples;
  std::int64_t minLength = 1, maxLength = 1;
  std::int64_t minDistance = 0, maxDistance = 0;
  double smoothness = 0;
  double noise = 0;
  double advancementInterval = 1;
  std::vector<Snake> snakes;
  std::int64_t oldestSnakeHead = 0;
  std::int64_t advancementCounter = 0;
  std::int64_t nextSampleIndex = 0;
  mutable SeedableRandomNumberGenerator random{0};

  static std::expected<SnakesPatternGenerator, PatternGeneratorError> make(
      std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction& modifierValue,
      std::uint64_t seed = 0);
  static bool needsRebuild(MetaModifier) { return false; }
  std::expected<void, PatternGeneratorError> prepare(const PatternTiming& timing);
  std::expected<S, PatternGeneratorError> pixelValue(std::int64_t pixel, const PatternTiming& timing) const;
  void advance();
};

// Any generator of one sample type.
template <class S>
class GenericPatternGenerator {
 public:
  using Variant = std::variant<ChasePatternGenerator<S>, FillPatternGenerator<S>, ScannerPatternGenerator<S>,
                               YoYoPatternGenerator<S>, RainPatternGenerator<S>, MeteorPatternGenerator<S>,
                               FirePatternGenerator<S>, SparklePatternGenerator<S>,
                               JellyfishPatternGenerator<S>, SnakesPatternGenerator<S>>;
  explicit GenericPatternGenerator(Variant generator) : generator_(std::move(generator)) {}

  std::int64_t pixelCount() const {
    return std::visit([](const auto& g) { return g.pixelCount; }, generator_);
  }
  const std::vector<S>& samples() const {
    return std::visit([](const auto& g) -> const std::vector<S>& { return g.samples; }, generator_);
  }
  bool needsRebuild(MetaModifier modifier) const {
    return std::visit([&](const auto& g) { return std::decay_t<decltype(g)>::needsRebuild(modifier); },
                      generator_);
  }
  std::expected<void, PatternGeneratorError> prepare(const PatternTiming& timing) {
    return std::visit([&](auto& g) { return g.prepare(timing); }, generator_);
  }
  std::expected<S, PatternGeneratorError> pixelValue(std::int64_t pixel, const PatternTiming& timing) const {
    return std::visit([&](const auto& g) { return g.pixelValue(pixel, timing); }, generator_);
  }
  const Variant& generator() const { return generator_; }

 private:
  Variant generator_;
};

// The generator for the effect's "pattern" parameter; random patterns draw
// from a generator seeded with `seed`.
template <class S>
std::expected<GenericPatternGenerator<S>, PatternSetupError> makePatternGenerator(
    std::int64_t pixelCount, const Effect& effect, const PatternModifierFunction& modifierValue,
    std::uint64_t seed = 0);

// ---- Parameter reading shared by the generators

// The samples of "values": numbers for intensity, colours for colour
// effects. A missing list or an element of the wrong kind is a bad "values".
template <class S>
std::expected<std::vector<S>, PatternGeneratorError> readPatternSamples(const Effect& effect);

}  // namespace tarnovel
