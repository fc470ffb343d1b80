#pragma once

// The settings every other part may rely on from the first moment: their
// registered defaults, the migrations of settings of earlier versions, and
// the process-wide hooks that must be in place before the first window or
// the first effect exists.
//
//   registerStartupUserDefaults(defaults, abletonLiveFound);   // once
//   installStartupHooks(hooks);
//
// Main thread.

#include "platform/defaults/DefaultsValue.h"

#include "TarnovelBase/EffectClass.h"

#include "FPStorage/Effect.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tarnovel {

namespace platform {
class Defaults;
}

class ShortcutsCoordinatorService;
class MainWindowService;

// The 65 start-up settings with their defaults.
platform::DefaultsDictionary startupUserDefaults(bool abletonLiveFound);

// Registers the start-up settings (volatile) and migrates those of earlier
// versions (stored). A second call on the same defaults stops the program:
// only the start-up may register them.
void registerStartupUserDefaults(platform::Defaults& defaults, bool abletonLiveFound);

// The parameter conversions of older effects that the shell wires into the
// effect model. Each takes the parameters and the feature's text form and
// answers the converted parameters; an empty one leaves them unchanged. They
// are filled by the document (the legacy conversions), the curve effects
// and the effect runtime (compaction) as those land.
struct EffectParameterConversions {
  using Conversion = std::function<EffectParameters(const EffectParameters&, const std::string& feature)>;
  Conversion legacyCurveParameters;
  Conversion curveEffectParameters;
  Conversion legacyGradientParameter;
  Conversion legacyEffectParameter;
  std::function<EffectParameters(const EffectParameters&, EffectClass, const std::string& feature)>
      compaction;

  // The conversions in use (empty until their owners fill them).
  static EffectParameterConversions& shared();
};

// The effect model's migration hook: by effect class, the conversions above.
EffectParameters migrateEffectParameters(EffectClass effectClass, const Feature& feature,
                                         const EffectParameters& parameters);

// Sets the effect model's two parameter hooks and the sliders' three global
// hooks (the shortcuts overview follows a dragged slider and its modifier
// keys). The services are read when a hook runs, so they may come later.
struct StartupHookTargets {
  std::function<ShortcutsCoordinatorService*()> shortcuts;
  std::function<MainWindowService*()> mainWindow;
};
void installStartupHooks(StartupHookTargets targets);

}  // namespace tarnovel
