#include "app/engine/FallbackMixerSource.h"

#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "app/engine/Mixer.h"

#include <cmath>
#include <mutex>
#include <numbers>

namespace tarnovel {

namespace {

constexpr std::uint8_t kPanTilt = 7, kSpeed = 8, kPrism0 = 13, kPrism1 = 14, kFog = 19, kLamp = 20,
                       kCommand = 21;

void define(IntermediateFPContainer& container, std::uint8_t featureIndex) {
  FeatureMask defined = container.definedFeatures();
  insertBit(defined, featureIndex);
  container.setDefinedFeatures(defined);
}

}  // namespace

// ---- Fallback

void FallbackMixerSource::prepareForSession(const MixingSession& session) {
  fpStore_.reset();
  resetDirtyFeatures(session);
  auto store = std::make_unique<IntermediateFPStore>(session.allFixtureSpecs(), session.sessionID());
  for (const auto& spec : session.allFixtureSpecs()) {
    IntermediateFPContainer& container = store->containerAtIndex(static_cast<std::size_t>(spec->index()));
    spec->enumerateFeatureSpecs([&](const FeatureSpec& featureSpec, bool&) {
      std::uint8_t index = featureSpec.featureMaskBit();
      if (index == kPanTilt || index == kLamp || index == kCommand) return;
      define(container, index);
      // The fixture's own resting value of the feature.
      writeDefaultPayload(*spec, index, container);
    });
  }
  fpStore_ = std::move(store);
}

MixerInput FallbackMixerSource::mixerInput(const FixtureSpec& spec, const MixerContext& context) {
  MixerInput input = MixerSource::mixerInput(spec, context);
  if (!fpStore_) return input;
  IntermediateFPContainer& container = fpStore_->containerAtIndex(static_cast<std::size_t>(spec.index()));
  input.container = &container;
  input.definedFeatures = container.definedFeatures();
  input.isFallbackSource = true;
  return input;
}

// ---- Calibration

void CalibrationMixerSource::setMode(CalibrationMode mode, double time) {
  std::lock_guard guard(_modeLock);
  if (mode == CalibrationMode::rotationDirection && internalMode_ != mode) internalRotationStartTime_ = time;
  internalMode_ = mode;
}

CalibrationMode CalibrationMixerSource::mode() const {
  std::lock_guard guard(_modeLock);
  return internalMode_;
}

void CalibrationMixerSource::prepareForSession(const MixingSession& session) {
  resetDirtyFeatures(session);
  fpStore_.reset();
}

void CalibrationMixerSource::prepareOutput(const MixingTree&, const MixerContext& context) {
  if (!fpStore_)
    fpStore_ = std::make_unique<IntermediateFPStore>(context.session->allFixtureSpecs(),
                                                     context.session->sessionID());
  CalibrationMode mode;
  double start;
  {
    std::lock_guard guard(_modeLock);
    mode = internalMode_;
    start = internalRotationStartTime_;
  }
  if (mode != CalibrationMode::rotationDirection) {
    blackout_ = false;
    return;
  }
  double cycle = std::fmod(context.time - start, 23.0);
  if (cycle < 3) {
    blackout_ = true;
    relPanPhase_ = 0;
  } else {
    blackout_ = false;
    relPanPhase_ = (cycle - 3) / 20;
  }
}

MixerInput CalibrationMixerSource::mixerInput(const FixtureSpec& spec, const MixerContext& context) {
  MixerInput input = MixerSource::mixerInput(spec, context);
  if (!fpStore_) return input;
  IntermediateFPContainer& container = fpStore_->containerAtIndex(static_cast<std::size_t>(spec.index()));
  auto selected = selectedFixture_.value();
  bool isSelected = spec.fixtureIfc() ? spec.fixtureIfc() == selected.get() : !selected;
  if (isSelected && !blackout_)
    spec.fillDefaultPayloads(container);
  else
    spec.fillDarkPayloads(container);
  auto fixtureNode = container.node(FPCNodeSelector::fixture);
  if (isSelected) {
    if (const PanTiltSpec* panTilt = spec.panTilt()) {
      define(container, kPanTilt);
      double pan = 0, tilt = 0;
      switch (mode()) {
        case CalibrationMode::homeAngle:
          tilt = std::numbers::pi / 2;
          break;
        case CalibrationMode::rotationDirection: {
          auto range = panTilt->physicalPanRange();
          pan = range.lowerBound + (range.upperBound - range.lowerBound) * relPanPhase_;
          tilt = std::numbers::pi / 2;
          break;
        }
        case CalibrationMode::limits:
          pan = panAngle_.value();
          tilt = tiltAngle_.value();
          break;
      }
      fixtureNode.setPanTiltPayload(PanTiltPayload{pan, tilt, 0, 0, 0, 0});
    }
  }
  for (std::uint8_t index : {kSpeed, kPrism0, kPrism1}) {
    if (!spec.featureSpecForFeatureBit(index)) continue;
    define(container, index);
    writeDefaultPayload(spec, index, container);
  }
  if (spec.fog()) {
    define(container, kFog);
    fixtureNode.setFogPayload(FogPayload{0});
  }
  input.container = &container;
  input.definedFeatures = container.definedFeatures();
  input.dirtyFeatures = container.definedFeatures();
  return input;
}

}  // namespace tarnovel
