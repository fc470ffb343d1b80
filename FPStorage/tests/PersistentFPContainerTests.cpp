// Persistent containers and their nodes: slots and definitions, node lookups
// that grow segments, payload checks by the fixture's feature specs, undo with
// coalescing, change reports and batches, compaction, copies and snapshots.

#include "FPStorage/PconFixtureLayout.h"
#include "FPStorage/PersistentFPContainer.h"
#include "FPStorage/tests/support/PersistentTestSupport.h"
#include "platform/core/IndexSet.h"
#include "platform/log/Log.h"
#include "platform/undo/UndoManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace tarnovel {
namespace persistent_fp_container_tests {

using test::FakeFixtureSpec;
using test::RecordingOwner;
using Reports = std::vector<std::vector<Feature>>;

const Feature kCustom = Feature::custom("customGobo");

std::shared_ptr<PersistentFPContainer> mutableContainer(std::vector<Feature> features,
                                                        std::int64_t segments = 1) {
  auto container = PersistentFPContainer::make(features, true);
  if (segments > 1) container->node(FPCNodeSelector::segment(static_cast<std::uint16_t>(segments - 1)));
  return container;
}

IntensityPayload intensityAt(PersistentFPContainer& container, std::uint16_t segment) {
  return container.node(FPCNodeSelector::segment(segment)).intensityPayload();
}

// Writes intensity values into segments 0, 1, ... (growing the container).
void writeIntensities(PersistentFPContainer& container, std::vector<double> values) {
  for (std::size_t index = 0; index < values.size(); ++index)
    container.node(FPCNodeSelector::segment(static_cast<std::uint16_t>(index)))
        .setIntensityPayload(IntensityPayload{values[index]});
}

struct Owned {
  std::shared_ptr<RecordingOwner> owner = std::make_shared<RecordingOwner>();
  platform::UndoManager undo;
  std::shared_ptr<PersistentFPContainer> container;

