#include "app/document/PayloadStoreUpkeep.h"

#include "FPStorage/PersistentFPStore.h"
#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "platform/log/Assert.h"

#include <unordered_set>

namespace tarnovel {

namespace {

// The current spec of the document's fixture of a UUID.
PersistentFPStore::Speculator specOfDocumentFixtures(const Document& document) {
  auto fixtures = document.fixtures()->fixturesByID();
  return [fixtures = std::move(fixtures)](const platform::UUID& id) -> std::shared_ptr<const FixtureSpec> {
    auto it = fixtures.find(id);
    return it == fixtures.end() ? nullptr : it->second->spec();
  };
}

}  // namespace

void removeUnsupportedFeatureValues(PersistentFPStore& store, const Document& document) {
  if (!store.isMutable()) platform::fatal("removeUnsupportedFeatureValues was called on an immutable store.");
  for (const auto& fixture : document.fixtures()->allFixtures()) {
    auto container = store.container(fixture->uuid());
    auto spec = fixture->spec();
    if (!container || !spec) continue;
    for (const Feature& feature : container->definedFeatures())
      if (!spec->featureSpecForFeature(feature)) store.clear(feature, fixture->uuid());
  }
}

std::expected<void, FPAdoptionError> adoptDataOfFixture(PersistentFPStore& target,
                                                        const std::shared_ptr<PersistentFPStore>& source,
                                                        const Document& document,
                                                        const SuccessorMap& successors) {
  if (!target.isMutable()) platform::fatal("adoptDataOfFixture was called on an immutable store.");
  std::unordered_set<platform::UUID> fixtureIDs;
  for (const auto& fixture : document.fixtures()->allFixtures()) fixtureIDs.insert(fixture->uuid());
  const auto speculator = specOfDocumentFixtures(document);
  for (const auto& id : fixtureIDs) {
    auto destination = target.container(id);
    auto predecessor = successors.find(id);
    if (!destination || predecessor == successors.end() || !source) continue;
    auto sourceContainer = source->container(predecessor->second);
    if (!sourceContainer) continue;
    auto adopted = adoptContainer(*destination, sourceContainer.get(), predecessor->second, id, target,
                                  std::nullopt, speculator);
    if (!adopted) return adopted;
  }
  if (!source) return {};
  for (const auto& effect : source->effects()) {
    const EffectExtent extent = effect->extent();
    std::vector<platform::UUID> covered;
    for (const auto& id : fixtureIDs)
      if (auto predecessor = successors.find(id);
          predecessor != successors.end() && extent.includesFixture(predecessor->second))
        covered.push_back(id);
    target.addEffect(effect->mutableEffect(false), EffectExtent::allBeamsOfFixtures(covered));
  }
  return {};
}

ShutterState effectiveShutterState(const FPCNode& node) {
  const ShutterPayload payload = node.shutterPayload();
  const auto state = static_cast<ShutterState>(payload.shutterState);
  if ((state == ShutterState::strobe || state == ShutterState::syncStrobe) && payload.strobeSpeed == 0)
    return ShutterState::open;
  return state;
}

}  // namespace tarnovel
