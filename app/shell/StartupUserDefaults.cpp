#include "app/shell/StartupUserDefaults.h"

#include "app/shell/ShellServices.h"
#include "app/ui/controls/ZQSlider.h"

#include "platform/defaults/Defaults.h"
#include "platform/ui/Event.h"

#include "TarnovelBase/Feature.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace tarnovel {

using platform::Defaults;
using platform::DefaultsDictionary;
using platform::DefaultsValue;

DefaultsDictionary startupUserDefaults(bool abletonLiveFound) {
  const std::initializer_list<std::pair<const char*, DefaultsValue>> table = {
      {"EnterFullScreenWhenOpeningDocument", DefaultsValue(true)},
      {"UseAdaptiveBackgroundColor", DefaultsValue(true)},
      {"MasterIntensity", DefaultsValue(1.0)},
      {"EnableAbletonLiveTriggers", DefaultsValue(abletonLiveFound)},
      {"FTDIPlugInRefreshRate", DefaultsValue(std::int64_t{30})},
      {"ArtNetNetworkInterfaceName", DefaultsValue(std::string())},
      {"ArtNetNet", DefaultsValue(std::int64_t{0})},
      {"ArtNetSubnet", DefaultsValue(std::int64_t{0})},
      {"E131NetworkInterfaceName", DefaultsValue(std::string())},
      {"E131DSCPValue", DefaultsValue(std::int64_t{0})},
      {"E131Revision", DefaultsValue(std::string("0.46"))},
      {"ESPNetNetworkInterfaceName", DefaultsValue(std::string())},
      {"ApplicationTerminatedPeacefully", DefaultsValue(true)},
      {"TypeHueValuesNumerically", DefaultsValue(true)},
      {"AutoCreateBindings", DefaultsValue(true)},
      {"AutoSelectBindings", DefaultsValue(true)},
      {"ShowOnlyBindingsForCurrentPage", DefaultsValue(false)},
      {"EnableOSC", DefaultsValue(true)},
      {"OSCInputPort", DefaultsValue(std::int64_t{21600})},
      {"EnableJoystickControl", DefaultsValue(true)},
      {"JoystickControlSensitivity", DefaultsValue(std::int64_t{5})},
      {"JoystickControlThreshold", DefaultsValue(0.05)},
      {"DimToZeroAtShutdown", DefaultsValue(true)},
      {"SendLampOffAtShutdown", DefaultsValue(false)},
      {"LampOffDurationAtShutdown", DefaultsValue(5.0)},
      {"CueInspectorShowsTopLevelGroups", DefaultsValue(true)},
      {"ClearPresetSelectionAtCuelistStart", DefaultsValue(true)},
      {"DurationFractionDigits", DefaultsValue(std::int64_t{1})},
      {"ShowCutCopyPasteNotifications", DefaultsValue(true)},
      {"ShowUndoRedoNotifications", DefaultsValue(true)},
      {"PatternEffectTimeOffsetSliderMax", DefaultsValue(std::int64_t{100})},
      {"PatternEffectDelaySliderMax", DefaultsValue(std::int64_t{100})},
      {"CurveEffectTimeOffsetSliderMax", DefaultsValue(std::int64_t{50})},
      {"MovementEffectTimeOffsetSliderMax", DefaultsValue(std::int64_t{50})},
      {"DefaultSequenceStepHoldDuration", DefaultsValue(1.0)},
      {"DefaultSequenceStepFadeDuration", DefaultsValue(0.0)},
      {"DefaultCueFadeInDuration", DefaultsValue(0.5)},
      {"DefaultCueFadeOutDuration", DefaultsValue(0.5)},
      {"DefaultCueHoldDuration", DefaultsValue(-1.0)},
      {"DefaultCueFadeDuration", DefaultsValue(0.5)},
      {"DefaultLivePageFadeDuration", DefaultsValue(0.3)},
      // Gesture masks: the gesture's tag in the low 16 bits, one bit per
      // modifier key that must be held.
      {"ZoomGestureMask", DefaultsValue(std::int64_t{0x20001})},
      {"DimmerGestureMask", DefaultsValue(std::int64_t{0x10001})},
      {"MasterDimmerGestureMask", DefaultsValue(std::int64_t{0x4})},
      {"ColorHueGestureMask", DefaultsValue(std::int64_t{0x30001})},
      {"ColorSaturationGestureMask", DefaultsValue(std::int64_t{0xB0001})},
      {"FeatureForForceClick", DefaultsValue(std::string("PanTilt"))},
      {"ScrollingChangesSliders", DefaultsValue(true)},
      {"IntensityTranslationFunc", DefaultsValue(std::string("Log10"))},
      {"RainbowSpeedTranslationFunc", DefaultsValue(std::string("Log10"))},
      {"GoboRotationSpeedTranslationFunc", DefaultsValue(std::string("Log10"))},
      {"GoboShakeSpeedTranslationFunc", DefaultsValue(std::string("Log10"))},
      {"GoboCycleSpeedTranslationFunc", DefaultsValue(std::string("Log10"))},
      {"StrobeSpeedTranslationFunc", DefaultsValue(std::string("Exp10"))},
      {"ShutterPulseSpeedTranslationFunc", DefaultsValue(std::string("Log10"))},
      {"PrismRotationSpeedTranslationFunc", DefaultsValue(std::string("Log10"))},
      {"FrostPulseSpeedTranslationFunc", DefaultsValue(std::string("Log10"))},
      {"CueIntensityTranslationFunc", DefaultsValue(std::string("Log10"))},
      {"SequenceSpeedTranslationFunc", DefaultsValue(std::string("Log10"))},
      {"CueSpeedTranslationFunc", DefaultsValue(std::string("Log10"))},
      {"PatchingExportFixturePositionXOrigin", DefaultsValue(0.0)},
      {"PatchingExportFixturePositionYOrigin", DefaultsValue(0.0)},
      {"PatchingExportFixturePositionXScale", DefaultsValue(1.0)},
      {"PatchingExportFixturePositionYScale", DefaultsValue(1.0)},
      {"DevPanelRefreshRate", DefaultsValue(5.0)},
  };
  DefaultsDictionary dictionary;
  for (const auto& [key, value] : table) dictionary.insert_or_assign(key, value);
  return dictionary;
}

