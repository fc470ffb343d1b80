#include "app/document/tests/support/DocumentTestSupport.h"

#include "FPStorage/Effect.h"
#include "FixtureSpecs/DMXFixtureSpec.h"
#include "FixtureSpecs/HueFixtureSpec.h"
#include "app/document/DMXFixture.h"
#include "app/document/DetachedPresetsStore.h"
#include "app/document/Document.h"
#include "app/document/FixturesStore.h"
#include "app/document/HueFixture.h"
#include "app/document/PayloadStoreUpkeep.h"
#include "app/document/PresetList.h"
#include "app/document/Universe.h"
#include "platform/log/Log.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"
#include "profiles/ZQFixtureProfile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tarnovel;
using namespace tarnovel::test;
namespace Files = BuiltInFixtureProfiles;

namespace {

using Patch = std::vector<UniversePatchingDescriptor>;

std::string nameOf(std::string_view file) {
  return std::string(file.substr(0, file.find('.')));
}

std::optional<double> intensityOf(const PersistentFPStore& store, const platform::UUID& fixture) {
  auto container = store.container(fixture);
  if (!container || !container->featureIsDefined(Feature::intensity)) return std::nullopt;
  return container->node(FPCNodeSelector::fixture).intensityPayload().intensity;
}

class ProjectScenarioTest : public ::testing::Test {
 protected:
  std::shared_ptr<DMXFixture> dmxNamed(std::string_view name) const {
    for (const auto& fixture : document->fixtures()->allDMXFixtures())
      if (fixture->shortName() == name) return fixture;
    return nullptr;
  }
  std::size_t stageItemsOf(const Fixture& fixture) const {
    auto map = document->stage()->fixtureItemsMap();
    auto it = map.find(fixture.uuid());
    return it == map.end() ? 0 : it->second.size();
  }
  // Applies a patch the way the patching data store does: inside the output
  // reset, then the specs of the new session, the ancestry and the orphans.
  void patchAndFollowUp(Patch& patch) {
    FixtureAncestryTable ancestry;
    auto result = applyPatch(*document, patch, ancestry);
    ASSERT_TRUE(result) << result.error().debugDescription();
    specs.build(*document);
    document->applyFixtureAncestry(ancestry);
    document->removeOrphanedPresetContainers();
  }

  DocumentTestEnvironment environment;
  std::shared_ptr<Document> document = Document::makeNewProject();
  SpecBuilder specs;
};

}  // namespace

