#include "FPAggregators/ShutterAggregator.h"

#include "FixtureSpecs/DMXShutterSpec.h"

#include <algorithm>

namespace tarnovel {

namespace {

enum class SpeedField { strobe, pulse };
enum class RangeSource { none, strobe, pulse, unit };

// Every state: its code, the spec's support, the speed it runs at and where
// its range comes from, and the speed seeded when a fixture offers none.
struct StateRow {
  std::int8_t code;
  bool (ShutterSpec::*supports)() const;
  bool (DMXShutterSpec::*supportsSpeed)() const;
  SpeedField field;
  RangeSource range;
  double speedWithoutControl;
};

constexpr std::array<StateRow, ShutterAggregator::stateCount> kStates{{
    {1, &ShutterSpec::supportsOpen, nullptr, SpeedField::strobe, RangeSource::none, 0},
    {0, &ShutterSpec::supportsClosed, nullptr, SpeedField::strobe, RangeSource::none, 0},
    {2, &ShutterSpec::supportsSteadyStrobe, &DMXShutterSpec::supportsSteadyStrobeSpeed, SpeedField::strobe,
     RangeSource::strobe, 8.0},
    {9, &ShutterSpec::supportsSyncStrobe, &DMXShutterSpec::supportsSyncStrobeSpeed, SpeedField::strobe,
     RangeSource::strobe, 8.0},
    {10, &ShutterSpec::supportsRandomStrobe, &DMXShutterSpec::supportsRandomStrobeSpeed, SpeedField::strobe,
     RangeSource::unit, 0.5},
    {19, &ShutterSpec::supportsRandomSyncStrobe, &DMXShutterSpec::supportsRandomSyncStrobeSpeed,
     SpeedField::strobe, RangeSource::unit, 0.5},
    {20, &ShutterSpec::supportsLightningStrobe, &DMXShutterSpec::supportsLightningStrobeSpeed,
     SpeedField::strobe, RangeSource::unit, 0.5},
    {3, &ShutterSpec::supportsPulseOpening, &DMXShutterSpec::supportsPulseOpeningSpeed, SpeedField::pulse,
     RangeSource::pulse, 0.6},
    {4, &ShutterSpec::supportsPulseClosing, &DMXShutterSpec::supportsPulseClosingSpeed, SpeedField::pulse,
     RangeSource::pulse, 0.6},
    {5, &ShutterSpec::supportsPulseAlternating, &DMXShutterSpec::supportsPulseAlternatingSpeed,
     SpeedField::pulse, RangeSource::pulse, 0.6},
    {6, &ShutterSpec::supportsBurstPulse, &DMXShutterSpec::supportsBurstPulseSpeed, SpeedField::pulse,
     RangeSource::pulse, 2.0},
    {23, &ShutterSpec::supportsRandomPulseOpening, &DMXShutterSpec::supportsRandomPulseOpeningSpeed,
     SpeedField::pulse, RangeSource::unit, 0.5},
    {24, &ShutterSpec::supportsRandomPulseClosing, &DMXShutterSpec::supportsRandomPulseClosingSpeed,
     SpeedField::pulse, RangeSource::unit, 0.5},
    {25, &ShutterSpec::supportsRandomPulseAlternating, &DMXShutterSpec::supportsRandomPulseAlternatingSpeed,
     SpeedField::pulse, RangeSource::unit, 0.5},
    {26, &ShutterSpec::supportsRandomBurstPulse, &DMXShutterSpec::supportsRandomBurstPulseSpeed,
     SpeedField::pulse, RangeSource::unit, 0.5},
}};

const StateRow* rowForState(std::int8_t code) {
  for (const StateRow& row : kStates)
    if (row.code == code) return &row;
  return nullptr;
}

// Only DMX shutters have speed controls.
bool supportsSpeed(const ShutterSpec& spec, const StateRow& row) {
  const auto* dmx = dynamic_cast<const DMXShutterSpec*>(&spec);
  return dmx && row.supportsSpeed && (dmx->*row.supportsSpeed)();
}

ClosedRange<double> rangeOf(const ShutterSpec& spec, RangeSource source) {
  switch (source) {
    case RangeSource::strobe:
      return spec.strobeSpeedRange();
    case RangeSource::pulse:
      return spec.pulseSpeedRange();
    case RangeSource::unit:
      return {0, 1};
    case RangeSource::none:
      break;
  }
  return {0, 0};
}

double& speedField(ShutterPayload& payload, SpeedField field) {
  return field == SpeedField::strobe ? payload.strobeSpeed : payload.shutterPulseSpeed;
}

// The speed a segment runs the new state at: its own when usable, else one
// near the slow end of the fixture's range (or a fixed one without control).
void fitSpeed(ShutterPayload& payload, const ShutterSpec& spec, const StateRow& row) {
  if (row.range == RangeSource::none) return;
  double& speed = speedField(payload, row.field);
  if (!supportsSpeed(spec, row)) {
    speed = row.speedWithoutControl;
    return;
  }
  if (row.range == RangeSource::unit) {
    if (!(speed > 0 && speed <= 1)) speed = 0.1;
    return;
  }
  const ClosedRange<double> range = rangeOf(spec, row.range);
  if (speed == 0 || !range.contains(speed))
    speed = range.lowerBound + 0.1 * (range.upperBound - range.lowerBound);
}

}  // namespace

const ShutterAggregator::StateInfo* ShutterAggregator::infoForState(std::int8_t code) const {
  for (std::size_t i = 0; i < kStates.size(); ++i)
    if (kStates[i].code == code) return &infos_[i];
  return nullptr;
}

ShutterAggregator::StateInfo* ShutterAggregator::mutableInfo(std::int8_t code) {
  return const_cast<StateInfo*>(infoForState(code));
}

void ShutterAggregator::updateFixturesWithFeatureSupport() {
  shutterSupport_ = selectedRefsWhere([](const FixtureSpec& spec) { return spec.shutter() != nullptr; });
  for (std::size_t i = 0; i < kStates.size(); ++i)
    infos_[i].fixtureRefs = selectedRefsWhere([&row = kStates[i]](const FixtureSpec& spec) {
      const ShutterSpec* shutter = spec.shutter();
      return shutter && (shutter->*row.supports)();
    });
  soundActiveStrobeSupport_ = selectedRefsWhere([](const FixtureSpec& spec) {
    const ShutterSpec* shutter = spec.shutter();
    return shutter && shutter->supportsSoundActiveStrobe();
  });
}

void ShutterAggregator::updateFeatureValues() {
  supportsSoundActiveStrobe_ = !soundActiveStrobeSupport_.empty();

  shutterStates_.clear();
  for (const FixtureRef& ref : shutterSupport_) {
    if (!ref.overrides->featureIsDefined(feature())) continue;
    const platform::IndexSet segments = selectedSegments(ref, feature());
    if (segments.empty()) continue;
    for (auto& node : ref.overrides->nodes(segments))
      shutterStates_.insert(node.shutterPayload().shutterState);
  }
  commonState_ = shutterStates_.size() == 1 ? *shutterStates_.begin() : std::int8_t{-1};

  // The speeds read every selected segment of the capable fixtures, defined
  // or not: an undefined one reads 0 and pulls the shown speed down.
  auto smallestSpeed = [this](const FixtureRefSet& refs, SpeedField field) {
    std::optional<double> smallest;
    for (const FixtureRef& ref : refs) {
      const platform::IndexSet segments = selectedSegments(ref, feature());
      if (segments.empty()) continue;
      for (auto& node : ref.overrides->nodes(segments)) {
        ShutterPayload payload = node.shutterPayload();
        const double value = speedField(payload, field);
        if (!smallest || value < *smallest) smallest = value;
      }
    }
    return smallest.value_or(0.0);
  };

  FixtureRefSet randomPulses;
  for (std::size_t i = 0; i < kStates.size(); ++i) {
    const StateRow& row = kStates[i];
    StateInfo& info = infos_[i];
    info.supportsSpeed = false;
    info.minSpeed = info.maxSpeed = info.speed = 0;
    if (row.range == RangeSource::none) continue;
    std::optional<double> lower, upper;
    for (const FixtureRef& ref : info.fixtureRefs) {
      const ShutterSpec& spec = *ref.spec->shutter();
      info.supportsSpeed = info.supportsSpeed || supportsSpeed(spec, row);
      const ClosedRange<double> range = rangeOf(spec, row.range);
      if (!lower || range.lowerBound < *lower) lower = range.lowerBound;
      if (!upper || range.upperBound > *upper) upper = range.upperBound;
    }
    if (row.range == RangeSource::unit) {
      info.minSpeed = 0;
      info.maxSpeed = 1;
    } else {
      info.minSpeed = lower.value_or(0);
      info.maxSpeed = upper.value_or(0);
    }
    if (row.range == RangeSource::unit && row.field == SpeedField::pulse) {
      for (const FixtureRef& ref : info.fixtureRefs)
        if (std::find(randomPulses.begin(), randomPulses.end(), ref) == randomPulses.end())
          randomPulses.push_back(ref);
      continue;  // the four random pulses share one speed, below
    }
    info.speed = smallestSpeed(info.fixtureRefs, row.field);
  }
  const double randomPulseSpeed = smallestSpeed(randomPulses, SpeedField::pulse);
  for (std::int8_t code : {23, 24, 25, 26}) mutableInfo(code)->speed = randomPulseSpeed;
}

void ShutterAggregator::setDefined(bool defined) {
  FPAggregator::setDefined(defined);
  std::shared_ptr<PersistentFPStore> overrides = overridesStore();
  for (const FixtureRef& ref : shutterSupport_) {
    if (!ref.spec->intensityAndShutterCompete()) continue;
    if (defined) {
      ref.overrides->setDefined(true, Feature::intensity);
      if (ref.spec->intensity())
        ref.overrides->node(FPCNodeSelector::fixture).setIntensityPayload(IntensityPayload{1.0});
    } else if (overrides) {
      overrides->clear(Feature::intensity, ref.fixtureID());
    }
  }
}

void ShutterAggregator::applyShutterState(std::int8_t code) {
  if (applyIsBlocked()) return;
  setDefined(true);
  const StateRow* row = rowForState(code);
  for (const FixtureRef& ref : shutterSupport_) {
    const ShutterSpec* spec = ref.spec->shutter();
    const platform::IndexSet segments = selectedSegments(ref, feature());
    if (!segments.empty()) {
      for (auto& node : ref.overrides->nodes(segments)) {
        ShutterPayload payload = node.shutterPayload();
        payload.shutterState = code;
        if (row && spec) fitSpeed(payload, *spec, *row);
        node.setShutterPayload(payload);
      }
    }
    if (ref.spec->intensityAndShutterCompete()) {
      ref.overrides->setDefined(true, Feature::intensity);
      ref.overrides->node(FPCNodeSelector::fixture)
          .setIntensityPayload(IntensityPayload{code == 0 ? 0.0 : 1.0});
    }
  }
}

void ShutterAggregator::applySpeed(double ShutterPayload::*field, double speed) {
  if (applyIsBlocked()) return;
  setDefined(true);
  for (const FixtureRef& ref : shutterSupport_) {
    const platform::IndexSet segments = selectedSegments(ref, feature());
    if (segments.empty()) continue;
    for (auto& node : ref.overrides->nodes(segments)) {
      ShutterPayload payload = node.shutterPayload();
      payload.*field = speed;
      node.setShutterPayload(payload);
    }
  }
}

void ShutterAggregator::applyStrobeSpeed(double speed) {
  applySpeed(&ShutterPayload::strobeSpeed, speed);
}
void ShutterAggregator::applyPulseSpeed(double speed) {
  applySpeed(&ShutterPayload::shutterPulseSpeed, speed);
}

void ShutterAggregator::writeIntoContainer(PersistentFPContainer& container, PersistentFPStore& store) {
  FPAggregator::writeIntoContainer(container, store);
  ShutterPayload payload;
  // With several states the lowest code is copied.
  payload.shutterState = shutterStates_.empty() ? std::int8_t{0} : *shutterStates_.begin();
  payload.strobeSpeed = steadyStrobe().speed;
  payload.shutterPulseSpeed = pulseOpening().speed;
  container.node(FPCNodeSelector::fixture).setShutterPayload(payload);
}

}  // namespace tarnovel
