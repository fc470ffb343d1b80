#include "app/document/tests/support/DocumentTestSupport.h"

#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "app/playback/FeatureDisplayOrder.h"
#include "platform/strings/LocalizedStrings.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;

namespace {

// The names of a session as the output session would give them.
class FakeSessionNames : public SessionFeatureNames {
 public:
  bool hasSession() const override { return true; }
  std::vector<Feature> customFeatures() const override { return custom; }
  std::optional<Info> featureInfo(const Feature& feature) const override {
    if (feature.isStandard()) return Info{"Session " + feature.stringValue(), std::nullopt};
    for (const auto& known : custom)
      if (known == feature)
        return Info{"Name of " + feature.customIdentifier(), "Long name of " + feature.customIdentifier()};
    return std::nullopt;
  }
  std::vector<Feature> custom;
};

Feature custom(std::string identifier) {
  return Feature::custom("custom--" + std::move(identifier));
}

std::vector<Feature> customTail(const std::vector<Feature>& features) {
  return {features.begin() + 21, features.end()};
}

class FeatureDisplayOrderTest : public ::testing::Test {
 protected:
  DocumentTestEnvironment environment;
  std::shared_ptr<Document> document = Document::makeNewProject();
};

TEST_F(FeatureDisplayOrderTest, StandardFeaturesComeFirstThenCustomOnesByIdentifierNumbers) {
  auto ordered = displayOrderedFeatures(*document, {custom("p10"), custom("p2"), custom("p1")});
  ASSERT_EQ(ordered.size(), 24u);
  EXPECT_EQ(std::vector<Feature>(ordered.begin(), ordered.begin() + 21), Feature::defaultDisplayOrder());
  EXPECT_EQ(customTail(ordered), (std::vector<Feature>{custom("p1"), custom("p2"), custom("p10")}));
}

TEST_F(FeatureDisplayOrderTest, TheProjectsOrderComesFirstAndHiddenCustomFeaturesGo) {
  const std::vector<Feature> given{custom("a"), custom("b"), custom("c"), custom("d")};
  document->setFeaturesDisplayOrder(std::vector<std::string>{custom("c").stringValue(), "Color",
                                                             "not a feature", custom("z").stringValue(),
                                                             custom("a").stringValue()});
  EXPECT_EQ(customTail(displayOrderedFeatures(*document, given)),
            (std::vector<Feature>{custom("c"), custom("a"), custom("b"), custom("d")}));
  document->setHiddenFeatures(std::set<std::string>{custom("b").stringValue(), "Intensity"});
  auto ordered = displayOrderedFeatures(*document, given);
  EXPECT_EQ(customTail(ordered), (std::vector<Feature>{custom("c"), custom("a"), custom("d")}));
  EXPECT_NE(std::find(ordered.begin(), ordered.end(), Feature::intensity), ordered.end());
}

TEST_F(FeatureDisplayOrderTest, SetsFollowTheSessionAndKeepWhatItDoesNotKnow) {
  const Feature known = custom("known");
  const Feature unknown = custom("unknown");
  {
    auto names = std::make_shared<FakeSessionNames>();
    names->custom = {known};
    ScopedService<SessionFeatureNames> session(names);
    EXPECT_EQ(orderFeatureSetForDisplay(*document, {unknown, Feature::color}),
              (std::vector<Feature>{Feature::color, unknown}));
    EXPECT_EQ(
        orderFeatureSetForDisplay(*document, {unknown, known, Feature::zoom, Feature::intensity}).front(),
        Feature::intensity);
    auto ordered = orderFeatureSetForDisplay(*document, {unknown, known, Feature::zoom});
    EXPECT_EQ(ordered, (std::vector<Feature>{Feature::zoom, known, unknown}));
    EXPECT_EQ(sessionDisplayName(known, false), "Name of custom--known");
    EXPECT_EQ(sessionDisplayName(known, true), "Long name of custom--known");
    EXPECT_EQ(sessionDisplayName(Feature::color, true), "Session Color");
    EXPECT_EQ(sessionDisplayName(unknown, false), platform::localizedString("GenericUnknownPlaceholder"));
  }
  // Without a session: the set's own order, placeholder names.
  const std::unordered_set<Feature> both{known, unknown};
  EXPECT_EQ(orderFeatureSetForDisplay(*document, both), std::vector<Feature>(both.begin(), both.end()));
  EXPECT_EQ(sessionDisplayName(known, false), platform::localizedString("GenericUnknownPlaceholder"));
  EXPECT_EQ(sessionDisplayName(Feature::colorWheel1, false), Feature::colorWheel1.localizedName());
  EXPECT_EQ(orderFeatureSetForDisplay(*document, {unknown}), std::vector<Feature>{unknown});
}

TEST_F(FeatureDisplayOrderTest, FixturesOfDeletedUUIDsAreSkipped) {
  std::vector<UniversePatchingDescriptor> patch = document->universePatchingDescriptors(true);
  std::get<DMXUniversePatchingDescriptor>(patch[0]).dmxFixturePatchingDescriptors = {
      newDMXFixture(BuiltInFixtureProfiles::kDimmer, "Dim", 0)};
  FixtureAncestryTable ancestry;
  ASSERT_TRUE(applyPatch(*document, patch, ancestry));
  const auto dim = document->fixtures()->allFixtures().front();
  auto found = fixturesWithIDs(*document->fixtures(), {dim->uuid(), platform::UUID::random()});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.front(), dim);
  EXPECT_TRUE(fixturesWithIDs(*document->fixtures(), {}).empty());
}

}  // namespace
