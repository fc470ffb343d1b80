#include "FPStorage/PconMultiLevelStorage.h"

#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarnovel {
namespace pcon_multi_level_storage_tests {

using test::FakeFixtureSpec;

constexpr SessionFeature session(StandardFeature feature) {
  return SessionFeature::standard(feature);
}

const SessionFeature kIntensity = session(StandardFeature::intensity);
const SessionFeature kColor = session(StandardFeature::color);
const SessionFeature kFocus = session(StandardFeature::focus);
const SessionFeature kGobo = session(StandardFeature::goboWheel1);
const SessionFeature kOnOff = session(StandardFeature::onOff);
const SessionFeature kCustom = SessionFeature::custom(2);

FPCNodeSelector segment(std::uint16_t index) {
  return FPCNodeSelector::segment(index);
}
const FPCNodeSelector kFixture = FPCNodeSelector::fixture;

// Fixture level: on/off, focus, a gobo wheel, a custom feature; segments:
// intensity and colour.
PconFixtureLayout<SessionFeature> sessionLayout(std::int64_t segments) {
  return *PconFixtureLayout<SessionFeature>::init(
      {{FPLevel::fixture, {kOnOff, kFocus, kGobo, kCustom}}, {FPLevel::segment, {kIntensity, kColor}}},
      segments);
}

PconMultiLevelStorage<SessionFeature> sessionStorage(std::int64_t segments) {
  return PconMultiLevelStorage<SessionFeature>(
      PconMultiLevelStorageBuffer<SessionFeature>::make(sessionLayout(segments), true));
}

ColorPayload colorOf(double red) {
  ColorPayload payload;
  payload.color = ComponentColor::rgb(red, 0.5, 0.25);
  payload.amber = red;
  return payload;
}

struct Recorder {
  std::vector<SessionFeature> features;
  std::vector<AnyPconStoragePayloadPair> pairs;
  std::vector<PconMultiLevelStorageUndo<SessionFeature>> undos;

