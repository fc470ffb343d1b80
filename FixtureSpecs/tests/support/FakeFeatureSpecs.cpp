#include "FixtureSpecs/tests/support/FakeFeatureSpecs.h"

namespace tarnovel::test {

const std::vector<BeamGroup>& FakeSpec::beamGroups() const {
  static const std::vector<BeamGroup> none;
  return groups_ ? groups_->beamGroups() : none;
}

std::expected<void, TarnovelError> FakeSpec::constrainPayload(AnyFeaturePayload& payload) const {
  if (check_ && !check_(payload)) return std::unexpected(TarnovelError::badParameter());
  return {};
}

FakeColorSpec::FakeColorSpec(FakeColorOptions options)
    : FakeSpec(Feature::color), options_(std::move(options)) {
  for (const FakeColorGroup& group : options_.groups) groups_.emplace_back(group);
}

namespace {
FakeColorOptions colorOptions(const std::set<std::string>& abilities, ClosedRange<double> temperatures) {
  FakeColorGroup group;
  group.rgb = abilities.contains("rgb");
  group.cmy = abilities.contains("cmy");
  group.coolWhite = abilities.contains("coolWhite");
  group.warmWhite = abilities.contains("warmWhite");
  group.amber = abilities.contains("amber");
  group.lime = abilities.contains("lime");
  group.ultraviolet = abilities.contains("ultraviolet");
  FakeColorOptions options;
  options.groups = {group};
  options.colorTemperatures = temperatures;
  options.colorTemperatureOff = abilities.contains("colorTemperatureOff");
  return options;
}
}  // namespace

FakeColorSpec::FakeColorSpec(const std::set<std::string>& abilities, ClosedRange<double> temperatures)
    : FakeColorSpec(colorOptions(abilities, temperatures)) {}

bool FakeColorSpec::supportsAdditionalColors() const {
  return supportsCoolWhite() || supportsWarmWhite() || supportsAmber() || supportsLime() ||
         supportsUltraviolet();
}

bool FakeColorSpec::any(bool FakeColorGroup::*flag) const {
  for (const FakeColorGroup& group : options_.groups)
    if (group.*flag) return true;
  return false;
}

FakeCustomSpec::FakeCustomSpec(std::string identifier, std::size_t cfIndex, bool isMode,
                               std::vector<std::string> optionNames)
    : FakeSpec(Feature::custom(identifier)),
      identifier_(std::move(identifier)),
      cfIndex_(cfIndex),
      isMode_(isMode) {
  for (std::string& name : optionNames) options_.push_back(std::make_shared<FakeOptionSpec>(std::move(name)));
}

}  // namespace tarnovel::test