  explicit Owned(std::vector<Feature> features) : container(mutableContainer(std::move(features))) {
    owner->undo = &undo;
    container->setOwner(owner);
  }
  // Each edit is one turn of the event loop, whose end closes the undo group
  // and, as the document does, breaks undo coalescing.
  template <class Edit>
  void edit(Edit&& work) {
    work();
    undo.eventLoopTurnDidEnd();
  }
  // Forgets what setting up registered and reported.
  void settle() {
    undo.eventLoopTurnDidEnd();
    undo.removeAllActions();
    container->breakUndoCoalescing();
    owner->reports.clear();
  }
};

TEST(PersistentFPContainerTests, NewContainerHasDefaultSlotsAtTheFeaturesLevelsAndDefinesNothing) {
  auto container =
      PersistentFPContainer::make(std::vector{Feature::intensity, Feature::focus, kCustom}, true);
  EXPECT_EQ(container->numberOfSegments(), 1);
  EXPECT_TRUE(container->isEmpty());
  EXPECT_TRUE(container->definedFeatures().empty());
  EXPECT_EQ(container->readPayload<IntensityPayload>(Feature::intensity, FPCNodeSelector::segment(0)),
            IntensityPayload::zero);
  EXPECT_EQ(container->readPayload<FocusPayload>(Feature::focus, FPCNodeSelector::fixture),
            FocusPayload::zero);
  EXPECT_EQ(container->readPayload<CustomPayload>(kCustom, FPCNodeSelector::fixture), CustomPayload::zero);
  // Each feature only at its own level.
  EXPECT_EQ(
      container->readPayload<IntensityPayload>(Feature::intensity, FPCNodeSelector::fixture).error().code(),
      PconError::Code::unexpectedFeature);
  EXPECT_EQ(container->readPayload<FocusPayload>(Feature::focus, FPCNodeSelector::segment(0)).error().code(),
            PconError::Code::unexpectedFeature);
  EXPECT_TRUE(container->isMutable());
  EXPECT_FALSE(PersistentFPContainer::make(std::vector{Feature::focus}, false)->isMutable());
}

TEST(PersistentFPContainerTests, SegmentLookupsGrowAMutableContainerAndClampAnImmutableOne) {
  auto container = mutableContainer({Feature::intensity, Feature::focus});
  container->node(FPCNodeSelector::fixture).setFocusPayload(FocusPayload{0.25});
  writeIntensities(*container, {0.1, 0.2});
  ASSERT_EQ(container->numberOfSegments(), 2);

  const PersistentFPCNode node = container->node(FPCNodeSelector::segment(3));
  EXPECT_EQ(node.selector(), FPCNodeSelector::segment(3));
  EXPECT_EQ(container->numberOfSegments(), 4);
  EXPECT_EQ(intensityAt(*container, 0).intensity, 0.1);
  EXPECT_EQ(intensityAt(*container, 1).intensity, 0.2);
  EXPECT_EQ(intensityAt(*container, 2).intensity, 0.2);
  EXPECT_EQ(intensityAt(*container, 3).intensity, 0.2);
  EXPECT_EQ(container->node(FPCNodeSelector::fixture).focusPayload().focus, 0.25);

  auto frozen = PersistentFPContainer::makeCopy(*mutableContainer({Feature::intensity}, 2), false);
  EXPECT_EQ(frozen->node(FPCNodeSelector::segment(3)).selector(), FPCNodeSelector::segment(1));
  EXPECT_EQ(frozen->numberOfSegments(), 2);
  std::vector<FPCNodeSelector> selectors;
  for (const PersistentFPCNode& each : frozen->nodes(platform::IndexSet{0, 5, 6}))
    selectors.push_back(each.selector());
  EXPECT_EQ(selectors, (std::vector{FPCNodeSelector::segment(0), FPCNodeSelector::segment(1),
                                    FPCNodeSelector::segment(1)}));
}

TEST(PersistentFPContainerTests, DefiningAddsASlotRegistersUndoAndReportsOnce) {
  Owned owned({Feature::intensity});
  PersistentFPContainer& container = *owned.container;
  writeIntensities(container, {0.7});
  owned.settle();

  owned.edit([&] { container.setDefined(true, Feature::zoom); });
  EXPECT_TRUE(container.featureIsDefined(Feature::zoom));
  EXPECT_EQ(container.readPayload<ZoomPayload>(Feature::zoom, FPCNodeSelector::fixture), ZoomPayload::zero);
  EXPECT_EQ(intensityAt(container, 0).intensity, 0.7);
  EXPECT_EQ(owned.owner->reports, (Reports{{Feature::zoom}}));
  EXPECT_EQ(owned.undo.undoCount(), 1u);

  // Defining again changes nothing.
  owned.edit([&] { container.setDefined(true, Feature::zoom); });
  EXPECT_EQ(owned.owner->reports.size(), 1u);

  owned.undo.undo();
  EXPECT_FALSE(container.featureIsDefined(Feature::zoom));
  EXPECT_EQ(owned.owner->reports.back(), std::vector{Feature::zoom});
  owned.undo.redo();
  EXPECT_TRUE(container.featureIsDefined(Feature::zoom));
}

TEST(PersistentFPContainerTests, UndefiningKeepsThePayloadForALaterDefinition) {
  auto container = mutableContainer({});
  container->setDefined(true, Feature::zoom);
  container->node(FPCNodeSelector::fixture).setZoomPayload(ZoomPayload{0.4});
  container->setDefined(false, Feature::zoom);
  EXPECT_TRUE(container->isEmpty());
  container->setDefined(true, Feature::zoom);
  EXPECT_EQ(container->node(FPCNodeSelector::fixture).zoomPayload().zoomAngle, 0.4);

  container->setDefined(true, Feature::focus);
  container->clear();
  EXPECT_TRUE(container->isEmpty());
}

TEST(PersistentFPContainerTests, ChangesOfOneFeatureCoalesceIntoOneUndoActionUntilCoalescingBreaks) {
  Owned owned({Feature::intensity});
  PersistentFPContainer& container = *owned.container;
  writeIntensities(container, {0.1});
  owned.settle();
  PersistentFPCNode node = container.node(FPCNodeSelector::segment(0));

  owned.edit([&] {
    for (double value : {0.2, 0.3, 0.4}) node.setIntensityPayload(IntensityPayload{value});
    node.setIntensityPayload(IntensityPayload{0.4});  // unchanged: no report
  });
  EXPECT_EQ(owned.undo.undoCount(), 1u);
  EXPECT_EQ(owned.undo.undoActionName(), Feature::intensity.localizedName());
  EXPECT_EQ(owned.owner->reports,
            (Reports{{Feature::intensity}, {Feature::intensity}, {Feature::intensity}}));

  container.breakUndoCoalescing();
  owned.undo.undo();
  EXPECT_EQ(node.intensityPayload().intensity, 0.1);
  EXPECT_EQ(owned.owner->reports.size(), 4u);
  // The undo's write registered the redo.
  container.breakUndoCoalescing();
  owned.undo.redo();
  EXPECT_EQ(node.intensityPayload().intensity, 0.4);

  container.breakUndoCoalescing();
  owned.edit([&] { node.setIntensityPayload(IntensityPayload{0.9}); });
  EXPECT_EQ(owned.undo.undoCount(), 2u);
}

TEST(PersistentFPContainerTests, WithoutUndoChangesAreStillReported) {
  for (bool disablesUndo : {true, false}) {
    Owned owned({Feature::intensity, kCustom});
    owned.owner->disables = disablesUndo;
    // Either the owner disables undo or the manager's registration is off.
    if (!disablesUndo) owned.undo.disableUndoRegistration();
    const test::FakeFixtureSpec spec({}, {{"customGobo", 0}}, test::makeSegmentsMap(1, {{0}}));
    owned.edit([&] {
      owned.container->node(FPCNodeSelector::segment(0)).setIntensityPayload(IntensityPayload{0.5});
      owned.container->node(FPCNodeSelector::fixture)
          .setCustomPayload(CustomPayload{{2, 0.5}}, "customGobo", spec);
    });
    if (!disablesUndo) owned.undo.enableUndoRegistration();
    EXPECT_EQ(owned.undo.undoCount(), 0u);
    EXPECT_EQ(owned.owner->reports, (Reports{{Feature::intensity}, {kCustom}}));
  }
}

TEST(PersistentFPContainerTests, ABatchOnTheMainThreadReportsEachChangedFeatureOnceAtItsEnd) {
  Owned owned({Feature::intensity, Feature::color});
  PersistentFPContainer& container = *owned.container;
  container.beginBatchChange();
  PersistentFPCNode node = container.node(FPCNodeSelector::segment(0));
  node.setIntensityPayload(IntensityPayload{0.5});
  node.setIntensityPayload(IntensityPayload{0.6});
  ColorPayload red;
  red.color = ComponentColor::rgb(1, 0, 0);
  node.setColorPayload(red);
  EXPECT_TRUE(owned.owner->reports.empty());
  // Definitions are reported at once.
  container.setDefined(true, Feature::focus);
  EXPECT_EQ(owned.owner->reports, (Reports{{Feature::focus}}));
  container.endBatchChange();
  EXPECT_EQ(owned.owner->reports, (Reports{{Feature::focus}, {Feature::intensity}, {Feature::color}}));
  container.endBatchChange();  // no batch open: nothing
  EXPECT_EQ(owned.owner->reports.size(), 3u);
}

TEST(PersistentFPContainerTests, ChangesOnOtherThreadsAreReportedAtOnceDuringABatch) {
  Owned owned({Feature::focus});
  owned.owner->undo = nullptr;  // the undo manager belongs to the main thread
  owned.container->beginBatchChange();
  std::thread writer(
      [&] { owned.container->node(FPCNodeSelector::fixture).setFocusPayload(FocusPayload{0.5}); });
  writer.join();
  EXPECT_EQ(owned.owner->reports, (Reports{{Feature::focus}}));
  owned.container->endBatchChange();
  EXPECT_EQ(owned.owner->reports.size(), 1u);
}

TEST(PersistentFPContainerTests, AFixtureLevelWriteOfASegmentFeatureGoesToEverySegmentEachChecked) {
  Owned owned({Feature::intensity});
  int checks = 0;
  owned.owner->spec = std::make_shared<FakeFixtureSpec>(
      std::vector{StandardFeature::intensity}, std::vector<std::pair<std::string, std::size_t>>{},
      test::makeSegmentsMap(2, {{0}, {1}}),
      std::map<Feature, test::PayloadCheck>{
          {Feature::intensity, [&](AnyFeaturePayload&) { return ++checks, true; }}});
  owned.container->node(FPCNodeSelector::segment(1));
  owned.container->node(FPCNodeSelector::fixture).setIntensityPayload(IntensityPayload{0.3});
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(intensityAt(*owned.container, 0).intensity, 0.3);
  EXPECT_EQ(intensityAt(*owned.container, 1).intensity, 0.3);
  EXPECT_EQ(owned.owner->reports, (Reports{{Feature::intensity}, {Feature::intensity}}));
  // The fixture-level read answers with segment 0.
  EXPECT_EQ(owned.container->node(FPCNodeSelector::fixture).intensityPayload().intensity, 0.3);
}

TEST(PersistentFPContainerTests, TheFixturesFeatureSpecConstrainsOrRejectsPayloads) {
  Owned owned({Feature::intensity, Feature::focus});
  owned.owner->spec = std::make_shared<FakeFixtureSpec>(
      std::vector{StandardFeature::intensity, StandardFeature::focus},
      std::vector<std::pair<std::string, std::size_t>>{}, test::makeSegmentsMap(2, {{0}, {1}}),
      std::map<Feature, test::PayloadCheck>{
          {Feature::intensity, [](AnyFeaturePayload&) { return false; }},
          {Feature::focus,
           [](AnyFeaturePayload& payload) {
             auto& focus = std::get<FocusPayload>(payload);
             focus.focus = std::min(focus.focus, 0.5);
             return true;
           }},
      });
  platform::LogCapture log;
  owned.edit([&] {
    owned.container->node(FPCNodeSelector::segment(5)).setIntensityPayload(IntensityPayload{0.9});
    owned.container->node(FPCNodeSelector::fixture).setFocusPayload(FocusPayload{0.8});
  });
  EXPECT_TRUE(log.contains("Ignoring invalid payload for feature Intensity."));
  // The lookup for the check grew the container before the rejection.
  EXPECT_EQ(owned.container->numberOfSegments(), 6);
  EXPECT_EQ(intensityAt(*owned.container, 5), IntensityPayload::zero);
  EXPECT_EQ(owned.container->node(FPCNodeSelector::fixture).focusPayload().focus, 0.5);
  EXPECT_EQ(owned.owner->reports, (Reports{{Feature::focus}}));
  EXPECT_EQ(owned.undo.undoCount(), 1u);

  // Without an owner nothing is checked.
  owned.container->setOwner({});
  owned.container->node(FPCNodeSelector::fixture).setFocusPayload(FocusPayload{0.8});
  EXPECT_EQ(owned.container->node(FPCNodeSelector::fixture).focusPayload().focus, 0.8);
}

TEST(PersistentFPContainerTests, WritesIntoAnImmutableContainerAreRefused) {
  auto source = mutableContainer({Feature::focus});
  source->setDefined(true, Feature::focus);
  source->node(FPCNodeSelector::fixture).setFocusPayload(FocusPayload{0.3});
  auto frozen = PersistentFPContainer::makeCopy(*source, false);
  platform::LogCapture log;
  frozen->node(FPCNodeSelector::fixture).setFocusPayload(FocusPayload{0.9});
  EXPECT_TRUE(log.contains("immutable"));
  EXPECT_EQ(frozen->node(FPCNodeSelector::fixture).focusPayload().focus, 0.3);
  EXPECT_EQ(frozen->writePayload(FocusPayload{0.9}, Feature::focus, FPCNodeSelector::fixture).error().code(),
            PconError::Code::immutable);
  // The copy shared the buffer; the source's later write leaves it alone.
  source->node(FPCNodeSelector::fixture).setFocusPayload(FocusPayload{0.6});
  EXPECT_EQ(frozen->node(FPCNodeSelector::fixture).focusPayload().focus, 0.3);
  EXPECT_DEATH(frozen->setDefined(true, Feature::zoom), "immutable");
}

TEST(PersistentFPContainerTests, CompactionDropsTrailingSegmentsEqualOverTheDefinedFeatures) {
  struct Case {
    std::vector<double> intensities;
    std::vector<Feature> defined;
    std::int64_t kept;
  };
  const Case cases[] = {
      {{0.1, 0.2, 0.2, 0.2}, {Feature::intensity}, 2},
      {{0.1, 0.1}, {Feature::intensity}, 1},
      {{0.1, 0.2, 0.2, 0.2}, {Feature::intensity, Feature::focus}, 4},  // a fixture-level feature keeps all
      {{0.1, 0.2, 0.3}, {}, 1},
      {{0.1, 0.2, 0.3}, {Feature::intensity}, 3},
  };
  for (const Case& each : cases) {
    auto container = mutableContainer({Feature::intensity, Feature::focus});
    writeIntensities(*container, each.intensities);
    for (const Feature& feature : each.defined) container->setDefined(true, feature);
    platform::LogCapture log;
    container->compactStorage();
    EXPECT_EQ(container->numberOfSegments(), each.kept) << each.intensities.size() << " segments";
    const auto dropped = static_cast<std::int64_t>(each.intensities.size()) - each.kept;
    EXPECT_EQ(log.contains(fmt::format("Dropped {} redundant segments.", dropped)), dropped > 0);
    for (std::int64_t index = 0; index < each.kept; ++index)
      EXPECT_EQ(intensityAt(*container, static_cast<std::uint16_t>(index)).intensity,
                each.intensities[static_cast<std::size_t>(index)]);
  }
}

TEST(PersistentFPContainerTests, ACopyIntoAnImmutableContainerIsCompactedTheSourceIsNot) {
  auto source = mutableContainer({Feature::intensity});
  writeIntensities(*source, {0.1, 0.2, 0.2});
  source->setDefined(true, Feature::intensity);
  auto frozen = PersistentFPContainer::makeCopy(*source, std::vector{Feature::intensity}, false);
  EXPECT_EQ(frozen->numberOfSegments(), 2);
  EXPECT_EQ(source->numberOfSegments(), 3);
  EXPECT_EQ(frozen->definedFeatures(), PersistentFPContainer::FeatureSet{Feature::intensity});
  // A mutable re-layout keeps every segment and gains the new slots.
  auto relaid = PersistentFPContainer::makeCopy(*source, Feature::allStandardFeatures(), true);
  EXPECT_EQ(relaid->numberOfSegments(), 3);
  EXPECT_EQ(intensityAt(*relaid, 2).intensity, 0.2);
  EXPECT_TRUE(relaid->readPayload<ZoomPayload>(Feature::zoom, FPCNodeSelector::fixture));
}

// Undoing a change at a segment that compaction dropped since grows the
// segment list back instead of stopping the program.
TEST(PersistentFPContainerTests, UndoAtASegmentDroppedByCompactionGrowsItBack) {
  Owned owned({Feature::intensity});
  PersistentFPContainer& container = *owned.container;
  container.setDefined(true, Feature::intensity);
  writeIntensities(container, {0.1, 0.2, 0.2, 0.2});
  owned.settle();
  owned.edit([&] {
    container.node(FPCNodeSelector::segment(3)).setIntensityPayload(IntensityPayload{0.8});
    container.node(FPCNodeSelector::segment(3)).setIntensityPayload(IntensityPayload{0.2});
  });
  container.compactStorage();
  ASSERT_EQ(container.numberOfSegments(), 2);
  container.breakUndoCoalescing();
  owned.undo.undo();
  EXPECT_EQ(container.numberOfSegments(), 4);
  for (std::uint16_t segment : {1, 2, 3}) EXPECT_EQ(intensityAt(container, segment).intensity, 0.2);
}

class SnapshotSource final : public PersistentFPSnapshotSource {
 public:
  explicit SnapshotSource(const FixtureSpec& spec)
      : spec_(spec),
        buffer_(PconMultiLevelStorageBuffer<SessionFeature>::make(
            PconFixtureLayout<SessionFeature>::makeLayout(spec, true), true)),
        storage_(buffer_) {}
  const FixtureSpec& snapshotFixtureSpec() const override { return spec_; }
  PconMultiLevelStorageBuffer<SessionFeature> snapshotBuffer() const override { return storage_.buffer(); }
  PconMultiLevelStorage<SessionFeature>& storage() { return storage_; }

