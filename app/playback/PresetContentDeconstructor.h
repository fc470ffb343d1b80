#pragma once

// One preset's content split once into what its icon and its proposed name
// ask: per feature the fixtures whose containers define it (content bits),
// the effects that cover at least one fixture, and whether some fixture
// strobes. Made for one computation and dropped after it; it reads the
// content and never changes it.
//
//   PresetContentDeconstructor content(preset->fpStore(), preset->document());
//   for (const auto& bit : content.contentBits(Feature::color))
//     for (const auto& [selector, node] : bit->nodes()) ...;
//   auto movements = content.effectsOnFeature(Feature::panTilt);
//
// Threads: whichever thread computes (the icon renders on a background
// queue). Fixture specs are read through their fixtures' spec locks; the
// store and containers guard their own reads.

#include "FPStorage/Effect.h"
#include "FPStorage/PersistentFPContainer.h"
#include "TarnovelBase/Feature.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tarnovel {

class Document;
class Fixture;
class FixtureSpec;
class PersistentFPStore;
class Preset;

// One fixture's share of the content.
class PresetContentBit {
 public:
  PresetContentBit(std::shared_ptr<Fixture> fixture, std::shared_ptr<PersistentFPContainer> container)
      : fixture_(std::move(fixture)), fpc_(std::move(container)) {}

  const std::shared_ptr<Fixture>& fixture() const { return fixture_; }
  const std::shared_ptr<PersistentFPContainer>& fpc() const { return fpc_; }
  // The segment nodes 0, 1, ... of the fixture's current spec with their
  // selectors (not the fixture-level node); none without a spec.
  std::vector<std::pair<FPCNodeSelector, PersistentFPCNode>> nodes() const;
  // The fixture-level node.
  PersistentFPCNode fixtureNode() const;

 private:
  std::shared_ptr<Fixture> fixture_;
  std::shared_ptr<PersistentFPContainer> fpc_;
};

class PresetContentDeconstructor {
 public:
  using Bits = std::vector<std::shared_ptr<const PresetContentBit>>;

  // The content of the store in the project; without a project nothing.
  PresetContentDeconstructor(const std::shared_ptr<PersistentFPStore>& store,
                             const std::shared_ptr<Document>& document);
  explicit PresetContentDeconstructor(const Preset& preset);

  // The bits of the fixtures whose containers define the feature (and whose
  // specs support it), one per fixture; empty for a feature nobody defines.
  const Bits& contentBits(const Feature& feature) const;
  const std::unordered_map<Feature, Bits>& featuresMap() const { return featuresMap_; }
  // The store's effects that cover at least one fixture, in store order.
  const std::vector<std::shared_ptr<Effect>>& relevantEffects() const { return relevantEffects_; }
  std::vector<std::shared_ptr<Effect>> effectsOnFeature(const Feature& feature) const;
  // A fixture-level shutter in a strobe state (a strobe or sync strobe at
  // speed 0 counts as open).
  bool isStrobeUsed() const { return isStrobeUsed_; }
  // The features some fixture defines, standard and custom.
  std::vector<Feature> features() const;
  // Whether the content defines any feature at all (any fixture, any spec).
  bool definesAnything() const { return definesAnything_; }

 private:
  std::unordered_map<Feature, Bits> featuresMap_;
  std::vector<std::shared_ptr<Effect>> relevantEffects_;
  bool isStrobeUsed_ = false;
  bool definesAnything_ = false;
};

// A shutter state's raw value that strobes: strobe, sync strobe, random
// strobe, random sync strobe, lightning strobe.
bool shutterStateIsStrobe(std::int8_t state);

}  // namespace tarnovel
