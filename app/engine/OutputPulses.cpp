#include "app/engine/OutputPulses.h"

#include "FPStorage/LiveFixtureState.h"
#include "FixtureSpecs/DMXFixtureSpec.h"
#include "app/document/DMXFixture.h"
#include "app/document/Document.h"
#include "app/document/HueFixture.h"
#include "app/document/Universe.h"
#include "app/engine/CompositeMixerSource.h"
#include "app/engine/OutputControllers.h"
#include "app/engine/OutputSession.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/TimerSource.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/log/Signpost.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace tarnovel {

namespace {

constexpr std::int64_t kFTDIPlugInID = 13;

std::shared_ptr<DocumentOutputController> pulseController(const OutputSession& session, bool preview) {
  auto controller = documentOutputController(
      *session.document(), preview ? OutputDesignation::preview : OutputDesignation::output);
  if (!controller) platform::fatal("The document has no output controller of the engine.");
  return controller;
}

}  // namespace

// ---- Shared frame steps

void OutputPulse::updateFixtureStates(OutputSession& session) {
  platform::SignpostScope interval(platform::Signposter::output(), "1_update_fx_states");
  bool had = pulseController(session, isPreview())->copyMixerOutput(session, mixingTree_);
  if (!had || hasInitializedFixtureStates()) return;
  setHasInitializedFixtureStates(true);
  auto& manager = session.pulsesManager();
  bool all = std::all_of(manager.allOutputPulses().begin(), manager.allOutputPulses().end(),
                         [](const auto& pulse) { return pulse->hasInitializedFixtureStates(); });
  manager.setAllFixtureStatesAreInitialized(all);
}

void OutputPulse::prepareNextFrame(OutputSession& session, double presentationTime) {
  platform::SignpostScope interval(platform::Signposter::output(), "6_prep_next_frame");
  pulseController(session, isPreview())
      ->documentMixerSource()
      ->mixTree(session, mixingTree_, presentationTime);
}

// ---- DMX

DMXGenerator::DMXGenerator(const MixingTree& tree) {
  if (!tree.universe) platform::fatal("A DMX pulse was made for a tree without a universe.");
  for (std::size_t i = 0; i < tree.fixtureSpecsExcludingDisabled.size(); ++i) {
    auto spec = std::dynamic_pointer_cast<const DMXFixtureSpec>(tree.fixtureSpecsExcludingDisabled[i]);
    if (!spec) platform::fatal("A fixture of a DMX universe's tree has no DMX fixture spec.");
    fixtures_.emplace_back(std::move(spec), tree.outputStatesExcludingDisabled.at(i));
  }
}

const DMXFrame& DMXGenerator::generate(bool outputZeroes) {
  if (!frame_) frame_ = std::make_unique<DMXFrame>();
  platform::SignpostScope interval(platform::Signposter::output(), "2_generate_dmx");
  DMXFrame& frame = *frame_;
  if (outputZeroes) {
    frame.fill(0);
    wasZeroed_ = true;
    return frame;
  }
  // Zero frames wiped channels whose fixtures have not changed since.
  if (std::exchange(wasZeroed_, false))
    for (const auto& [spec, state] : fixtures_) state->markAllFeaturesNeedingUpdate();
  // Channels keep their last value: only fixtures with something to update
  // are rewritten.
  for (const auto& [spec, state] : fixtures_) {
    if (state->featuresNeedingUpdate() == 0) continue;
    spec->writeFrame(frame, *state);
  }
  return frame;
}

DMXUniverseOutputPulse::DMXUniverseOutputPulse(std::shared_ptr<DMXUniverse> universe, MixingTree tree)
    : OutputPulse(std::move(tree)), universe_(std::move(universe)), generator_(mixingTree()) {}

double DMXUniverseOutputPulse::refreshRate() const {
  if (universe_->plugInID == kFTDIPlugInID)
    universe_->refreshRate = platform::Defaults::standard().doubleForKey("FTDIPlugInRefreshRate");
  return universe_->refreshRate > 0 ? universe_->refreshRate : 40.0;
}

std::string DMXUniverseOutputPulse::debugDescription() const {
  return universe_->description();
}

void DMXUniverseOutputPulse::outputFrame(OutputSession& session, Completion completion) {
  session.engine()->dmxOutputQueue()->async(
      [this, session = session.shared_from_this(), completion = std::move(completion)]() mutable {
        if (hasInitializedFixtureStates()) generateAndSend(*session);
        completion();
      });
}

