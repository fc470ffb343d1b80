#include "FPStorage/BaseFPCNode.h"

#include "FPStorage/tests/support/StorageTestNodes.h"
#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"
#include "platform/log/Log.h"
#include "platform/undo/UndoManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarnovel {
namespace base_fpc_node_tests {

using test::FakeFixtureSpec;
using test::FeatureTestContainer;
using test::SessionTestContainer;
using test::TreeTestNode;

constexpr SessionFeature session(StandardFeature feature) {
  return SessionFeature::standard(feature);
}
FPCNodeSelector segment(std::uint16_t index) {
  return FPCNodeSelector::segment(index);
}
const FPCNodeSelector kFixture = FPCNodeSelector::fixture;
const SessionFeature kIntensity = session(StandardFeature::intensity);

// The spec's custom features: "custom--strobe" at cfIndex 0, "custom--macro"
// at cfIndex 1.
FakeFixtureSpec& spec() {
  static FakeFixtureSpec spec({StandardFeature::intensity, StandardFeature::color, StandardFeature::focus},
                              {{"custom--strobe", 0}, {"custom--macro", 1}},
                              BeamSegmentsMap(3, {BeamIndexSet{0}, BeamIndexSet{1}, BeamIndexSet{2}}));
  return spec;
}

// Intensity and colour per segment, and intensity at the fixture level too
// (so that a spread write can be seen to leave it alone); focus, colour wheel
// 0 and the two custom features at the fixture level.
std::shared_ptr<SessionTestContainer> sessionContainer(std::int64_t segments) {
  return SessionTestContainer::make(*PconFixtureLayout<SessionFeature>::init(
      {{FPLevel::fixture,
        {kIntensity, session(StandardFeature::focus), session(StandardFeature::colorWheel0),
         SessionFeature::custom(0), SessionFeature::custom(1)}},
       {FPLevel::segment, {kIntensity, session(StandardFeature::color)}}},
      segments));
}

double storedIntensity(SessionTestContainer& container, FPCNodeSelector selector) {
  return container.readPayload<IntensityPayload>(kIntensity, selector)->intensity;
}

TEST(BaseFPCNodeTests, FixtureLevelWriteOfASegmentFeatureReachesEverySegmentAndNotTheFixture) {
  auto container = sessionContainer(3);
  container->node(kFixture).setIntensityPayload(IntensityPayload{0.7});
  for (std::uint16_t index = 0; index < 3; ++index)
    EXPECT_EQ(storedIntensity(*container, segment(index)), 0.7);
  EXPECT_EQ(storedIntensity(*container, kFixture), 0.0);
  EXPECT_EQ(container->changes.size(), 3u);
  EXPECT_EQ(container->node(kFixture).intensityPayload().intensity, 0.7);

  // Writing the same value again changes and reports nothing, at every segment.
  container->node(kFixture).setIntensityPayload(IntensityPayload{0.7});
  EXPECT_EQ(container->changes.size(), 3u);
}

TEST(BaseFPCNodeTests, FixtureLevelReadOfASegmentFeatureIsSegmentZeros) {
  auto container = sessionContainer(3);
  container->node(segment(0)).setIntensityPayload(IntensityPayload{0.2});
  container->node(segment(1)).setIntensityPayload(IntensityPayload{0.5});
  container->node(segment(2)).setIntensityPayload(IntensityPayload{0.9});
  ASSERT_TRUE(container->writePayload(IntensityPayload{0.4}, kIntensity, kFixture));
  EXPECT_EQ(container->node(kFixture).intensityPayload().intensity, 0.2);
  EXPECT_EQ(container->node(segment(2)).intensityPayload().intensity, 0.9);

  // Read-modify-write at the fixture level: reads segment 0, writes every segment.
  container->node(kFixture).modifyIntensityPayload(
      [](IntensityPayload& payload) { payload.intensity += 0.1; });
  for (std::uint16_t index = 0; index < 3; ++index)
    EXPECT_DOUBLE_EQ(storedIntensity(*container, segment(index)), 0.3) << index;
}

TEST(BaseFPCNodeTests, OtherFeaturesStayAtTheirOwnLevel) {
  auto container = sessionContainer(2);
  container->node(kFixture).setFocusPayload(FocusPayload{0.4});
  EXPECT_EQ(container->node(kFixture).focusPayload().focus, 0.4);
  EXPECT_EQ(container->changes.size(), 1u);

  // Focus lives at the fixture level: a segment ignores it and reads 0.
  container->node(segment(1)).setFocusPayload(FocusPayload{0.8});
  EXPECT_EQ(container->node(segment(1)).focusPayload().focus, 0.0);
  EXPECT_EQ(container->changes.size(), 1u);

  // Custom features: fixture level only, by identifier through the spec or by cfIndex.
  auto fixture = container->node(kFixture);
  fixture.setCustomPayload(CustomPayload{CustomValue{2, 0.5}}, "custom--macro", spec());
  EXPECT_EQ(fixture.payload(1).value, (CustomValue{2, 0.5}));
  EXPECT_EQ(fixture.customPayload("custom--macro", spec()).value, (CustomValue{2, 0.5}));
  fixture.setPayload(0, CustomPayload{CustomValue{1, 1}});
  EXPECT_EQ(fixture.customPayload("custom--strobe", spec()).value, (CustomValue{1, 1}));
  EXPECT_EQ(container->node(segment(0)).payload(1), CustomPayload::zero);
  container->node(segment(0)).setPayload(1, CustomPayload{CustomValue{5, 5}});
  EXPECT_EQ(fixture.payload(1).value, (CustomValue{2, 0.5}));
  EXPECT_EQ(container->changes.size(), 3u);

  // An identifier that the spec does not know reads as the default and is not written.
  fixture.setCustomPayload(CustomPayload{CustomValue{9, 9}}, "custom--unknown", spec());
  EXPECT_EQ(fixture.customPayload("custom--unknown", spec()), CustomPayload::zero);
  EXPECT_EQ(container->changes.size(), 3u);
  // A cfIndex the storage does not hold reads as the default; 39 is the last index.
  EXPECT_EQ(fixture.payload(39), CustomPayload::zero);
}

TEST(BaseFPCNodeTests, FeaturesTheLevelDoesNotHoldReadAsDefaultsAndIgnoreWrites) {
  auto container = sessionContainer(1);
  auto fixture = container->node(kFixture);
  EXPECT_EQ(fixture.colorWheel1Payload(), ColorWheelPayload::zero);
  EXPECT_EQ(fixture.colorWheel1Payload().color, Color::white());
  EXPECT_EQ(fixture.goboWheel2Payload(), GoboWheelPayload::zero);
  EXPECT_EQ(fixture.lampPayload().lampState, 0);
  fixture.setZoomPayload(ZoomPayload{0.5});
  fixture.setPanTiltPayload(PanTiltPayload{1, 1});  // spreads to segment 0, which has no pan/tilt
  EXPECT_EQ(fixture.zoomPayload(), ZoomPayload::zero);
  EXPECT_TRUE(container->changes.empty());

  // Bytes that name no standard feature are never spread and are ignored.
  for (std::uint8_t raw : {std::uint8_t{0}, std::uint8_t{22}, std::uint8_t{127}}) {
    EXPECT_FALSE(isSegmentCapable(SessionFeature(raw)));
    setPayloadForFeature(fixture, IntensityPayload{1}, SessionFeature(raw));
    EXPECT_EQ(payloadForFeature<IntensityPayload>(fixture, SessionFeature(raw)), IntensityPayload::zero);
  }
  EXPECT_FALSE(isSegmentCapable(SessionFeature::custom(3)));
  EXPECT_TRUE(container->changes.empty());
}

TEST(BaseFPCNodeTests, AContainerWithoutSegmentsWritesNothingForASegmentFeature) {
  auto container = sessionContainer(0);
  container->node(kFixture).setIntensityPayload(IntensityPayload{1});
  container->node(kFixture).setColorPayload(ColorPayload{ComponentColor::white()});
  EXPECT_TRUE(container->changes.empty());
  EXPECT_EQ(storedIntensity(*container, kFixture), 0.0);
  EXPECT_DEATH(container->node(kFixture).intensityPayload(),
               "Error getting payload for feature \\[SessionFeature 2 "
               "\\(Intensity\\)\\] at Fixture level");
}

TEST(BaseFPCNodeTests, StorageErrorsOtherThanAMissingFeatureStopTheProgram) {
  auto container = sessionContainer(2);
  EXPECT_DEATH(container->node(segment(4)).setIntensityPayload(IntensityPayload{1}),
               "Error setting payload for feature \\[SessionFeature 2 \\(Intensity\\)\\] at Segment level: "
               "badSegmentIndex\\.");
  EXPECT_DEATH(container->node(segment(4)).intensityPayload(),
               "Error getting payload for feature \\[SessionFeature 2 \\(Intensity\\)\\] at Segment level: "
               "badSegmentIndex\\.");
  EXPECT_DEATH(container->node(kFixture).payload(40), "");
}

// ---- Containers keyed by Feature

PconFixtureLayout<Feature> featureLayout(std::int64_t segments) {
  return *PconFixtureLayout<Feature>::init(
      {{FPLevel::fixture, {Feature::focus, Feature::custom("custom--macro")}},
       {FPLevel::segment, {Feature::intensity, Feature::color}}},
      segments);
}

TEST(BaseFPCNodeTests, FeatureNodesWriteStandardAndCustomFeatures) {
  auto container = std::make_shared<FeatureTestContainer>(featureLayout(2), OSAllocatedUnfairLock());
  auto fixture = container->node(kFixture);
  fixture.setColorPayload(ColorPayload{ComponentColor::rgb(1, 0, 0)});
  fixture.setCustomPayload(CustomPayload{CustomValue{3, 0}}, "custom--macro", spec());
  EXPECT_EQ(container->node(segment(1)).colorPayload().color, ComponentColor::rgb(1, 0, 0));
  EXPECT_EQ(fixture.customPayload("custom--macro", spec()).value, (CustomValue{3, 0}));
  // The spec plays no part for Feature keys: an identifier it does not know works alike.
  EXPECT_EQ(fixture.customPayload("custom--strobe", spec()), CustomPayload::zero);
  ASSERT_EQ(container->changes.size(), 3u);
  EXPECT_EQ(container->changes[2].feature, Feature::custom("custom--macro"));
}

// A persistent container with the no-op lock is read by other threads without
// locking: writing into it in place would race with them, so node writes
// refuse it.
TEST(BaseFPCNodeTests, NodeWritesIntoAnImmutableContainerAreRefused) {
  auto container = std::make_shared<FeatureTestContainer>(featureLayout(2), PconNoLock());
  platform::LogCapture log;
  container->node(kFixture).setFocusPayload(FocusPayload{0.5});
  container->node(kFixture).setIntensityPayload(IntensityPayload{0.5});
  container->node(segment(1)).setIntensityPayload(IntensityPayload{0.5});
  EXPECT_EQ(container->node(kFixture).focusPayload(), FocusPayload::zero);
  EXPECT_EQ(container->node(segment(0)).intensityPayload(), IntensityPayload::zero);
  EXPECT_EQ(container->node(segment(1)).intensityPayload(), IntensityPayload::zero);
  EXPECT_TRUE(log.contains(
      "Refused to write payload for feature Focus at Fixture level into an immutable container."));
  EXPECT_TRUE(log.contains("Refused to write payload for feature Intensity at Segment level"));
}

// One undo action per feature (and node) per coalescing period, registered
// from the change reports of the storage.
TEST(BaseFPCNodeTests, CoalescedUndoOfNodeWrites) {
  platform::UndoManager undoManager;
  auto container =
      std::make_shared<FeatureTestContainer>(featureLayout(2), OSAllocatedUnfairLock(), &undoManager);
  auto fixture = container->node(kFixture);
  fixture.setFocusPayload(FocusPayload{0.1});
  fixture.setFocusPayload(FocusPayload{0.2});
  fixture.setFocusPayload(FocusPayload{0.3});
  undoManager.eventLoopTurnDidEnd();
  ASSERT_EQ(undoManager.undoCount(), 1u);

  // The store breaks coalescing around undo and redo, so that each registers
  // its reverse.
  container->breakUndoCoalescing();
  undoManager.undo();
  EXPECT_EQ(fixture.focusPayload().focus, 0.0);
  container->breakUndoCoalescing();
  undoManager.redo();
  EXPECT_EQ(fixture.focusPayload().focus, 0.3);

  // A spread write, twice, undoes at every segment in one step.
  container->breakUndoCoalescing();
  fixture.setIntensityPayload(IntensityPayload{0.6});
  fixture.setIntensityPayload(IntensityPayload{0.7});
  undoManager.eventLoopTurnDidEnd();
  ASSERT_EQ(undoManager.undoCount(), 2u);
  container->breakUndoCoalescing();
  undoManager.undo();
  EXPECT_EQ(container->node(segment(0)).intensityPayload().intensity, 0.0);
  EXPECT_EQ(container->node(segment(1)).intensityPayload().intensity, 0.0);
}

// ---- Tree nodes

std::shared_ptr<TreeTestNode> treeNode(FPLevel level, std::initializer_list<Feature> features,
                                       bool isMutable = true) {
  return std::make_shared<TreeTestNode>(
      level, PconSingleLevelStorage<Feature>(
                 isMutable,
                 PconSingleLevelStorageBuffer<Feature>::make(*PconNodeLayout<Feature>::init(features), true),
                 isMutable ? AnyPconLock(OSAllocatedUnfairLock()) : AnyPconLock(PconNoLock())));
}

TEST(BaseFPCNodeTests, TreeNodesSpreadOverTheirSubnodes) {
  auto fixture = treeNode(FPLevel::fixture, {Feature::color, Feature::focus});
  ASSERT_TRUE(fixture->storage().setPayload(ColorPayload{ComponentColor::rgb(0, 0, 1)}, Feature::color));
  for (int index = 0; index < 3; ++index)
    fixture->subcontainers.push_back(treeNode(FPLevel::segment, {Feature::color}));

  fixture->setColorPayload(ColorPayload{ComponentColor::rgb(0, 1, 0)});
  for (const auto& subnode : fixture->subcontainers)
    EXPECT_EQ(subnode->colorPayload().color, ComponentColor::rgb(0, 1, 0));
  EXPECT_EQ(fixture->storage().payload<ColorPayload>(Feature::color)->color, ComponentColor::rgb(0, 0, 1));
  EXPECT_EQ(fixture->colorPayload().color, ComponentColor::rgb(0, 1, 0));

  fixture->setCustomPayload(CustomPayload{CustomValue{1, 2}}, "custom--macro", spec());
  EXPECT_EQ(fixture->customPayload("custom--macro", spec()), CustomPayload::zero);
  fixture->setFocusPayload(FocusPayload{0.5});
  EXPECT_EQ(fixture->focusPayload().focus, 0.5);
}

TEST(BaseFPCNodeTests, ATreeNodeWithoutSubnodesIgnoresSegmentFeatures) {
  auto fixture = treeNode(FPLevel::fixture, {Feature::intensity});
  fixture->setIntensityPayload(IntensityPayload{0.5});
  EXPECT_EQ(fixture->storage().payload<IntensityPayload>(Feature::intensity)->intensity, 0.0);
  EXPECT_EQ(fixture->intensityPayload(), IntensityPayload::zero);
}

TEST(BaseFPCNodeTests, WritingIntoAReadOnlyTreeNodeStopsTheProgram) {
  auto fixture = treeNode(FPLevel::fixture, {Feature::focus}, false);
  EXPECT_EQ(fixture->focusPayload(), FocusPayload::zero);
  EXPECT_DEATH(fixture->setFocusPayload(FocusPayload{1}),
               "Error setting payload for feature Focus at Fixture level: immutable\\.");
}

}  // namespace base_fpc_node_tests
}  // namespace tarnovel