 private:
  const FixtureSpec& spec_;
  PconMultiLevelStorageBuffer<SessionFeature> buffer_;
  PconMultiLevelStorage<SessionFeature> storage_;
};

TEST(PersistentFPContainerTests, ASnapshotOfAFixtureStateDefinesItsFeaturesButLampAndCommand) {
  const test::FakeFixtureSpec spec(
      {StandardFeature::lamp, StandardFeature::command, StandardFeature::intensity}, {{"customMode", 0}},
      test::makeSegmentsMap(2, {{0}, {1}}));
  SnapshotSource state(spec);
  ASSERT_TRUE(state.storage().setPayload(IntensityPayload{0.6},
                                         SessionFeature::standard(StandardFeature::intensity),
                                         FPCNodeSelector::segment(1)));
  ASSERT_TRUE(state.storage().setPayload(CustomPayload{{1, 0.5}}, SessionFeature::custom(0),
                                         FPCNodeSelector::fixture));
  auto snapshot = PersistentFPContainer::makeSnapshot(state, true);
  EXPECT_EQ(snapshot->definedFeatures(),
            (PersistentFPContainer::FeatureSet{Feature::intensity, Feature::custom("customMode")}));
  EXPECT_EQ(snapshot->numberOfSegments(), 2);
  EXPECT_EQ(intensityAt(*snapshot, 1).intensity, 0.6);
  EXPECT_EQ(snapshot->readPayload<CustomPayload>(Feature::custom("customMode"), FPCNodeSelector::fixture),
            (CustomPayload{{1, 0.5}}));
  // The snapshot does not follow the state.
  ASSERT_TRUE(state.storage().setPayload(IntensityPayload{0.1},
                                         SessionFeature::standard(StandardFeature::intensity),
                                         FPCNodeSelector::segment(1)));
  EXPECT_EQ(intensityAt(*snapshot, 1).intensity, 0.6);
}

TEST(PersistentFPContainerTests, ANodeTreeFillErrorBuildsNothing) {
  const std::vector features{Feature::focus};
  auto built = PersistentFPContainer::makeFromNodeTree(
      FPLevel::fixture, features, false,
      [](PersistentFPContainer& container) -> std::expected<void, PersistentFPContainer::FillError> {
        container.setDefined(true, Feature::focus);
        container.node(FPCNodeSelector::fixture).setFocusPayload(FocusPayload{0.5});
        return {};
      });
  ASSERT_TRUE(built);
  EXPECT_FALSE((*built)->isMutable());
  EXPECT_EQ((*built)->node(FPCNodeSelector::fixture).focusPayload().focus, 0.5);
  auto failed = PersistentFPContainer::makeFromNodeTree(
      FPLevel::fixture, features, true,
      [](PersistentFPContainer&) -> std::expected<void, PersistentFPContainer::FillError> {
        return std::unexpected(TarnovelError::decodingError("bad node"));
      });
  EXPECT_FALSE(failed);
}

}  // namespace persistent_fp_container_tests
}  // namespace tarnovel
