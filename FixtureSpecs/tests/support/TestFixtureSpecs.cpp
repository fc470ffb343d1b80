#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"

#include "platform/log/Assert.h"

#include <algorithm>
#include <map>
#include <string>

namespace tarnovel::test {

namespace {

std::shared_ptr<const FakeSpec> defaultFake(StandardFeature feature) {
  using enum StandardFeature;
  switch (feature) {
    case onOff:
      return std::make_shared<FakeOnOffSpec>();
    case intensity:
      return std::make_shared<FakeIntensitySpec>();
    case colorWheel0:
    case colorWheel1:
    case colorWheel2:
      return std::make_shared<FakeColorWheelSpec>(wheelIndex(feature));
    case panTilt:
      return std::make_shared<FakePanTiltSpec>();
    case speed:
      return std::make_shared<FakeSpeedSpec>();
    case goboWheel0:
    case goboWheel1:
    case goboWheel2:
      return std::make_shared<FakeGoboWheelSpec>(wheelIndex(feature));
    case shutter:
      return std::make_shared<FakeShutterSpec>();
    case prismWheel0:
    case prismWheel1:
      return std::make_shared<FakePrismWheelSpec>(wheelIndex(feature));
    case focus:
      return std::make_shared<FakeFocusSpec>();
    case zoom:
      return std::make_shared<FakeZoomSpec>();
    case iris:
      return std::make_shared<FakeIrisSpec>();
    case frost:
      return std::make_shared<FakeFrostSpec>();
    case fog:
      return std::make_shared<FakeFogSpec>();
    case color:
    case lamp:
    case command:
      break;
  }
  return std::make_shared<FakeSpec>(Feature(feature));
}

FakeFixtureSpecOptions shortOptions(std::vector<StandardFeature> standardFeatures,
                                    std::vector<std::pair<std::string, std::size_t>> customFeatures,
                                    BeamSegmentsMap segments, std::map<Feature, PayloadCheck> checks,
                                    std::optional<platform::UUID> fixtureID) {
  FakeFixtureSpecOptions options;
  options.features = std::move(standardFeatures);
  options.customFeatures = std::move(customFeatures);
  options.segments = std::move(segments);
  options.checks = std::move(checks);
  options.fixtureID = fixtureID;
  return options;
}

FakeFixtureSpecOptions specsOptions(std::vector<std::shared_ptr<const FakeSpec>> specs,
                                    BeamSegmentsMap segments) {
  FakeFixtureSpecOptions options;
  options.specs = std::move(specs);
  options.segments = std::move(segments);
  return options;
}

}  // namespace

FakeFixtureSpec::FakeFixtureSpec(FakeFixtureSpecOptions options)
    : options_(std::move(options)),
      segments_(options_.segments ? *options_.segments : BeamSegmentsMap(1, {BeamIndexSet{0}})) {
  std::map<Feature, std::shared_ptr<const FakeSpec>> given;
  for (const auto& spec : options_.specs) given.insert_or_assign(spec->feature(), spec);

  std::vector<StandardFeature> standard = options_.features;
  for (const auto& spec : options_.specs)
    if (spec->feature().isStandard()) standard.push_back(spec->feature().standardFeature());
  std::ranges::sort(standard);
  const auto [last, end] = std::ranges::unique(standard);
  standard.erase(last, end);

  auto withCheck = [&](std::shared_ptr<const FakeSpec> spec) {
    auto check = options_.checks.find(spec->feature());
    if (check == options_.checks.end()) return spec;
    auto checked = std::const_pointer_cast<FakeSpec>(spec);
    checked->setCheck(check->second);
    return spec;
  };
  for (StandardFeature feature : standard) {
    auto found = given.find(Feature(feature));
    add(withCheck(found != given.end() ? found->second : defaultFake(feature)));
  }
  for (const auto& [identifier, cfIndex] : options_.customFeatures)
    add(withCheck(std::make_shared<FakeCustomSpec>(identifier, cfIndex)));
  for (const auto& spec : options_.specs)
    if (spec->feature().isCustom()) add(withCheck(spec));

  for (const auto& [feature, writer] : options_.defaults) defaultTypes_.try_emplace(feature, writer);
}

FakeFixtureSpec::FakeFixtureSpec(std::vector<StandardFeature> standardFeatures,
                                 std::vector<std::pair<std::string, std::size_t>> customFeatures,
                                 BeamSegmentsMap segments, std::map<Feature, PayloadCheck> checks,
                                 std::optional<platform::UUID> fixtureID)
    : FakeFixtureSpec(shortOptions(std::move(standardFeatures), std::move(customFeatures),
                                   std::move(segments), std::move(checks), fixtureID)) {}

FakeFixtureSpec::FakeFixtureSpec(std::vector<std::shared_ptr<const FakeSpec>> specs, BeamSegmentsMap segments)
    : FakeFixtureSpec(specsOptions(std::move(specs), std::move(segments))) {}

void FakeFixtureSpec::add(std::shared_ptr<const FakeSpec> spec) {
  const Feature& feature = spec->feature();
  if (feature.isStandard()) {
    standardByBit_[feature.standardRawValue()] = spec.get();
    insertBit(supportedFeaturesMask_, feature.standardRawValue());
  } else {
    const auto* custom = dynamic_cast<const CustomSpec*>(spec.get());
    if (!custom) platform::fatal("The fake of a custom feature must be a FakeCustomSpec.");
    customs_.push_back(custom);
    if (custom->cfIndex() < maximumCustomFeatureCount)
      insertBit(supportedFeaturesMask_, customFeatureSlot(custom->cfIndex()));
  }
  supportedFeatures_.push_back(feature);
  owned_.push_back(std::move(spec));
}

const FeatureSpecType* FakeFixtureSpec::BaseType::specType(const Feature& feature) const {
  if (feature.isStandard()) {
    auto found = spec_.defaultTypes_.find(feature.standardFeature());
    if (found != spec_.defaultTypes_.end()) return &found->second;
  }
  return &spec_.noDefault_;
}

const CustomSpec* FakeFixtureSpec::modeSpec() const {
  for (const CustomSpec* spec : customs_)
    if (spec->isModeFeature()) return spec;
  return nullptr;
}

const CustomSpec* FakeFixtureSpec::customSpecForIdentifier(std::string_view identifier) const {
  for (const CustomSpec* spec : customs_)
    if (spec->cfIdentifier() == identifier) return spec;
  return nullptr;
}

const CustomSpec& FakeFixtureSpec::customSpecAtIndex(std::size_t index) const {
  if (index >= customs_.size()) platform::fatal("No custom spec at index " + std::to_string(index) + ".");
  return *customs_[index];
}

const FeatureSpec* FakeFixtureSpec::featureSpecForFeature(const Feature& feature) const {
  if (feature.isCustom()) return customSpecForIdentifier(feature.customIdentifier());
  return standardByBit_[feature.standardRawValue()];
}

const FeatureSpec* FakeFixtureSpec::featureSpecForFeatureBit(std::uint8_t featureBit) const {
  if (featureBit < standardFeatureTableSize) return standardByBit_[featureBit];
  if (featureBit < firstCustomFeatureSlot) return nullptr;
  std::size_t cfIndex = customFeatureIndexOfSlot(featureBit);
  return cfIndex < customs_.size() ? customs_[cfIndex] : nullptr;
}

std::uint8_t FakeFixtureSpec::maxFeatureIndex() const {
  std::uint8_t highest = 0;
  for (std::uint8_t bit : setBits(supportedFeaturesMask_)) highest = bit;
  return highest;
}

const Feature* FakeFixtureSpec::featureForFeatureBit(std::uint8_t featureBit) const {
  const FeatureSpec* spec = featureSpecForFeatureBit(featureBit);
  return spec ? &spec->feature() : nullptr;
}

std::optional<std::uint8_t> FakeFixtureSpec::featureBitForFeature(const Feature& feature) const {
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

bool InMemoryNode::spreads(StandardFeature feature) const {
  return state_->spreadsSegmentFeatures() && supportsSegmentGranularity(feature) &&
         state_->numberOfSegments() > 0;
}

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

InMemoryFixtureState::InMemoryFixtureState(const FixtureSpec& fixtureSpec, bool spreadsSegmentFeatures)
    : levels_(1 + fixtureSpec.numberOfSegments()), spreads_(spreadsSegmentFeatures) {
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