void DMXUniverseOutputPulse::generateAndSend(OutputSession& session) {
  const DMXFrame& frame = generator_.generate(session.pulsesManager().shouldOutputZeroes());
  if (const auto& sink = session.engine()->dmxSink())
    sink->sendDMXFrame(frame.data(), static_cast<std::uint32_t>(frame.size()), universe_->index());
}

void DMXUniverseOutputPulse::currentFrame(OutputSession& session,
                                          std::move_only_function<void(std::optional<DMXFrame>)> reply) {
  session.engine()->dmxOutputQueue()->async(
      [this, session = session.shared_from_this(), reply = std::move(reply)]() mutable {
        const DMXFrame* frame = generator_.frame();
        reply(frame ? std::optional<DMXFrame>(*frame) : std::nullopt);
      });
}

// ---- The manager

struct OutputPulsesManager::Timer {
  double rate = 40;
  double period = 0.025;
  bool isFirst = false;
  std::vector<std::shared_ptr<OutputPulse>> pulses;
  std::shared_ptr<platform::TimerSource> source;
};

OutputPulsesManager::OutputPulsesManager(std::uint64_t sessionID, const std::vector<const MixingTree*>& trees,
                                         platform::Scheduler& scheduler)
    : sessionID_(sessionID), pendingWorkGroup_(scheduler) {
  for (const MixingTree* tree : trees) {
    std::shared_ptr<OutputPulse> pulse;
    bool hasEnabledFixture = !tree->fixtureSpecsExcludingDisabled.empty();
    if (auto dmx = std::dynamic_pointer_cast<DMXUniverse>(tree->universe)) {
      if (dmx->direction != 1) platform::fatal("A DMX output pulse was asked for an input universe.");
      if (hasEnabledFixture) pulse = std::make_shared<DMXUniverseOutputPulse>(dmx, *tree);
    } else if (tree->universe) {
      if (auto factory = ServiceSlot<HueOutputPulseFactory>::current()) pulse = factory->makeHuePulse(*tree);
    } else if (hasEnabledFixture) {
      auto preview = std::make_shared<PreviewOutputPulse>(*tree);
      if (!previewOutputPulse_) previewOutputPulse_ = preview;
      pulse = preview;
    }
    if (!pulse) continue;
    if (tree->universe && !outputPulsesByUniverseUUID_.emplace(tree->universe->uuid(), pulse).second)
      platform::fatal("Two output pulses for one universe.");
    allOutputPulses_.push_back(std::move(pulse));
  }
}

OutputPulsesManager::~OutputPulsesManager() {
  // A session that never ran its pulses may be dropped with its timers unbuilt;
  // one that ran was stopped by its reset.
  for (const auto& timer : timers_)
    if (timer->source && !timer->source->isCancelled()) timer->source->cancel();
}

std::shared_ptr<DMXUniverseOutputPulse> OutputPulsesManager::dmxPulse(
    const platform::UUID& universeID) const {
  auto it = outputPulsesByUniverseUUID_.find(universeID);
  if (it == outputPulsesByUniverseUUID_.end()) return nullptr;
  auto dmx = std::dynamic_pointer_cast<DMXUniverseOutputPulse>(it->second);
  if (!dmx) platform::fatal("The output pulse of the universe is no DMX pulse.");
  return dmx;
}

std::vector<double> OutputPulsesManager::timerRates() const {
  std::vector<double> rates;
  for (const auto& timer : timers_) rates.push_back(timer->rate);
  return rates;
}

