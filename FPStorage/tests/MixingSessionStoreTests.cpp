#include "FPStorage/MixingSessionStore.h"

#include "FPStorage/PersistentFPContainer.h"
#include "FPStorage/tests/support/SessionTestFixtureSpec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace tarnovel {
namespace mixing_session_store_tests {

using test::FakeFixtureSpec;
using test::makeSessionTestSpec;
using test::SessionTestSpecOptions;

constexpr SessionFeature session(StandardFeature feature) {
  return SessionFeature::standard(feature);
}
FPCNodeSelector segment(std::uint16_t index) {
  return FPCNodeSelector::segment(index);
}
const FPCNodeSelector kFixture = FPCNodeSelector::fixture;

// Intensity, colour per segment; colour wheel 0, focus, speed at the fixture
// level; a temporary lamp and a command (which mixing never lays out); two
// custom features.
std::shared_ptr<const FakeFixtureSpec> makeSpec(std::int64_t segments) {
  SessionTestSpecOptions options;
  options.features = {StandardFeature::intensity, StandardFeature::colorWheel0, StandardFeature::focus,
                      StandardFeature::speed};
  options.color = test::FakeColorOptions{};
  options.temporaryLamp = true;
  options.commandHoldTime = 1.0;
  options.customFeatures = {{"custom--strobe", 0}, {"custom--macro", 1}};
  options.numberOfSegments = segments;
  return makeSessionTestSpec(std::move(options));
}

template <class P>
P stored(const IntermediateFPContainer& container, SessionFeature feature, FPCNodeSelector selector) {
  PconResult<P> payload = container.readPayload<P>(feature, selector);
  EXPECT_TRUE(payload) << feature << " at " << selector;
  return payload.value_or(P::zero);
}

std::vector<std::byte> bytesOf(const IntermediateFPContainer& container) {
  const auto& buffer = container.storage().buffer();
  return {buffer.bytes(), buffer.bytes() + buffer.byteCount()};
}

TEST(MixingSessionStoreTests, ANewStoreHasOneEmptyDefaultContainerPerFixtureWithoutLampOrCommand) {
  const std::vector<std::shared_ptr<const FixtureSpec>> specs{makeSpec(1), makeSpec(3)};
  const IntermediateFPStore store(specs, 42);
  EXPECT_EQ(store.sessionID(), 42u);
  ASSERT_EQ(store.count(), 2u);
  IntermediateFPContainer& container = store.containerAtIndex(1);
  EXPECT_EQ(container.numberOfSegments(), 3);
  EXPECT_EQ(store.containerAtIndex(0).numberOfSegments(), 1);
  EXPECT_TRUE(container.isEmpty());
  EXPECT_EQ(stored<ColorWheelPayload>(container, session(StandardFeature::colorWheel0), kFixture),
            ColorWheelPayload::zero);
  EXPECT_EQ(stored<IntensityPayload>(container, session(StandardFeature::intensity), segment(2)).intensity,
            0.0);
  for (StandardFeature absent : {StandardFeature::lamp, StandardFeature::command, StandardFeature::zoom})
    EXPECT_FALSE(container.storage().layout().fixtureFeaturesLayout().containsFeature(session(absent)))
        << absent;
  EXPECT_DEATH(store.containerAtIndex(2), "Fixture index 2 out of range");
  EXPECT_DEATH(container.node(segment(3)), "Segment index 3 out of range");
}

// Every typed accessor reads and writes the slot of its own feature byte.
TEST(MixingSessionStoreTests, EachAccessorUsesItsFeaturesKey) {
  auto container = IntermediateFPContainer::makeForFixtureSpec(*makeSpec(2));
  IntermediateFPCNode fixture = container->node(kFixture);
  IntermediateFPCNode second = container->node(segment(1));
  EXPECT_EQ(fixture.level(), FPLevel::fixture);
  EXPECT_EQ(second.level(), FPLevel::segment);

  fixture.setColorWheel0Payload(ColorWheelPayload{Color::rgb(0.5, 0, 0), 2});
  fixture.setFocusPayload(FocusPayload{0.3});
  fixture.setSpeedPayload(SpeedPayload{1, 0.25});
  second.setIntensityPayload(IntensityPayload{0.6});
  EXPECT_EQ(
      stored<ColorWheelPayload>(*container, session(StandardFeature::colorWheel0), kFixture).rainbowSpeed, 2);
  EXPECT_EQ(stored<FocusPayload>(*container, session(StandardFeature::focus), kFixture).focus, 0.3);
  EXPECT_EQ(stored<SpeedPayload>(*container, session(StandardFeature::speed), kFixture).vectorSpeed, 0.25);
  EXPECT_EQ(stored<IntensityPayload>(*container, session(StandardFeature::intensity), segment(1)).intensity,
            0.6);
  EXPECT_EQ(stored<IntensityPayload>(*container, session(StandardFeature::intensity), segment(0)).intensity,
            0.0);
  EXPECT_EQ(fixture.focusPayload().focus, 0.3);
  EXPECT_EQ(second.intensityPayload().intensity, 0.6);

  // Custom features by index and by identifier share the byte 0x80 | cfIndex.
  const auto spec = makeSpec(2);
  fixture.setPayload(1, CustomPayload{CustomValue{3, 0.5}});
  EXPECT_EQ(stored<CustomPayload>(*container, SessionFeature::custom(1), kFixture).value.optionIndex, 3);
  EXPECT_EQ(fixture.customPayload("custom--macro", *spec).value.optionIndex, 3);
  fixture.setCustomPayload(CustomPayload{CustomValue{4, 0}}, "custom--strobe", *spec);
  EXPECT_EQ(fixture.payload(0).value.optionIndex, 4);
}

TEST(MixingSessionStoreTests, SegmentFeaturesSpreadAndRedirectOtherFeaturesStayAtTheirLevel) {
  auto container = IntermediateFPContainer::makeForFixtureSpec(*makeSpec(3));
  IntermediateFPCNode fixture = container->node(kFixture);
  fixture.setIntensityPayload(IntensityPayload{0.7});
  for (std::uint16_t index = 0; index < 3; ++index)
    EXPECT_EQ(container->node(segment(index)).intensityPayload().intensity, 0.7);
  EXPECT_EQ(fixture.intensityPayload().intensity, 0.7);

  container->node(segment(1)).setIntensityPayload(IntensityPayload{0.5});
  container->node(segment(2)).setIntensityPayload(IntensityPayload{0.9});
  container->node(segment(0)).setIntensityPayload(IntensityPayload{0.2});
  EXPECT_EQ(fixture.intensityPayload().intensity, 0.2);

  // Focus lives at the fixture level: a segment write is dropped.
  const std::vector<std::byte> before = bytesOf(*container);
  container->node(segment(1)).setFocusPayload(FocusPayload{0.4});
  EXPECT_EQ(bytesOf(*container), before);
  EXPECT_EQ(container->node(segment(1)).focusPayload().focus, 0.0);

  // Lamp has no slot at all.
  fixture.setLampPayload(LampPayload{1});
  EXPECT_EQ(bytesOf(*container), before);
  EXPECT_EQ(fixture.lampPayload().lampState, 0);
}

TEST(MixingSessionStoreTests, CustomFeatureIndexesAndUnknownIdentifiers) {
  SessionTestSpecOptions options;
  options.customFeatures = {{"custom--last", 39}};
  const auto spec = makeSessionTestSpec(std::move(options));
  auto container = IntermediateFPContainer::makeForFixtureSpec(*spec);
  IntermediateFPCNode fixture = container->node(kFixture);

  fixture.setPayload(39, CustomPayload{CustomValue{7, 0.25}});
  EXPECT_EQ(stored<CustomPayload>(*container, SessionFeature(0xA7), kFixture).value.optionIndex, 7);
  EXPECT_EQ(fixture.customPayload("custom--last", *spec).value.optionValue, 0.25);

  const std::vector<std::byte> before = bytesOf(*container);
  EXPECT_EQ(fixture.customPayload("custom--unknown", *spec), CustomPayload::zero);
  fixture.setCustomPayload(CustomPayload{CustomValue{1, 1}}, "custom--unknown", *spec);
  EXPECT_EQ(bytesOf(*container), before);
  EXPECT_DEATH(fixture.payload(40), "");
  EXPECT_DEATH(fixture.setPayload(40, CustomPayload{}), "");
}

TEST(MixingSessionStoreTests, ANodeKeepsItsContainerAlive) {
  std::optional<IntermediateFPCNode> node;
  {
    IntermediateFPStore store(std::vector<std::shared_ptr<const FixtureSpec>>{makeSpec(2)}, 1);
    node = store.containerAtIndex(0).node(kFixture);
  }
  node->setFocusPayload(FocusPayload{0.5});
  EXPECT_EQ(node->focusPayload().focus, 0.5);
}

TEST(MixingSessionStoreTests, FeatureMasksGroupByLevel) {
  const auto listed = [](std::span<const SessionFeature> features) {
    return std::vector<SessionFeature>(features.begin(), features.end());
  };
  const auto grouped = collectFeaturesFromChangeMask((FeatureMask{1} << 2) | (FeatureMask{1} << 3) |
                                                     (FeatureMask{1} << 8) | (FeatureMask{1} << 24));
  ASSERT_EQ(grouped.size(), 2u);
  EXPECT_EQ(
      listed(grouped.features(FPLevel::segment)),
      (std::vector<SessionFeature>{session(StandardFeature::intensity), session(StandardFeature::color)}));
  EXPECT_EQ(listed(grouped.features(FPLevel::fixture)),
            (std::vector<SessionFeature>{session(StandardFeature::speed), SessionFeature::custom(0)}));
  // Iteration visits the levels as a FeaturesByLevel map would: segment first.
  std::vector<FPLevel> levels;
  for (const auto& [level, features] : grouped) levels.push_back(level);
  EXPECT_EQ(levels, (std::vector<FPLevel>{FPLevel::segment, FPLevel::fixture}));
  EXPECT_TRUE(collectFeaturesFromChangeMask(0).empty());
  const auto customOnly = collectFeaturesFromChangeMask(FeatureMask{1} << 63);
  ASSERT_EQ(customOnly.size(), 1u);
  EXPECT_EQ((*customOnly.begin()).first, FPLevel::fixture);
  EXPECT_EQ(listed(customOnly.features(FPLevel::fixture)),
            std::vector<SessionFeature>{SessionFeature::custom(39)});
  // Every feature bit at once fits without allocating.
  const auto all = collectFeaturesFromChangeMask(~FeatureMask{0} & ~(FeatureMask{3} << 22));
  EXPECT_EQ(all.features(FPLevel::segment).size() + all.features(FPLevel::fixture).size(), 62u);
  EXPECT_DEATH(collectFeaturesFromChangeMask(FeatureMask{1} << 22), "names no feature");
  EXPECT_DEATH(collectFeaturesFromChangeMask(FeatureMask{1} << 23), "names no feature");
}

TEST(MixingSessionStoreTests, DefinedFeaturesFollowTheFixtureSpec) {
  const auto spec = makeSpec(1);
  auto container = IntermediateFPContainer::makeForFixtureSpec(*spec);
  container->setDefined(true, Feature::focus, *spec);
  container->setDefined(true, Feature::custom("custom--macro"), *spec);
  container->setDefined(true, Feature::zoom, *spec);  // the fixture has no zoom
  EXPECT_EQ(container->definedFeatures(), (FeatureMask{1} << 15) | (FeatureMask{1} << 25));
  EXPECT_TRUE(container->featureIsDefined(Feature::focus, *spec));
  EXPECT_FALSE(container->featureIsDefined(Feature::zoom, *spec));
  container->setDefined(false, Feature::focus, *spec);
  EXPECT_FALSE(container->featureIsDefined(Feature::focus, *spec));
  container->clear();
  EXPECT_TRUE(container->isEmpty());
}

TEST(MixingSessionStoreTests, TransferCopiesTheChangedDefinedFeaturesOnly) {
  auto source = IntermediateFPContainer::makeForFixtureSpec(*makeSpec(3));
  auto target = IntermediateFPContainer::makeForFixtureSpec(*makeSpec(2));
  const FeatureMask intensityBit = FeatureMask{1} << 2;
  const FeatureMask focusBit = FeatureMask{1} << 15;
  const FeatureMask speedBit = FeatureMask{1} << 8;
  source->node(kFixture).setIntensityPayload(IntensityPayload{0.8});
  source->node(kFixture).setFocusPayload(FocusPayload{0.4});
  source->node(kFixture).setSpeedPayload(SpeedPayload{1, 1});
  source->setDefinedFeatures(intensityBit | focusBit | speedBit);

  // Nothing in common: nothing at all happens.
  ASSERT_TRUE(target->transferFeatures(FeatureMask{1} << 16, *source));
  EXPECT_TRUE(target->isEmpty());
  EXPECT_EQ(target->node(kFixture).focusPayload().focus, 0.0);

  ASSERT_TRUE(target->transferFeatures(intensityBit | focusBit, *source));
  EXPECT_EQ(target->definedFeatures(), intensityBit | focusBit | speedBit);
  EXPECT_EQ(target->node(segment(1)).intensityPayload().intensity, 0.8);
  EXPECT_EQ(target->node(kFixture).focusPayload().focus, 0.4);
  EXPECT_EQ(target->node(kFixture).speedPayload(), SpeedPayload::zero);  // defined, not in the mask
}

TEST(MixingSessionStoreTests, TransferOfAFeatureTheTargetLacksFails) {
  SessionTestSpecOptions bare;
  bare.features = {StandardFeature::intensity};
  auto target = IntermediateFPContainer::makeForFixtureSpec(*makeSessionTestSpec(bare));
  auto source = IntermediateFPContainer::makeForFixtureSpec(*makeSpec(1));
  source->node(kFixture).setIntensityPayload(IntensityPayload{0.3});
  source->setDefinedFeatures((FeatureMask{1} << 2) | (FeatureMask{1} << 15));
  const auto result = target->transferFeatures(~FeatureMask{0}, *source);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code(), TarnovelError::Code::internalInconsistency);
  EXPECT_FALSE(result.error().text());
  // The segment level goes first: intensity was copied before focus failed, and stays.
  EXPECT_EQ(target->node(kFixture).intensityPayload().intensity, 0.3);
}

