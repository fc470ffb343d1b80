#pragma once

// The world of the cue and cuelist tests: the preset tests' world, plus
// cue controllers that record what the cues and the cuelist runner ask of
// them and switch as the engine's would (a cuelist's cue goes through the
// cuelist's runner), a cuelist controller owning a real runner and run
// state, and a cuelist widget that loops on request.

#include "app/playback/Cue.h"
#include "app/playback/CueOutputController.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/tests/support/PresetTestSupport.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {
class CuelistRunner;
class CuelistRunState;
}  // namespace tarnovel

namespace tarnovel::test {

template <>
std::shared_ptr<OutputController> RecordingControllerOf<CueOutputControllerInterface>::copyForDesignation(
    OutputDesignation designation) const;
template <>
std::shared_ptr<OutputController> RecordingControllerOf<CuelistOutputControllerInterface>::copyForDesignation(
    OutputDesignation designation) const;

// One switch a cue controller made (setCueActive).
struct CueSwitch {
  std::string cue;
  OutputDesignation designation = OutputDesignation::output;
  bool active = false;
  double time = 0;
  double duration = 0;
  std::vector<FadeConfiguration::Item> items;  // none: the cue's own curves
  bool cancelFades = false;
};

// Every cue switch and cue-specific call, in order.
struct CueLog {
  std::vector<CueSwitch> switches;
  std::vector<std::string> calls;  // "<cue> <call>"
  std::vector<std::pair<std::string, double>> manualProgress;
};

class RecordingCueController : public RecordingControllerOf<CueOutputControllerInterface> {
 public:
  RecordingCueController(std::shared_ptr<ControllerLog> log, std::shared_ptr<CueLog> cueLog,
                         std::function<double()> now, const std::shared_ptr<Outputable>& outputable,
                         OutputDesignation designation)
      : RecordingControllerOf(std::move(log), outputable, designation),
        cueLog_(std::move(cueLog)),
        now_(std::move(now)) {}

  void activate(std::optional<double> time, std::optional<double> fadeDuration,
                std::shared_ptr<FadeConfiguration> configuration) override;
  void deactivate(std::optional<double> time, std::optional<double> fadeDuration,
                  std::shared_ptr<FadeConfiguration> configuration) override;
  void setCueActive(bool active, std::optional<double> time, std::optional<double> fadeDuration,
                    std::shared_ptr<FadeConfiguration> configuration, bool cancelFades,
                    const CueOutputControllerInterface* continuingFrom) override;
  void setManualFadeProgress(double progress) override;
  void continueEffects(const CueOutputControllerInterface& from) override;
  double effectiveModifierValue(Modifier modifier) const override;
  void updatePriority() override { note("updatePriority"); }
  void updateIntensity() override { note("updateIntensity"); }
  void updateIntensityFeatures() override { note("updateIntensityFeatures"); }
  void updateSubcontrollers() override { note("updateSubcontrollers"); }
  void updateActiveModifiers() override { note("updateActiveModifiers"); }
  void applyModifierValues(const std::set<MetaModifier>& modifiers) override;

  std::shared_ptr<Cue> cue() const { return std::dynamic_pointer_cast<Cue>(outputable()); }
  std::shared_ptr<RecordingCueController> makeCopy(OutputDesignation designation) const {
    return std::make_shared<RecordingCueController>(log_, cueLog_, now_, outputable(), designation);
  }
  // The fadeTime modifier at the mixer source.
  double fadeTime = 1;

