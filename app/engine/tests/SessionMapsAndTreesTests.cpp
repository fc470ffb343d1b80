#include "app/engine/FeaturesMap.h"
#include "app/engine/MixingTrees.h"

#include "FPStorage/LiveFixtureState.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "app/document/DMXFixture.h"
#include "app/document/Document.h"
#include "app/document/DocumentStores.h"
#include "app/document/FixturesStore.h"
#include "app/document/Universe.h"
#include "app/document/tests/support/DocumentTestSupport.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

namespace Files = BuiltInFixtureProfiles;

// Every built-in profile, the first half on universe 1 and the rest on
// universe 2; optionally an input universe with a dimmer on it.
struct Project {
  test::DocumentTestEnvironment environment;
  std::shared_ptr<Document> document = Document::makeNewProject();
  test::SpecBuilder specs;
  std::vector<std::shared_ptr<FixtureState>> states;
  std::unique_ptr<FixtureStatesStore> stateStore;

  explicit Project(bool withInputUniverse = false) {
    auto patch = document->universePatchingDescriptors(true);
    auto& first = std::get<DMXUniversePatchingDescriptor>(patch[0]);
    DMXUniversePatchingDescriptor second;
    second.universeIndex = 2;
    std::uint64_t address = 0;
    for (std::size_t i = 0; i < Files::kAllFiles.size(); ++i) {
      auto& universe = i < Files::kAllFiles.size() / 2 ? first : second;
      if (i == Files::kAllFiles.size() / 2) address = 0;
      universe.dmxFixturePatchingDescriptors.push_back(
          test::newDMXFixture(Files::kAllFiles[i], "F" + std::to_string(i + 1), address));
      address += 64;
    }
    if (withInputUniverse) {
      DMXUniversePatchingDescriptor input;
      input.universeIndex = 3;
      input.direction = 0;
      input.dmxFixturePatchingDescriptors.push_back(test::newDMXFixture(Files::kDimmer, "In", 0));
      patch.push_back(input);
    }
    patch.push_back(second);
    FixtureAncestryTable ancestry;
    EXPECT_TRUE(test::applyPatch(*document, patch, ancestry));
    specs.build(*document);
    stateStore = std::make_unique<FixtureStatesStore>(specs.specs, OutputDesignation::output, 1);
    for (std::size_t i = 0; i < specs.specs.size(); ++i) states.push_back(stateStore->sharedStateAtIndex(i));
  }
};

TEST(MixingTrees, OneTreePerOutputUniverseAndThePreviewTreeInBlindMode) {
  for (bool blind : {false, true}) {
    Project project(/*withInputUniverse=*/true);
    auto universes = project.document->universes()->allUniverses();
    auto trees = makeMixingTrees(7, universes, project.specs.specs, project.states, blind);
    ASSERT_TRUE(trees[1]);
    ASSERT_TRUE(trees[2]);
    EXPECT_EQ(trees[1]->fixtureSpecs.size() + trees[2]->fixtureSpecs.size(), Files::kAllFiles.size())
        << "the input universe's dimmer is in no output tree";
    EXPECT_EQ(trees[1]->sessionID, 7u);
    EXPECT_EQ(trees[1]->fixtureSpecsExcludingDisabled, trees[1]->fixtureSpecs);
    EXPECT_EQ(bool(trees[3]), blind);
    if (blind) {
      EXPECT_EQ(trees[3]->fixtureSpecs.size(), project.specs.specs.size());
      EXPECT_EQ(trees[3]->description(), "[Mixing tree 3: no universe, " +
                                             std::to_string(project.specs.specs.size()) + " fixture(s)]");
    }
    for (std::int64_t id = 4; id <= 32; ++id) EXPECT_FALSE(trees[id]) << id;
  }
}

TEST(MixingTreesDeathTest, AnIdOutsideTheVectorStops) {
  MixingTreesVector<int> vector;
  EXPECT_DEATH(vector[33], "Invalid mixing tree id 33");
  EXPECT_DEATH(vector[0], "Invalid mixing tree id 0");
}

TEST(FeaturesMap, StandardFeaturesInDisplayOrderThenCustomOnesByName) {
  Project project;
  auto names = [](std::span<const FixtureSpec* const>, const Feature& feature) -> std::optional<std::string> {
    return feature.stringValue();
  };
  std::map<Feature, MergeMode> modes{{Feature(StandardFeature::intensity), MergeMode::htp}};
  FeaturesMap map(project.specs.specs, modes, names);
  auto features = map.allFeatures();
  ASSERT_FALSE(features.empty());
  EXPECT_EQ(features.front(), Feature(StandardFeature::intensity));
  auto position = [&](const Feature& feature) {
    return std::find(features.begin(), features.end(), feature) - features.begin();
  };
  EXPECT_LT(position(Feature(StandardFeature::color)), position(Feature(StandardFeature::panTilt)));
  EXPECT_LT(position(Feature(StandardFeature::panTilt)), position(Feature(StandardFeature::onOff)));
  ASSERT_FALSE(map.customFeatureInfos().empty()) << "the laser profile has custom features";
  for (std::size_t i = 1; i < map.customFeatureInfos().size(); ++i)
    EXPECT_LE(map.customFeatureInfos()[i - 1]->localizedName, map.customFeatureInfos()[i]->localizedName);
  EXPECT_TRUE(map.allFeatureInfos().back()->isCustom);
  const FeatureInfo* intensity = map.info(Feature(StandardFeature::intensity));
  ASSERT_NE(intensity, nullptr);
  EXPECT_TRUE(intensity->supportsHTPMerging);
  EXPECT_EQ(intensity->mergeMode, MergeMode::htp);
  EXPECT_FALSE(map.info(Feature(StandardFeature::color))->supportsHTPMerging);
}

TEST(MergeModesMap, AnswersPerFixtureAndFeatureIndex) {
  Project project;
  std::map<Feature, MergeMode> modes{{Feature(StandardFeature::intensity), MergeMode::htp},
                                     {Feature(StandardFeature::color), MergeMode::standard}};
  MergeModesMap map(project.specs.specs, modes);
  ASSERT_EQ(map.count(), project.specs.specs.size());
  for (const auto& spec : project.specs.specs) {
    for (std::uint8_t k = 1; k <= spec->maxFeatureIndex(); ++k)
      EXPECT_EQ(map.isHTP(spec->index(), k), k == 2) << spec->description() << " index " << int(k);
  }
  EXPECT_EQ(MergeModesMap({}, modes).count(), 0u);
}

}  // namespace
}  // namespace tarnovel
