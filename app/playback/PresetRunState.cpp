#include "app/playback/PresetRunState.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "app/playback/FeatureDisplayOrder.h"
#include "app/playback/PlaybackOutputSession.h"
#include "platform/dispatch/Queue.h"

#include <fmt/format.h>

#include <unordered_set>

namespace tarnovel {

std::shared_ptr<PresetRunState> PresetRunState::make(std::shared_ptr<RunStateMixerSource> mixerSource,
                                                     std::shared_ptr<platform::Queue> mixingQueue,
                                                     std::shared_ptr<platform::Queue> mainQueue) {
  return std::make_shared<PresetRunState>(Private{}, std::move(mixerSource), std::move(mixingQueue),
                                          std::move(mainQueue));
}

PresetRunState::PresetRunState(Private, std::shared_ptr<RunStateMixerSource> mixerSource,
                               std::shared_ptr<platform::Queue> mixingQueue,
                               std::shared_ptr<platform::Queue> mainQueue)
    : mixerSource_(std::move(mixerSource)),
      mixingQueue_(std::move(mixingQueue)),
      mainQueue_(std::move(mainQueue)) {}

std::string PresetRunState::baseTimeKey(const Effect& effect) {
  return fmt::format("baseTime-0x{:016x}", reinterpret_cast<std::uintptr_t>(&effect));
}

void PresetRunState::changeBaseTime(const EffectPointer& effect, double time) {
  if (!effect) return;
  mixingQueue_->async([mixerSource = mixerSource_, effect, time] {
    auto session = currentPlaybackOutputSession();
    const auto sessionID = session ? session->sessionIdentifier() : std::nullopt;
    if (!sessionID) return;
    auto runner = mixerSource->effectRunner(effect, *sessionID, /*create=*/true);
    if (!runner) return;
    runner->setClockBaseTime(time);
    if (auto runState = runner->runState()) runState->setBaseTime(effect, time);
  });
}

void PresetRunState::changePausedState(bool paused, const EffectPointer& effect) {
  if (!effect) return;
  mixingQueue_->async([mixerSource = mixerSource_, effect, paused] {
    auto session = currentPlaybackOutputSession();
    const auto sessionID = session ? session->sessionIdentifier() : std::nullopt;
    if (sessionID) {
      if (auto runner = mixerSource->effectRunner(effect, *sessionID, /*create=*/false)) {
        runner->setPaused(paused);
        if (auto runState = runner->runState()) runState->setPausedFlag(paused, effect);
      }
    }
    // The next mix recomputes what the effect drives, whether or not it had
    // a runner: a paused effect holds its current values.
    auto document = session ? session->document() : nullptr;
    if (!document || !document->fixtures()) return;
    const auto ids = effect->extent().fixtureIDs();
    for (const auto& fixture : fixturesWithIDs(*document->fixtures(), {ids.begin(), ids.end()})) {
      auto spec = fixture->spec();
      if (spec && spec->featureSpecForFeature(effect->feature()))
        mixerSource->markFeatureDirty(spec->index(), effect->feature());
    }
  });
}

void PresetRunState::setBaseTime(const EffectPointer& effect, double time) {
  if (!effect) return;
  std::weak_ptr<PresetRunState> weakSelf = std::static_pointer_cast<PresetRunState>(shared_from_this());
  mainQueue_->async([weakSelf, effect, time] {
    auto self = weakSelf.lock();
    if (!self) return;
    const std::string key = baseTimeKey(*effect);
    self->willChangeValueForKey(key);
    self->baseTimesByEffect_[effect] = time;
    self->didChangeValueForKey(key);
  });
}

void PresetRunState::setPausedFlag(bool paused, const EffectPointer& effect) {
  if (!effect) return;
  std::weak_ptr<PresetRunState> weakSelf = std::static_pointer_cast<PresetRunState>(shared_from_this());
  mainQueue_->async([weakSelf, effect, paused] {
    auto self = weakSelf.lock();
    if (!self) return;
    if (paused)
      self->pausedFlagsByEffect_[effect] = true;
    else
      self->pausedFlagsByEffect_.erase(effect);
  });
}

}  // namespace tarnovel
