#include "app/engine/SessionAggregators.h"

#include "FPStorage/LiveFixtureState.h"
#include "app/document/DetachedPresetsStore.h"
#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/PresetInterfaces.h"
#include "app/engine/OutputEngine.h"
#include "app/engine/OutputSession.h"

namespace tarnovel {

namespace {

std::shared_ptr<PersistentFPStore> storeOf(const std::shared_ptr<PresetInterface>& preset) {
  return preset ? preset->fpStore() : nullptr;
}

PersistentFPStore::Speculator documentSpeculator(std::weak_ptr<Document> weakDocument) {
  return [weakDocument](const platform::UUID& fixtureID) -> std::shared_ptr<const FixtureSpec> {
    auto document = weakDocument.lock();
    auto fixture = document ? document->fixtureWithID(fixtureID) : nullptr;
    return fixture ? fixture->spec() : nullptr;
  };
}

std::function<std::shared_ptr<PersistentFPStore>()> overridesInForce(std::weak_ptr<Document> weakDocument) {
  return [weakDocument]() -> std::shared_ptr<PersistentFPStore> {
    auto document = weakDocument.lock();
    return document ? storeOf(document->detachedPresets()->overridesPresetInForce()) : nullptr;
  };
}

}  // namespace

FPAggregator::CreationInfo aggregatorCreationInfo(const std::shared_ptr<OutputSession>& session) {
  std::weak_ptr<OutputSession> weakSession = session;
  std::weak_ptr<Document> weakDocument = session->document();
  return {
      .sessionID = session->sessionID(),
      .getOverridesStore = overridesInForce(weakDocument),
      .getDefaultsStore = [weakDocument]() -> std::shared_ptr<PersistentFPStore> {
        auto document = weakDocument.lock();
        return document ? storeOf(document->detachedPresets()->defaultsPreset()) : nullptr;
      },
      .getReferenceValuesStore = [weakDocument]() -> std::shared_ptr<PersistentFPStore> {
        auto document = weakDocument.lock();
        return document ? storeOf(document->detachedPresets()->referenceValuesPreset()) : nullptr;
      },
      .getPreviewStatesStore = [weakSession]() -> std::shared_ptr<FixtureStatesStore> {
        auto current = weakSession.lock();
        // Shares the session's ownership: the store lives as long as its session.
        return current ? std::shared_ptr<FixtureStatesStore>(current, &current->previewStatesStore())
                       : nullptr;
      },
      .getLocalizedFeatureName = [](const Feature& feature,
                                    const FPAggregator::FixtureSpecs& specs) -> std::optional<std::string> {
        if (!feature.isCustom()) return feature.localizedName();
        for (const auto& spec : specs)
          if (const CustomSpec* custom = spec->customSpecForIdentifier(feature.customIdentifier()))
            return custom->name();
        return std::nullopt;
      },
      .setFixtureFadeDurations =
          [weakSession](const std::vector<platform::UUID>& fixtureIDs) {
            if (auto current = weakSession.lock())
              current->outputStatesStore().setFixtureFadeDuration(fixtureIDs, "Change through aggregators",
                                                                  0);
          },
      .speculator = documentSpeculator(weakDocument),
  };
}

void removeSessionAggregators() {
  FPAggregator::resetAggregators();
}

void setUpSessionAggregators(OutputSession& session) {
  // Without a publisher the refs would still hold the previous session's specs.
  if (!FixtureRefsKeeper::shared().republish()) FixtureRefsKeeper::shared().setSelectedFixtureRefs({});
  FPAggregator::setUpAggregators(session.allFixtureSpecs(),
                                 aggregatorCreationInfo(session.shared_from_this()));
}

std::shared_ptr<HeadlessFixtureSelection> installDocumentFixtureSelection(
    const std::shared_ptr<Document>& document) {
  return HeadlessFixtureSelection::install(documentSpeculator(document), overridesInForce(document));
}

// ---- What a reset tells the aggregators, whatever hooks are installed

void OutputResetHooks::removeFeatureAggregators() {
  removeSessionAggregators();
}

void OutputResetHooks::sessionDidBuild(OutputSession& session) {
  setUpSessionAggregators(session);
}

}  // namespace tarnovel
