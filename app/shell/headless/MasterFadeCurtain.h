#pragma once

// The output's curtain as far as the system master goes: raising it fades
// the current project's system master in over 0.3 s; lowering it fades the
// master out (when "DimToZeroAtShutdown" is set, its registered default),
// keeps the output running while that fade plays, then sends zero frames for
// 0.1 s when "OutputZeroesAtShutdown" is set. The shell installs it while no
// fuller curtain (lamps, shut-down cues, Hue bridges) is installed.
//
// Main thread. Lowering blocks the caller for at most half a second, running
// the main run loop meanwhile (the output needs no main thread).

#include "app/document/Document.h"

namespace tarnovel {

namespace platform {
class Defaults;
class Scheduler;
}  // namespace platform

class MasterFadeCurtain final : public OutputCurtainService {
 public:
  MasterFadeCurtain(platform::Scheduler& scheduler, platform::Defaults& defaults)
      : scheduler_(scheduler), defaults_(defaults) {}

  void curtainUp() override;
  void curtainDown() override;
  bool isUp() const { return isUp_; }

 private:
  void setSystemMaster(double intensity);
  void keepOutputRunning(double seconds);

  platform::Scheduler& scheduler_;
  platform::Defaults& defaults_;
  bool isUp_ = false;
};

}  // namespace tarnovel
