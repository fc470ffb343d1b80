#pragma once

// A bench for the DMX feature spec tests: a profile and a mode to put
// capabilities into, the creation context with a validation collector, a
// fixture state to write payloads into, and the output bytes of a spec.
//
//   SpecBench bench;
//   bench.addSingle<ZQFocusCapability>(0, {0, 255}, {{"min", 0.0}, {"max", 1.0}});
//   auto focus = bench.make<DMXFocusSpec>(StandardFeature::focus);
//   bench.fixtureNode().setFocusPayload({0.5});
//   EXPECT_EQ(bench.output(*focus), (Bytes{127}));

#include "BeamLayouts/ZQBeamLayout.h"
#include "BeamLayouts/ZQBeamsConfiguration.h"
#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/DMXFeatureSpecsCreationContext.h"
#include "FixtureSpecs/DMXFixtureSpecValidationHelper.h"
#include "FixtureSpecs/FixtureInterface.h"
#include "FixtureSpecs/tests/support/DMXTestSupport.h"
#include "FixtureSpecs/tests/support/FeatureSpecTestKit.h"
#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"
#include "TarnovelBase/ZQValidationError.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel::test {

using Bytes = std::vector<std::uint8_t>;
using Params = ZQSettingParameters;

class SpecBench {
 public:
  // A moving head with the beams given, one segment per beam.
  explicit SpecBench(std::int64_t numberOfBeams = 1)
      : profile(ZQMutableFixtureProfile::profile()), personality(ZQMutablePersonality::personality()) {
    profile->setType(ZQFixtureType::movingHead);
    profile->setBeamsConfiguration(std::make_shared<ZQBeamsConfiguration>(
        *ZQBeamLayout::stripBeamLayoutWithLength(numberOfBeams, ZQBeamShape::round)));
    std::vector<BeamIndexSet> segments;
    for (std::int64_t beam = 0; beam < numberOfBeams; ++beam)
      segments.push_back({static_cast<BeamIndex>(beam)});
    segmentsMap = BeamSegmentsMap(numberOfBeams, segments);
    fixtureSpec = std::make_unique<FakeFixtureSpec>(
        std::vector<StandardFeature>{}, std::vector<std::pair<std::string, std::size_t>>{}, segmentsMap);
    state = std::make_unique<InMemoryFixtureState>(*fixtureSpec);
  }

  // A capability on the channel; multi-setting kinds start without settings,
  // the others with one setting of range 0 ... 0.
  template <class Kind>
  std::shared_ptr<Kind> add(std::uint64_t channel, std::optional<platform::IndexSet> beams = std::nullopt) {
    auto capability = Kind::capabilityWithChannel(channel, true);
    capability->setBeamIndexes(std::move(beams));
    personality->addCapability(capability);
    return capability;
  }
  // A capability whose first setting has the range and parameters.
  template <class Kind>
  std::shared_ptr<Kind> addSingle(std::uint64_t channel, DMXRange range, Params parameters = {}) {
    auto capability = add<Kind>(channel);
    if (capability->numberOfSettings() == 0) {
      capability->addSettingWithRange(range, std::move(parameters));
    } else {
      auto setting = std::static_pointer_cast<ZQMutableSetting>(capability->setting());
      setting->setRange(range);
      setting->setParameters(std::move(parameters));
    }
    return capability;
  }

  DMXFeatureSpecsCreationContext context(bool validating) {
    DMXFeatureSpecsCreationContext result;
    result.segments = segmentsMap;
    result.validationHelper = validating ? &helper : nullptr;
    return result;
  }

  template <class Spec>
  std::shared_ptr<Spec> make(StandardFeature standardFeature, const FixtureInterface* fixture = nullptr,
                             bool validating = true) {
    const Feature feature(standardFeature);
    std::optional<std::vector<PrecursorBeamGroup>> groups;
    if constexpr (requires { Spec::precursorBeamGroups(*personality, std::int64_t{}); }) {
      if (auto made = Spec::precursorBeamGroups(*personality, profile->numberOfBeams()))
        groups = made->groups;
    }
    used.clear();
    return std::make_shared<Spec>(
        DMXFeatureSpecInputs{feature, *profile, *personality, fixture, groups, context(validating), used});
  }

  // The error descriptions collected so far, in order.
  std::vector<std::string> errors() const {
    std::vector<std::string> texts;
    for (const auto& error : helper.result.errors) texts.push_back(error->description());
    return texts;
  }
  std::vector<std::shared_ptr<ZQCapability>> errorCapabilities() const {
    std::vector<std::shared_ptr<ZQCapability>> capabilities;
    for (const auto& error : helper.result.errors) capabilities.push_back(error->capability());
    return capabilities;
  }

  FixtureStateNodeInterface& fixtureNode() { return state->node(FPCNodeSelector::fixture); }
  FixtureStateNodeInterface& segmentNode(std::uint16_t segment) {
    return state->node(FPCNodeSelector::segment(segment));
  }

  // Writes the spec's channels from the state and gives its output bytes.
  Bytes output(const DMXFeatureSpec& spec) {
    spec.writeChannelValues(*state);
    auto values = spec.channelsManager().outputValues();
    return Bytes(values.begin(), values.end());
  }
  // The output channels' DMX channel numbers, in handle order.
  static std::vector<std::uint64_t> channels(const DMXFeatureSpec& spec) {
    return spec.channelsManager().channels();
  }

  std::shared_ptr<ZQMutableFixtureProfile> profile;
  std::shared_ptr<ZQMutablePersonality> personality;
  DMXFixtureSpecValidationHelper helper;
  BeamSegmentsMap segmentsMap;
  CapabilitySet used;
  std::unique_ptr<FakeFixtureSpec> fixtureSpec;
  std::unique_ptr<InMemoryFixtureState> state;
};

// Whether building throws featureNotSupported.
template <class Build>
bool isNotSupported(Build&& build) {
  try {
    build();
  } catch (const FixtureSpecError& error) {
    return error.isFeatureNotSupported();
  }
  return false;
}

}  // namespace tarnovel::test
