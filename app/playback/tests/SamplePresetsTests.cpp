#include "app/playback/tests/support/PresetTestSupport.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "app/document/CurrentProject.h"
#include "app/document/Fixture.h"
#include "app/document/PresetList.h"
#include "app/playback/Preset.h"
#include "app/playback/SamplePresets.h"
#include "platform/strings/LocalizedStrings.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <random>

using namespace tarnovel;
using namespace tarnovel::test;
namespace Files = BuiltInFixtureProfiles;

namespace {

class RecordingDelegate : public SamplePresetsCreatorDelegate {
 public:
  void insertNodes(const std::shared_ptr<ZQTreeNode>& node) override {
    // Every node is complete (named, placed, filled) when the list hears of it.
    EXPECT_NE(node->parentNode(), nullptr);
    inserted.push_back(node->name());
  }
  void removeNodes(const std::shared_ptr<ZQTreeNode>& node) override { removed.push_back(node->name()); }
  std::vector<std::string> inserted;
  std::vector<std::string> removed;
};

SamplePresetsCreator::RandomSource seeded(std::uint64_t seed) {
  auto engine = std::make_shared<std::mt19937_64>(seed);
  return [engine] { return (*engine)(); };
}

// The groups at the top of the preset list with their presets' names.
std::vector<std::pair<std::string, std::vector<std::string>>> groupsOf(const Document& document) {
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  for (const auto& group : document.presetList()->rootPresetGroup()->childNodes()) {
    std::vector<std::string> names;
    for (const auto& preset : group->childNodes()) names.push_back(preset->name());
    groups.emplace_back(group->name(), names);
  }
  return groups;
}

class SamplePresetsTest : public ::testing::Test {
 protected:
  ~SamplePresetsTest() override { setCurrentProject(nullptr); }

  bool create(const TestProject& project, SamplePresetsCreator::RandomSource random = seeded(17)) {
    setCurrentProject(project.document);
    SamplePresetsCreator creator(delegate, std::move(random));
    return creator.createSamplePresets(project.fixtures);
  }
  static std::string groupName(const Fixture& fixture, const Feature& feature) {
    return fixture.modelDisplayName() + " \u2013 " + feature.localizedName();
  }