TEST_F(ProjectScenarioTest, AHeadlessProjectIsPatchedRepatchedAndPatchedBack) {
  // Every built-in profile on two DMX universes, and a Hue bridge with a room of two lights.
  Patch patch = document->universePatchingDescriptors(true);
  auto& first = std::get<DMXUniversePatchingDescriptor>(patch[0]);
  DMXUniversePatchingDescriptor second;
  second.universeIndex = 2;
  std::uint64_t address = 0;
  for (std::size_t i = 0; i < Files::kAllFiles.size(); ++i) {
    auto& universe = i % 2 == 0 ? first : second;
    auto descriptor = newDMXFixture(Files::kAllFiles[i], nameOf(Files::kAllFiles[i]), address);
    if (Files::kAllFiles[i] == Files::kFlexibleStrip) descriptor.flexWidth = 4;
    if (Files::kAllFiles[i] == Files::kRGBPAR) descriptor.instanceCount = 2;
    universe.dmxFixturePatchingDescriptors.push_back(descriptor);
    address += 60;
  }
  patch.emplace_back(second);
  patch.emplace_back(newHueBridgeWithTwoLights());
  patchAndFollowUp(patch);

  ASSERT_EQ(document->fixtures()->allFixtures().size(), Files::kAllFiles.size() + 2);
  ASSERT_EQ(specs.specs.size(), Files::kAllFiles.size() + 2);
  for (const auto& spec : specs.specs) EXPECT_NE(spec, nullptr);
  auto par = dmxNamed("LED PAR RGB");
  auto dimmer = dmxNamed("Dimmer");
  auto fog = dmxNamed("Fog Machine 900");
  ASSERT_TRUE(par && dimmer && fog);
  EXPECT_EQ(stageItemsOf(*par), 2u);
  const std::size_t itemsBefore = document->stage()->fixtureItems().size();
  EXPECT_EQ(itemsBefore, Files::kAllFiles.size() + 3);

  // Preset data of the par and the fog machine: a mutable preset with an
  // effect on the par, a plain one with values for both.
  auto root = document->presetList()->rootPresetGroup();
  auto editable = StandInPreset::make(true);
  editable->setName("Editable");
  auto plain = StandInPreset::make(false);
  plain->setName("Plain");
  root->insertChildNode(editable, 0);
  root->insertChildNode(plain, 1);
  for (const auto& fixture : document->fixtures()->allFixtures())
    editable->fpStore()->matchFixtures({fixture->uuid()});
  PersistentFPStore::FixtureIDs all;
  for (const auto& fixture : document->fixtures()->allFixtures()) all.insert(fixture->uuid());
  editable->fpStore()->matchFixtures(all);
  auto parContainer = editable->fpStore()->container(par->uuid());
  parContainer->setDefined(true, Feature::intensity);
  parContainer->node(FPCNodeSelector::fixture).setIntensityPayload(IntensityPayload{0.6});
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  editable->fpStore()->addEffect(effect, EffectExtent::allBeamsOfFixtures({par->uuid()}));
  plain->performEditViaEditingPreset([&](PersistentFPStore& store) {
    store.matchFixtures({par->uuid(), fog->uuid()});
    store.container(par->uuid())->setDefined(true, Feature::intensity);
    store.container(par->uuid())->node(FPCNodeSelector::fixture).setIntensityPayload(IntensityPayload{0.3});
    store.container(fog->uuid())->setDefined(true, Feature::intensity);
  });
  ASSERT_EQ(intensityOf(*plain->fpStore(), par->uuid()), 0.3);
  auto parItem = document->stage()->fixtureItemsMap().at(par->uuid()).front();
  parItem->canvasItem()->setRect(platform::Rect{{40, 50}, {10, 10}});

  // Re-patch: the par duplicated (adopting its data), the dimmer moved and in
  // its second mode, the fog machine removed.
  const Patch original = document->universePatchingDescriptors(true);
  patch = original;
  auto& dmxOne = std::get<DMXUniversePatchingDescriptor>(patch[0]).dmxFixturePatchingDescriptors;
  auto& dmxTwo = std::get<DMXUniversePatchingDescriptor>(patch[1]).dmxFixturePatchingDescriptors;
  auto parDescriptor =
      std::find_if(dmxTwo.begin(), dmxTwo.end(), [&](const auto& d) { return d.fixtureID == par->uuid(); });
  ASSERT_NE(parDescriptor, dmxTwo.end());
  auto duplicate = *parDescriptor;
  duplicate.fixtureID = platform::UUID::random();
  duplicate.shortName = "Par copy";
  duplicate.address = 480;
  duplicate.isNewFixture = true;
  duplicate.ancestryInfo = FixtureAncestryInfo{par->uuid(), true};
  dmxOne.push_back(duplicate);
  for (auto& descriptor : dmxOne)
    if (descriptor.fixtureID == dimmer->uuid()) {
      descriptor.address = 470;
      descriptor.personalityIndex = 1;
    }
  for (auto& universe : patch)
    if (auto* dmx = std::get_if<DMXUniversePatchingDescriptor>(&universe))
      std::erase_if(dmx->dmxFixturePatchingDescriptors,
                    [&](const auto& d) { return d.fixtureID == fog->uuid(); });
  platform::LogCapture log;
  patchAndFollowUp(patch);

  auto copy = dmxNamed("Par copy");
  ASSERT_TRUE(copy);
  EXPECT_EQ(dimmer->address(), 470);
  EXPECT_EQ(dimmer->personalityIndex(), 1);
  EXPECT_EQ(dimmer->footprint(), 2);
  EXPECT_EQ(dmxNamed("Fog Machine 900"), nullptr);
  EXPECT_EQ(fog->dmxUniverse(), nullptr);
  // Stage items: two for the copy, modelled on the par's; none for the fog machine.
  EXPECT_EQ(stageItemsOf(*copy), 2u);
  EXPECT_EQ(document->stage()->fixtureItemsMap().at(copy->uuid()).front()->canvasItem()->rect(),
            (platform::Rect{{40, 50}, {10, 10}}));
  EXPECT_EQ(stageItemsOf(*fog), 0u);
  EXPECT_EQ(document->stage()->fixtureItems().size(), itemsBefore + 2 - 1);
  // Preset data: the copy has the par's values and effect; the par keeps its own.
  EXPECT_EQ(intensityOf(*editable->fpStore(), copy->uuid()), 0.6);
  EXPECT_EQ(intensityOf(*editable->fpStore(), par->uuid()), 0.6);
  EXPECT_TRUE(effect->extent().includesFixture(copy->uuid()));
  EXPECT_EQ(intensityOf(*plain->fpStore(), copy->uuid()), 0.3);
  // The fog machine's data went with it: the mutable preset lost it with
  // the fixture list, the plain one when the adoption's edit was committed.
  EXPECT_EQ(editable->fpStore()->container(fog->uuid()), nullptr);
  EXPECT_EQ(plain->fpStore()->container(fog->uuid()), nullptr);
  EXPECT_FALSE(log.contains("in preset \"Plain\""));

  // Back to the first patch: the copy goes, the fog machine comes back new
  // under its old UUID, the dimmer returns to its place and mode.
  patch = original;
  for (auto& universe : patch)
    if (auto* dmx = std::get_if<DMXUniversePatchingDescriptor>(&universe))
      for (auto& descriptor : dmx->dmxFixturePatchingDescriptors)
        if (descriptor.fixtureID == fog->uuid()) descriptor.isNewFixture = true;
  log.clear();
  patchAndFollowUp(patch);
  EXPECT_EQ(dmxNamed("Par copy"), nullptr);
  // No adoption this time: the orphan clean-up takes the copy's values out of the plain preset.
  EXPECT_TRUE(log.contains("Found and removed 1 container(s) with no matching fixture in preset \"Plain\"."));
  EXPECT_EQ(plain->fpStore()->container(copy->uuid()), nullptr);
  EXPECT_EQ(intensityOf(*plain->fpStore(), par->uuid()), 0.3);
  auto fogAgain = dmxNamed("Fog Machine 900");
  ASSERT_TRUE(fogAgain);
  EXPECT_EQ(fogAgain->uuid(), fog->uuid());
  EXPECT_EQ(dimmer->address(), 0);
  EXPECT_EQ(dimmer->personalityIndex(), 0);
  EXPECT_EQ(document->stage()->fixtureItems().size(), itemsBefore);
  EXPECT_EQ(editable->fpStore()->container(copy->uuid()), nullptr);
  EXPECT_FALSE(effect->extent().includesFixture(copy->uuid()));
  EXPECT_EQ(document->fixtures()->allFixtures().size(), Files::kAllFiles.size() + 2);
}

