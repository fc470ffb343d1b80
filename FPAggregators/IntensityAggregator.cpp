#include "FPAggregators/IntensityAggregator.h"

#include "FPStorage/LiveFixtureState.h"
#include "FixtureSpecs/DefaultPayloads.h"
#include "TarnovelBase/SharedEnumerations.h"

#include <algorithm>
#include <cmath>

namespace tarnovel {

namespace {

std::optional<double> minimum(std::optional<double> current, double value) {
  return current ? std::min(*current, value) : value;
}

}  // namespace

void IntensityAggregator::updateFixturesWithFeatureSupport() {
  supporting_ = selectedRefsWhere([](const FixtureSpec& spec) { return spec.intensity() != nullptr; });
}

void IntensityAggregator::updateFeatureValues() {
  std::optional<double> smallest;
  for (const FixtureRef& ref : supporting_) {
    if (!ref.overrides->featureIsDefined(feature())) continue;
    const platform::IndexSet segments = selectedSegments(ref, feature());
    if (segments.empty()) continue;
    for (auto& node : ref.overrides->nodes(segments))
      smallest = minimum(smallest, node.intensityPayload().intensity);
  }
  intensity_ = smallest.value_or(0);
}

void IntensityAggregator::beginRelativeChanges() {
  FPAggregator::beginRelativeChanges();
  referenceIntensity_ = intensity_;
}

void IntensityAggregator::defineShutterInStep(const FixtureRef& ref) const {
  ref.overrides->setDefined(true, Feature::shutter);
  if (const ShutterSpec* shutter = ref.spec->shutter()) {
    auto node = ref.overrides->node(FPCNodeSelector::fixture);
    writeDefaultPayload(node, *shutter);
  }
}

void IntensityAggregator::applyIntensity(double x) {
  if (applyIsBlocked()) return;
  // Newly defined fixtures start dark, so that a relative step starts from 0.
  for (const FixtureRef& ref : supporting_) {
    if (ref.overrides->featureIsDefined(feature())) continue;
    ref.overrides->setDefined(true, feature());
    ref.overrides->beginBatchChange();
    ref.overrides->node(FPCNodeSelector::fixture).setIntensityPayload(IntensityPayload{0});
    ref.overrides->endBatchChange();
  }
  ensureFeatureConditions();

  const bool relative = changeMode() == 1;
  bool beganHere = false;
  if (relative && !isWithinRelativeChanges()) {
    beginRelativeChanges();
    beganHere = true;
  }
  if (relative) {
    const double delta = x - referenceIntensity_;
    for (const FixtureRef& ref : supporting_) {
      std::shared_ptr<PersistentFPContainer> reference = referenceContainer(ref);
      if (!reference) continue;
      for (std::uint64_t segment : selectedSegments(ref, feature()).indexes()) {
        const auto selector = FPCNodeSelector::segment(static_cast<std::uint16_t>(segment));
        const double start = reference->node(selector).intensityPayload().intensity;
        ref.overrides->node(selector).setIntensityPayload(IntensityPayload{start + delta});
      }
    }
  } else {
    for (const FixtureRef& ref : supporting_) {
      const platform::IndexSet segments = selectedSegments(ref, feature());
      if (segments.empty()) continue;
      for (auto& node : ref.overrides->nodes(segments)) node.setIntensityPayload(IntensityPayload{x});
    }
  }
  if (beganHere) endRelativeChanges();

  for (const FixtureRef& ref : supporting_)
    if (ref.spec->intensityAndShutterCompete()) defineShutterInStep(ref);
  openClosedShutters();
}

void IntensityAggregator::openClosedShutters() {
  for (const FixtureRef& ref : supporting_) {
    if (!ref.overrides->featureIsDefined(Feature::intensity)) continue;
    const double level = ref.overrides->node(FPCNodeSelector::fixture).intensityPayload().intensity;
    if (!(level > 0)) continue;
    const ShutterSpec* shutter = ref.spec->shutter();
    if (!shutter || !shutter->supportsClosed()) continue;
    const bool closed = !ref.overrides->featureIsDefined(Feature::shutter) ||
                        ref.overrides->node(FPCNodeSelector::fixture).shutterPayload().shutterState ==
                            static_cast<std::int8_t>(ShutterState::closed);
    if (closed) defineShutterInStep(ref);
  }
}

void IntensityAggregator::setDefined(bool defined) {
  FPAggregator::setDefined(defined);
  std::shared_ptr<PersistentFPStore> overrides = overridesStore();
  for (const FixtureRef& ref : supporting_) {
    if (!ref.spec->intensityAndShutterCompete()) continue;
    if (defined)
      defineShutterInStep(ref);
    else if (overrides)
      overrides->clear(Feature::shutter, ref.fixtureID());
  }
  openClosedShutters();
}

void IntensityAggregator::writeIntoContainer(PersistentFPContainer& container, PersistentFPStore& store) {
  FPAggregator::writeIntoContainer(container, store);
  container.node(FPCNodeSelector::fixture).setIntensityPayload(IntensityPayload{intensity_});
}

double IntensityAggregator::currentIntensity() const {
  std::shared_ptr<FixtureStatesStore> states = previewStatesStore();
  if (!states) return 0;
  std::optional<double> smallest;
  for (const FixtureRef& ref : FixtureRefsKeeper::shared().selectedFixtureRefs()) {
    const std::int64_t index = ref.spec->index();
    // A spec of another session has no state here.
    if (index < 0 || static_cast<std::size_t>(index) >= states->count()) continue;
    FixtureState& state = states->stateAtIndex(static_cast<std::size_t>(index));
    for (std::uint64_t segment : selectedSegments(ref, feature()).indexes())
      smallest = minimum(smallest, state.node(FPCNodeSelector::segment(static_cast<std::uint16_t>(segment)))
                                       .intensityPayload()
                                       .intensity);
  }
  return smallest.value_or(0);
}

}  // namespace tarnovel