  PresetTestEnvironment environment;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(SamplePresetsTest, AProjectOfEveryBuiltInProfileGetsGroupsForItsThreeSmallestTypes) {
  // Counts per type: the moving head 1, the fog machine 2, the RGB par 3,
  // every other type 4, so the first three served are those three.
  std::vector<std::pair<std::string_view, std::string>> fixtures;
  const std::map<std::string_view, int> counts{
      {Files::kMovingHead, 1}, {Files::kFogMachine, 2}, {Files::kRGBPAR, 3}};
  for (auto file : Files::kAllFiles) {
    auto found = counts.find(file);
    const int count = found == counts.end() ? 4 : found->second;
    for (int i = 0; i < count; ++i) fixtures.emplace_back(file, std::string(file) + " " + std::to_string(i));
  }
  auto project = makeProject(fixtures);
  ASSERT_EQ(project.fixtures.size(), fixtures.size());
  ASSERT_TRUE(create(project));
  auto groups = groupsOf(*project.document);

  const auto& spot = *project.fixture(std::string(Files::kMovingHead) + " 0");
  auto spec = spot.spec();
  ASSERT_NE(spec, nullptr);
  std::vector<std::string> expectedGroups{groupName(spot, Feature::color),
                                          groupName(spot, Feature::goboWheel0),
                                          groupName(spot, Feature::panTilt)};
  // The fog machine has neither colours nor an intensity channel of its own:
  // it gets nothing and is not counted. The par gets colours.
  const auto& par = *project.fixture(std::string(Files::kRGBPAR) + " 0");
  expectedGroups.push_back(groupName(par, Feature::color));
  // The third served type is the first of four fixtures in the list's order:
  // the dimmer, with intensities. Nothing is made for the types after it.
  expectedGroups.push_back(
      groupName(*project.fixture(std::string(Files::kDimmer) + " 0"), Feature::intensity));
  ASSERT_EQ(groups.size(), expectedGroups.size());
  for (std::size_t i = 0; i < expectedGroups.size(); ++i) EXPECT_EQ(groups[i].first, expectedGroups[i]);

  // The spot's colour wheel: its first five distinctly named slots.
  EXPECT_LE(groups[0].second.size(), 5u);
  EXPECT_FALSE(groups[0].second.empty());
  std::set<std::string> wheelNames(groups[0].second.begin(), groups[0].second.end());
  EXPECT_EQ(wheelNames.size(), groups[0].second.size());
  // Its gobos, at most five; its five positions.
  EXPECT_LE(groups[1].second.size(), 5u);
  EXPECT_EQ(groups[2].second,
            (std::vector<std::string>{platform::localizedString("SamplePresetNames-PanTiltHome"),
                                      platform::localizedString("SamplePresetNames-Minus30Deg"),
                                      platform::localizedString("SamplePresetNames-Plus30Deg"),
                                      platform::localizedString("SamplePresetNames-Movement1"),
                                      platform::localizedString("SamplePresetNames-Movement2")}));
  // Five random named colours for the pars, all different.
  EXPECT_EQ(groups[3].second.size(), 5u);
  EXPECT_EQ(std::set<std::string>(groups[3].second.begin(), groups[3].second.end()).size(), 5u);
  // Every preset is a plain preset holding content of its type's fixtures only.
  for (const auto& group : project.document->presetList()->rootPresetGroup()->childNodes())
    for (const auto& node : group->childNodes()) {
      auto preset = std::dynamic_pointer_cast<Preset>(node);
      ASSERT_NE(preset, nullptr);
      EXPECT_FALSE(preset->fpStore()->isMutable());
      EXPECT_FALSE(preset->fpStore()->isEmpty()) << preset->name();
    }
  // The same seed gives the same presets.
  auto again = makeProject(fixtures);
  ASSERT_TRUE(create(again));
  EXPECT_EQ(groupsOf(*again.document), groups);
}

TEST_F(SamplePresetsTest, TheMovingHeadsPositionsAndMovements) {
  auto project = makeProject({{Files::kMovingHead, "Spot 1"}, {Files::kMovingHead, "Spot 2"}});
  ASSERT_TRUE(create(project));
  auto root = project.document->presetList()->rootPresetGroup();
  std::shared_ptr<ZQTreeNode> positions;
  for (const auto& group : root->childNodes())
    if (group->name().ends_with(Feature::panTilt.localizedName())) positions = group;
  ASSERT_NE(positions, nullptr);
  ASSERT_EQ(positions->childNodes().size(), 5u);
  auto preset = [&](std::size_t index) {
    return std::static_pointer_cast<Preset>(positions->childNodes()[index]);
  };
  const auto spot = project.fixture("Spot 1")->uuid();
  auto pan = [&](std::size_t index) {
    return preset(index)
        ->fpStore()
        ->container(spot)
        ->node(FPCNodeSelector::fixture)
        .panTiltPayload()
        .panAngle;
  };
  EXPECT_DOUBLE_EQ(pan(1), -std::numbers::pi / 6);
  EXPECT_DOUBLE_EQ(pan(2), std::numbers::pi / 12);
  EXPECT_TRUE(preset(2)->fpStore()->effects().empty());
  auto movement = preset(3)->fpStore()->effects();
  ASSERT_EQ(movement.size(), 1u);
  EXPECT_EQ(movement[0]->effectClass(), EffectClass::movement);
  EXPECT_EQ(*movement[0]->parameters()->at("movementPathIdentifier").stringValue(), "builtin.010");
  EXPECT_EQ(movement[0]->parameters()->at("duration").doubleValue(), 10.0);
  EXPECT_EQ(movement[0]->extent().fixtureCount(), 2u);
  // The list hears of the group first and then of each preset, in order.
  auto heard = std::find(delegate->inserted.begin(), delegate->inserted.end(), positions->name());
  ASSERT_NE(heard, delegate->inserted.end());
  std::vector<std::string> presetNames;
  for (const auto& node : positions->childNodes()) presetNames.push_back(node->name());
  EXPECT_EQ(std::vector<std::string>(
                heard + 1, heard + 1 + std::min<std::ptrdiff_t>(5, delegate->inserted.end() - heard - 1)),
            presetNames);
}

TEST_F(SamplePresetsTest, ADimmerGetsIntensityPresetsOnly) {
  auto project = makeProject({{Files::kDimmer, "Dim"}});
  ASSERT_TRUE(create(project));
  auto groups = groupsOf(*project.document);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].first, groupName(*project.fixture("Dim"), Feature::intensity));
  EXPECT_EQ(groups[0].second, (std::vector<std::string>{"33%", "67%", "100%"}));
  // The groups without content were inserted and taken out again.
  EXPECT_EQ(delegate->removed.size(), 3u);
  auto third = std::static_pointer_cast<Preset>(
      project.document->presetList()->rootPresetGroup()->childNodes()[0]->childNodes()[0]);
  EXPECT_DOUBLE_EQ(third->fpStore()
                       ->container(project.fixture("Dim")->uuid())
                       ->node(FPCNodeSelector::fixture)
                       .intensityPayload()
                       .intensity,
                   1.0 / 3);
}

