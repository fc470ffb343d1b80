#include "FPStorage/FPAdoption.h"

#include "FixtureSpecs/BeamSegmentsMap.h"
#include "FixtureSpecs/FPLevel.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "platform/core/IndexSet.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <fmt/core.h>

#include <algorithm>

namespace tarnovel {

namespace {

// Ends the container's batch on every way out.
struct BatchChange {
  explicit BatchChange(PersistentFPContainer& container) : container(container) {
    container.beginBatchChange();
  }
  ~BatchChange() { container.endBatchChange(); }
  BatchChange(const BatchChange&) = delete;
  BatchChange& operator=(const BatchChange&) = delete;
  PersistentFPContainer& container;
};

}  // namespace

std::string description(const FPAdoptionError& error) {
  return std::visit(
      []<class E>(const E& each) {
        if constexpr (std::is_same_v<E, PconError>)
          return each.description();
        else
          return each.debugDescription();
      },
      error);
}

// ---- Container: copies of payloads

std::expected<void, PconError> PersistentFPContainer::copyNodePayloads(const PersistentFPContainer& source,
                                                                       FPCNodeSelector from,
                                                                       FPCNodeSelector to,
                                                                       const FeatureSet& features,
                                                                       FPLevel nodeLevel) {
  for (const Feature& feature : features) {
    if (level(feature) != nodeLevel) continue;
    PconResult<void> copied =
        withPayloadType(feature, [&]<class P>(std::type_identity<P>) -> PconResult<void> {
          PconResult<P> payload = source.readPayload<P>(feature, from);
          if (!payload) return std::unexpected(std::move(payload.error()));
          return writePayload(*payload, feature, to);
        });
    if (!copied) return std::unexpected(std::move(copied.error()));
  }
  return {};
}

std::expected<void, PconError> PersistentFPContainer::adopt(
    const FeatureSet& features, const PersistentFPContainer& source,
    const FixtureSpec& destinationFixtureSpec, const std::optional<platform::IndexSet>& limitedToSegments) {
  FeatureSet taken;
  const FeatureSet sourceDefined = source.definedFeatures();
  std::ranges::set_intersection(features, sourceDefined, std::inserter(taken, taken.end()));
  if (taken.empty()) return {};
  for (const Feature& feature : taken) defineFeature(feature);

  if (auto done = copyNodePayloads(source, FPCNodeSelector::fixture, FPCNodeSelector::fixture, taken,
                                   FPLevel::fixture);
      !done)
    return done;
  const auto segments = static_cast<std::int64_t>(destinationFixtureSpec.numberOfSegments());
  for (std::int64_t index = 0; index < segments; ++index) {
    if (limitedToSegments && !limitedToSegments->contains(static_cast<std::uint64_t>(index))) continue;
    if (index > 0xFFFF) platform::fatal(fmt::format("Segment index {} is out of range.", index));
    const FPCNodeSelector to = node(FPCNodeSelector::segment(static_cast<std::uint16_t>(index))).selector();
    // Destination segments beyond the source's count take its last one.
    const std::int64_t sourceSegment = std::min(index, source.numberOfSegments() - 1);
    const FPCNodeSelector from = FPCNodeSelector::segment(static_cast<std::uint16_t>(sourceSegment));
    if (auto done = copyNodePayloads(source, from, to, taken, FPLevel::segment); !done) return done;
  }
  return {};
}

std::expected<void, PconError> PersistentFPContainer::adopt(const FeatureSet& features,
                                                            std::uint16_t fromSegmentIndex,
                                                            const platform::IndexSet& toSegmentIndexes,
                                                            const FixtureSpec& fixtureSpec) {
  if (features.empty() || toSegmentIndexes.empty()) return {};
  const auto segments = static_cast<std::uint64_t>(fixtureSpec.numberOfSegments());
  if (fromSegmentIndex >= segments) platform::fatal("The source segment of a segment copy is out of range.");
  if (*toSegmentIndexes.last() >= segments)
    platform::fatal("A destination segment of a segment copy is out of range.");
  if (toSegmentIndexes.contains(fromSegmentIndex))
    platform::fatal("A segment copy cannot copy a segment onto itself.");
  const FeatureSet defined = definedFeatures();
  for (const Feature& feature : features)
    if (feature.isCustom() || level(feature) != FPLevel::segment || !defined.contains(feature))
      platform::fatal(fmt::format("A segment copy needs defined segment-level features; {} is not one.",
                                  feature.stringValue()));

  const FPCNodeSelector from = node(FPCNodeSelector::segment(fromSegmentIndex)).selector();
  std::expected<void, PconError> result;
  toSegmentIndexes.forEach([&](std::uint64_t index) {
    const FPCNodeSelector to = node(FPCNodeSelector::segment(static_cast<std::uint16_t>(index))).selector();
    result = copyNodePayloads(*this, from, to, features, FPLevel::segment);
    return result.has_value();
  });
  return result;
}

// ---- Container adoption

std::expected<void, FPAdoptionError> adoptContainer(
    PersistentFPContainer& destination, const PersistentFPContainer* source, const platform::UUID&,
    const platform::UUID& destinationFixtureID, PersistentFPStore& destinationStore,
    const std::optional<FPAdoptionFilter>& filter, const PersistentFPStore::Speculator& speculator) {
  if (!destinationStore.isMutable()) platform::fatal("Adoption into an immutable PersistentFPStore.");
  if (source == &destination) return {};
  const std::optional<std::set<Feature>> features = filter ? filter->features : std::nullopt;
  const std::optional<BeamIndexSet> beams = filter ? filter->beamIndexes : std::nullopt;
  const bool takesAll = !filter || filter->behavior == FPAdoptionBehavior::takeAllFeatures;

  if (source == nullptr) {
    if (!filter || !takesAll) return {};
    for (const Feature& feature : features ? *features : destination.definedFeatures())
      destinationStore.clear(feature, destinationFixtureID);
    return {};
  }

  BatchChange batch(destination);
  std::set<Feature> visited;
  if (features) {
    visited = *features;
  } else {
    visited = source->definedFeatures();
    const PersistentFPContainer::FeatureSet own = destination.definedFeatures();
    visited.insert(own.begin(), own.end());
  }
  for (const Feature& feature : visited) {
    if (!source->featureIsDefined(feature)) {
      if (takesAll) destinationStore.clear(feature, destinationFixtureID);
      continue;
    }
    destination.defineFeature(feature);
    std::shared_ptr<const FixtureSpec> spec = speculator ? speculator(destinationFixtureID) : nullptr;
    if (!spec) return std::unexpected(TarnovelError::fpAdoptionError("No spec for destination fixture!"));
    std::optional<platform::IndexSet> segments;
    if (beams) segments = spec->segments().segmentIndexesForBeamIndexes(*beams);
    if (auto copied = destination.adopt({feature}, *source, *spec, segments); !copied)
      return std::unexpected(std::move(copied.error()));
  }
  return {};
}

// ---- Store adoption

void PersistentFPStore::adopt(const std::shared_ptr<PersistentFPStore>& source,
                              const std::optional<FPAdoptionFilter>& filter, const Speculator& speculator) {
  requireMutable("adopt(_:filter:speculator:)");
  if (source.get() == this) return;
  for (const auto& [fixtureID, destination] : allContainers()) {
    if (!destination->isMutable())
      platform::fatal("An immutable payload container in a mutable PersistentFPStore.");
    if (filter && filter->fixtureIDs && !filter->fixtureIDs->contains(fixtureID)) continue;
    std::shared_ptr<PersistentFPContainer> sourceContainer = source->container(fixtureID);
    if (auto adopted = adoptContainer(*destination, sourceContainer.get(), fixtureID, fixtureID, *this,
                                      filter, speculator);
        !adopted)
      platform::Logger::main().debug("*** Caught error while adopting FPC contents: {}",
                                     description(adopted.error()));
  }

  const std::optional<std::set<Feature>> features = filter ? filter->features : std::nullopt;
  const std::optional<std::unordered_set<platform::UUID>> fixtureIDs =
      filter ? filter->fixtureIDs : std::nullopt;
  for (const std::shared_ptr<Effect>& effect : source->effects()) {
    if (features && !features->contains(effect->feature())) continue;
    EffectExtent extent = effect->extent();
    if (fixtureIDs) extent = extent.intersection(EffectExtent::allBeamsOfFixtures(*fixtureIDs));
    if (extent.isEmpty()) continue;
    std::shared_ptr<MutableEffect> copy = effect->mutableEffect(false);
    addEffect(std::static_pointer_cast<Effect>(copy));
    setExtent(std::move(extent), copy);
  }
}

// ---- Fixture succession

void PersistentFPStore::adopt(const platform::UUID& destination, const platform::UUID& source,
                              const Speculator& speculator) {
  requireMutable("adopt(destinationFixtureID:sourceFixtureID:speculator:)");
  if (destination == source) return;
  if (std::shared_ptr<PersistentFPContainer> target = container(destination)) {
    std::shared_ptr<PersistentFPContainer> from = container(source);
    (void)adoptContainer(*target, from.get(), source, destination, *this, std::nullopt, speculator);
  }
  for (const std::shared_ptr<Effect>& effect : effects()) {
    auto editable = std::dynamic_pointer_cast<MutableEffect>(effect);
    if (!editable) continue;
    EffectExtent extent = editable->extent();
    extent.setBeamsForFixture(extent.beamsExtentForFixture(source), destination);
    setExtent(std::move(extent), editable);

    std::shared_ptr<const PixelOrder> order = editable->pixelOrder();
    if (order->type() != ZQPixelOrderType::customOrder || !order->orderedPixelRefs()) continue;
    OrderedPixelRefs refs = *order->orderedPixelRefs();
    for (auto& [position, pixels] : refs) {
      PixelRefSet added;
      for (const EffectPixelRef& pixel : pixels)
        if (pixel.fixtureID == source) added.insert(EffectPixelRef(destination, pixel.beamGroupIndex));
      pixels.insert(added.begin(), added.end());
    }
    editable->setPixelOrder(PixelOrder::make(order->type(), order->blockSize(), order->repeatInterval(),
                                             order->options(), std::move(refs), order->angle()));
  }
}

}  // namespace tarnovel
