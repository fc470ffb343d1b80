#pragma once

// The controllers of a live page and of its clusters of buttons. A page's
// composite (layered) holds the page's cues, clusters, frames and cuelist;
// the live area switches the pages' controllers when the selected page
// changes, and once a page's mix has faded out its cues go off when the user
// asks for that ("DeactivateCuesBeforeSwitchingLivePages"). A cluster's
// composite (weighted average) holds the cues of its buttons, which act as a
// radio group (the cue controller switches the others off), and takes the
// priority of the cue switched on last.
//
//   page->controllerForOutput()->setActive(true, t, fade);   // the live area does this
//   clusterController->memberDidBecomeActive(cue, t);        // a member cue went on
//
// Threads: the main thread; mixer-source work is queued on the mixing queue.

#include "app/engine/OutputControllers.h"
#include "app/playback/LiveItemOutputControllers.h"

#include <memory>
#include <string>

namespace tarnovel {

class ZQCueBase;

class ControlPanelController final : public AbstractOutputController, public PreviewStateApplying {
  struct PassKey {};

 public:
  static std::shared_ptr<ControlPanelController> make(std::shared_ptr<OutputEngine> engine,
                                                      const std::shared_ptr<Outputable>& page,
                                                      OutputDesignation designation);
  ControlPanelController(PassKey, std::shared_ptr<OutputEngine> engine,
                         const std::shared_ptr<Outputable>& page, OutputDesignation designation);
  ~ControlPanelController() override;

  std::string prettyDescription() const override;
  // The copy mirrors this controller's state.
  std::shared_ptr<OutputController> copyForDesignation(OutputDesignation designation) const override;
  // On the page's output controller with its preview controller: every cue
  // of the page takes its preview state without fade, every frame its
  // preview modifier values.
  void applyPreviewState(OutputController& preview) override;
  // Main queue, after the page's mix stopped contributing: its cues go off
  // at once when the user default asks for it (only on the preview side),
  // except those a locked app or a cluster's required selection keep on.
  void deactivatePageCues();

 protected:
  std::string runtimeName() const override { return "ZQControlPanelController"; }
  std::shared_ptr<AbstractOutputController> makeSameKind(OutputDesignation designation) const override;
};

class CpanClusterController final : public AbstractOutputController, public ActiveStateFollowingController {
  struct PassKey {};

 public:
  static std::shared_ptr<CpanClusterController> make(std::shared_ptr<OutputEngine> engine,
                                                     const std::shared_ptr<Outputable>& cluster,
                                                     OutputDesignation designation);
  CpanClusterController(PassKey, std::shared_ptr<OutputEngine> engine,
                        const std::shared_ptr<Outputable>& cluster, OutputDesignation designation);

  std::string prettyDescription() const override;
  // On when a member's cue is on (with that cue's activation time and
  // priority); never off by itself.
  void updateActiveState() override;
  void memberDidBecomeActive(const ZQCueBase& cue, double time);
  // Queued: the cluster's source takes the current priority of the cue's source.
  void adoptPriority(const ZQCueBase& cue);

 protected:
  std::string runtimeName() const override { return "ZQCpanClusterController"; }
  std::shared_ptr<AbstractOutputController> makeSameKind(OutputDesignation designation) const override;
};

// Whether the user's app lock is on.
bool isAppLocked();
// Whether the cue's button belongs to a cluster that must keep a selection:
// such a cue is not switched off by itself.
bool isKeptOnByItsCluster(const ZQCueBase& cue);
// A controller that ends while on takes its source out of the mix: the
// queued work holds the source, not the controller that is ending.
void switchSourceOffAtRelease(bool isActive, const std::shared_ptr<MixerSource>& source,
                              const OutputEngine& engine);

// The controllers of cues, pages, clusters, frames and cuelist widgets; none
// for another outputable.
std::shared_ptr<OutputController> makeLivePageOutputController(const std::shared_ptr<OutputEngine>& engine,
                                                               const std::shared_ptr<Outputable>& outputable,
                                                               OutputDesignation designation);

}  // namespace tarnovel
