#include "app/shell/headless/MasterFadeCurtain.h"

#include "app/document/CurrentProject.h"
#include "app/engine/OutputControllers.h"
#include "app/engine/OutputSession.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/log/Signpost.h"

namespace tarnovel {

namespace {

// The system master's fade (0.3 s) and a period to spare.
constexpr double kDimmingWait = 0.4;
constexpr double kZeroFramesWait = 0.1;

}  // namespace

void MasterFadeCurtain::curtainUp() {
  if (!currentProject() || isUp_) return;
  isUp_ = true;
  platform::SignpostScope signpost(platform::Signposter::general(), "curtain_up");
  setSystemMaster(1.0);
}

void MasterFadeCurtain::curtainDown() {
  if (!currentProject() || !isUp_) return;
  isUp_ = false;
  platform::SignpostScope signpost(platform::Signposter::general(), "curtain_down");
  if (defaults_.boolForKey("DimToZeroAtShutdown")) {
    setSystemMaster(0.0);
    keepOutputRunning(kDimmingWait);
  }
  if (defaults_.boolForKey("OutputZeroesAtShutdown")) {
    auto session = OutputSession::current();
    if (session) session->pulsesManager().setShouldOutputZeroes(true);
    keepOutputRunning(kZeroFramesWait);
    if (session) session->pulsesManager().setShouldOutputZeroes(false);
  }
}

void MasterFadeCurtain::setSystemMaster(double intensity) {
  auto project = currentProject();
  if (!project) return;
  auto output = documentOutputController(*project, OutputDesignation::output);
  auto preview = documentOutputController(*project, OutputDesignation::preview);
  if (!output || !preview) return;
  const double now = output->engine()->wallNow();
  output->setSystemMasterIntensity(intensity, now);
  if (preview != output) preview->setSystemMasterIntensity(intensity, now);
}

void MasterFadeCurtain::keepOutputRunning(double seconds) {
  const platform::HostTime deadline = scheduler_.now() + platform::nanosFromSeconds(seconds);
  while (scheduler_.now() < deadline)
    scheduler_.mainRunLoop().runOnce(platform::kEventTrackingRunLoopMode, deadline);
}

}  // namespace tarnovel
