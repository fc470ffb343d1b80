#include "app/playback/PresetContentDeconstructor.h"

#include "FPStorage/PersistentFPStore.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "app/document/PayloadStoreUpkeep.h"
#include "app/playback/Preset.h"
#include "platform/log/Assert.h"

namespace tarnovel {

bool shutterStateIsStrobe(std::int8_t state) {
  return state == 2 || state == 9 || state == 10 || state == 19 || state == 20;
}

std::vector<std::pair<FPCNodeSelector, PersistentFPCNode>> PresetContentBit::nodes() const {
  std::vector<std::pair<FPCNodeSelector, PersistentFPCNode>> nodes;
  auto spec = fixture_->spec();
  if (!spec) return nodes;
  const std::size_t count = spec->segments().numberOfSegments();
  if (count > 65535) platform::fatal("A fixture spec has more than 65535 segments.");
  for (std::size_t index = 0; index < count; ++index) {
    const auto selector = FPCNodeSelector::segment(static_cast<std::uint16_t>(index));
    nodes.emplace_back(selector, fpc_->node(selector));
  }
  return nodes;
}

PersistentFPCNode PresetContentBit::fixtureNode() const {
  return fpc_->node(FPCNodeSelector::fixture);
}

PresetContentDeconstructor::PresetContentDeconstructor(const Preset& preset)
    : PresetContentDeconstructor(preset.fpStore(), preset.document()) {}

PresetContentDeconstructor::PresetContentDeconstructor(const std::shared_ptr<PersistentFPStore>& store,
                                                       const std::shared_ptr<Document>& document) {
  if (!store || !document || !document->fixtures()) return;
  const auto fixtures = document->fixtures()->fixturesByID();
  std::vector<std::pair<std::shared_ptr<Fixture>, std::shared_ptr<PersistentFPContainer>>> pairs;
  for (const auto& [fixtureID, container] : store->allContainers()) {
    if (!container->isEmpty()) definesAnything_ = true;
    if (auto found = fixtures.find(fixtureID); found != fixtures.end())
      pairs.emplace_back(found->second, container);
  }
  for (const auto& [fixture, container] : pairs) {
    auto spec = fixture->spec();
    if (!spec) continue;
    std::shared_ptr<const PresetContentBit> bit;
    for (const auto& feature : spec->supportedFeatures()) {
      if (!container->featureIsDefined(feature)) continue;
      if (!bit) bit = std::make_shared<PresetContentBit>(fixture, container);
      featuresMap_[feature].push_back(bit);
    }
  }
  for (const auto& effect : store->effects())
    if (!effect->extent().isEmpty()) relevantEffects_.push_back(effect);
  for (const auto& [fixture, container] : pairs) {
    if (!container->featureIsDefined(Feature::shutter)) continue;
    const auto state = rawValue(effectiveShutterState(container->node(FPCNodeSelector::fixture)));
    if (shutterStateIsStrobe(state)) {
      isStrobeUsed_ = true;
      break;
    }
  }
}

const PresetContentDeconstructor::Bits& PresetContentDeconstructor::contentBits(
    const Feature& feature) const {
  static const Bits none;
  auto found = featuresMap_.find(feature);
  return found == featuresMap_.end() ? none : found->second;
}

std::vector<std::shared_ptr<Effect>> PresetContentDeconstructor::effectsOnFeature(
    const Feature& feature) const {
  std::vector<std::shared_ptr<Effect>> effects;
  for (const auto& effect : relevantEffects_)
    if (effect->feature() == feature) effects.push_back(effect);
  return effects;
}

std::vector<Feature> PresetContentDeconstructor::features() const {
  std::vector<Feature> features;
  for (const auto& [feature, bits] : featuresMap_) features.push_back(feature);
  return features;
}

}  // namespace tarnovel
