#include "FixtureSpecs/tests/support/FeatureSpecTestKit.h"

#include "BeamLayouts/ZQBeamLayout.h"
#include "BeamLayouts/ZQBeamsConfiguration.h"
#include "TarnovelBase/ZQValidationError.h"
#include "platform/strings/LocalizedStrings.h"

namespace tarnovel::test {

ZQCapabilityPtr makeCapability(const ZQCapabilityClass& kind, std::uint64_t channel,
                               std::vector<SettingValues> settings,
                               std::optional<platform::IndexSet> beamIndexes) {
  ZQCapabilityPtr editable = kind.capabilityWithChannel(channel, true);
  ZQCapability::Settings made;
  for (SettingValues& values : settings)
    made.push_back(ZQMutableSetting::settingWithRange(values.range, std::move(values.parameters)));
  editable->setSettings(std::move(made));
  editable->setBeamIndexes(std::move(beamIndexes));
  return ZQCapability::initWithCapability(editable, false);
}

TestMode::TestMode(std::vector<ZQCapabilityPtr> capabilities, std::int64_t numberOfBeams,
                   std::uint64_t footprint)
    : profile(ZQMutableFixtureProfile::profile()), personality(ZQPersonality::personality()) {
  // A strip of exactly that many beams (no additional regions).
  if (numberOfBeams > 1) {
    profile->setType(ZQFixtureType::LEDStrip);
    profile->setBeamsConfiguration(std::make_shared<ZQBeamsConfiguration>(
        *ZQBeamLayout::stripBeamLayoutWithLength(numberOfBeams, ZQBeamShape::round)));
  }
  personality->setFootprint(footprint);
  personality->setCapabilities(std::move(capabilities));
}

PrecursorBeamGroupsByFeature precursorBeamGroupsOf(
    TestMode& mode, std::initializer_list<std::pair<Feature, const DMXFeatureSpecType*>> classes,
    bool validating) {
  PrecursorBeamGroupsByFeature groups;
  for (const auto& [feature, type] : classes) {
    std::optional<PrecursorBeamGroups> made =
        type->precursorBeamGroups(*mode.personality, mode.profile->numberOfBeams());
    if (!made) continue;
    if (validating) mode.validationHelper.addErrors(made->errors);
    groups.emplace(feature, std::move(made->groups));
  }
  return groups;
}

DMXFeatureSpecsCreationContext makeContext(TestMode& mode, const PrecursorBeamGroupsByFeature& groups,
                                           bool validating) {
  DMXFeatureSpecsCreationContext context;
  context.segments = BeamSegmentsMap(groups, mode.profile->numberOfBeams());
  context.validationHelper = validating ? &mode.validationHelper : nullptr;
  context.footprint = mode.personality->footprint();
  return context;
}

std::map<std::uint64_t, int> bytesByChannel(const DMXFeatureSpec& spec) {
  std::map<std::uint64_t, int> bytes;
  const auto& channels = spec.channelsManager().outputChannels();
  auto values = spec.channelsManager().outputValues();
  for (std::size_t i = 0; i < channels.size(); ++i) bytes[channels[i].channel] = values[i];
  return bytes;
}

std::string validationText(std::string_view key, std::initializer_list<platform::FormatArgument> arguments) {
  return platform::formatString(platform::localizedString(key), std::span<const platform::FormatArgument>(
                                                                    arguments.begin(), arguments.size()));
}

std::vector<std::string> errorTexts(const DMXFixtureSpecValidationHelper& helper) {
  std::vector<std::string> texts;
  for (const auto& error : helper.result.errors) texts.push_back(error->description());
  return texts;
}

TestState::TestState(const BeamSegmentsMap& segments) : fixtureSpec({}, {}, segments), state(fixtureSpec) {}

}  // namespace tarnovel::test