void OutputPulsesManager::start(const std::shared_ptr<OutputSession>& session) {
  auto& engine = *session->engine();
  if (!timersBuilt_) {
    timersBuilt_ = true;
    std::vector<std::shared_ptr<OutputPulse>> pulses = allOutputPulses_;
    auto preview = std::find_if(pulses.begin(), pulses.end(), [](const auto& p) { return p->isPreview(); });
    if (preview != pulses.end()) std::rotate(pulses.begin(), preview, preview + 1);
    std::map<double, std::vector<std::shared_ptr<OutputPulse>>> byRate;
    for (const auto& pulse : pulses) byRate[pulse->refreshRate()].push_back(pulse);
    const auto& log = platform::Logger::main();
    log.debug("Output pulse timers:");
    bool first = true;
    for (auto& [rate, group] : byRate) {
      std::string names;
      for (const auto& pulse : group) names += (names.empty() ? "" : ", ") + pulse->debugDescription();
      log.debug("{}Hz: {}", rate, names);
      double nanos = std::trunc(1e9 * (1.0 / rate));
      if (!std::isfinite(nanos) || nanos < 1 || nanos >= 18446744073709551616.0)
        platform::fatal(fmt::format("The output pulse rate {} gives no timer interval.", rate));
      auto timer = std::make_unique<Timer>();
      timer->rate = rate;
      timer->period = 1.0 / rate;
      timer->isFirst = first;
      first = false;
      timer->pulses = std::move(group);
      timer->source = platform::TimerSource::make(engine.globalQueue());
      timer->source->scheduleRepeating(engine.scheduler().now(), static_cast<std::uint64_t>(nanos), 0);
      std::weak_ptr<OutputSession> weak = session;
      Timer* raw = timer.get();
      timer->source->setEventHandler([weak, raw] {
        if (auto session = weak.lock()) session->pulsesManager().tick(*raw, session);
      });
      timers_.push_back(std::move(timer));
    }
  }
  for (const auto& timer : timers_) timer->source->activate();
}

void OutputPulsesManager::stop() {
  if (timers_.empty()) {
    pendingWorkGroup_.wait();
    return;
  }
  platform::Group cancelled(timers_.front()->source->scheduler());
  for (const auto& timer : timers_) {
    cancelled.enter();
    timer->source->setCancelHandler([cancelled] { cancelled.leave(); });
    timer->source->cancel();
  }
  cancelled.wait();
  pendingWorkGroup_.wait();
}

void OutputPulsesManager::tick(Timer& timer, const std::shared_ptr<OutputSession>& session) {
  // A run that was queued before its timer was cancelled finds the pulses stopped.
  if (OutputSession::isOutputFrozen() || timer.source->isCancelled()) return;
  double presentationTime = session->engine()->wallNow() + timer.period;
  for (std::size_t i = 0; i < timer.pulses.size(); ++i) {
    pendingWorkGroup_.enter();
    session->engine()->mixingQueue()->async(
        [this, session, &timer, i, presentationTime] { runFrameCycle(session, timer, i, presentationTime); });
  }
}

void OutputPulsesManager::runFrameCycle(const std::shared_ptr<OutputSession>& session, Timer& timer,
                                        std::size_t index, double presentationTime) {
  OutputPulse* pulse = timer.pulses[index].get();
  pulse->updateFixtureStates(*session);
  session->engine()->globalQueue()->async([this, session, &timer, index, presentationTime, pulse] {
    pulse->outputFrame(*session, [this, session, &timer, index, presentationTime, pulse] {
      const auto& mixing = session->engine()->mixingQueue();
      if (timer.isFirst && index == 0) {
        pendingWorkGroup_.enter();
        mixing->async([this, session, &timer, presentationTime] {
          if (!timer.source->isCancelled()) advanceSequencesAndFades(*session, presentationTime);
          pendingWorkGroup_.leave();
        });
      }
      if (pulse->isCalculatingOutputFrame()) {
        platform::Signposter::output().emitEvent("drop_frame");
        droppedFrames_.fetch_add(1);
        pendingWorkGroup_.leave();
        return;
      }
      pulse->setIsCalculatingOutputFrame(true);
      mixing->async([this, session, &timer, presentationTime, pulse] {
        if (!timer.source->isCancelled()) pulse->prepareNextFrame(*session, presentationTime);
        pulse->setIsCalculatingOutputFrame(false);
        pendingWorkGroup_.leave();
      });
    });
  });
}

void OutputPulsesManager::advanceSequencesAndFades(OutputSession& session, double time) {
  std::shared_ptr<DocumentMixerSource> roots[2];
  roots[0] = pulseController(session, false)->documentMixerSource();
  if (session.isInBlindMode()) roots[1] = pulseController(session, true)->documentMixerSource();
  {
    platform::SignpostScope interval(platform::Signposter::output(), "4_advance_sequences");
    for (const auto& root : roots)
      if (root) root->advanceSequences(session, time);
  }
  platform::SignpostScope interval(platform::Signposter::output(), "5_advance_fades");
  for (const auto& root : roots)
    if (root) root->advance(session, time);
}

}  // namespace tarnovel
