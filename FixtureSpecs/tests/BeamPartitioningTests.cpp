#include "FixtureSpecs/Partitioning.h"
#include "FixtureSpecs/PrecursorBeamGroup.h"
#include "FixtureSpecs/tests/support/FrameworkTestSupport.h"
#include "TarnovelBase/ZQValidationError.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnovel {
namespace beam_partitioning_tests {

using test::beamRange;
using test::dimmer;
using CapabilityList = std::vector<std::shared_ptr<ZQCapability>>;

std::string text(const char* key, std::initializer_list<platform::FormatArgument> arguments) {
  return platform::formatString(platform::localizedString(key), arguments);
}

// Channel 0 drives all eight beams; channels 1 ... n drive one beam each.
CapabilityList masterAndPerBeam(std::uint64_t perBeamCount) {
  CapabilityList capabilities{dimmer(0)};
  for (std::uint64_t beam = 0; beam < perBeamCount; ++beam)
    capabilities.push_back(dimmer(beam + 1, platform::IndexSet{beam}));
  return capabilities;
}

TEST(BeamPartitioning, NoCapabilitiesGiveNothing) {
  for (bool masters : {false, true}) {
    PrecursorBeamGroups result = makePrecursorBeamGroups({}, 8, masters);
    EXPECT_TRUE(result.groups.empty());
    EXPECT_TRUE(result.errors.empty());
  }
}

TEST(BeamPartitioning, OneChannelForAllBeamsIsAnOrdinaryGroup) {
  PrecursorBeamGroups result = makePrecursorBeamGroups(test::wrapAll({dimmer(0)}, 8), 8, true);
  ASSERT_EQ(result.groups.size(), 1u);
  EXPECT_FALSE(result.groups[0].isMaster);
  EXPECT_EQ(result.groups[0].beamIndexes, beamRange(0, 7));
  EXPECT_FALSE(result.groups[0].colorCapabilities);
}

TEST(BeamPartitioning, AnAllBeamsChannelBesidePerBeamChannelsIsTheMaster) {
  CapabilityList capabilities = masterAndPerBeam(8);
  PrecursorBeamGroups result = makePrecursorBeamGroups(test::wrapAll(capabilities, 8), 8, true);
  ASSERT_EQ(result.groups.size(), 9u);
  EXPECT_TRUE(result.groups[0].isMaster);
  EXPECT_EQ(result.groups[0].capabilities.front().capability, capabilities[0]);
  EXPECT_EQ(result.groups[0].beamIndexes, beamRange(0, 7));
  std::vector<std::shared_ptr<ZQCapability>> ordinary;
  for (std::size_t i = 1; i < 9; ++i) {
    EXPECT_FALSE(result.groups[i].isMaster);
    ordinary.push_back(result.groups[i].capabilities.front().capability);
  }
  // The exchange that moved the master back brought the last channel forward.
  EXPECT_EQ(ordinary.front(), capabilities[8]);
  EXPECT_TRUE(result.errors.empty());
}

TEST(BeamPartitioning, AMasterOverBeamsWithoutOwnChannelsIsAPartialOverride) {
  PrecursorBeamGroups twoLeft = makePrecursorBeamGroups(test::wrapAll(masterAndPerBeam(6), 8), 8, true);
  ASSERT_EQ(twoLeft.errors.size(), 1u);
  EXPECT_EQ(twoLeft.errors[0]->description(), text("FED-ValidationError-PartialOverride-n", {"7–8"}));
  EXPECT_TRUE(twoLeft.groups[0].isMaster);
  EXPECT_EQ(twoLeft.groups[0].beamIndexes, beamRange(0, 7));

  PrecursorBeamGroups oneLeft = makePrecursorBeamGroups(test::wrapAll(masterAndPerBeam(7), 8), 8, true);
  ASSERT_EQ(oneLeft.errors.size(), 1u);
  EXPECT_EQ(oneLeft.errors[0]->description(), text("FED-ValidationError-PartialOverride-1", {8}));
}

TEST(BeamPartitioning, WithoutMastersTheFirstGroupKeepsContestedBeams) {
  CapabilityList capabilities = masterAndPerBeam(8);
  PrecursorBeamGroups result = makePrecursorBeamGroups(test::wrapAll(capabilities, 8), 8, false);
  // Channel 0 comes first and takes every beam; each per-beam group loses its
  // only beam, is dropped and reports once.
  ASSERT_EQ(result.groups.size(), 1u);
  EXPECT_EQ(result.groups[0].capabilities.front().capability, capabilities[0]);
  ASSERT_EQ(result.errors.size(), 8u);
  EXPECT_EQ(result.errors[0]->capability(), capabilities[1]);
  EXPECT_EQ(result.errors[0]->description(),
            text("FED-ValidationError-MultipleCapabilitiesForBeam", {capabilities[1]->displayName(), 1}));
  EXPECT_EQ(result.errors[7]->description(),
            text("FED-ValidationError-MultipleCapabilitiesForBeam", {capabilities[8]->displayName(), 8}));
}

TEST(BeamPartitioning, ACrossedGroupIsNoMaster) {
  CapabilityList capabilities{dimmer(0, beamRange(0, 3)), dimmer(1, platform::IndexSet{0, 1}),
                              dimmer(2, platform::IndexSet{2, 3, 4})};
  PrecursorBeamGroups result = makePrecursorBeamGroups(test::wrapAll(capabilities, 5), 5, true);
  for (const PrecursorBeamGroup& group : result.groups) EXPECT_FALSE(group.isMaster);
  // {0-3} keeps its beams; {0, 1} loses all and goes; {2, 3, 4} keeps 4.
  ASSERT_EQ(result.groups.size(), 2u);
  EXPECT_EQ(result.groups[0].beamIndexes, beamRange(0, 3));
  EXPECT_EQ(result.groups[1].beamIndexes, (platform::IndexSet{4}));
  EXPECT_EQ(result.errors.size(), 2u);
}

TEST(BeamPartitioning, TwoGroupsOnTheSameBeamsAreNoMasters) {
  CapabilityList capabilities{dimmer(0), dimmer(1)};
  PrecursorBeamGroups result = makePrecursorBeamGroups(test::wrapAll(capabilities, 4), 4, true);
  ASSERT_EQ(result.groups.size(), 1u);
  EXPECT_FALSE(result.groups[0].isMaster);
  EXPECT_EQ(result.groups[0].capabilities.front().capability, capabilities[0]);
  EXPECT_EQ(result.errors.size(), 1u);
}

TEST(BeamPartitioning, MasterGroupsMayNest) {
  // All beams over halves over single beams: the two outer levels are masters.
  CapabilityList capabilities{dimmer(0), dimmer(1, beamRange(0, 1)), dimmer(2, beamRange(2, 3))};
  for (std::uint64_t beam = 0; beam < 4; ++beam)
    capabilities.push_back(dimmer(3 + beam, platform::IndexSet{beam}));
  std::vector<WrappedCapabilityGroup> groups =
      WrappedCapabilityGroup::makeGroups(test::wrapAll(capabilities, 4));
  EXPECT_EQ(masterGroupChannels(groups), (std::set<std::uint64_t>{0, 1, 2}));
}

Partitioning parts(std::initializer_list<platform::IndexSet> sets) {
  Partitioning partitioning;
  for (const platform::IndexSet& set : sets) partitioning.partitions.insert(set);
  return partitioning;
}

TEST(Partitioning, MeetIsTheCommonRefinement) {
  auto meet = Partitioning::meet(parts({{0, 1}, {2, 3}}), parts({{0}, {1, 2, 3}}), beamRange(0, 3));
  ASSERT_TRUE(meet);
  EXPECT_EQ(*meet, parts({{0}, {1}, {2, 3}}));
  // A single part on either side gives the other side as it is.
  EXPECT_EQ(*Partitioning::meet(parts({{0}, {5}}), parts({beamRange(0, 3)}), beamRange(0, 3)),
            parts({{0}, {5}}));
  EXPECT_EQ(*Partitioning::meet(parts({beamRange(0, 3)}), parts({{0, 1}, {2, 3}}), beamRange(0, 3)),
            parts({{0, 1}, {2, 3}}));
  EXPECT_EQ(
      Partitioning::meet(parts({{0, 1}, {2}}), parts({{0}, {1, 2, 3}}), beamRange(0, 3)).error().description,
      "partitioningA excludes index 3.");
  EXPECT_EQ(
      Partitioning::meet(parts({{0, 1}, {2, 3}}), parts({{1}, {2, 3}}), beamRange(0, 3)).error().description,
      "partitioningB excludes index 0.");
  platform::IndexSet huge{0, 1ULL << 40};
  EXPECT_FALSE(Partitioning::meet(parts({{0}, {1ULL << 40}}), parts({{0}, {1ULL << 40}}), huge));
}

TEST(Partitioning, MeetAllChecksItsInput) {
  auto all =
      Partitioning::meetAll({parts({{0, 1}, {2, 3}}), parts({{0}, {1, 2, 3}}), parts({{0, 1, 2}, {3}})});
  ASSERT_TRUE(all);
  EXPECT_EQ(*all, parts({{0}, {1}, {2}, {3}}));
  EXPECT_EQ(Partitioning::meetAll({parts({{0, 1}})}).value(), parts({{0, 1}}));
  EXPECT_EQ(Partitioning::meetAll({parts({{0, 1}, {2, 3}}), parts({{0, 1, 2}, {2, 3}})}).error().description,
            "Partitioning contains duplicate indexes.");
  EXPECT_EQ(Partitioning::meetAll({parts({{0, 1}, {2, 3}}), parts({{0}, {1, 2}})}).error().description,
            "Partitionings cover different index sets.");
}

}  // namespace beam_partitioning_tests
}  // namespace tarnovel
