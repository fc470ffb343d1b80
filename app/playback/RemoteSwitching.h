#pragma once

// Switching a preset or a sequence from outside (OSC), behind the user's app
// lock, through its preview controller (which outside blind mode is its
// output controller). Used by Preset and Sequence.

#include "app/document/OutputController.h"

#include <functional>
#include <memory>

namespace tarnovel {

class FadeConfiguration;

enum class RemoteSwitch { activate, deactivate, toggle };

// When the app lock is locked and "LocksDesignViewAndPresetList" is set,
// asks for the unlock and runs `retry` after a successful one; otherwise
// switches the controller (none: nothing) with the time and, when not
// negative, the fade duration. `curves` gives the object's fade-in curves for
// controllers that only take a fade as parameters.
void switchRemotely(RemoteSwitch operation, const std::shared_ptr<OutputController>& controller,
                    double activationTime, double fadeDuration,
                    const std::function<std::shared_ptr<FadeConfiguration>()>& curves,
                    std::function<void()> retry);

}  // namespace tarnovel
