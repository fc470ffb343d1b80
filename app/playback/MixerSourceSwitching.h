#pragma once

// How the runners switch mixer sources: the fade phase a source is in and
// the parameters of a switch. The mixing engine's mixer sources take these
// values; the runners (below the engine) build them.
//
//   MixerSourceStateChangeParameters parameters;
//   parameters.fadeParameters = {.isManual = false, .cancelFades = true, .duration = 1.5, .curves = curves};
//   stepSource.setActive(true, parameters, t);

#include "app/engine/values/MetaModifier.h"
#include "app/playback/FadeCurves.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tarnovel {

class PanTiltCalculator;

enum class MixerSourceFadePhase : std::uint8_t {
  inactive,
  active,
  fadingIn,
  fadingOut,
  fadingInManually,
  fadingOutManually,
};

struct MixerSourceFadeParameters {
  // The fade follows a manual crossfade progress instead of the clock.
  bool isManual = false;
  // Fades under way on the source are dropped instead of continued from.
  bool cancelFades = false;
  // Seconds; 0 switches at once.
  double duration = 0;
  FadeCurves curves = FadeCurves::defaultFadeIn();
};

struct MixerSourceStateChangeParameters {
  // None keeps the source's priority.
  std::optional<MixerSourcePriority> priority;
  // The smoothed movement of a sequence's steps, when the sequence has one.
  std::shared_ptr<PanTiltCalculator> panTiltCalculator;
  MixerSourceFadeParameters fadeParameters;
};

}  // namespace tarnovel
