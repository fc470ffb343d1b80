#pragma once

// What one contributing mixer source offers its parent's mixer for one
// fixture in one pass, and the blender that turns the inputs of one feature
// into a value. Inputs are ordered highest priority first; blending visits
// them from the last to the first, so the highest-priority input ends on top.
//
//   MixerInputsBlender<IntensityKernel> blender{spec, 2, inputs, BlendMode::sourceOver};
//   auto [result, status] = blender.blend(node);
//
// Threads: built and used on the mixing queue within one pass; nothing here
// allocates on the per-frame path.

#include "TarnovelBase/Feature.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace tarnovel {

class FixtureSpec;
class IntermediateFPContainer;
class MixerSource;
struct MixerSourceOpacitySnapshot;

// The opacity with which each feature of a fixture was produced, by feature
// index. An index outside the store stops the program.
class FeatureOpacitiesStore {
 public:
  FeatureOpacitiesStore() = default;
  explicit FeatureOpacitiesStore(std::size_t count) : opacities_(count, 1.0) {}
  double operator[](std::size_t featureIndex) const {
    if (featureIndex >= opacities_.size()) [[unlikely]]
      outOfRange(featureIndex);
    return opacities_[featureIndex];
  }
  double& operator[](std::size_t featureIndex) {
    if (featureIndex >= opacities_.size()) [[unlikely]]
      outOfRange(featureIndex);
    return opacities_[featureIndex];
  }
  std::size_t count() const { return opacities_.size(); }

 private:
  [[noreturn]] void outOfRange(std::size_t featureIndex) const;
  std::vector<double> opacities_;
};

// How a source's fades and user opacity shape each feature's opacity; taken
// when the input is built (MixerSource.cpp computes it).
struct MixerSourceOpacitySnapshot {
  const MixerSource* source = nullptr;
  const FixtureSpec* fixtureSpec = nullptr;
  std::uint8_t phase = 0;
  double fadeOpacity = 1;
  double userOpacity = 1;
  // Set when every feature gets the same opacity (MixerSource::uniformFeatureOpacity).
  bool isUniform = false;
  double uniformOpacity = 1;

  double featureOpacity(std::uint8_t featureIndex) const {
    return isUniform ? uniformOpacity : calculatedFeatureOpacity(featureIndex);
  }
  double calculatedFeatureOpacity(std::uint8_t featureIndex) const;
};

struct MixerInput {
  bool opacityChanged = false;
  const FeatureOpacitiesStore* featureOpacities = nullptr;
  bool hasOpacityCalculator = false;
  MixerSourceOpacitySnapshot opacityCalculator;
  FeatureMask definedFeatures = 0;
  FeatureMask dirtyFeatures = 0;
  FeatureMask relativeFeatures = 0;
  IntermediateFPContainer* container = nullptr;
  bool isFallbackSource = false;

  // The stored opacity (1 without a store) times the calculated one.
  double opacity(std::uint8_t featureIndex) const {
    double value = featureOpacities ? (*featureOpacities)[featureIndex] : 1.0;
    if (hasOpacityCalculator) value *= opacityCalculator.featureOpacity(featureIndex);
    return value;
  }
};

using MixerInputs = std::span<const MixerInput>;

// Every input's dirty features, the defined features of each input whose
// opacity changed, and every defined feature when the sources changed.
FeatureMask dirtyFeatures(MixerInputs inputs, bool sourcesChanged);
// The first input (highest priority first) that defines the feature and is
// at least half visible.
IntermediateFPContainer* topmostContainer(MixerInputs inputs, std::uint8_t featureIndex);
// The first input that defines the feature, however faint.
IntermediateFPContainer* topmostDefiningContainer(MixerInputs inputs, std::uint8_t featureIndex);
// What a switched feature takes: the topmost container, else the topmost
// defining one, else none.
IntermediateFPContainer* switchedContainer(MixerInputs inputs, std::uint8_t featureIndex);

enum class BlendMode : std::uint8_t { sourceOver = 0, weightedAverage = 1, maximum = 2 };
enum class BlendStatus : std::uint8_t { noValue = 0, absoluteValue = 1, relativeValue = 2 };

[[noreturn]] void inputWithoutContainer(std::uint8_t featureIndex);