TEST_F(ProjectScenarioTest, StageItemsFollowInstanceCountsAndFixtureTypes) {
  Patch patch = document->universePatchingDescriptors(true);
  auto descriptor = newDMXFixture(Files::kDimmer, "Multi", 0);
  descriptor.instanceCount = 3;
  std::get<DMXUniversePatchingDescriptor>(patch[0]).dmxFixturePatchingDescriptors = {descriptor};
  auto stage = std::static_pointer_cast<StandInStage>(document->stage());
  patchAndFollowUp(patch);
  auto fixture = document->fixtures()->allFixtures()[0];
  auto items = stage->fixtureItemsMap().at(fixture->uuid());
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2]->instanceIndex(), 2u);
  EXPECT_EQ(stage->placedItems, 3u);  // added in one call while the adding flag was set
  EXPECT_FALSE(stage->isAddingNewFixtureItems());

  // Fewer instances: the items at the last sorted positions go.
  patch = document->universePatchingDescriptors(true);
  std::get<DMXUniversePatchingDescriptor>(patch[0]).dmxFixturePatchingDescriptors[0].instanceCount = 1;
  patchAndFollowUp(patch);
  items = stage->fixtureItemsMap().at(fixture->uuid());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->instanceIndex(), 0u);

  // More again: instances 1 and 2 both copy instance 0 (new items never serve as templates).
  items[0]->canvasItem()->setRect(platform::Rect{{5, 5}, {3, 3}});
  patch = document->universePatchingDescriptors(true);
  std::get<DMXUniversePatchingDescriptor>(patch[0]).dmxFixturePatchingDescriptors[0].instanceCount = 3;
  patchAndFollowUp(patch);
  items = stage->fixtureItemsMap().at(fixture->uuid());
  ASSERT_EQ(items.size(), 3u);
  for (const auto& item : items) EXPECT_EQ(item->canvasItem()->rect(), (platform::Rect{{5, 5}, {3, 3}}));

  // A count below one (a scripted edit) is reported and counts as one: the
  // fixture keeps an item on the stage.
  {
    platform::LogCapture badCount;
    fixture->setInstanceCount(0);
    document->syncStageItemsWithFixtures({});
    EXPECT_TRUE(badCount.contains("has bad instance count 0!"));
    items = stage->fixtureItemsMap().at(fixture->uuid());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->instanceIndex(), 0u);
    fixture->setInstanceCount(3);
    document->syncStageItemsWithFixtures({});
    ASSERT_EQ(stage->fixtureItemsMap().at(fixture->uuid()).size(), 3u);
  }

  // The check reports nothing on a consistent project, and a stray item.
  platform::LogCapture log;
  document->verifyStageItems();
  EXPECT_FALSE(log.contains("Assertion failed"));
  auto stray = StandInFixtureStageItem::make(
      DMXFixture::initWithPatchingDescriptor(newDMXFixture(Files::kDimmer, "Gone", 0)), 0);
  stage->canvas()->addItem(stray);
  document->verifyStageItems();
  EXPECT_TRUE(log.contains("has no fixture!"));
}

