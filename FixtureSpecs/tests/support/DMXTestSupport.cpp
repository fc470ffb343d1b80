#include "FixtureSpecs/tests/support/DMXTestSupport.h"

#include <fmt/format.h>

namespace tarnovel::test {

std::int64_t FakeDMXFixture::numberOfBeams() const {
  if (!profile_) return numberOfBeams_;
  if (profile_->isFlexible()) return flexWidth_ * flexHeight_;
  return profile_->numberOfBeams();
}

std::shared_ptr<const ZQPersonality> FakeDMXFixture::personality() const {
  if (!profile_) return personality_;
  auto personality = profile_->personalityAtIndex(static_cast<std::size_t>(personalityIndex_));
  if (!profile_->isFlexible()) return personality;
  return personality->applyingFlexWidth(static_cast<std::uint64_t>(flexWidth_),
                                        static_cast<std::uint64_t>(flexHeight_));
}

std::int64_t FakeDMXFixture::footprint() const {
  if (!profile_) return 1;
  auto personality = profile_->personalityAtIndex(static_cast<std::size_t>(personalityIndex_));
  if (!profile_->isFlexible()) return static_cast<std::int64_t>(personality->footprint());
  return static_cast<std::int64_t>(personality->footprintForFlexWidth(
      static_cast<std::uint64_t>(flexWidth_), static_cast<std::uint64_t>(flexHeight_)));
}

ModeBuilder::ModeBuilder()
    : profile_(ZQMutableFixtureProfile::profile()), mode_(ZQMutablePersonality::personality()) {
  profile_->setName("Test Profile");
  profile_->setPersonalities({mode_});
}

void ModeBuilder::setNumberOfBeams(std::uint64_t count) {
  profile_->setBeamsConfiguration(std::make_shared<ZQBeamsConfiguration>(
      *ZQBeamLayout::stripBeamLayoutWithLength(count, ZQBeamShape::round)));
}

std::shared_ptr<ZQColorComponentCapability> ModeBuilder::addComponent(
    std::uint64_t channel, std::string_view name, std::optional<platform::IndexSet> beams) {
  auto component = addSingle<ZQColorComponentCapability>(channel, DMXRange::full(),
                                                         {{"componentName", std::string(name)}});
  component->setBeamIndexes(std::move(beams));
  return component;
}

std::shared_ptr<ZQCustomCapability> ModeBuilder::addCustom(
    std::uint64_t channel, std::string_view name,
    std::vector<std::pair<DMXRange, ZQSettingParameters>> options) {
  auto custom = add<ZQCustomCapability>(channel);
  custom->setCustomName(std::string(name));
  for (auto& [range, parameters] : options) custom->addSettingWithRange(range, std::move(parameters));
  return custom;
}

std::shared_ptr<ZQMutableFixtureProfile> ModeBuilder::finishMutable(std::optional<std::uint64_t> footprint) {
  if (footprint)
    mode_->setFootprint(*footprint);
  else
    mode_->setFootprintFromCapabilities();
  return profile_;
}

std::shared_ptr<ZQFixtureProfile> ModeBuilder::finish(std::optional<std::uint64_t> footprint) {
  return ZQFixtureProfile::initWithFixtureProfile(finishMutable(footprint));
}

ZQSettingParameters customOption(std::string_view name, bool continuous, bool isDefault) {
  ZQSettingParameters parameters{{"name", std::string(name)}};
  if (continuous) parameters.emplace("continuous", true);
  if (isDefault) parameters.emplace("default", true);
  return parameters;
}

std::string hexBytes(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (std::uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += fmt::format("{:02X}", byte);
  }
  return text;
}

GoldenFrames::GoldenFrames(std::shared_ptr<const ZQFixtureProfile> profile, std::int64_t personalityIndex,
                           std::int64_t address, std::optional<std::pair<std::size_t, std::size_t>> shown)
    : GoldenFrames(std::make_shared<FakeDMXFixture>(std::move(profile), personalityIndex, address), shown) {}

GoldenFrames::GoldenFrames(std::shared_ptr<FakeDMXFixture> fixture,
                           std::optional<std::pair<std::size_t, std::size_t>> shown)
    : fixture_(std::move(fixture)), spec_(DMXFixtureSpec::make(fixture_, 0, 1)) {
  state_ = std::make_unique<InMemoryFixtureState>(*spec_, true);
  state_->setDefinedFeatures(spec_->supportedFeaturesMask());
  shown_ = shown.value_or(std::pair<std::size_t, std::size_t>(
      static_cast<std::size_t>(fixture_->address()), static_cast<std::size_t>(fixture_->footprint())));
}

void GoldenFrames::writeHighlightPayloads() {
  spec_->enumerateFeatureSpecs([this](const FeatureSpec& featureSpec, bool&) {
    featureSpec.writeHighlightPayload(state_->fixtureNode(), *spec_);
  });
}

void GoldenFrames::step(std::string_view label, const std::function<void(GoldenFrames&)>& change) {
  change(*this);
  spec_->writeFrame(frame_, *state_);
  const std::size_t count = std::min(shown_.second, frame_.size() - std::min(shown_.first, frame_.size()));
  rows_.push_back(fmt::format("{:<24}| {}", label,
                              hexBytes(std::span<const std::uint8_t>(frame_).subspan(shown_.first, count))));
}

std::string GoldenFrames::table() const {
  std::string text;
  for (const std::string& row : rows_) text += row + "\n";
  return text;
}

std::string goldenTable(std::initializer_list<std::string_view> rows) {
  std::string text;
  for (std::string_view row : rows) text += std::string(row) + "\n";
  return text;
}

}  // namespace tarnovel::test
