#include "app/engine/OutputCoordinator.h"

#include "FPStorage/LiveFixtureState.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "app/document/CurrentProject.h"
#include "app/document/LiveArea.h"
#include "app/document/LivePages.h"
#include "app/document/ServiceSlot.h"
#include "app/engine/HueUniverseOutputPulse.h"
#include "app/engine/OutputControllers.h"
#include "app/engine/OutputSession.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/log/Signpost.h"
#include "platform/notify/NotificationCenter.h"

namespace tarnovel {

namespace {

constexpr std::string_view kDimToZeroKey = "DimToZeroAtShutdown";
constexpr std::string_view kSendLampOffKey = "SendLampOffAtShutdown";
constexpr std::string_view kLampOffDurationKey = "LampOffDurationAtShutdown";
constexpr std::string_view kOutputZeroesKey = "OutputZeroesAtShutdown";

}  // namespace

OutputCoordinator::OutputCoordinator(std::shared_ptr<OutputEngine> engine, platform::Defaults* defaults)
    : engine_(std::move(engine)), defaults_(defaults ? *defaults : platform::Defaults::standard()) {}

std::shared_ptr<OutputCoordinator> OutputCoordinator::install(std::shared_ptr<OutputEngine> engine) {
  auto coordinator = std::make_shared<OutputCoordinator>(std::move(engine));
  ServiceSlot<OutputCurtainService>::install(coordinator);
  return coordinator;
}

std::shared_ptr<OutputCoordinator> OutputCoordinator::shared() {
  return std::dynamic_pointer_cast<OutputCoordinator>(ServiceSlot<OutputCurtainService>::current());
}

bool OutputCoordinator::dimToZeroAtShutdown() const {
  // On unless the user switched it off, whether or not the defaults were registered.
  return !defaults_.objectForKey(kDimToZeroKey) || defaults_.boolForKey(kDimToZeroKey);
}

void OutputCoordinator::setSystemMasterIntensity(const Document& document, double intensity) {
  auto output = documentOutputController(document, OutputDesignation::output);
  auto preview = documentOutputController(document, OutputDesignation::preview);
  if (!output || !preview) return;
  double now = engine_->wallNow();
  output->setSystemMasterIntensity(intensity, now);
  if (preview != output) preview->setSystemMasterIntensity(intensity, now);
}

bool OutputCoordinator::switchLamps(bool on) {
  auto session = OutputSession::current();
  if (!session) return false;
  bool found = false;
  const auto& specs = session->allFixtureSpecs();
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (!specs[i]->lamp()) continue;
    found = true;
    FixtureState& state = session->outputStatesStore().stateAtIndex(i);
    state.node(FPCNodeSelector::fixture).setLampPayload(LampPayload{static_cast<std::int8_t>(on ? 1 : 0)});
    state.activateLamp();
  }
  return found;
}

void OutputCoordinator::curtainUp() {
  auto document = currentProject();
  if (!document || curtainIsUp_) return;
  curtainIsUp_ = true;
  platform::SignpostScope interval(platform::Signposter::uiEvents(), "curtain_up");
  switchLamps(true);
  setSystemMasterIntensity(*document, 1.0);
}

void OutputCoordinator::curtainDown() {
  auto document = currentProject();
  if (!document || !curtainIsUp_) return;
  curtainIsUp_ = false;
  platform::SignpostScope interval(platform::Signposter::uiEvents(), "curtain_down");
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post("outputCoordinatorWillEndOutput", this);

  if (dimToZeroAtShutdown()) {
    engine_->mixingQueue()->async([] {
      auto session = OutputSession::current();
      if (!session) return;
      for (const auto& pulse : session->pulsesManager().allOutputPulses())
        if (auto hue = std::dynamic_pointer_cast<HueUniverseOutputPulse>(pulse)) hue->close();
    });
    setSystemMasterIntensity(*document, 0.0);
    keepOutputRunning(false, kDimWait);
  }

  bool cuesActivated = false;
  if (const auto& liveArea = document->liveArea())
    if (auto page = liveArea->selectedControlPanelIfAny()) cuesActivated = page->activateCuesAtShutdown();
  double cueWait = cuesActivated ? kShutdownCuesWait : 0.0;

  if (defaults_.boolForKey(kSendLampOffKey) && OutputSession::current()) {
    bool lampsSwitched = switchLamps(false);
    double wait = lampsSwitched ? defaults_.doubleForKey(kLampOffDurationKey) : cueWait;
    if (wait > 0) keepOutputRunning(lampsSwitched, wait);
  } else if (cuesActivated) {
    keepOutputRunning(false, kShutdownCuesWait);
  }

  if (defaults_.boolForKey(kOutputZeroesKey)) {
    if (auto session = OutputSession::current()) session->pulsesManager().setShouldOutputZeroes(true);
    keepOutputRunning(false, kZeroFramesWait);
    if (auto session = OutputSession::current()) session->pulsesManager().setShouldOutputZeroes(false);
  }

  center.post("outputCoordinatorDidEndOutput", this);
}

void OutputCoordinator::keepOutputRunning(bool showPanel, double duration) {
  platform::SignpostScope interval(platform::Signposter::uiEvents(), "block_main_thread");
  auto panel = showPanel ? ServiceSlot<ShutdownPanelPresenter>::current() : nullptr;
  if (panel && !panel->mainWindowHasWindow()) panel = nullptr;
  if (panel) panel->beginSheet(duration);

  auto& scheduler = engine_->scheduler();
  const platform::HostTime start = scheduler.now();
  // A duration beyond the clock's range (a hand-edited setting) waits until
  // the clock's end rather than wrapping around to no wait at all.
  const double limit = static_cast<double>(platform::kDistantFuture - start) / platform::kNanosPerSecond;
  const platform::HostTime deadline =
      duration >= limit ? platform::kDistantFuture : start + platform::nanosFromSeconds(duration);
  auto& loop = scheduler.mainRunLoop();
  while (scheduler.now() < deadline) loop.runOnce(platform::kEventTrackingRunLoopMode, deadline);

  if (panel && panel->mainWindowHasWindow()) panel->endSheet();
}

}  // namespace tarnovel