TEST_F(ProjectScenarioTest, SpecsAreBuiltWhileTheMainThreadEditsTheFixtures) {
  // The output side builds specs and reads the fixtures' boxes on its own
  // thread while the main thread edits limits, names and the master flag
  // (run under the tsan preset).
  Patch patch = document->universePatchingDescriptors(true);
  auto& dmx = std::get<DMXUniversePatchingDescriptor>(patch[0]).dmxFixturePatchingDescriptors;
  dmx = {newDMXFixture(Files::kMovingHead, "Spot", 0), newDMXFixture(Files::kPixelBar, "Bar", 100)};
  HueUniversePatchingDescriptor bridge;
  bridge.bridgeName = "Hue";
  HueRoomPatchingDescriptor room;
  room.roomID = "r";
  room.hueFixturePatchingDescriptors = {newHueLight("Lamp", "d1")};
  bridge.hueRoomPatchingDescriptors = {room};
  patch.emplace_back(bridge);
  patchAndFollowUp(patch);
  const auto fixtures = document->fixtures()->allFixtures();

  std::atomic<bool> done{false};
  std::atomic<int> built{0};
  std::thread output([&] {
    do {
      std::int64_t index = 0;
      for (const auto& fixture : fixtures) {
        std::shared_ptr<const FixtureSpec> spec;
        if (auto dmxFixture = std::dynamic_pointer_cast<DMXFixture>(fixture))
          spec = DMXFixtureSpec::make(dmxFixture, index, 2);
        else
          spec =
              std::make_shared<const HueFixtureSpec>(std::static_pointer_cast<HueFixture>(fixture), index, 2);
        EXPECT_NE(spec, nullptr);
        (void)fixture->panRangeInRadians();
        (void)fixture->spec();
        ++index;
      }
      ++built;
    } while (!done.load());
  });
  for (int step = 0; step < 200 || built.load() < 5; ++step) {
    for (const auto& fixture : fixtures) {
      fixture->setPanUpperLimit(step % 90);
      fixture->setShortName("Name " + std::to_string(step));
      fixture->setIgnoresMasterIntensity(step % 2 == 0);
    }
    if (step % 20 == 0) specs.build(*document);
  }
  done = true;
  output.join();
  EXPECT_GE(built.load(), 5);
}

// ---- Payload store upkeep

