#pragma once

// Helpers of the DMX feature spec tests: capabilities and personalities made
// in a few lines, a mode with its profile and validation collector, specs
// built the way the fixture spec builds them (precursor beam groups,
// segments, context), and the bytes a spec wrote by DMX channel.

#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/DMXFixtureSpecValidationHelper.h"
#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"
#include "TarnovelBase/ZQValidationError.h"
#include "platform/core/IndexSet.h"
#include "platform/strings/StringFormat.h"
#include "profiles/ZQCapability.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel::test {

struct SettingValues {
  DMXRange range;
  ZQSettingParameters parameters;
};

// An immutable capability of the kind with the settings (in order) and beams.
ZQCapabilityPtr makeCapability(const ZQCapabilityClass& kind, std::uint64_t channel,
                               std::vector<SettingValues> settings,
                               std::optional<platform::IndexSet> beamIndexes = std::nullopt);
template <class Kind>
ZQCapabilityPtr makeCapability(std::uint64_t channel, std::vector<SettingValues> settings,
                               std::optional<platform::IndexSet> beamIndexes = std::nullopt) {
  return makeCapability(Kind::staticCapabilityClass(), channel, std::move(settings), std::move(beamIndexes));
}

// A profile of some beams with one mode holding the capabilities.
struct TestMode {
  explicit TestMode(std::vector<ZQCapabilityPtr> capabilities, std::int64_t numberOfBeams = 1,
                    std::uint64_t footprint = 32);

  std::shared_ptr<ZQMutableFixtureProfile> profile;
  std::shared_ptr<ZQPersonality> personality;
  DMXFixtureSpecValidationHelper validationHelper;
};

// The precursor beam groups that the spec classes give for their features
// (their errors go to the collector when `validating`).
PrecursorBeamGroupsByFeature precursorBeamGroupsOf(
    TestMode& mode, std::initializer_list<std::pair<Feature, const DMXFeatureSpecType*>> classes,
    bool validating);

// A creation context over the segments of the groups; with `validating`
// the mode's collector is attached.
DMXFeatureSpecsCreationContext makeContext(TestMode& mode, const PrecursorBeamGroupsByFeature& groups,
                                           bool validating);

// Builds the spec of the feature with its class, as the fixture spec does
// (precursor beam groups, segments, context); `adjust` may change the
// context first. Rethrows the class's FixtureSpecError.
template <class Spec>
std::shared_ptr<Spec> buildSpec(const Feature& feature, TestMode& mode, bool validating = true,
                                const std::function<void(DMXFeatureSpecsCreationContext&)>& adjust = {},
                                CapabilitySet* usedCapabilities = nullptr) {
  PrecursorBeamGroupsByFeature groups =
      precursorBeamGroupsOf(mode, {{feature, &dmxFeatureSpecClass<Spec>()}}, validating);
  DMXFeatureSpecsCreationContext context = makeContext(mode, groups, validating);
  if (adjust) adjust(context);
  CapabilitySet used;
  std::optional<std::vector<PrecursorBeamGroup>> own;
  if (auto found = groups.find(feature); found != groups.end()) own = found->second;
  auto spec = std::make_shared<Spec>(
      DMXFeatureSpecInputs{feature, *mode.profile, *mode.personality, nullptr, own, context, used});
  if (usedCapabilities) *usedCapabilities = std::move(used);
  return spec;
}

// The bytes of the spec's output channels by DMX channel.
std::map<std::uint64_t, int> bytesByChannel(const DMXFeatureSpec& spec);

// The text of a validation key filled with the arguments, as the collector
// makes it.
std::string validationText(std::string_view key,
                           std::initializer_list<platform::FormatArgument> arguments = {});
// The descriptions of the collected errors, in order.
std::vector<std::string> errorTexts(const DMXFixtureSpecValidationHelper& helper);

// A fixture state over the segments, for writeChannelValues.
struct TestState {
  explicit TestState(const BeamSegmentsMap& segments);
  FakeFixtureSpec fixtureSpec;
  InMemoryFixtureState state;
};

}  // namespace tarnovel::test
