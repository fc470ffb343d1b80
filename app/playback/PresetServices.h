#pragma once

// What presets and sequences use of subsystems above them, as narrow
// interfaces that those subsystems implement and install (ServiceSlot). Until
// one is installed the presets do without, as each comment says.
//
//   ServiceSlot<AppLock>::install(bouncer);             // the window content

#include "FPStorage/Effect.h"
#include "TarnovelBase/ComponentColor.h"
#include "TarnovelBase/EffectClass.h"
#include "TarnovelBase/Feature.h"
#include "platform/archive/Archivable.h"
#include "platform/core/UUID.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

class Document;

// The user's app lock. Without one the application is unlocked.
class AppLock {
 public:
  virtual ~AppLock() = default;
  virtual bool isLocked() const = 0;
  // Asks the user to unlock and runs the handler after a successful unlock
  // (at once when the application is not locked); a cancelled or failed
  // unlock drops it.
  virtual void tryUnlock(std::function<void()> successHandler) = 0;
};

// The default parameters of the effect classes (the effect runtime): the
// value an effect has for a key its parameters lack.
// Without it no parameter has a default.
class EffectParameterDefaults {
 public:
  virtual ~EffectParameterDefaults() = default;
  // Pattern effects on the standard colour feature have a table of their
  // own; the feature is passed for that choice.
  virtual std::optional<platform::ArchiveValue> defaultParameterValue(EffectClass effectClass,
                                                                      const Feature& feature,
                                                                      std::string_view key) const = 0;
};

// The default of a parameter for the effect's class (and feature), or none.
std::optional<platform::ArchiveValue> effectParameterDefault(const Effect& effect, std::string_view key);
// The value of a parameter of an effect: its own, else its class's default,
// else none.
std::optional<platform::ArchiveValue> effectParameterValueOrDefault(const Effect& effect,
                                                                    std::string_view key);

// The sample colours of an effect on the colour feature (the effect
// runtime): one RGB colour per sample of its "values", its
// emitters folded in. None when the samples cannot be read; without the
// service no effect has samples.
class EffectSampleColors {
 public:
  virtual ~EffectSampleColors() = default;
  virtual std::optional<std::vector<ComponentColor>> patternSampleColors(const Effect& effect) const = 0;
};

// The built-in movement paths (the movement effects): the
// identifier text of the first built-in path, the replacement of a deleted
// user path. Without it the replacement is "builtin.010".
class BuiltInMovementPathCatalogue {
 public:
  virtual ~BuiltInMovementPathCatalogue() = default;
  virtual std::string firstBuiltInPathIdentifier() const = 0;
};
std::string firstBuiltInMovementPathIdentifier();

}  // namespace tarnovel

namespace tarnovel {

class FadeConfiguration;

// The activation operations of the engine's controllers,
// which preset and sequence controllers implement beside OutputController:
// without a time the current one, without a fade duration the object's own,
// without a fade configuration the object's own curves.
class ActivatingOutputController {
 public:
  virtual ~ActivatingOutputController() = default;
  virtual void activate(std::optional<double> time, std::optional<double> fadeDuration,
                        std::shared_ptr<FadeConfiguration> fadeConfiguration) = 0;
  virtual void deactivate(std::optional<double> time, std::optional<double> fadeDuration,
                          std::shared_ptr<FadeConfiguration> fadeConfiguration) = 0;
};

// The user defaults that presets and sequences register when the
// application starts: "DefaultSequenceStepHoldDuration" 1.0,
// "DefaultSequenceStepFadeDuration" 0.0.
void registerPresetDefaults();

}  // namespace tarnovel