// Component-wise arithmetic over a blended value: double, or a fixed array
// of doubles (pan and tilt, colour triples).
namespace blending {
template <class V>
struct Ops;
template <>
struct Ops<double> {
  static double zero() { return 0; }
  template <class F>
  static double map(double a, double b, F f) {
    return f(a, b);
  }
};
template <std::size_t N>
struct Ops<std::array<double, N>> {
  using V = std::array<double, N>;
  static V zero() { return V{}; }
  template <class F>
  static V map(const V& a, const V& b, F f) {
    V result;
    for (std::size_t i = 0; i < N; ++i) result[i] = f(a[i], b[i]);
    return result;
  }
};
}  // namespace blending

// Kernel: `using Value = ...; static Value read(const MixerInput&, const Node&)`.
template <class Kernel>
class MixerInputsBlender {
 public:
  using Value = typename Kernel::Value;
  struct Result {
    Value v;
    double a = 0;
  };

  MixerInputsBlender(std::uint8_t featureIndex, MixerInputs inputs, BlendMode mode)
      : featureIndex_(featureIndex), inputs_(inputs), mode_(mode) {}

  template <class Node>
  std::pair<Result, BlendStatus> blend(const Node& node) const {
    // A colour partly faded in is passed on as that colour with its partial
    // opacity, not mixed with the fallback's colour.
    if (featureIndex_ == kColorFeatureIndex) {
      for (const auto& input : inputs_)
        if (input.isFallbackSource) {
          auto first = sweep(node, true);
          if (first.second == BlendStatus::absoluteValue) return first;
          break;
        }
    }
    return sweep(node, false);
  }

 private:
  static constexpr std::uint8_t kColorFeatureIndex = 3;
  using Ops = blending::Ops<Value>;

  template <class Node>
  std::pair<Result, BlendStatus> sweep(const Node& node, bool skipFallback) const {
    Value v = Ops::zero();
    double a = 0;
    Value sum = Ops::zero();
    double weight = 0;
    bool sawAbsolute = false, sawRelative = false;
    for (auto it = inputs_.rbegin(); it != inputs_.rend(); ++it) {
      const MixerInput& input = *it;
      if (!containsBit(input.definedFeatures, featureIndex_)) continue;
      if (skipFallback && input.isFallbackSource) continue;
      double d = input.opacity(featureIndex_);
      if (d == 0.0) continue;
      if (!input.container) inputWithoutContainer(featureIndex_);
      Value x = Kernel::read(input, node);
      bool relative = containsBit(input.relativeFeatures, featureIndex_);
      (relative ? sawRelative : sawAbsolute) = true;
      switch (mode_) {
        case BlendMode::sourceOver:
          if (!relative) {
            double next = a * (1 - d) + d;
            Value blended = Ops::map(v, x, [&](double vi, double xi) { return vi * a * (1 - d) + xi * d; });
            if (next > 1) next = 1;
            if (next > 0) blended = Ops::map(blended, blended, [&](double bi, double) { return bi / next; });
            v = blended;
            a = next;
          } else {
            double next = std::min(1.0, a + d);
            if (next > 0) v = Ops::map(v, x, [&](double vi, double xi) { return (vi + d * xi) / next; });
            a = next;
          }
          break;
        case BlendMode::weightedAverage:
          sum = Ops::map(sum, x, [&](double si, double xi) { return si + xi * d; });
          if (!relative) weight += d;
          break;
        case BlendMode::maximum:
          if (!relative)
            v = Ops::map(v, x, [&](double vi, double xi) { return vi + (std::max(vi, xi) - vi) * d; });
          else
            v = Ops::map(v, x, [&](double vi, double xi) { return vi + xi * d; });
          a += d;
          break;
      }
    }
    if (mode_ == BlendMode::weightedAverage) {
      if (weight > 0) {
        a = std::min(weight, 1.0);
        v = Ops::map(sum, sum, [&](double si, double) { return si / weight; });
      } else {
        a = weight;
        v = sum;
      }
    } else if (mode_ == BlendMode::maximum) {
      a = std::min(a, 1.0);
    }
    BlendStatus status = sawAbsolute   ? BlendStatus::absoluteValue
                         : sawRelative ? BlendStatus::relativeValue
                                       : BlendStatus::noValue;
    return {Result{v, a}, status};
  }

  std::uint8_t featureIndex_;
  MixerInputs inputs_;
  BlendMode mode_;
};

}  // namespace tarnovel