  PconMultiLevelStorage<SessionFeature>::ChangeHandler handler() {
    return
        [this](SessionFeature feature, const PconMultiLevelStorageChangeDescriptor<SessionFeature>& change) {
          features.push_back(feature);
          pairs.push_back(change.payloads);
          undos.push_back(change.undo);
        };
  }
};

TEST(PconMultiLevelStorageTests, FreshBufferHoldsDefaultsAtEveryLevel) {
  const PconMultiLevelStorage<SessionFeature> storage = sessionStorage(3);
  EXPECT_EQ(storage.numberOfSegments(), 3);
  EXPECT_EQ(storage.payload<OnOffPayload>(kOnOff, kFixture).value(), OnOffPayload::zero);
  EXPECT_EQ(storage.payload<GoboWheelPayload>(kGobo, kFixture).value(), GoboWheelPayload::zero);
  EXPECT_EQ(storage.payload<CustomPayload>(kCustom, kFixture).value(), CustomPayload::zero);
  for (std::uint16_t index = 0; index < 3; ++index) {
    EXPECT_EQ(storage.payload<ColorPayload>(kColor, segment(index)).value(), ColorPayload::zero);
    EXPECT_EQ(storage.payload<IntensityPayload>(kIntensity, segment(index)).value(), IntensityPayload::zero);
  }
  // Region: fixture 8 + 8 + 88 + 16, each segment 8 + 96.
  EXPECT_EQ(storage.buffer().byteCount(), 120 + 3 * 104);
  EXPECT_EQ(storage.buffer().wordCount(), (120 + 3 * 104) / 8);
}

TEST(PconMultiLevelStorageTests, WritesReachOnlyTheirOwnSlot) {
  PconMultiLevelStorage<SessionFeature> storage = sessionStorage(3);
  ASSERT_TRUE(storage.setPayload(colorOf(0.75), kColor, segment(1)));
  ASSERT_TRUE(storage.setPayload(IntensityPayload{0.4}, kIntensity, segment(2)));
  GoboWheelPayload gobo;
  gobo.goboAngle = 1.25;
  gobo.goboRotationMode = 10;
  ASSERT_TRUE(storage.setPayload(gobo, kGobo, kFixture));
  ASSERT_TRUE(storage.setPayload(CustomPayload{CustomValue{3, 0.5}}, kCustom, kFixture));

  EXPECT_EQ(storage.payload<ColorPayload>(kColor, segment(1)).value(), colorOf(0.75));
  EXPECT_EQ(storage.payload<ColorPayload>(kColor, segment(0)).value(), ColorPayload::zero);
  EXPECT_EQ(storage.payload<ColorPayload>(kColor, segment(2)).value(), ColorPayload::zero);
  EXPECT_EQ(storage.payload<IntensityPayload>(kIntensity, segment(2)).value(), IntensityPayload{0.4});
  EXPECT_EQ(storage.payload<IntensityPayload>(kIntensity, segment(1)).value(), IntensityPayload::zero);
  EXPECT_EQ(storage.payload<GoboWheelPayload>(kGobo, kFixture).value(), gobo);
  EXPECT_EQ(storage.payload<CustomPayload>(kCustom, kFixture).value(), (CustomPayload{CustomValue{3, 0.5}}));
  EXPECT_EQ(storage.payload<FocusPayload>(kFocus, kFixture).value(), FocusPayload::zero);
}

TEST(PconMultiLevelStorageTests, FixtureLevelWriteLeavesEverySegmentSlotAlone) {
  // Intensity has a slot at both levels here.
  const auto layout = *PconFixtureLayout<SessionFeature>::init(
      {{FPLevel::fixture, {kIntensity}}, {FPLevel::segment, {kIntensity}}}, 2);
  PconMultiLevelStorage<SessionFeature> storage(
      PconMultiLevelStorageBuffer<SessionFeature>::make(layout, true));
  ASSERT_TRUE(storage.setPayload(IntensityPayload{0.9}, kIntensity, kFixture));
  EXPECT_EQ(storage.payload<IntensityPayload>(kIntensity, kFixture)->intensity, 0.9);
  EXPECT_EQ(storage.payload<IntensityPayload>(kIntensity, segment(0))->intensity, 0);
  EXPECT_EQ(storage.payload<IntensityPayload>(kIntensity, segment(1))->intensity, 0);
}

TEST(PconMultiLevelStorageTests, SegmentIndexAndMissingFeatureErrors) {
  PconMultiLevelStorage<SessionFeature> none = sessionStorage(0);
  EXPECT_EQ(none.payload<IntensityPayload>(kIntensity, segment(0)).error().code(),
            PconError::Code::badSegmentIndex);
  EXPECT_EQ(none.setPayload(IntensityPayload{1}, kIntensity, segment(0)).error().code(),
            PconError::Code::badSegmentIndex);
  EXPECT_TRUE(none.setPayload(FocusPayload{0.5}, kFocus, kFixture));
  EXPECT_EQ(none.payload<FocusPayload>(kFocus, kFixture)->focus, 0.5);

  PconMultiLevelStorage<SessionFeature> four = sessionStorage(4);
  EXPECT_TRUE(four.setPayload(IntensityPayload{1}, kIntensity, segment(3)));
  EXPECT_EQ(four.setPayload(IntensityPayload{1}, kIntensity, segment(4)).error().code(),
            PconError::Code::badSegmentIndex);
  // The segment index is tested before the feature is looked up.
  EXPECT_EQ(four.payload<FocusPayload>(kFocus, segment(4)).error().code(), PconError::Code::badSegmentIndex);

  // A fixture-only feature at a segment, a custom feature at a segment, a
  // segment feature at the fixture level.
  const PconError focusAtSegment = four.setPayload(FocusPayload{1}, kFocus, segment(0)).error();
  EXPECT_EQ(focusAtSegment.code(), PconError::Code::unexpectedFeature);
  ASSERT_NE(focusAtSegment.sessionFeature(), nullptr);
  EXPECT_EQ(*focusAtSegment.sessionFeature(), kFocus);
  EXPECT_EQ(four.setPayload(CustomPayload{}, kCustom, segment(1)).error().code(),
            PconError::Code::unexpectedFeature);
  EXPECT_EQ(four.payload<IntensityPayload>(kIntensity, kFixture).error().code(),
            PconError::Code::unexpectedFeature);
}

TEST(PconMultiLevelStorageTests, OnChangeGetsEachRealChangeOnceAndNothingForEqualValues) {
  PconMultiLevelStorage<SessionFeature> storage = sessionStorage(2);
  Recorder recorder;
  storage.setOnChange(recorder.handler());

  ASSERT_TRUE(storage.setPayload(IntensityPayload{0.5}, kIntensity, segment(1)));
  ASSERT_TRUE(storage.setPayload(IntensityPayload{0.5}, kIntensity, segment(1)));
  ASSERT_TRUE(storage.setPayload(IntensityPayload{0.6}, kIntensity, segment(1)));
  ASSERT_TRUE(storage.setPayload(IntensityPayload{0.0}, kIntensity, segment(0)));  // the default already
  ASSERT_EQ(recorder.features.size(), 2u);
  EXPECT_EQ(recorder.features[1], kIntensity);
  const auto& pair = std::get<PconStoragePayloadPairS<IntensityPayload>>(recorder.pairs[1]);
  EXPECT_EQ(pair.oldPayload().intensity, 0.5);
  EXPECT_EQ(pair.newPayload().intensity, 0.6);
  EXPECT_EQ(recorder.undos[1].selector(), segment(1));
  EXPECT_EQ(recorder.undos[1].feature(), kIntensity);

  // A failed write reports nothing.
  EXPECT_FALSE(storage.setPayload(IntensityPayload{0.7}, kIntensity, segment(2)));
  EXPECT_EQ(recorder.features.size(), 2u);
}

// Equality is the payload type's own, in which a NaN equals a NaN: writing a
// NaN over a NaN is not a change, so it is neither stored again nor reported.
TEST(PconMultiLevelStorageTests, NaNOverNaNIsNoChange) {
  PconMultiLevelStorage<SessionFeature> storage = sessionStorage(1);
  Recorder recorder;
  storage.setOnChange(recorder.handler());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ASSERT_TRUE(storage.setPayload(IntensityPayload{nan}, kIntensity, segment(0)));
  ASSERT_TRUE(storage.setPayload(IntensityPayload{nan}, kIntensity, segment(0)));
  EXPECT_EQ(recorder.features.size(), 1u);
  EXPECT_TRUE(std::isnan(storage.payload<IntensityPayload>(kIntensity, segment(0))->intensity));
}

TEST(PconMultiLevelStorageTests, CopiesShareTheBufferUntilOneWrites) {
  PconMultiLevelStorage<SessionFeature> original = sessionStorage(2);
  ASSERT_TRUE(original.setPayload(colorOf(0.1), kColor, segment(0)));
  PconMultiLevelStorage<SessionFeature> copy = original;
  EXPECT_TRUE(copy.buffer().sharesBytesWith(original.buffer()));

  ASSERT_TRUE(copy.setPayload(colorOf(0.9), kColor, segment(0)));
  EXPECT_FALSE(copy.buffer().sharesBytesWith(original.buffer()));
  EXPECT_EQ(original.payload<ColorPayload>(kColor, segment(0)).value(), colorOf(0.1));
  EXPECT_EQ(copy.payload<ColorPayload>(kColor, segment(0)).value(), colorOf(0.9));
  // The header is shared, not rebuilt.
  EXPECT_EQ(copy.layout(), original.layout());

  // The writer that is alone with its buffer writes in place.
  const std::byte* before = copy.buffer().bytes();
  ASSERT_TRUE(copy.setPayload(colorOf(0.8), kColor, segment(1)));
  EXPECT_EQ(copy.buffer().bytes(), before);
}

TEST(PconMultiLevelStorageTests, AWriteThatChangesNothingOrFailsStillUnsharesTheBuffer) {
  const PconMultiLevelStorage<SessionFeature> original = sessionStorage(1);
  PconMultiLevelStorage<SessionFeature> unchanged = original;
  ASSERT_TRUE(unchanged.setPayload(IntensityPayload::zero, kIntensity, segment(0)));
  EXPECT_FALSE(unchanged.buffer().sharesBytesWith(original.buffer()));

  PconMultiLevelStorage<SessionFeature> failed = original;
  EXPECT_EQ(failed.setPayload(CustomPayload{}, kCustom, segment(0)).error().code(),
            PconError::Code::unexpectedFeature);
  EXPECT_FALSE(failed.buffer().sharesBytesWith(original.buffer()));
  EXPECT_TRUE(original.buffer().isUniquelyReferenced());
}

TEST(PconMultiLevelStorageTests, UndoRestoresReportsTheReversedPairAndThenDoesNothing) {
  PconMultiLevelStorage<SessionFeature> storage = sessionStorage(2);
  ASSERT_TRUE(storage.setPayload(IntensityPayload{0.5}, kIntensity, segment(1)));
  Recorder recorder;
  storage.setOnChange(recorder.handler());
  ASSERT_TRUE(storage.setPayload(IntensityPayload{0.6}, kIntensity, segment(1)));
  ASSERT_EQ(recorder.undos.size(), 1u);
  const PconMultiLevelStorageUndo<SessionFeature> undo = recorder.undos[0];

  undo(storage);
  EXPECT_EQ(storage.payload<IntensityPayload>(kIntensity, segment(1))->intensity, 0.5);
  ASSERT_EQ(recorder.pairs.size(), 2u);
  const auto& reversed = std::get<PconStoragePayloadPairS<IntensityPayload>>(recorder.pairs[1]);
  EXPECT_EQ(reversed.oldPayload().intensity, 0.6);
  EXPECT_EQ(reversed.newPayload().intensity, 0.5);

  undo(storage);
  EXPECT_EQ(recorder.pairs.size(), 2u);

  // The undo of the undo is the redo.
  const PconMultiLevelStorageUndo<SessionFeature> redo = recorder.undos[1];
  redo(storage);
  EXPECT_EQ(storage.payload<IntensityPayload>(kIntensity, segment(1))->intensity, 0.6);
}

TEST(PconMultiLevelStorageTests, UndoOnAStorageWithoutTheSlotStopsTheProgram) {
  PconMultiLevelStorage<SessionFeature> storage = sessionStorage(2);
  Recorder recorder;
  storage.setOnChange(recorder.handler());
  ASSERT_TRUE(storage.setPayload(IntensityPayload{0.5}, kIntensity, segment(1)));
  storage.setBuffer(PconMultiLevelStorageBuffer<SessionFeature>::make(sessionLayout(1), true));
  EXPECT_DEATH(
      recorder.undos[0](storage),
      "Error undoing payload change for feature \\[SessionFeature 2 \\(Intensity\\)\\] at Segment level: "
      "badSegmentIndex\\.");
}

// ---- Buffers

TEST(PconMultiLevelStorageTests, ChangingTheSegmentCountCopiesBlocksAndRepeatsTheLastSegment) {
  PconMultiLevelStorage<SessionFeature> two = sessionStorage(2);
  ASSERT_TRUE(two.setPayload(FocusPayload{0.3}, kFocus, kFixture));
  ASSERT_TRUE(two.setPayload(colorOf(0.1), kColor, segment(0)));
  ASSERT_TRUE(two.setPayload(colorOf(0.2), kColor, segment(1)));
  ASSERT_TRUE(two.setPayload(IntensityPayload{0.7}, kIntensity, segment(1)));

  PconMultiLevelStorage<SessionFeature> four(
      PconMultiLevelStorageBuffer<SessionFeature>::copyWithNumberOfSegments(two.buffer(), sessionLayout(4)));
  EXPECT_EQ(four.numberOfSegments(), 4);
  EXPECT_EQ(four.payload<FocusPayload>(kFocus, kFixture)->focus, 0.3);
  EXPECT_EQ(four.payload<ColorPayload>(kColor, segment(0)).value(), colorOf(0.1));
  for (std::uint16_t index = 1; index < 4; ++index) {
    EXPECT_EQ(four.payload<ColorPayload>(kColor, segment(index)).value(), colorOf(0.2)) << index;
    EXPECT_EQ(four.payload<IntensityPayload>(kIntensity, segment(index))->intensity, 0.7) << index;
  }

  ASSERT_TRUE(four.setPayload(colorOf(0.4), kColor, segment(3)));
  PconMultiLevelStorage<SessionFeature> back(
      PconMultiLevelStorageBuffer<SessionFeature>::copyWithNumberOfSegments(four.buffer(), sessionLayout(2)));
  EXPECT_EQ(back.buffer().byteCount(), two.buffer().byteCount());
  EXPECT_EQ(back.payload<ColorPayload>(kColor, segment(1)).value(), colorOf(0.2));
  EXPECT_EQ(back.payload<ColorPayload>(kColor, segment(2)).error().code(), PconError::Code::badSegmentIndex);

  // Without a source segment the new segments start from their defaults.
  PconMultiLevelStorage<SessionFeature> grown(
      PconMultiLevelStorageBuffer<SessionFeature>::copyWithNumberOfSegments(sessionStorage(0).buffer(),
                                                                            sessionLayout(2)));
  EXPECT_EQ(grown.payload<ColorPayload>(kColor, segment(1)).value(), ColorPayload::zero);
}

TEST(PconMultiLevelStorageTests, AFeatureBufferIsTakenOverUnderItsSessionLayout) {
  FakeFixtureSpec spec({StandardFeature::intensity, StandardFeature::focus},
                       {{"custom--b", 0}, {"custom--a", 1}},
                       BeamSegmentsMap(2, {BeamIndexSet{0}, BeamIndexSet{1}}));
  const Feature customA = Feature::custom("custom--a");
  const Feature customB = Feature::custom("custom--b");
  const auto layout = *PconFixtureLayout<Feature>::init(
      {{FPLevel::fixture, {Feature::focus, customA, customB}}, {FPLevel::segment, {Feature::intensity}}}, 1);
  PconMultiLevelStorage<Feature> stored(PconMultiLevelStorageBuffer<Feature>::make(layout, true));
  ASSERT_TRUE(stored.setPayload(FocusPayload{0.25}, Feature::focus, kFixture));
  ASSERT_TRUE(stored.setPayload(CustomPayload{CustomValue{1, 0.5}}, customA, kFixture));
  ASSERT_TRUE(stored.setPayload(CustomPayload{CustomValue{2, 0.75}}, customB, kFixture));
  ASSERT_TRUE(stored.setPayload(IntensityPayload{0.6}, Feature::intensity, segment(0)));

  const PconFixtureLayout<SessionFeature> sessionLayout(
      convertedForSession(layout.fixtureFeaturesLayout(), spec),
      convertedForSession(layout.segmentFeaturesLayout(), spec), 2);
  PconMultiLevelStorage<SessionFeature> live(
      PconMultiLevelStorageBuffer<SessionFeature>::copyWithNumberOfSegments(stored.buffer(), sessionLayout));
  EXPECT_EQ(live.payload<FocusPayload>(kFocus, kFixture)->focus, 0.25);
  EXPECT_EQ(live.payload<CustomPayload>(SessionFeature::custom(1), kFixture)->value, (CustomValue{1, 0.5}));
  EXPECT_EQ(live.payload<CustomPayload>(SessionFeature::custom(0), kFixture)->value, (CustomValue{2, 0.75}));
  EXPECT_EQ(live.payload<IntensityPayload>(kIntensity, segment(1))->intensity, 0.6);
}

TEST(PconMultiLevelStorageTests, TakingABufferOverUnderALayoutOfOtherSizeStopsTheProgram) {
  EXPECT_DEATH(PconMultiLevelStorageBuffer<SessionFeature>::copyWithNumberOfSegments(
                   sessionStorage(1).buffer(), *PconFixtureLayout<SessionFeature>::init({}, 1)),
               "cannot be taken over");
}

// A re-layout as the containers make one: a buffer for the new layout with
// defaults, then the payloads of the features that both layouts hold.
TEST(PconMultiLevelStorageTests, MovingContentsIntoANewLayout) {
  PconMultiLevelStorage<SessionFeature> old = sessionStorage(2);
  ASSERT_TRUE(old.setPayload(FocusPayload{0.5}, kFocus, kFixture));
  ASSERT_TRUE(old.setPayload(CustomPayload{CustomValue{4, 0.5}}, kCustom, kFixture));
  ASSERT_TRUE(old.setPayload(IntensityPayload{0.2}, kIntensity, segment(0)));
  ASSERT_TRUE(old.setPayload(IntensityPayload{0.8}, kIntensity, segment(1)));
  const SessionFeature kZoom = session(StandardFeature::zoom);
  const SessionFeature kShutter = session(StandardFeature::shutter);

  PconMultiLevelStorageBuffer<SessionFeature>::FeaturesByLevel kept{{FPLevel::fixture, {kFocus, kCustom}},
                                                                    {FPLevel::segment, {kIntensity}}};
  auto layout = *PconFixtureLayout<SessionFeature>::init(
      {{FPLevel::fixture, {kZoom, kFocus, kCustom}}, {FPLevel::segment, {kShutter, kIntensity}}}, 3);
  auto buffer = PconMultiLevelStorageBuffer<SessionFeature>::make(layout, true);
  ASSERT_TRUE(PconMultiLevelStorageBuffer<SessionFeature>::copyPayloads(buffer, old.buffer(), kept));
  const PconMultiLevelStorage<SessionFeature> relaid(buffer);

  EXPECT_EQ(relaid.payload<FocusPayload>(kFocus, kFixture)->focus, 0.5);
  EXPECT_EQ(relaid.payload<CustomPayload>(kCustom, kFixture)->value, (CustomValue{4, 0.5}));
  EXPECT_EQ(relaid.payload<ZoomPayload>(kZoom, kFixture).value(), ZoomPayload::zero);
  EXPECT_EQ(relaid.payload<IntensityPayload>(kIntensity, segment(0))->intensity, 0.2);
  EXPECT_EQ(relaid.payload<IntensityPayload>(kIntensity, segment(1))->intensity, 0.8);
  // The target's extra segment keeps its default.
  EXPECT_EQ(relaid.payload<IntensityPayload>(kIntensity, segment(2))->intensity, 0.0);
  EXPECT_EQ(relaid.payload<ShutterPayload>(kShutter, segment(1)).value(), ShutterPayload::zero);
}

TEST(PconMultiLevelStorageTests, CopyPayloadsErrors) {
  const PconMultiLevelStorage<SessionFeature> source = sessionStorage(2);
  const SessionFeature kZoom = session(StandardFeature::zoom);
  auto target = PconMultiLevelStorageBuffer<SessionFeature>::make(
      *PconFixtureLayout<SessionFeature>::init({{FPLevel::fixture, {kFocus, kZoom}}}, 1), true);
  PconMultiLevelStorage<SessionFeature> changed = sessionStorage(2);
  ASSERT_TRUE(changed.setPayload(FocusPayload{0.9}, kFocus, kFixture));

  // A feature that only the target has fails after the one listed before it
  // was copied.
  const PconResult<void> onlyTarget = PconMultiLevelStorageBuffer<SessionFeature>::copyPayloads(
      target, changed.buffer(), {{FPLevel::fixture, {kFocus, kZoom}}});
  ASSERT_FALSE(onlyTarget);
  EXPECT_EQ(onlyTarget.error().code(), PconError::Code::unexpectedFeature);
  EXPECT_EQ(*onlyTarget.error().sessionFeature(), kZoom);
  EXPECT_EQ(PconMultiLevelStorage<SessionFeature>(target).payload<FocusPayload>(kFocus, kFixture)->focus,
            0.9);

  // A segment feature while the target has no segment.
  auto noSegments = PconMultiLevelStorageBuffer<SessionFeature>::make(sessionLayout(0), true);
  EXPECT_EQ(PconMultiLevelStorageBuffer<SessionFeature>::copyPayloads(noSegments, source.buffer(),
                                                                      {{FPLevel::segment, {kIntensity}}})
                .error()
                .code(),
            PconError::Code::badSegmentIndex);

  // A shared target is made private first; its other holder keeps its bytes.
  PconMultiLevelStorage<SessionFeature> holder(target);
  ASSERT_TRUE(PconMultiLevelStorageBuffer<SessionFeature>::copyPayloads(target, source.buffer(),
                                                                        {{FPLevel::fixture, {kFocus}}}));
  EXPECT_FALSE(holder.buffer().sharesBytesWith(target));
  EXPECT_EQ(holder.payload<FocusPayload>(kFocus, kFixture)->focus, 0.9);
  EXPECT_EQ(PconMultiLevelStorage<SessionFeature>(target).payload<FocusPayload>(kFocus, kFixture)->focus,
            0.0);
}

}  // namespace pcon_multi_level_storage_tests
}  // namespace tarnovel