TEST_F(SamplePresetsTest, HueLightsAreTypedByTheirModel) {
  const std::vector<std::string> colourLamp{"supportsDimming", "supportsColor"};
  auto project =
      makeProject({}, {hueLight("Lamp 1", "LCA001", colourLamp), hueLight("Lamp 2", "LCA001", colourLamp),
                       hueLight("Spot", "LCT015", colourLamp), hueLight("Plug", "LOM001", {})});
  ASSERT_TRUE(create(project));
  auto groups = groupsOf(*project.document);
  // The single spot is served before the two lamps; the plug can only switch
  // and gets no group.
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].first, groupName(*project.fixture("Spot"), Feature::color));
  EXPECT_EQ(groups[1].first, groupName(*project.fixture("Lamp 1"), Feature::color));
  EXPECT_EQ(std::count_if(delegate->removed.begin(), delegate->removed.end(),
                          [](const std::string& name) { return name.starts_with("Hue LOM001"); }),
            4);
  // Named colours in the lights' own RGB form, at full intensity, on both lamps.
  auto lamps = project.document->presetList()->rootPresetGroup()->childNodes()[1];
  ASSERT_EQ(lamps->childNodes().size(), 5u);
  for (const auto& node : lamps->childNodes()) {
    auto store = std::static_pointer_cast<Preset>(node)->fpStore();
    for (const char* name : {"Lamp 1", "Lamp 2"}) {
      auto container = store->container(project.fixture(name)->uuid());
      ASSERT_NE(container, nullptr);
      EXPECT_TRUE(container->featureIsDefined(Feature::color));
      auto fixtureNode = container->node(FPCNodeSelector::fixture);
      EXPECT_EQ(fixtureNode.colorPayload().color.model(), ColorModel::rgb) << node->name();
      EXPECT_EQ(fixtureNode.intensityPayload().intensity, 1.0);
    }
    auto spot = store->container(project.fixture("Spot")->uuid());
    EXPECT_TRUE(spot == nullptr || spot->definedFeatures().empty());
  }
}

TEST_F(SamplePresetsTest, DrawingTheSameColourOverAndOverEnds) {
  auto project = makeProject({{Files::kRGBPAR, "Par"}});
  ASSERT_TRUE(create(project, [] { return std::uint64_t{5}; }));
  auto groups = groupsOf(*project.document);
  ASSERT_FALSE(groups.empty());
  EXPECT_EQ(groups[0].second, std::vector<std::string>{platform::localizedString("ColorName-Blue")});
}

TEST_F(SamplePresetsTest, NothingIsMadeWithoutFixturesOrProject) {
  auto project = makeProject();
  EXPECT_FALSE(create(project));
  EXPECT_TRUE(project.document->presetList()->rootPresetGroup()->childNodes().empty());
  auto withFixtures = makeProject({{Files::kDimmer, "Dim"}});
  SamplePresetsCreator creator(delegate, seeded(1));
  setCurrentProject(nullptr);
  EXPECT_FALSE(creator.createSamplePresets(withFixtures.fixtures));
}

}  // namespace
