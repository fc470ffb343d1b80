#include "FixtureSpecs/WrappedCapability.h"
#include "FixtureSpecs/tests/support/FrameworkTestSupport.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace tarnovel {
namespace wrapped_capability_tests {

using test::beamRange;
using test::dimmer;

TEST(WrappedCapability, EffectiveBeamsAreNamedBeamsBelowTheCount) {
  struct Row {
    std::optional<platform::IndexSet> named;
    std::int64_t numberOfBeams;
    platform::IndexSet effective;
  };
  for (const Row& row :
       {Row{std::nullopt, 8, beamRange(0, 7)}, Row{platform::IndexSet{6, 7, 8, 9}, 8, {6, 7}},
        Row{platform::IndexSet{2}, 8, {2}}, Row{platform::IndexSet{}, 8, {}}, Row{std::nullopt, 0, {}},
        Row{platform::IndexSet{3}, 0, {}}}) {
    SCOPED_TRACE(row.numberOfBeams);
    EXPECT_EQ(WrappedCapability::make(dimmer(0, row.named), row.numberOfBeams).effectiveBeamIndexes,
              row.effective);
  }
}

TEST(WrappedCapability, EqualityIsTheSameCapabilityWithTheSameBeams) {
  auto capability = dimmer(0);
  auto twin = dimmer(0);  // same content, another object
  std::unordered_set<WrappedCapability> set{
      WrappedCapability::make(capability, 4), WrappedCapability::make(capability, 4),
      WrappedCapability::make(capability, 2), WrappedCapability::make(twin, 4)};
  EXPECT_EQ(set.size(), 3u);
  EXPECT_NE(WrappedCapability::make(capability, 4), WrappedCapability::make(twin, 4));
}

TEST(WrappedCapabilityGroup, GroupsByChannelInCanonicalOrder) {
  auto onThreeLow = dimmer(3, platform::IndexSet{0, 1});
  auto onOne = dimmer(1);
  auto onThreeHigh = dimmer(3, platform::IndexSet{2, 3});
  onThreeLow->setting()->setRange({0, 99});
  onThreeHigh->setting()->setRange({100, 255});
  // Given high first: canonical order puts the lower DMX range first, and
  // the group's beams are those of its first capability.
  auto groups = WrappedCapabilityGroup::makeGroups(test::wrapAll({onThreeHigh, onOne, onThreeLow}, 4));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].channel, 1u);
  EXPECT_EQ(groups[0].effectiveBeamIndexes, beamRange(0, 3));
  EXPECT_EQ(groups[1].channel, 3u);
  ASSERT_EQ(groups[1].capabilities.size(), 2u);
  EXPECT_EQ(groups[1].capabilities[0].capability, onThreeLow);
  EXPECT_EQ(groups[1].capabilities[1].capability, onThreeHigh);
  EXPECT_EQ(groups[1].effectiveBeamIndexes, (platform::IndexSet{0, 1}));
  EXPECT_EQ(groups[1].description(), "[WrappedCapabilityGroup channel 3, beams: (0-1)]");
  EXPECT_TRUE(WrappedCapabilityGroup::makeGroups({}).empty());
}

}  // namespace wrapped_capability_tests
}  // namespace tarnovel
