#include "FPStorage/PconNodeLayout.h"

#include "platform/log/Assert.h"

#include <algorithm>
#include <utility>

namespace tarnovel {

namespace {

std::int64_t checkedSum(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) platform::fatal("Overflow while laying out payloads.");
  return sum;
}

template <PconFeature F>
bool binLess(const typename PconNodeLayout<F>::Bin& a, const typename PconNodeLayout<F>::Bin& b) {
  return a.feature < b.feature;
}

}  // namespace

template <PconFeature F>
PconNodeLayout<F>::PconNodeLayout(std::vector<Bin> bins, std::int64_t totalBytes) : totalBytes_(totalBytes) {
  if (!bins.empty()) bins_ = std::make_shared<const std::vector<Bin>>(std::move(bins));
}

template <PconFeature F>
PconResult<PconNodeLayout<F>> PconNodeLayout<F>::init(std::span<const F> features) {
  std::vector<F> sorted(features.begin(), features.end());
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
    return std::unexpected(PconError::duplicateFeatures());
  std::vector<Bin> bins;
  bins.reserve(sorted.size());
  std::int64_t running = 0;
  for (F& feature : sorted) {
    const std::int64_t slot = payloadSlotSize(pconPayloadType(feature));
    bins.push_back(Bin{std::move(feature), running});
    running = checkedSum(running, slot);
  }
  return PconNodeLayout(std::move(bins), running);
}

template <PconFeature F>
std::vector<F> PconNodeLayout<F>::features() const {
  std::vector<F> result;
  result.reserve(count());
  for (const Bin& bin : bins()) result.push_back(bin.feature);
  return result;
}

template <PconFeature F>
std::string PconNodeLayout<F>::description() const {
  std::string text = "[PconNodeLayout<";
  text += PconFeatureTraits<F>::typeName;
  text += ">: ";
  if (isEmpty()) {
    text += "empty";
  } else {
    bool first = true;
    for (const Bin& bin : bins()) {
      if (!first) text += ", ";
      first = false;
      text += pconDescription(bin.feature);
    }
  }
  text += "]";
  return text;
}

template class PconNodeLayout<Feature>;
template class PconNodeLayout<SessionFeature>;

namespace {

template <PconFeature To, PconFeature From, class Convert>
std::vector<typename PconNodeLayout<To>::Bin> convertedBins(const PconNodeLayout<From>& layout,
                                                            Convert&& convert) {
  std::vector<typename PconNodeLayout<To>::Bin> bins;
  bins.reserve(layout.count());
  for (const auto& bin : layout)
    if (std::optional<To> feature = convert(bin.feature))
      bins.push_back(typename PconNodeLayout<To>::Bin{std::move(*feature), bin.offset});
  std::sort(bins.begin(), bins.end(), binLess<To>);
  return bins;
}

}  // namespace

PconNodeLayout<SessionFeature> convertedForSession(const PconNodeLayout<Feature>& layout,
                                                   const FixtureSpec& fixtureSpec) {
  auto bins = convertedBins<SessionFeature>(
      layout, [&](const Feature& feature) { return SessionFeature::initFromFeature(feature, fixtureSpec); });
  return PconNodeLayout<SessionFeature>(std::move(bins), layout.totalBytes());
}

PconNodeLayout<Feature> convertedFromSession(const PconNodeLayout<SessionFeature>& layout,
                                             const FixtureSpec& fixtureSpec) {
  auto bins = convertedBins<Feature>(
      layout, [&](SessionFeature feature) { return initFromSessionFeature(feature, fixtureSpec); });
  return PconNodeLayout<Feature>(std::move(bins), layout.totalBytes());
}

}  // namespace tarnovel
