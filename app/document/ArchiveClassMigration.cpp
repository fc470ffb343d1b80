#include "app/document/ArchiveClassMigration.h"

#include "platform/archive/KeyedUnarchiver.h"

#include <array>
#include <string>

namespace tarnovel {

namespace {

constexpr std::array<ArchiveClassTranslation, 28> kTranslations{{
    {"ZQArcStageItem", "Tarnovel.ArcCanvasItem"},
    {"ZQImageStageItem", "Tarnovel.ImageCanvasItem"},
    {"ZQOvalStageItem", "Tarnovel.OvalCanvasItem"},
    {"ZQRectStageItem", "Tarnovel.RectCanvasItem"},
    {"ZQRoundRectStageItem", "Tarnovel.RoundRectCanvasItem"},
    // The old line is drawn by the spline item now.
    {"ZQLineStageItem", "Tarnovel.SplineCanvasItem"},
    // Every former ad-hoc and overrides container or store is the mutable
    // variant of the persistent one; the former persistent ones below are
    // the immutable variant.
    {"ZQAdHocBeamValuesContainer", "ZQMutablePersistentFPBeamContainer"},
    {"ZQAdHocFPBeamContainer", "ZQMutablePersistentFPBeamContainer"},
    {"ZQOverridesFPBeamContainer", "ZQMutablePersistentFPBeamContainer"},
    {"ZQAdHocFixtureValuesContainer", "ZQMutablePersistentFPContainer"},
    {"ZQAdHocFPContainer", "ZQMutablePersistentFPContainer"},
    {"ZQOverridesFPContainer", "ZQMutablePersistentFPContainer"},
    {"ZQAdHocFPStore", "ZQMutablePersistentFPStore"},
    {"ZQOverridesFPStore", "ZQMutablePersistentFPStore"},
    {"ZQAdHocPreset", "ZQOverridesPreset"},
    {"ZQCue", "ZQCue"},
    {"ZQStageItemGroup", "ZQCanvasItemGroup"},
    {"ZQResetCapability", "ZQCommandCapability"},
    {"ZQLivePanel", "ZQControlPanel"},
    {"ZQLiveButton", "ZQCpanButton"},
    {"ZQLiveButtonGroup", "ZQCpanFrame"},
    {"ZQFixture", "ZQDMXFixture"},
    {"ZQDocument", "ZQDocument"},
    {"ZQPersistentBeamValuesContainer", "ZQPersistentFPBeamContainer"},
    {"ZQPersistentFixtureValuesContainer", "ZQPersistentFPContainer"},
    {"ZQPersistentFixtureValuesStore", "ZQPersistentFPStore"},
    {"ZQPreset", "ZQPreset"},
    {"ZQUniverse", "ZQDMXUniverse"},
}};

}  // namespace

std::span<const ArchiveClassTranslation> documentClassTranslations() {
  return kTranslations;
}

void setUpClassTranslationMappingForDocuments(platform::KeyedUnarchiver& unarchiver) {
  for (const auto& entry : kTranslations)
    unarchiver.setClassName(std::string(entry.oldName), std::string(entry.currentName));
}

}  // namespace tarnovel
