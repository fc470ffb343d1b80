#include "app/playback/tests/support/PresetTestSupport.h"

#include "app/document/DetachedPresetsStore.h"
#include "app/document/Fixture.h"
#include "app/playback/HighlightModePreset.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

#include <map>

using namespace tarnovel;
using namespace tarnovel::test;
namespace Files = BuiltInFixtureProfiles;

namespace highlight_mode_preset_tests {

// The overrides notifier's observances: registered closures by ID, and a
// way to publish a change to them.
class FakeObservances : public OverridesObservances {
 public:
  std::uint64_t addObserver(std::function<void(OverridesChange)> observer) override {
    observers.emplace(++lastID, std::move(observer));
    return lastID;
  }
  void removeObserver(std::uint64_t observanceID) override { observers.erase(observanceID); }
  void publish(OverridesChange change) {
    auto copy = observers;
    for (auto& [id, observer] : copy) observer(change);
  }
  std::map<std::uint64_t, std::function<void(OverridesChange)>> observers;
  std::uint64_t lastID = 0;
};

class FakeStageSelection : public StageFixtureSelection {
 public:
  std::optional<std::set<std::shared_ptr<Fixture>>> selectedFixtures() const override { return selection; }
  // None: no main window controller.
  std::optional<std::set<std::shared_ptr<Fixture>>> selection;
};

class HighlightModePresetTest : public ::testing::Test {
 protected:
  HighlightModePresetTest() {
    preset->setName("Highlight Mode Preset");
    project.document->detachedPresets()->addDetachedPreset(preset);
  }

  // Per fixture: lit (full intensity) or dark (zero), as the preset holds it;
  // "-" without a container or without intensity defined.
  std::string looks() const {
    std::string text;
    for (const char* name : {"A", "B", "C"}) {
      auto container = preset->fpStore()->container(project.fixture(name)->uuid());
      text += name;
      if (!container || !container->featureIsDefined(Feature::intensity))
        text += "- ";
      else
        text +=
            container->node(FPCNodeSelector::fixture).intensityPayload().intensity == 1.0 ? "lit " : "dark ";
    }
    return text;
  }
  std::set<std::shared_ptr<Fixture>> fixtures(std::initializer_list<const char*> names) const {
    std::set<std::shared_ptr<Fixture>> result;
    for (const char* name : names) result.insert(project.fixture(name));
    return result;
  }

  PresetTestEnvironment environment;
  TestProject project = makeProject({{Files::kDimmer, "A"}, {Files::kDimmer, "B"}, {Files::kRGBPAR, "C"}});
  std::shared_ptr<FakeObservances> observances = std::make_shared<FakeObservances>();
  std::shared_ptr<FakeStageSelection> stage = std::make_shared<FakeStageSelection>();
  ScopedService<OverridesObservances> observancesScope{observances};
  ScopedService<StageFixtureSelection> stageScope{stage};
  std::shared_ptr<HighlightModePreset> preset = Preset::makeOf<HighlightModePreset>();
};

TEST_F(HighlightModePresetTest, TrackingFollowsTheStageSelectionOnly) {
  EXPECT_EQ(preset->mixerSourcePriority(), (MixerSourcePriority{80, 0}));
  ASSERT_EQ(looks(), "A- B- C- ");

  // No main window: nothing selected, every fixture dark.
  preset->setTracksSelectedFixtures(true);
  EXPECT_EQ(looks(), "Adark Bdark Cdark ");
  EXPECT_EQ(observances->observers.size(), 1u);
  preset->setTracksSelectedFixtures(true);
  EXPECT_EQ(observances->observers.size(), 1u);

  stage->selection = fixtures({"A", "C"});
  observances->publish(OverridesChange::fixtureSelectionChanged);
  EXPECT_EQ(preset->highlightedFixtures(), fixtures({"A", "C"}));
  EXPECT_EQ(looks(), "Alit Bdark Clit ");

  // Changes of the overrides or the beam selection are not the selection's.
  stage->selection = fixtures({"B"});
  observances->publish(OverridesChange::overridesChanged);
  observances->publish(OverridesChange::beamSelectionChanged);
  EXPECT_EQ(looks(), "Alit Bdark Clit ");
  observances->publish(OverridesChange::fixtureSelectionChanged);
  EXPECT_EQ(looks(), "Adark Blit Cdark ");

  preset->setTracksSelectedFixtures(false);
  EXPECT_TRUE(observances->observers.empty());
  EXPECT_TRUE(preset->highlightedFixtures().empty());
  EXPECT_EQ(looks(), "Adark Bdark Cdark ");
}

TEST_F(HighlightModePresetTest, OnlyRealChangesRewriteTheContent) {
  preset->setHighlightedFixtures(fixtures({"A"}));
  ASSERT_EQ(looks(), "Alit Bdark Cdark ");
  // Content written by hand stays while the set stays the same.
  auto a = preset->fpStore()->container(project.fixture("A")->uuid());
  a->node(FPCNodeSelector::fixture).setIntensityPayload({0.5});
  preset->setHighlightedFixtures(fixtures({"A"}));
  EXPECT_EQ(a->node(FPCNodeSelector::fixture).intensityPayload().intensity, 0.5);
  // Turning tracking off without an observer changes nothing.
  preset->setTracksSelectedFixtures(false);
  EXPECT_EQ(preset->highlightedFixtures(), fixtures({"A"}));
  EXPECT_EQ(a->node(FPCNodeSelector::fixture).intensityPayload().intensity, 0.5);
  // Turning tracking on writes the look even when the selection is the set
  // in force; a selection change to the same set then writes nothing.
  stage->selection = fixtures({"A"});
  preset->setTracksSelectedFixtures(true);
  EXPECT_EQ(looks(), "Alit Bdark Cdark ");
  a->node(FPCNodeSelector::fixture).setIntensityPayload({0.5});
  observances->publish(OverridesChange::fixtureSelectionChanged);
  EXPECT_EQ(a->node(FPCNodeSelector::fixture).intensityPayload().intensity, 0.5);
}

TEST_F(HighlightModePresetTest, FixturesWithoutSpecKeepTheirContainerAndNothingIsUndoable) {
  project.fixture("B")->setSpec(nullptr);
  endEvent(project.undo());
  project.undo().removeAllActions();
  preset->setHighlightedFixtures(fixtures({"A", "B"}));
  EXPECT_EQ(looks(), "Alit B- Cdark ");
  preset->setHighlightedFixtures({});
  EXPECT_EQ(looks(), "Adark B- Cdark ");
  endEvent(project.undo());
  EXPECT_FALSE(project.undo().canUndo());
  EXPECT_FALSE(preset->fpStore()->disablesUndo());
}

TEST_F(HighlightModePresetTest, AGonePresetIsNoLongerObserved) {
  preset->setTracksSelectedFixtures(true);
  ASSERT_EQ(observances->observers.size(), 1u);
  auto observer = observances->observers.begin()->second;
  project.document->detachedPresets()->removeDetachedPreset("Highlight Mode Preset");
  preset->removeFromParent();
  project.undo().removeAllActions();
  std::weak_ptr<HighlightModePreset> gone = preset;
  preset.reset();
  ASSERT_TRUE(gone.expired());
  EXPECT_TRUE(observances->observers.empty());
  // A change that was already on its way finds nobody.
  stage->selection = fixtures({"A"});
  observer(OverridesChange::fixtureSelectionChanged);
}

}  // namespace highlight_mode_preset_tests