TEST_F(ProjectScenarioTest, UnsupportedValuesLeaveAndSuccessorsTakeOver) {
  Patch patch = document->universePatchingDescriptors(true);
  std::get<DMXUniversePatchingDescriptor>(patch[0]).dmxFixturePatchingDescriptors = {
      newDMXFixture(Files::kDimmer, "A", 0), newDMXFixture(Files::kDimmer, "B", 10),
      newDMXFixture(Files::kMovingHead, "Spot", 20)};
  patchAndFollowUp(patch);
  auto a = dmxNamed("A");
  auto b = dmxNamed("B");
  auto spot = dmxNamed("Spot");

  auto store = PersistentFPStore::make(true);
  store->matchFixtures({a->uuid(), spot->uuid()});
  store->container(a->uuid())->setDefined(true, Feature::intensity);
  store->container(a->uuid())->setDefined(true, Feature::prismWheel0);  // a dimmer has no prism
  auto prism = MutableEffect::make(EffectClass::pattern, Feature::prismWheel0, {});
  store->addEffect(prism, EffectExtent::allBeamsOfFixtures({a->uuid()}));
  removeUnsupportedFeatureValues(*store, *document);
  EXPECT_TRUE(store->container(a->uuid())->featureIsDefined(Feature::intensity));
  EXPECT_FALSE(store->container(a->uuid())->featureIsDefined(Feature::prismWheel0));
  EXPECT_FALSE(prism->extent().includesFixture(a->uuid()));

  // A fixture without a spec keeps everything.
  spot->setSpec(nullptr);
  store->container(spot->uuid())->setDefined(true, Feature::fog);
  removeUnsupportedFeatureValues(*store, *document);
  EXPECT_TRUE(store->container(spot->uuid())->featureIsDefined(Feature::fog));

  // Successor B of A: the values and the effects that covered A (or a
  // fixture the project lacks).
  auto source = PersistentFPStore::make(true);
  source->matchFixtures({a->uuid()});
  source->container(a->uuid())->setDefined(true, Feature::intensity);
  source->container(a->uuid())->node(FPCNodeSelector::fixture).setIntensityPayload(IntensityPayload{0.4});
  auto onA = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  auto elsewhere = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  source->addEffect(onA, EffectExtent::allBeamsOfFixtures({a->uuid(), platform::UUID::random()}));
  source->addEffect(elsewhere, EffectExtent::allBeamsOfFixtures({platform::UUID::random()}));
  auto target = PersistentFPStore::make(true);
  target->matchFixtures({b->uuid()});
  ASSERT_TRUE(adoptDataOfFixture(*target, source, *document, {{b->uuid(), a->uuid()}}));
  EXPECT_EQ(intensityOf(*target, b->uuid()), 0.4);
  ASSERT_EQ(target->effects().size(), 2u);
  EXPECT_TRUE(target->effects()[0]->extent().includesFixture(b->uuid()));
  EXPECT_FALSE(target->effects()[1]->extent().includesFixture(b->uuid()));

  // With no successors every effect is still copied, covering nothing.
  auto untouched = PersistentFPStore::make(true);
  untouched->matchFixtures({b->uuid()});
  ASSERT_TRUE(adoptDataOfFixture(*untouched, source, *document, {}));
  EXPECT_EQ(untouched->effects().size(), 2u);
  EXPECT_TRUE(untouched->container(b->uuid())->isEmpty());
}

TEST(EffectiveShutterState, AStoppedStrobeCountsAsOpen) {
  auto store = PersistentFPStore::make(true);
  const auto fixture = platform::UUID::random();
  store->matchFixtures({fixture});
  auto node = store->container(fixture)->node(FPCNodeSelector::fixture);
  const std::vector<std::tuple<ShutterState, double, ShutterState>> cases{
      {ShutterState::strobe, 0, ShutterState::open},
      {ShutterState::syncStrobe, 0, ShutterState::open},
      {ShutterState::strobe, 0.01, ShutterState::strobe},
      {ShutterState::randomStrobe, 0, ShutterState::randomStrobe},
      {ShutterState::closed, 0, ShutterState::closed},
  };
  for (const auto& [state, speed, expected] : cases) {
    node.setShutterPayload(ShutterPayload{static_cast<std::int8_t>(state), speed, 0});
    EXPECT_EQ(effectiveShutterState(node), expected);
  }
}
