#include "app/shell/ModelServices.h"

#include "app/document/LegacyEffectParameters.h"
#include "app/document/PresetInterfaces.h"
#include "app/document/ServiceSlot.h"
#include "app/effects/BuiltInMovementPathsStore.h"
#include "app/effects/EffectTemplate.h"
#include "app/effects/curves/CurveParameterMigration.h"
#include "app/effects/runtime/EffectParameterDefaults.h"
#include "app/excon/model/BindingsCategory.h"
#include "app/live/ControlPanel.h"
#include "app/playback/PresetVariants.h"
#include "app/shell/StartupUserDefaults.h"
#include "app/stage/FixtureStageItem.h"
#include "app/stage/ShapeCanvasItems.h"
#include "app/stage/StageArtworkStore.h"
#include "app/ui/support/ProgressStore.h"

#include <memory>
#include <mutex>

namespace tarnovel {

void installModelServices() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Each module's registration registers the modules below it as well.
    registerEffectsArchivedClasses();
    registerStageArchivedClasses();
    registerLiveArchivedClasses();
    registerExconModelArchivedClasses();

    installBuiltInMovementPathServices();
    installStageArtwork();
    installStageFactory();
    installLivePageFactory();
    installBindingsCategoryFactory();
    ServiceSlot<PresetFactory>::install(std::make_shared<PresetVariantsFactory>());
    installProgressStoreFactory();

    // Effects read from older projects are brought to today's parameters,
    // and every effect keeps only what differs from its class's defaults.
    installEffectParameterServices();
    auto& conversions = EffectParameterConversions::shared();
    conversions.legacyEffectParameter = [](const EffectParameters& parameters, const std::string& feature) {
      return ZQMigrateLegacyEffectParameter(parameters, feature);
    };
    conversions.legacyCurveParameters = [](const EffectParameters& parameters, const std::string& feature) {
      return ZQMigrateLegacyCurveParameters(parameters, feature);
    };
    conversions.legacyGradientParameter = [](const EffectParameters& parameters, const std::string& feature) {
      return ZQMigrateLegacyGradientParameter(parameters, feature);
    };
    installCurveVariablesCatalogue();
    conversions.curveEffectParameters = [](const EffectParameters& parameters, const std::string& feature) {
      auto known = Feature::initFromString(feature);
      return known ? migrateCurveEffectParameters(parameters, *known) : parameters;
    };
    conversions.compaction = [](const EffectParameters& parameters, EffectClass effectClass,
                                const std::string& feature) {
      auto known = Feature::initFromString(feature);
      return known ? compactEffectParameters(parameters, effectClass, *known) : parameters;
    };
  });
}

}  // namespace tarnovel
