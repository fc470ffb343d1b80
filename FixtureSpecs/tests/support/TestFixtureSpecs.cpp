#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"

#include "platform/log/Assert.h"

#include <algorithm>
#include <string>
#include <type_traits>

namespace tarnovel::test {

const std::vector<BeamGroup>& StubFeatureSpec::beamGroups() const {
  platform::fatal("The stub feature specs have no beam groups.");
}

namespace {
class StubFeatureSpecType final : public FeatureSpecType {
 public:
  const FeatureSpecType* specType(const Feature&) const override { return this; }
  void writeDefaultPayload(FPCNode&) const override {}
};
}  // namespace

TestFixtureSpec::TestFixtureSpec(std::vector<StandardFeature> standardFeatures,
                                 std::vector<std::pair<std::string, std::size_t>> customFeatures,
                                 BeamSegmentsMap segments)
    : segments_(std::move(segments)) {
  std::ranges::sort(standardFeatures);
  for (StandardFeature feature : standardFeatures) {
    using enum StandardFeature;
    switch (feature) {
      case onOff:
        onOff_ = add<OnOffSpec>(feature);
        break;
      case intensity:
        intensity_ = add<IntensitySpec>(feature);
        break;
      case colorWheel0:
      case colorWheel1:
      case colorWheel2:
        colorWheels_[wheelIndex(feature)] = add<ColorWheelSpec>(feature);
        break;
      case panTilt:
        panTilt_ = add<PanTiltSpec>(feature);
        break;
      case speed:
        speed_ = add<SpeedSpec>(feature);
        break;
      case goboWheel0:
      case goboWheel1:
      case goboWheel2:
        goboWheels_[wheelIndex(feature)] = add<GoboWheelSpec>(feature);
        break;
      case shutter:
        shutter_ = add<ShutterSpec>(feature);
        break;
      case prismWheel0:
      case prismWheel1:
        prismWheels_[wheelIndex(feature)] = add<PrismWheelSpec>(feature);
        break;
      case focus:
        focus_ = add<FocusSpec>(feature);
        break;
      case zoom:
        zoom_ = add<ZoomSpec>(feature);
        break;
      case iris:
        iris_ = add<IrisSpec>(feature);
        break;
      case frost:
        frost_ = add<FrostSpec>(feature);
        break;
      case fog:
        fog_ = add<FogSpec>(feature);
        break;
      case color:
      case lamp:
      case command:
        add<FeatureSpec>(feature);
        break;
    }
  }
  for (auto& [identifier, cfIndex] : customFeatures) {
    auto spec = std::make_unique<StubCustomSpec>(identifier, cfIndex);
    customs_.push_back(spec.get());
    supportedFeatures_.push_back(spec->feature());
    if (cfIndex < maximumCustomFeatureCount) insertBit(supportedFeaturesMask_, customFeatureSlot(cfIndex));
    owned_.push_back(std::move(spec));
  }
}

template <class Interface>
const Interface* TestFixtureSpec::add(StandardFeature feature) {
  const Interface* typed = nullptr;
  std::unique_ptr<StubFeatureSpec> spec;
  if constexpr (std::is_same_v<Interface, FeatureSpec>) {
    spec = std::make_unique<StubFeatureSpec>(Feature(feature));
    typed = spec.get();
  } else {
    auto stub = std::make_unique<StubSpec<Interface>>(Feature(feature));
    typed = stub.get();
    spec = std::move(stub);
  }
  standardByBit_[rawValue(feature)] = spec.get();
  supportedFeatures_.push_back(Feature(feature));
  insertBit(supportedFeaturesMask_, rawValue(feature));
  owned_.push_back(std::move(spec));
  return typed;
}

const FeatureSpecType& TestFixtureSpec::featureSpecBaseType() const {
  static const StubFeatureSpecType type;
  return type;
}

const CustomSpec* TestFixtureSpec::customSpecForIdentifier(std::string_view identifier) const {
  for (const CustomSpec* spec : customs_)
    if (spec->cfIdentifier() == identifier) return spec;
  return nullptr;
}

const CustomSpec& TestFixtureSpec::customSpecAtIndex(std::size_t cfIndex) const {
  if (cfIndex >= customs_.size()) platform::fatal("No custom spec at index " + std::to_string(cfIndex) + ".");
  return *customs_[cfIndex];
}

const FeatureSpec* TestFixtureSpec::featureSpecForFeature(const Feature& feature) const {
  if (feature.isCustom()) return customSpecForIdentifier(feature.customIdentifier());
  return standardByBit_[feature.standardRawValue()];
}

const FeatureSpec* TestFixtureSpec::featureSpecForFeatureBit(std::uint8_t featureBit) const {
  if (featureBit < standardFeatureTableSize) return standardByBit_[featureBit];
  if (featureBit < firstCustomFeatureSlot) return nullptr;
  std::size_t cfIndex = customFeatureIndexOfSlot(featureBit);
  return cfIndex < customs_.size() ? customs_[cfIndex] : nullptr;
}

std::uint8_t TestFixtureSpec::maxFeatureIndex() const {
  std::uint8_t highest = 0;
  for (std::uint8_t bit : setBits(supportedFeaturesMask_)) highest = bit;
  return highest;
}

const Feature* TestFixtureSpec::featureForFeatureBit(std::uint8_t featureBit) const {
  const FeatureSpec* spec = featureSpecForFeatureBit(featureBit);
  return spec ? &spec->feature() : nullptr;
}

std::optional<std::uint8_t> TestFixtureSpec::featureBitForFeature(const Feature& feature) const {
  if (const FeatureSpec* spec = featureSpecForFeature(feature)) return spec->featureMaskBit();
  return std::nullopt;
}

// ---- InMemoryNode

namespace {
// A session node traps for a custom index beyond the 40 a mode can have,
// before it touches anything.
std::uint8_t sessionCustomBit(std::size_t cfIndex) {
  if (cfIndex >= maximumCustomFeatureCount)
    platform::fatal("Custom feature index " + std::to_string(cfIndex) + " is out of range.");
  return customFeatureSlot(cfIndex);
}
}  // namespace

CustomPayload InMemoryNode::customPayload(std::string_view identifier,
                                          const FixtureSpec& fixtureSpec) const noexcept {
  const CustomSpec* spec = fixtureSpec.customSpecForIdentifier(identifier);
  return spec ? payload(spec->cfIndex()) : CustomPayload{};
}

void InMemoryNode::setCustomPayload(const CustomPayload& payload, std::string_view identifier,
                                    const FixtureSpec& fixtureSpec) noexcept {
  if (const CustomSpec* spec = fixtureSpec.customSpecForIdentifier(identifier))
    setPayload(spec->cfIndex(), payload);
}

CustomPayload InMemoryNode::payload(std::size_t cfIndex) const noexcept {
  return state_->read<CustomPayload>(selector_, sessionCustomBit(cfIndex));
}

void InMemoryNode::setPayload(std::size_t cfIndex, const CustomPayload& payload) noexcept {
  state_->write(selector_, sessionCustomBit(cfIndex), payload);
}

// ---- InMemoryFixtureState

InMemoryFixtureState::InMemoryFixtureState(const FixtureSpec& fixtureSpec)
    : levels_(1 + fixtureSpec.numberOfSegments()) {
  nodes_.reserve(levels_.size());
  nodes_.emplace_back(*this, FPCNodeSelector::fixture);
  for (std::size_t segment = 0; segment < fixtureSpec.numberOfSegments(); ++segment)
    nodes_.emplace_back(*this, FPCNodeSelector::segment(static_cast<std::uint16_t>(segment)));
}

std::size_t InMemoryFixtureState::levelIndex(FPCNodeSelector selector) const {
  std::optional<std::uint16_t> segment = selector.segmentIndex();
  if (!segment) return 0;
  if (std::size_t{*segment} + 1 >= levels_.size())
    platform::fatal("No segment " + std::to_string(*segment) + " in this fixture state.");
  return std::size_t{*segment} + 1;
}

InMemoryNode& InMemoryFixtureState::node(FPCNodeSelector selector) {
  return nodes_[levelIndex(selector)];
}

bool InMemoryFixtureState::featureIsDefined(const Feature& feature, const FixtureSpec& fixtureSpec) const {
  std::optional<std::uint8_t> bit = fixtureSpec.featureBitForFeature(feature);
  return bit && containsBit(definedFeatures_, *bit);
}

void InMemoryFixtureState::setDefined(bool defined, const Feature& feature, const FixtureSpec& fixtureSpec) {
  std::optional<std::uint8_t> bit = fixtureSpec.featureBitForFeature(feature);
  if (!bit) return;
  if (defined)
    insertBit(definedFeatures_, *bit);
  else
    removeBit(definedFeatures_, *bit);
}

FeatureMask InMemoryFixtureState::storedFeatures(FPCNodeSelector selector) const {
  FeatureMask stored = 0;
  const Level& level = levels_[levelIndex(selector)];
  for (std::size_t bit = 0; bit < level.size(); ++bit)
    if (level[bit]) insertBit(stored, static_cast<std::uint8_t>(bit));
  return stored;
}

}  // namespace tarnovel::test