TEST(MixingSessionStoreTests, WholeCopyOnlyBetweenContainersLaidOutAlike) {
  auto source = IntermediateFPContainer::makeForFixtureSpec(*makeSpec(2));
  source->node(segment(1)).setIntensityPayload(IntensityPayload{0.7});
  source->node(kFixture).setFocusPayload(FocusPayload{0.3});
  source->node(kFixture).setPayload(1, CustomPayload{CustomValue{0, 0.9}});
  // Every feature of the spec but lamp and command has a slot.
  const FeatureMask laidOut = (FeatureMask{1} << 2) | (FeatureMask{1} << 3) | (FeatureMask{1} << 4) |
                              (FeatureMask{1} << 8) | (FeatureMask{1} << 15) | (FeatureMask{1} << 24) |
                              (FeatureMask{1} << 25);
  EXPECT_EQ(source->slotFeatures(), laidOut);

  auto alike = IntermediateFPContainer::makeForFixtureSpec(*makeSpec(2));
  ASSERT_TRUE(alike->copyAllPayloadsFrom(*source));
  EXPECT_EQ(bytesOf(*alike), bytesOf(*source));
  EXPECT_TRUE(alike->isEmpty());  // defined features are the caller's

  // Another segment count, or a layout grown by one slot: nothing is copied.
  auto moreSegments = IntermediateFPContainer::makeForFixtureSpec(*makeSpec(3));
  const auto before = bytesOf(*moreSegments);
  EXPECT_FALSE(moreSegments->copyAllPayloadsFrom(*source));
  EXPECT_EQ(bytesOf(*moreSegments), before);
  auto grown = IntermediateFPContainer::makeForFixtureSpec(*makeSpec(2));
  grown->defineFeaturesFromMask(FeatureMask{1} << 20);
  EXPECT_EQ(grown->slotFeatures(), laidOut | (FeatureMask{1} << 20));
  const auto grownBefore = bytesOf(*grown);
  EXPECT_FALSE(grown->copyAllPayloadsFrom(*source));
  EXPECT_EQ(bytesOf(*grown), grownBefore);
  // A target found alike once that has grown since is no longer alike.
  alike->defineFeaturesFromMask(FeatureMask{1} << 20);
  const auto alikeGrown = bytesOf(*alike);
  EXPECT_FALSE(alike->copyAllPayloadsFrom(*source));
  EXPECT_EQ(bytesOf(*alike), alikeGrown);

  // A target that shares its bytes is given its own before the copy.
  auto shared = IntermediateFPContainer::makeForFixtureSpec(*makeSpec(2));
  const auto fresh = bytesOf(*shared);
  const IntermediateFPContainer::Storage::Buffer keep = shared->storage().buffer();
  ASSERT_TRUE(shared->copyAllPayloadsFrom(*source));
  EXPECT_EQ(shared->node(kFixture).focusPayload().focus, 0.3);
  EXPECT_FALSE(shared->storage().buffer().sharesBytesWith(keep));
  EXPECT_EQ(std::vector<std::byte>(keep.bytes(), keep.bytes() + keep.byteCount()), fresh);
}

