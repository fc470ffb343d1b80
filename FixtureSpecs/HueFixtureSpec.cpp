#include "FixtureSpecs/HueFixtureSpec.h"

#include "FixtureSpecs/FixtureInterface.h"
#include "FixtureSpecs/HueModelReader.h"
#include "platform/coding/CodingValue.h"
#include "platform/log/Assert.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnovel {

namespace {

template <class Interface>
const Interface* typedSpec(const FeatureSpec* spec, std::string_view name) {
  if (!spec) return nullptr;
  const Interface* typed = dynamic_cast<const Interface*>(spec);
  if (!typed) platform::fatal(std::string("The Hue spec of ") + std::string(name) + " has the wrong type.");
  return typed;
}

}  // namespace

std::int64_t hueDurationMilliseconds(double seconds) {
  double milliseconds = std::trunc(seconds * 1000);
  if (!(milliseconds > 0)) return 0;
  // 2^63 is the first value that does not fit.
  if (milliseconds >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(milliseconds);
}

HueFixtureSpec::HueFixtureSpec(std::shared_ptr<const HueFixtureInterface> hueFixture, std::int64_t index,
                               std::uint64_t sessionID)
    : hueFixture_(std::move(hueFixture)),
      fixtureID_(hueFixture_->uuid()),
      index_(index),
      sessionID_(sessionID),
      segments_(PrecursorBeamGroupsByFeature{},
                std::clamp<std::int64_t>(hueFixture_->numberOfBeams(), 0, 65535)),
      isDisabled_(hueFixture_->isDisabled()),
      ignoresMasterIntensity_(hueFixture_->ignoresMasterIntensity()),
      description_(hueFixture_->shortName()) {
  directory_ = FeatureSpecsDirectory<HueFeatureSpec>(
      HueFeatureSpecsCreator::makeSpecs(hueFixture_->capabilities(), hueFixture_->modelID()));
  onOff_ = typedSpec<OnOffSpec>(directory_.featureSpecForFeature(Feature::onOff), "on/off");
  intensity_ = typedSpec<IntensitySpec>(directory_.featureSpecForFeature(Feature::intensity), "intensity");
  color_ = typedSpec<ColorSpec>(directory_.featureSpecForFeature(Feature::color), "colour");
}

const FixtureInterface* HueFixtureSpec::fixtureIfc() const {
  return hueFixture_.get();
}

bool HueFixtureSpec::lightCanBeReached(const HueModelReader& hueModel) const {
  std::shared_ptr<const HueDeviceInterface> device = hueFixture_->device();
  // A light that was never matched has no device yet and is not held back.
  if (!device) return !hueFixture_->hasBeenMatched();
  return hueModel.reachability(*device) != HueReachability::unreachable;
}

HueRequest HueFixtureSpec::makeRequest() const {
  HueRequest request;
  request.address = hueFixture_->address();
  request.tag = hueFixture_->deviceName();
  request.isGroupCommand = false;
  return request;
}

std::optional<HueRequest> HueFixtureSpec::lightRequest(FixtureStateInterface& fixtureState,
                                                       const HueModelReader& hueModel) const {
  FeatureMask changed = (fixtureState.takeFeaturesNeedingUpdate() | pendingFeatures_.exchange(0)) &
                        directory_.supportedFeaturesMask();
  if (changed == 0) return std::nullopt;
  if (!lightCanBeReached(hueModel)) {
    // Sent once the light is back, rather than lost.
    pendingFeatures_.fetch_or(changed);
    return std::nullopt;
  }

  HueRequest request = makeRequest();
  request.duration = hueDurationMilliseconds(fixtureState.fixtureFadeDuration());
  if (isDisabled_) {
    request.on = false;
    return request;
  }
  for (std::uint8_t bit : setBits(changed)) {
    if (const HueFeatureSpec* spec = directory_.featureSpecForFeatureBit(bit))
      spec->writeLightState(request, fixtureState);
  }
  return request;
}

std::optional<HueRequest> HueFixtureSpec::offRequest(const HueModelReader& hueModel) const {
  if (!lightCanBeReached(hueModel)) return std::nullopt;
  HueRequest request = makeRequest();
  request.on = false;
  return request;
}

}  // namespace tarnovel