 private:
  void note(const std::string& call) const;
  std::shared_ptr<CueLog> cueLog_;
  std::function<double()> now_;
};

// A cuelist widget that can loop; its cue tree's root knows it.
class PlaybackCuelistWidget : public TestCanvasItem,
                              public CuelistWidgetInterface,
                              public CuelistPlaybackInterface {
 public:
  static std::shared_ptr<PlaybackCuelistWidget> make(std::shared_ptr<Document> document);

  std::shared_ptr<ZQRootCueGroup> rootCueGroup() const override { return root_; }
  std::shared_ptr<Document> document() const override { return document_.lock(); }
  void noteNodesChanged() override {}
  void setExpandedNodeUUIDs(std::set<platform::UUID>) override {}
  void setRect(platform::Rect rect) override { TestCanvasItem::setRect(rect); }
  void setShowsXfadeSlider(bool) override {}
  std::shared_ptr<ZQCanvasItemBase> canvasItem() override {
    return std::static_pointer_cast<ZQCanvasItemBase>(shared_from_this());
  }
  bool loops() const override { return loops_; }
  void setLoops(bool loops) { loops_ = loops; }
  std::shared_ptr<ZQControlPanelCanvas> controlPanelCanvas() const override { return nullptr; }

  std::shared_ptr<OutputController> controllerForOutput() const override { return controllers_.output(); }
  std::shared_ptr<OutputController> controllerForPreview() const override { return controllers_.preview(); }
  void setControllerForPreview(std::shared_ptr<OutputController> controller) override {
    controllers_.setPreview(std::move(controller));
  }
  std::shared_ptr<Outputable> parentOutputable() const override { return document_.lock(); }

  // A ticked cue node for the cue, appended to the root.
  std::shared_ptr<ZQCueNode> append(std::shared_ptr<ZQCueBase> cue);

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  std::shared_ptr<ZQRootCueGroup> root_;
  std::weak_ptr<Document> document_;
  OutputControllerBoxes controllers_;
  bool loops_ = false;
};

// The cuelist's controller: owns a real runner, run state and progress store.
class RecordingCuelistController : public RecordingControllerOf<CuelistOutputControllerInterface>,
                                   public std::enable_shared_from_this<RecordingCuelistController> {
 public:
  RecordingCuelistController(std::shared_ptr<ControllerLog> log,
                             const std::shared_ptr<Outputable>& outputable, OutputDesignation designation)
      : RecordingControllerOf(std::move(log), outputable, designation) {}
  // Makes the runner, the store and the run state (the controller must be shared).
  void makeRunner(platform::Scheduler& scheduler);

  std::shared_ptr<CuelistWidgetInterface> cuelist() const override {
    return std::dynamic_pointer_cast<CuelistWidgetInterface>(outputable());
  }
  std::shared_ptr<ProgressStoreInterface> progressStore() const override { return progressStore_; }
  void setMixerSourceClockPaused(bool paused, double time) override {
    clockPauses.emplace_back(paused, time);
  }
  std::shared_ptr<CuelistRunner> runner() const override { return runner_; }
  std::shared_ptr<CuelistRunState> runState() const override { return runState_; }

  std::vector<std::pair<bool, double>> clockPauses;
  std::shared_ptr<ProgressStoreInterface> progressStore_;

 private:
  std::shared_ptr<CuelistRunner> runner_;
  std::shared_ptr<CuelistRunState> runState_;
};

// Cues get recording cue controllers, cuelist widgets recording cuelist
// controllers (with their runners); everything else as in the preset tests.
class CueTestControllerFactory : public OutputControllerFactory {
 public:
  CueTestControllerFactory(std::shared_ptr<OutputControllerFactory> base, std::shared_ptr<ControllerLog> log,
                           platform::Scheduler& scheduler)
      : base_(std::move(base)), log_(std::move(log)), scheduler_(scheduler) {}
  std::shared_ptr<OutputController> makeController(const std::shared_ptr<Outputable>& outputable,
                                                   OutputDesignation designation) override;
  std::shared_ptr<CueLog> cueLog = std::make_shared<CueLog>();

 private:
  std::shared_ptr<OutputControllerFactory> base_;
  std::shared_ptr<ControllerLog> log_;
  platform::Scheduler& scheduler_;
};

class CueTestEnvironment {
 public:
  CueTestEnvironment();
  ~CueTestEnvironment();
  // Wall-clock seconds of the scheduler's virtual time.
  double now() const { return presets.scheduler.wallNow().timeIntervalSinceReferenceDate; }
  CueLog& cueLog() { return *factory->cueLog; }

  PresetTestEnvironment presets;
  std::shared_ptr<CueTestControllerFactory> factory;
  ScopedService<OutputControllerFactory> controllers;
};

// The controllers of a cue (output, then a separate preview).
RecordingCueController& outputController(const Cue& cue);
RecordingCueController& previewController(const Cue& cue);

}  // namespace tarnovel::test