namespace {

// Earlier versions stored the pinch gesture's feature as its position among
// the standard features, counted from 1.
void migrateFeatureForMagnifyEvents(Defaults& defaults) {
  constexpr const char* key = "FeatureForMagnifyEvents";
  const auto stored = defaults.storedObjectForKey(key);
  if (!stored) return;
  std::optional<double> number;
  if (const auto* integer = stored->get<std::int64_t>())
    number = static_cast<double>(*integer);
  else if (const auto* real = stored->get<double>())
    number = *real;
  if (!number) return;
  const auto& features = EnumCases<StandardFeature>::values;
  if (*number >= 1 && *number <= static_cast<double>(features.size()) && std::floor(*number) == *number) {
    const auto position = static_cast<std::size_t>(*number) - 1;
    defaults.setString(key, stringValue(features[position]));
  } else {
    defaults.removeObjectForKey(key);
  }
}

// An installation that has run before has a saved main window frame; it
// keeps the stage HUDs it had, a new one starts without them. Once decided,
// the user's choice is never overwritten.
void migrateHUDSettings(Defaults& defaults) {
  if (defaults.storedObjectForKey("EnablePositionHUD")) return;
  const bool ranBefore = defaults.storedObjectForKey("NSWindow Frame MainWindow").has_value();
  defaults.setBool("EnablePositionHUD", ranBefore);
  defaults.setBool("EnableFocusZoomIrisHUDs", ranBefore);
}

}  // namespace

void registerStartupUserDefaults(Defaults& defaults, bool abletonLiveFound) {
  // Stops the program on a second call.
  defaults.registerApplicationDefaults(startupUserDefaults(abletonLiveFound));
  migrateFeatureForMagnifyEvents(defaults);
  defaults.removeObjectForKey("Use3DBeams");
  defaults.removeObjectForKey("3DBeamRenderingQuality");
  migrateHUDSettings(defaults);
}

EffectParameterConversions& EffectParameterConversions::shared() {
  static EffectParameterConversions conversions;
  return conversions;
}

EffectParameters migrateEffectParameters(EffectClass effectClass, const Feature& feature,
                                         const EffectParameters& parameters) {
  const auto& conversions = EffectParameterConversions::shared();
  const std::string name = feature.stringValue();
  auto apply = [&](const EffectParameterConversions::Conversion& conversion, const EffectParameters& input) {
    return conversion ? conversion(input, name) : input;
  };
  switch (effectClass) {
    case EffectClass::movement:
      return parameters;
    case EffectClass::curve:
      return apply(conversions.curveEffectParameters, apply(conversions.legacyCurveParameters, parameters));
    case EffectClass::fanning:
      return apply(conversions.legacyGradientParameter, parameters);
    case EffectClass::pattern:
      return apply(conversions.legacyEffectParameter, parameters);
  }
  return parameters;
}

void installStartupHooks(StartupHookTargets targets) {
  ZQSlider::setGlobalTrackingBeginHook([shortcuts = targets.shortcuts](ZQSlider& slider) {
    if (ShortcutsCoordinatorService* coordinator = shortcuts ? shortcuts() : nullptr)
      coordinator->pushProvider(&slider);
  });
  ZQSlider::setGlobalTrackingEndHook([shortcuts = targets.shortcuts](ZQSlider&) {
    if (ShortcutsCoordinatorService* coordinator = shortcuts ? shortcuts() : nullptr) coordinator->pop();
  });
  ZQSlider::setGlobalFlagsChangeHook([mainWindow = targets.mainWindow](const platform::ui::Event& event) {
    if (MainWindowService* window = mainWindow ? mainWindow() : nullptr)
      window->setHighlightedShortcutModifiers(event.modifierFlags.bits);
  });
  Effect::setParametersMigrationHook(migrateEffectParameters);
  Effect::setParametersNormalizationHook(
      [](EffectClass effectClass, const Feature& feature, const EffectParameters& parameters) {
        const auto& compaction = EffectParameterConversions::shared().compaction;
        return compaction ? compaction(parameters, effectClass, feature.stringValue()) : parameters;
      });
}

}  // namespace tarnovel
