#include "app/playback/SequenceStep.h"

#include "app/document/ZQPresetListNode.h"
#include "app/playback/PlaybackOutputSession.h"
#include "app/playback/SequenceStepMixerSource.h"
#include "app/playback/SequenceStepPreset.h"
#include "platform/log/Assert.h"

#include <fmt/core.h>

#include <algorithm>
#include <vector>

namespace tarnovel {

SequenceStep SequenceStep::make(std::int64_t index, std::shared_ptr<SequenceStepPreset> preset,
                                std::shared_ptr<SequenceStepMixerSource> mixerSource) {
  if (!preset) platform::fatal("A sequence step needs the preset of its output controller");
  if (!mixerSource) platform::fatal("A sequence step needs the preset mixer source of its output controller");
  SequenceStep step;
  step.index = index;
  step.name = preset->node().name();
  step.fadeDuration = preset->fadeDuration();
  step.holdDuration = preset->holdDuration();
  step.effectiveHoldDuration = preset->effectiveHoldDuration();
  step.effectiveFadeDuration = preset->effectiveFadeDuration();
  step.effectiveLength = preset->effectiveLength();
  step.preset = std::move(preset);
  step.mixerSource = std::move(mixerSource);
  return step;
}

void SequenceStep::logHueActivation(double fadeDuration) const {
  const auto session = currentPlaybackOutputSession();
  if (!session) return;
  const std::string message = fmt::format("Sequence step \"{}\" {} active", preset->node().description(),
                                          mixerSource->isActive() ? "becomes" : "resigns");
  std::vector<platform::UUID> fixtureIDs;
  if (const auto store = preset->fpStore()) {
    for (const auto& [fixtureID, container] : store->allContainers()) fixtureIDs.push_back(fixtureID);
  }
  std::sort(fixtureIDs.begin(), fixtureIDs.end());
  session->writeHueActivationLog(message, fadeDuration, fixtureIDs);
}

bool operator==(const SequenceStep& a, const SequenceStep& b) {
  return a.index == b.index && a.name == b.name && a.fadeDuration == b.fadeDuration &&
         a.holdDuration == b.holdDuration && a.effectiveHoldDuration == b.effectiveHoldDuration &&
         a.effectiveFadeDuration == b.effectiveFadeDuration && a.effectiveLength == b.effectiveLength &&
         a.preset == b.preset && a.mixerSource == b.mixerSource;
}

}  // namespace tarnovel
