#include "app/engine/HueUniverseOutputPulse.h"

#include "FPStorage/LiveFixtureState.h"
#include "FixtureSpecs/HueFixtureSpec.h"
#include "HueOutput/HueBridge.h"
#include "HueOutput/HueModelReading.h"
#include "app/document/HueFixture.h"
#include "platform/dispatch/Queue.h"
#include "platform/log/Assert.h"
#include "platform/log/Signpost.h"

#include <optional>

namespace tarnovel {

std::shared_ptr<HueUniverseOutputPulse> HueUniverseOutputPulse::make(const MixingTree& tree,
                                                                     platform::Scheduler& scheduler) {
  auto universe = std::dynamic_pointer_cast<HueUniverse>(tree.universe);
  if (!universe) platform::fatal("A Hue output pulse was asked for a tree without a Hue universe.");
  if (tree.fixtureSpecsExcludingDisabled.empty()) return nullptr;
  return std::make_shared<HueUniverseOutputPulse>(PassKey{}, std::move(universe), tree, scheduler);
}

HueUniverseOutputPulse::HueUniverseOutputPulse(PassKey, std::shared_ptr<HueUniverse> universe,
                                               MixingTree tree, platform::Scheduler& scheduler)
    : OutputPulse(std::move(tree)),
      universe_(std::move(universe)),
      submissionQueue_(scheduler.makeSerialQueue(platform::queueLabel(".hue-submission"))) {
  const MixingTree& own = mixingTree();
  for (std::size_t i = 0; i < own.fixtureSpecsExcludingDisabled.size(); ++i) {
    auto spec = std::dynamic_pointer_cast<const HueFixtureSpec>(own.fixtureSpecsExcludingDisabled[i]);
    if (!spec) platform::fatal("A fixture of a Hue universe's tree has no Hue fixture spec.");
    lights_.emplace_back(std::move(spec), own.outputStatesExcludingDisabled.at(i));
  }
}

std::string HueUniverseOutputPulse::debugDescription() const {
  return universe_->description();
}

void HueUniverseOutputPulse::outputFrame(OutputSession&, Completion completion) {
  auto bridge = isClosed() ? nullptr : universe_->bridge();
  if (bridge && hasInitializedFixtureStates()) {
    platform::SignpostScope interval(platform::Signposter::output(), "submit_hue_requests");
    submissionQueue_->async([self = shared_from_this(), bridge] { self->submitFrame(bridge); });
  }
  completion();
}

void HueUniverseOutputPulse::submitFrame(const std::shared_ptr<HueBridge>& bridge) {
  // A batch queued just before closing must not follow the final requests.
  if (isClosed()) return;
  HueModelReading model(bridge->environment());
  std::vector<HueRequest> requests;
  for (const auto& [spec, state] : lights_)
    if (auto request = spec->lightRequest(*state, model)) requests.push_back(std::move(*request));
  if (!requests.empty()) bridge->submit(std::move(requests));
}

void HueUniverseOutputPulse::close() {
  auto bridge = universe_->bridge();
  if (!bridge || isClosed_.exchange(true)) return;
  submissionQueue_->async([self = shared_from_this(), bridge] { self->submitClosingRequests(bridge); });
}

void HueUniverseOutputPulse::submitClosingRequests(const std::shared_ptr<HueBridge>& bridge) {
  HueModelReading model(bridge->environment());
  std::vector<HueRequest> requests;
  for (const auto& [spec, state] : lights_)
    if (auto request = spec->offRequest(model)) requests.push_back(std::move(*request));
  if (!requests.empty()) bridge->submit(std::move(requests));
}

std::shared_ptr<OutputPulse> EngineHuePulseFactory::makeHuePulse(const MixingTree& tree) {
  return HueUniverseOutputPulse::make(tree, engine_->scheduler());
}

}  // namespace tarnovel
