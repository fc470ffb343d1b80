// Content adoption between persistent stores and containers: filters by
// fixture, feature and beam, the two behaviours, segments beyond the
// source's, effects limited to the filter's fixtures, fixture succession and
// copies between segments.

#include "FPStorage/FPAdoption.h"
#include "FPStorage/tests/support/PersistentTestSupport.h"
#include "platform/core/IndexSet.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tarnovel {
namespace fp_adoption_tests {

using platform::UUID;
using Beams = EffectExtent::BeamsExtent;

const UUID kA = *UUID::fromString("0F8FAD5B-D9CB-469F-A165-70867728950E");
const UUID kB = *UUID::fromString("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
const UUID kZ = *UUID::fromString("F47AC10B-58CC-4372-A567-0E02B2C3D479");

// Every fixture has four beams, one segment each.
std::shared_ptr<const FixtureSpec> fourSegmentSpec() {
  static const auto spec = std::make_shared<test::FakeFixtureSpec>(
      std::vector{StandardFeature::intensity, StandardFeature::focus, StandardFeature::zoom},
      std::vector<std::pair<std::string, std::size_t>>{}, test::makeSegmentsMap(4, {{0}, {1}, {2}, {3}}));
  return spec;
}
const PersistentFPStore::Speculator kSpeculator = [](const UUID&) { return fourSegmentSpec(); };

double intensity(const std::shared_ptr<PersistentFPContainer>& container, std::uint16_t segment) {
  return container->node(FPCNodeSelector::segment(segment)).intensityPayload().intensity;
}
double focus(const std::shared_ptr<PersistentFPContainer>& container) {
  return container->node(FPCNodeSelector::fixture).focusPayload().focus;
}

// Fixture A's container: intensity per segment, focus.
void fill(PersistentFPStore& store, const UUID& fixture, std::vector<double> intensities, double focusValue) {
  auto container = store.container(fixture);
  container->setDefined(true, Feature::intensity);
  container->setDefined(true, Feature::focus);
  for (std::size_t index = 0; index < intensities.size(); ++index)
    container->node(FPCNodeSelector::segment(static_cast<std::uint16_t>(index)))
        .setIntensityPayload(IntensityPayload{intensities[index]});
  container->node(FPCNodeSelector::fixture).setFocusPayload(FocusPayload{focusValue});
}

std::shared_ptr<PersistentFPStore> storeWith(PersistentFPStore::FixtureIDs fixtures) {
  auto store = PersistentFPStore::make(true);
  store->matchFixtures(fixtures);
  return store;
}

TEST(FPAdoptionTests, WithoutAFilterEverythingIsTakenAndUndefinedFeaturesAreCleared) {
  auto source = storeWith({kA});
  fill(*source, kA, {0.1, 0.2}, 0.5);
  auto destination = storeWith({kA, kB});
  fill(*destination, kA, {0.9, 0.9, 0.9, 0.9}, 0.9);
  destination->container(kA)->setDefined(true, Feature::zoom);
  fill(*destination, kB, {0.7}, 0.7);
  std::vector<PersistentFPStore::Change> changes;
  destination->setChangeNotifier([&](const PersistentFPStore::Change& change) { changes.push_back(change); });

  destination->adopt(source, std::nullopt, kSpeculator);
  auto a = destination->container(kA);
  EXPECT_EQ(focus(a), 0.5);
  // Four destination segments from two: segments 2 and 3 take segment 1.
  EXPECT_EQ(std::vector({intensity(a, 0), intensity(a, 1), intensity(a, 2), intensity(a, 3)}),
            std::vector({0.1, 0.2, 0.2, 0.2}));
  EXPECT_FALSE(a->featureIsDefined(Feature::zoom));  // only the destination defined it
  // B has no source container: left alone.
  EXPECT_EQ(focus(destination->container(kB)), 0.7);
  // Each changed feature reported once, at the end of A's batch.
  const auto reportsOf = [&](const Feature& feature) {
    return std::ranges::count(changes, PersistentFPStore::Change::property(kA, feature));
  };
  EXPECT_EQ(reportsOf(Feature::intensity), 1);
  EXPECT_EQ(reportsOf(Feature::focus), 1);
  EXPECT_EQ(reportsOf(Feature::zoom), 1);

  // Adopting a store from itself changes nothing.
  changes.clear();
  destination->adopt(destination, std::nullopt, kSpeculator);
  EXPECT_TRUE(changes.empty());
}

TEST(FPAdoptionTests, FiltersSelectFixturesFeaturesAndBehaviour) {
  struct Case {
    const char* name;
    FPAdoptionFilter filter;
    double expectedFocus;
    bool zoomKept;
    bool bCleared;
  };
  const Case cases[] = {
      {"no fixtures", {.fixtureIDs = std::unordered_set<UUID>{}}, 0.9, true, false},
      {"no features", {.features = std::set<Feature>{}}, 0.9, true, false},
      {"take all", {}, 0.5, false, true},
      {"take defined", {.behavior = FPAdoptionBehavior::takeDefinedFeatures}, 0.5, true, false},
      {"focus only", {.features = std::set{Feature::focus}}, 0.5, true, false},
  };
  for (const Case& each : cases) {
    auto source = storeWith({kA});
    fill(*source, kA, {0.1}, 0.5);
    source->addEffect(MutableEffect::make(EffectClass::pattern, Feature::intensity, {}),
                      EffectExtent::allBeamsOfFixtures({kA}));
    auto destination = storeWith({kA, kB});
    fill(*destination, kA, {0.9}, 0.9);
    destination->container(kA)->setDefined(true, Feature::zoom);
    fill(*destination, kB, {0.7}, 0.7);

    destination->adopt(source, each.filter, kSpeculator);
    EXPECT_EQ(focus(destination->container(kA)), each.expectedFocus) << each.name;
    EXPECT_EQ(destination->container(kA)->featureIsDefined(Feature::zoom), each.zoomKept) << each.name;
    // A takeAllFeatures filter clears what a missing source container does not define.
    EXPECT_EQ(destination->container(kB)->isEmpty(), each.bCleared) << each.name;
    const bool effectAdopted = destination->effects().size() == 1;
    EXPECT_EQ(effectAdopted, std::string(each.name) != "no fixtures" &&
                                 std::string(each.name) != "no features" &&
                                 std::string(each.name) != "focus only")
        << each.name;
  }
}

TEST(FPAdoptionTests, BeamIndexesLimitTheSegmentsWritten) {
  auto source = storeWith({kA});
  fill(*source, kA, {0.1, 0.2, 0.3, 0.4}, 0.5);
  auto destination = storeWith({kA});
  fill(*destination, kA, {0.9, 0.9, 0.9, 0.9}, 0.9);
  destination->adopt(source, FPAdoptionFilter{.beamIndexes = BeamIndexSet{2}}, kSpeculator);
  auto a = destination->container(kA);
  EXPECT_EQ(std::vector({intensity(a, 0), intensity(a, 1), intensity(a, 2), intensity(a, 3)}),
            std::vector({0.9, 0.9, 0.3, 0.9}));
  EXPECT_EQ(focus(a), 0.5);
}

TEST(FPAdoptionTests, AContainerAdoptionWithoutASpecFailsAfterDefiningTheFirstFeature) {
  auto source = storeWith({kA});
  fill(*source, kA, {0.1}, 0.5);
  auto destination = storeWith({kA});
  auto result = adoptContainer(*destination->container(kA), source->container(kA).get(), kA, kA, *destination,
                               std::nullopt, [](const UUID&) { return nullptr; });
  ASSERT_FALSE(result);
  EXPECT_EQ(std::get<TarnovelError>(result.error()),
            TarnovelError::fpAdoptionError("No spec for destination fixture!"));
  EXPECT_EQ(destination->container(kA)->definedFeatures().size(), 1u);

  // The store adoption logs it and goes on.
  platform::LogCapture log;
  destination->adopt(source, std::nullopt, [](const UUID&) { return nullptr; });
  EXPECT_TRUE(log.contains("*** Caught error while adopting FPC contents:"));
}

TEST(FPAdoptionTests, EffectsArriveAsNewMutableEffectsForTheFiltersFixtures) {
  auto source = storeWith({kA, kB});
  auto effect =
      MutableEffect::make(EffectClass::pattern, Feature::intensity, {{"speed", platform::ArchiveValue(3.0)}});
  source->addEffect(effect, EffectExtent::allBeamsOfFixtures({kA, kB}));
  auto destination = storeWith({kA, kB});
  destination->adopt(source, FPAdoptionFilter{.fixtureIDs = std::unordered_set{kA}}, kSpeculator);
  ASSERT_EQ(destination->effects().size(), 1u);
  const std::shared_ptr<Effect> copy = destination->effects()[0];
  EXPECT_NE(copy, effect);
  EXPECT_TRUE(copy->isMutable());
  EXPECT_EQ(copy->extent(), EffectExtent::allBeamsOfFixtures({kA}));
  EXPECT_EQ(*copy->parameters(), *effect->parameters());
  EXPECT_TRUE(destination->container(kA)->featureIsDefined(Feature::intensity));
  EXPECT_FALSE(destination->container(kB)->featureIsDefined(Feature::intensity));
  EXPECT_EQ(effect->extent(), EffectExtent::allBeamsOfFixtures({kA, kB}));
}

TEST(FPAdoptionTests, AFixtureTakesOverAnothersDataEffectsAndPixels) {
  auto store = storeWith({kA, kZ});
  fill(*store, kZ, {0.3}, 0.6);
  fill(*store, kA, {0.8}, 0.8);
  store->container(kA)->setDefined(true, Feature::zoom);
  auto coversZ = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  store->addEffect(coversZ, EffectExtent::allBeamsOfFixtures({kZ}));
  coversZ->setPixelOrder(
      PixelOrder::make(ZQPixelOrderType::customOrder, 1, 0, ZQPixelOrderOptions::none,
                       OrderedPixelRefs{{0.0, {EffectPixelRef(kZ, 1)}}, {1.0, {EffectPixelRef(kB)}}}, 0));
  auto coversA = MutableEffect::make(EffectClass::pattern, Feature::zoom, {});
  store->addEffect(coversA, EffectExtent::allBeamsOfFixtures({kA}));

  store->adopt(kA, kZ, kSpeculator);
  EXPECT_EQ(focus(store->container(kA)), 0.6);
  EXPECT_EQ(intensity(store->container(kA), 0), 0.3);
  EXPECT_FALSE(store->container(kA)->featureIsDefined(Feature::zoom));
  EXPECT_EQ(coversZ->extent().beamsExtentForFixture(kA), Beams::all());
  EXPECT_FALSE(coversA->extent().includesFixture(kA));
  EXPECT_EQ(
      coversZ->pixelOrder()->orderedPixelRefs(),
      (OrderedPixelRefs{{0.0, {EffectPixelRef(kZ, 1), EffectPixelRef(kA, 1)}}, {1.0, {EffectPixelRef(kB)}}}));
}

TEST(FPAdoptionTests, SegmentCopiesCopyOneSegmentToOthers) {
  auto store = storeWith({kA});
  fill(*store, kA, {0.1, 0.2}, 0.5);
  auto a = store->container(kA);
  const FixtureSpec& spec = *fourSegmentSpec();
  ASSERT_TRUE(a->adopt({Feature::intensity}, 1, platform::IndexSet{0, 3}, spec));
  EXPECT_EQ(std::vector({intensity(a, 0), intensity(a, 1), intensity(a, 2), intensity(a, 3)}),
            std::vector({0.2, 0.2, 0.2, 0.2}));
  EXPECT_TRUE(a->adopt({}, 1, platform::IndexSet{0}, spec));  // nothing to copy
  EXPECT_DEATH((void)a->adopt({Feature::intensity}, 1, platform::IndexSet{1, 2}, spec), "onto itself");
  EXPECT_DEATH((void)a->adopt({Feature::shutter}, 1, platform::IndexSet{2}, spec), "Shutter");
  EXPECT_DEATH((void)a->adopt({Feature::intensity}, 1, platform::IndexSet{4}, spec), "out of range");
}

}  // namespace fp_adoption_tests
}  // namespace tarnovel
