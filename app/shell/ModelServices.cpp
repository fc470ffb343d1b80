#include "app/shell/ModelServices.h"

#include "app/document/PresetInterfaces.h"
#include "app/document/ServiceSlot.h"
#include "app/effects/BuiltInMovementPathsStore.h"
#include "app/effects/EffectTemplate.h"
#include "app/excon/model/BindingsCategory.h"
#include "app/live/ControlPanel.h"
#include "app/playback/PresetVariants.h"
#include "app/stage/FixtureStageItem.h"
#include "app/stage/ShapeCanvasItems.h"
#include "app/stage/StageArtworkStore.h"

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
  });
}

}  // namespace tarnovel
