// Persistent stores: containers by fixture, effects whose extents keep the
// containers' definitions in step, undo and change reports, fixture
// matching, clearing, zombie effects, copies and fixture-state snapshots.

#include "FPStorage/PconFixtureLayout.h"
#include "FPStorage/PersistentFPStore.h"
#include "FPStorage/tests/support/PersistentTestSupport.h"
#include "platform/core/IndexSet.h"
#include "platform/log/Log.h"
#include "platform/undo/UndoManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarnovel {
namespace persistent_fp_store_tests {

using platform::UUID;
using Change = PersistentFPStore::Change;
using Beams = EffectExtent::BeamsExtent;

const UUID kA = *UUID::fromString("0F8FAD5B-D9CB-469F-A165-70867728950E");
const UUID kB = *UUID::fromString("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
const UUID kC = *UUID::fromString("F47AC10B-58CC-4372-A567-0E02B2C3D479");

EffectExtent extentOf(std::initializer_list<std::pair<UUID, Beams>> entries) {
  EffectExtent extent;
  for (const auto& [id, beams] : entries) extent.setBeamsForFixture(beams, id);
  return extent;
}

// A mutable store with containers for the fixtures, connected to an undo
// manager and recording its change reports.
struct Connected {
  platform::UndoManager undo;
  std::vector<Change> changes;
  std::shared_ptr<PersistentFPStore> store = PersistentFPStore::make(true);

  explicit Connected(PersistentFPStore::FixtureIDs fixtures = {kA, kB}) {
    store->matchFixtures(fixtures);
    store->setGetUndoManager([this] { return &undo; });
    store->setChangeNotifier([this](const Change& change) { changes.push_back(change); });
  }
  void endTurn() {
    undo.eventLoopTurnDidEnd();
    store->breakUndoCoalescing();
  }
  bool defines(const UUID& fixture, const Feature& feature) const {
    return store->container(fixture)->featureIsDefined(feature);
  }
};

std::shared_ptr<MutableEffect> intensityEffect() {
  return MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
}

TEST(PersistentFPStoreTests, ContainerChangesReachTheNotifierAsPropertyChanges) {
  Connected connected;
  auto container = connected.store->container(kA);
  container->setDefined(true, Feature::focus);
  container->node(FPCNodeSelector::fixture).setFocusPayload(FocusPayload{0.5});
  EXPECT_EQ(connected.changes,
            (std::vector{Change::property(kA, Feature::focus), Change::property(kA, Feature::focus)}));
  EXPECT_EQ(connected.store->fixtureID(*container), kA);
  EXPECT_FALSE(connected.store->isEmpty());
  // The containers register undo with the store's manager.
  connected.endTurn();
  connected.undo.undo();
  EXPECT_FALSE(container->featureIsDefined(Feature::focus));
  EXPECT_EQ(container->node(FPCNodeSelector::fixture).focusPayload(), FocusPayload::zero);
}

TEST(PersistentFPStoreTests, TheSpeculatorsSpecChecksPayloadsOfItsFixtureOnly) {
  Connected connected;
  auto spec = std::make_shared<test::FakeFixtureSpec>(
      std::vector{StandardFeature::focus}, std::vector<std::pair<std::string, std::size_t>>{},
      test::makeSegmentsMap(1, {{0}}),
      std::map<Feature, test::PayloadCheck>{{Feature::focus, [](AnyFeaturePayload&) { return false; }}});
  auto container = connected.store->container(kA);
  EXPECT_EQ(connected.store->fixtureSpecForContainer(*container), nullptr);  // no speculator
  connected.store->setSpeculator(
      [&](const UUID& id) -> std::shared_ptr<const FixtureSpec> { return id == kA ? spec : nullptr; });
  EXPECT_EQ(connected.store->fixtureSpecForContainer(*container), spec);
  auto stranger = PersistentFPContainer::make(std::vector{Feature::focus}, true);
  EXPECT_EQ(connected.store->fixtureSpecForContainer(*stranger), nullptr);

  container->node(FPCNodeSelector::fixture).setFocusPayload(FocusPayload{0.5});
  connected.store->container(kB)->node(FPCNodeSelector::fixture).setFocusPayload(FocusPayload{0.5});
  EXPECT_EQ(container->node(FPCNodeSelector::fixture).focusPayload(), FocusPayload::zero);
  EXPECT_EQ(connected.store->container(kB)->node(FPCNodeSelector::fixture).focusPayload().focus, 0.5);
}

TEST(PersistentFPStoreTests, ExtentChangesDefineEnteringFixturesAndUndefineThoseLeavingWithAllBeams) {
  Connected connected({kA, kB, kC});
  auto effect = intensityEffect();
  connected.store->addEffect(effect, extentOf({{kA, Beams::all()}, {kB, Beams::specific({0, 1})}}));
  EXPECT_TRUE(connected.defines(kA, Feature::intensity));
  EXPECT_TRUE(connected.defines(kB, Feature::intensity));
  EXPECT_FALSE(connected.defines(kC, Feature::intensity));
  EXPECT_EQ(connected.changes.front(), Change::effects());

  // A second effect on the same feature keeps A's definition.
  auto other = intensityEffect();
  connected.store->addEffect(other, extentOf({{kA, Beams::specific({2})}}));
  connected.changes.clear();
  connected.store->setExtent(extentOf({{kC, Beams::all()}}), effect);
  EXPECT_TRUE(connected.defines(kA, Feature::intensity));  // still covered by `other`
  EXPECT_TRUE(connected.defines(kB, Feature::intensity));  // left with specific beams
  EXPECT_TRUE(connected.defines(kC, Feature::intensity));  // entered
  // C's definition, then each entering or leaving fixture.
  EXPECT_EQ(
      connected.changes,
      (std::vector{Change::property(kC, Feature::intensity), Change::property(kA, Feature::intensity),
                   Change::property(kB, Feature::intensity), Change::property(kC, Feature::intensity)}));

  // `other` leaving A, which it covered with specific beams, keeps it too;
  // `effect` leaving C with all beams undefines it.
  connected.store->setExtent(EffectExtent(), effect);
  EXPECT_FALSE(connected.defines(kC, Feature::intensity));
}

TEST(PersistentFPStoreTests, ExtentsEqualToTheCurrentOneOrDifferingOnlyInBeamsReportNothing) {
  Connected connected;
  auto effect = intensityEffect();
  connected.store->addEffect(effect, extentOf({{kA, Beams::specific({0, 1})}}));
  connected.endTurn();
  connected.changes.clear();
  const std::size_t undoGroups = connected.undo.undoCount();

  connected.store->setExtent(extentOf({{kA, Beams::specific({0, 1})}}), effect);
  connected.endTurn();
  EXPECT_EQ(connected.undo.undoCount(), undoGroups);
  connected.store->setExtent(extentOf({{kA, Beams::all()}}), effect);
  EXPECT_TRUE(connected.changes.empty());
  EXPECT_EQ(effect->extent(), extentOf({{kA, Beams::all()}}));

  // Adding an effect that already has its extent leaves the containers alone.
  auto preset = intensityEffect();
  preset->setExtent(extentOf({{kB, Beams::all()}}));
  connected.store->addEffect(preset, extentOf({{kB, Beams::all()}}));
  EXPECT_FALSE(connected.defines(kB, Feature::intensity));
}

TEST(PersistentFPStoreTests, UndoAndRedoOfAnExtentChangeReportAfterTheExtentIsBack) {
  Connected connected;
  auto effect = intensityEffect();
  connected.store->addEffect(effect, EffectExtent());
  connected.endTurn();
  connected.store->setExtent(extentOf({{kA, Beams::all()}}), effect);
  connected.endTurn();
  connected.changes.clear();

  std::vector<EffectExtent> extentsWhenReported;
  connected.store->setChangeNotifier([&](const Change& change) {
    connected.changes.push_back(change);
    extentsWhenReported.push_back(effect->extent());
  });
  connected.undo.undo();
  EXPECT_EQ(effect->extent(), EffectExtent());
  EXPECT_FALSE(connected.defines(kA, Feature::intensity));
  ASSERT_FALSE(extentsWhenReported.empty());
  EXPECT_EQ(connected.changes.back(), Change::property(kA, Feature::intensity));
  EXPECT_EQ(extentsWhenReported.back(), EffectExtent());

  connected.changes.clear();
  extentsWhenReported.clear();
  connected.undo.redo();
  EXPECT_EQ(effect->extent(), extentOf({{kA, Beams::all()}}));
  EXPECT_TRUE(connected.defines(kA, Feature::intensity));
  ASSERT_FALSE(extentsWhenReported.empty());
  EXPECT_EQ(connected.changes.back(), Change::property(kA, Feature::intensity));
  EXPECT_EQ(extentsWhenReported.back(), extentOf({{kA, Beams::all()}}));
}

TEST(PersistentFPStoreTests, EffectListWritesAreUndoableUnlessUndoIsDisabled) {
  Connected connected;
  connected.store->setDisablesUndo(true);
  auto effect = intensityEffect();
  connected.store->addEffect(effect);
  connected.undo.eventLoopTurnDidEnd();
  EXPECT_EQ(connected.undo.undoCount(), 0u);
  EXPECT_EQ(connected.changes, std::vector{Change::effects()});
  // The effect's own undo function gives none while undo is disabled...
  EXPECT_EQ(effect->getUndoManager()(), nullptr);
  // ... but an extent change still registers its report actions.
  connected.store->setExtent(extentOf({{kA, Beams::all()}}), effect);
  connected.undo.eventLoopTurnDidEnd();
  EXPECT_EQ(connected.undo.undoCount(), 1u);

  connected.store->setDisablesUndo(false);
  EXPECT_EQ(effect->getUndoManager()(), &connected.undo);
  connected.store->setEffects({});
  connected.endTurn();
  connected.undo.undo();
  EXPECT_EQ(connected.store->effects(), PersistentFPStore::Effects{effect});
}

TEST(PersistentFPStoreTests, ClearingKeepsEffectsWithEmptyExtentsForTheZombieSweep) {
  Connected connected;
  auto effect = intensityEffect();
  connected.store->addEffect(effect, extentOf({{kA, Beams::all()}, {kB, Beams::all()}}));
  connected.store->container(kB)->setDefined(true, Feature::zoom);

  connected.store->clear(Feature::intensity, kA);
  EXPECT_FALSE(connected.defines(kA, Feature::intensity));
  EXPECT_FALSE(effect->extent().includesFixture(kA));
  connected.store->clear(kB);
  EXPECT_TRUE(connected.store->container(kB)->isEmpty());
  connected.store->addEffect(intensityEffect(), extentOf({{kA, Beams::all()}}));
  connected.store->clear();
  EXPECT_TRUE(connected.store->isEmpty());
  ASSERT_EQ(connected.store->effects().size(), 2u);
  for (const auto& each : connected.store->effects()) EXPECT_TRUE(each->extent().isEmpty());

  platform::LogCapture log;
  connected.store->exorcizeZombieEffects({kA, kB});
  EXPECT_TRUE(log.contains("Exorcized 2 zombie effect(s)."));
  EXPECT_TRUE(connected.store->effects().empty());
}

TEST(PersistentFPStoreTests, ZombieSweepKeepsEffectsThatCoverAListedFixture) {
  Connected connected;
  auto effect = intensityEffect();
  connected.store->addEffect(effect, extentOf({{kA, Beams::all()}, {kC, Beams::all()}}));
  connected.endTurn();
  connected.changes.clear();
  const std::size_t undoGroups = connected.undo.undoCount();
  platform::LogCapture log;
  connected.store->exorcizeZombieEffects({kA});
  EXPECT_FALSE(log.contains("zombie"));
  EXPECT_TRUE(connected.changes.empty());
  connected.undo.eventLoopTurnDidEnd();
  EXPECT_EQ(connected.undo.undoCount(), undoGroups);
  connected.store->exorcizeZombieEffects({kB});
  EXPECT_TRUE(connected.store->effects().empty());
  EXPECT_EQ(connected.changes, std::vector{Change::effects()});
}

TEST(PersistentFPStoreTests, MatchingFixturesAddsAndDropsContainersAndTrimsEffects) {
  Connected connected;
  auto dropped = connected.store->container(kB);
  auto effect = intensityEffect();
  connected.store->addEffect(effect, extentOf({{kA, Beams::all()}, {kB, Beams::all()}}));
  connected.store->matchFixtures({kA, kC});
  EXPECT_EQ(connected.store->container(kB), nullptr);
  ASSERT_NE(connected.store->container(kC), nullptr);
  EXPECT_TRUE(
      connected.store->container(kC)->readPayload<ZoomPayload>(Feature::zoom, FPCNodeSelector::fixture));
  EXPECT_EQ(effect->extent(), extentOf({{kA, Beams::all()}}));
  // A dropped container reports to nobody.
  connected.changes.clear();
  dropped->setDefined(true, Feature::zoom);
  EXPECT_TRUE(connected.changes.empty());

  auto frozen = PersistentFPStore::make(false);
  frozen->matchFixtures({kA});
  EXPECT_TRUE(frozen->allContainers().empty());
}

TEST(PersistentFPStoreTests, CopiesTakeDefinedContainersAndEffectsInOrder) {
  Connected connected({kA, kB});
  auto source = connected.store;
  source->container(kA)->setDefined(true, Feature::focus);
  source->container(kA)->node(FPCNodeSelector::fixture).setFocusPayload(FocusPayload{0.5});
  auto first = intensityEffect();
  auto second = MutableEffect::make(EffectClass::movement, Feature::panTilt, {});
  source->addEffect(first, extentOf({{kA, Beams::all()}}));
  source->addEffect(second, extentOf({{kB, Beams::all()}}));

  PersistentFPStore::EffectsMap map;
  auto frozen = PersistentFPStore::copy(source, false, map);
  EXPECT_FALSE(frozen->isMutable());
  ASSERT_EQ(frozen->effects().size(), 2u);
  EXPECT_EQ(frozen->effects()[0], map.at(first));
  EXPECT_EQ(frozen->effects()[1], map.at(second));
  EXPECT_FALSE(frozen->effects()[0]->isMutable());
  EXPECT_EQ(frozen->effects()[1]->extent(), extentOf({{kB, Beams::all()}}));
  EXPECT_EQ(frozen->allContainers().size(), 2u);  // B defines panTilt through its effect
  const auto copiedA = frozen->container(kA);
  EXPECT_FALSE(copiedA->isMutable());
  EXPECT_EQ(copiedA->node(FPCNodeSelector::fixture).focusPayload().focus, 0.5);
  EXPECT_FALSE(copiedA->readPayload<ZoomPayload>(Feature::zoom, FPCNodeSelector::fixture));

  // An immutable copy of an immutable store is the store; the map is left alone.
  PersistentFPStore::EffectsMap untouched{{first, first}};
  EXPECT_EQ(PersistentFPStore::copy(frozen, false, untouched), frozen);
  EXPECT_EQ(untouched.size(), 1u);

  source->container(kB)->clear();
  source->setEffects({});
  auto thawed = PersistentFPStore::copy(source, true);
  EXPECT_EQ(thawed->container(kB), nullptr);  // defined nothing
  EXPECT_TRUE(thawed->container(kA)->readPayload<ZoomPayload>(Feature::zoom, FPCNodeSelector::fixture));
  // The copy is its own and unconnected.
  thawed->container(kA)->node(FPCNodeSelector::fixture).setFocusPayload(FocusPayload{0.9});
  EXPECT_EQ(source->container(kA)->node(FPCNodeSelector::fixture).focusPayload().focus, 0.5);
  EXPECT_EQ(thawed->undoManager(), nullptr);
}

TEST(PersistentFPStoreTests, EmptinessAndFootprint) {
  auto store = PersistentFPStore::make(true);
  EXPECT_EQ(store->estimatedMemoryFootprint(), 0);
  store->addEffect(intensityEffect());
  EXPECT_TRUE(store->isEmpty());
  store->matchFixtures({kA});
  EXPECT_TRUE(store->isEmpty());
  EXPECT_GT(store->estimatedMemoryFootprint(), 40);
  EXPECT_EQ(store->estimatedMemoryFootprint() % 8, 0);
}

class StateSnapshot final : public PersistentFPSnapshotSource {
 public:
  explicit StateSnapshot(std::shared_ptr<const FixtureSpec> spec)
      : spec_(std::move(spec)),
        buffer_(PconMultiLevelStorageBuffer<SessionFeature>::make(
            PconFixtureLayout<SessionFeature>::makeLayout(*spec_, true), true)) {}
  const FixtureSpec& snapshotFixtureSpec() const override { return *spec_; }
  PconMultiLevelStorageBuffer<SessionFeature> snapshotBuffer() const override { return buffer_; }

 private:
  std::shared_ptr<const FixtureSpec> spec_;
  PconMultiLevelStorageBuffer<SessionFeature> buffer_;
};

TEST(PersistentFPStoreTests, FixtureStatesBecomeContainersByFixtureID) {
  auto specFor = [](const UUID& id) {
    return std::make_shared<test::FakeFixtureSpec>(
        std::vector{StandardFeature::intensity, StandardFeature::zoom},
        std::vector<std::pair<std::string, std::size_t>>{}, test::makeSegmentsMap(1, {{0}}),
        std::map<Feature, test::PayloadCheck>{}, id);
  };
  StateSnapshot a(specFor(kA));
  StateSnapshot b(specFor(kB));
  const std::vector<const PersistentFPSnapshotSource*> states{&a, &b};
  auto store = PersistentFPStore::makeFromFixtureStates(states, true);
  ASSERT_EQ(store->allContainers().size(), 2u);
  EXPECT_EQ(store->container(kB)->definedFeatures(),
            (PersistentFPContainer::FeatureSet{Feature::intensity, Feature::zoom}));
  EXPECT_EQ(store->container(kA)->owner(), store);

  StateSnapshot twin(specFor(kA));
  const std::vector<const PersistentFPSnapshotSource*> clash{&a, &twin};
  EXPECT_DEATH(PersistentFPStore::makeFromFixtureStates(clash, false), "share the fixture ID");
}

TEST(PersistentFPStoreTests, ChangingAnImmutableStoreStopsTheProgram) {
  auto frozen = PersistentFPStore::make(false);
  EXPECT_DEATH(frozen->clear(), "immutable");
  EXPECT_DEATH(frozen->addEffect(intensityEffect()), "other mutability");
  // Its effects list can still be written.
  auto effect = Effect::make(EffectClass::pattern, Feature::intensity, {});
  frozen->addEffect(effect);
  EXPECT_EQ(frozen->effects().size(), 1u);
}

}  // namespace persistent_fp_store_tests
}  // namespace tarnovel