TEST(MixingSessionStoreTests, DefiningAFeatureOutsideTheLayoutAddsItsSlotAndKeepsPayloads) {
  auto container = IntermediateFPContainer::makeForFixtureSpec(*makeSpec(2));
  container->node(segment(1)).setIntensityPayload(IntensityPayload{0.6});
  container->node(kFixture).setFocusPayload(FocusPayload{0.2});
  container->defineFeaturesFromMask((FeatureMask{1} << 20) | (FeatureMask{1} << 15));
  EXPECT_EQ(container->definedFeatures(), (FeatureMask{1} << 20) | (FeatureMask{1} << 15));
  container->node(kFixture).setLampPayload(LampPayload{1});
  EXPECT_EQ(container->node(kFixture).lampPayload().lampState, 1);
  EXPECT_EQ(container->node(segment(1)).intensityPayload().intensity, 0.6);
  EXPECT_EQ(container->node(kFixture).focusPayload().focus, 0.2);
  EXPECT_EQ(container->numberOfSegments(), 2);
}

// A stored container keyed by Feature, taken over for the fixture's spec.
TEST(MixingSessionStoreTests, StoredPayloadsConvertForTheCurrentSpec) {
  PconFixtureLayout<Feature>::FeaturesByLevel byLevel;
  byLevel[FPLevel::fixture] = {Feature::focus, Feature::custom("custom--macro"),
                               Feature::custom("custom--gone")};
  byLevel[FPLevel::segment] = {Feature::intensity};
  PconMultiLevelStorage<Feature> stored(
      PconMultiLevelStorageBuffer<Feature>::make(*PconFixtureLayout<Feature>::init(byLevel, 2), true));
  ASSERT_TRUE(stored.setPayload(IntensityPayload{0.1}, Feature::intensity, segment(0)));
  ASSERT_TRUE(stored.setPayload(IntensityPayload{0.9}, Feature::intensity, segment(1)));
  ASSERT_TRUE(stored.setPayload(FocusPayload{0.5}, Feature::focus, kFixture));
  ASSERT_TRUE(
      stored.setPayload(CustomPayload{CustomValue{2, 0}}, Feature::custom("custom--macro"), kFixture));
  const std::vector<Feature> defined{Feature::intensity, Feature::focus, Feature::custom("custom--macro"),
                                     Feature::custom("custom--gone")};

  const auto spec = makeSpec(4);
  auto container = IntermediateFPContainer::makeFromStoredPayloads(stored.buffer(), defined, *spec);
  EXPECT_EQ(container->numberOfSegments(), 4);
  const double expected[] = {0.1, 0.9, 0.9, 0.9};
  for (std::uint16_t index = 0; index < 4; ++index)
    EXPECT_EQ(container->node(segment(index)).intensityPayload().intensity, expected[index]) << index;
  EXPECT_EQ(container->node(kFixture).focusPayload().focus, 0.5);
  EXPECT_EQ(container->node(kFixture).payload(1).value.optionIndex, 2);
  EXPECT_EQ(container->definedFeatures(),
            (FeatureMask{1} << 2) | (FeatureMask{1} << 15) | (FeatureMask{1} << 25));
  EXPECT_EQ(container->storage().layout().fixtureFeaturesLayout().count(),
            2u);  // the gone feature is dropped

  // Fewer segments than stored: the first ones are kept.
  auto single = IntermediateFPContainer::makeFromStoredPayloads(stored.buffer(), defined, *makeSpec(1));
  EXPECT_EQ(single->numberOfSegments(), 1);
  EXPECT_EQ(single->node(kFixture).intensityPayload().intensity, 0.1);
}

// A preset's container taken over: the same conversion, read under its lock.
TEST(MixingSessionStoreTests, APersistentContainerConvertsForTheCurrentSpec) {
  const std::vector<Feature> storable{Feature::intensity, Feature::focus, Feature::custom("custom--macro")};
  const auto persistent = PersistentFPContainer::make(storable, true);
  persistent->setDefined(true, Feature::intensity);
  persistent->setDefined(true, Feature::custom("custom--macro"));
  persistent->node(segment(0)).setIntensityPayload(IntensityPayload{0.3});
  persistent->node(segment(1)).setIntensityPayload(IntensityPayload{0.8});
  persistent->node(kFixture).setFocusPayload(FocusPayload{0.6});  // stored, not defined

  auto container = IntermediateFPContainer::makeFromPersistentContainer(*persistent, *makeSpec(3));
  EXPECT_EQ(container->definedFeatures(), (FeatureMask{1} << 2) | (FeatureMask{1} << 25));
  EXPECT_EQ(container->node(segment(0)).intensityPayload().intensity, 0.3);
  EXPECT_EQ(container->node(segment(2)).intensityPayload().intensity, 0.8);
  EXPECT_EQ(container->node(kFixture).focusPayload().focus, 0.6);

  // The mixing container is its own: writing it leaves the preset alone.
  container->node(kFixture).setIntensityPayload(IntensityPayload{1});
  EXPECT_EQ(persistent->node(segment(1)).intensityPayload().intensity, 0.8);
}

}  // namespace mixing_session_store_tests
}  // namespace tarnovel
