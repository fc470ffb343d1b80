#pragma once

// A running engine with the presets' and sequences' controllers: the
// output rig, the presets' background work on its virtual clock, a
// recording preset list, and a playback environment with a beat clock,
// progress queue, frame clock and stores of the test's own.
//
//   test::PlaybackRig r;                          // one PAR on universe 1, master up
//   auto red = r.addPreset("red", 1.0, ComponentColor::rgb(1, 0, 0));
//   test::PlaybackRig::controllerOf<PresetController>(*red)->activate(std::nullopt, 2.0, nullptr);
//   r.rig.advanceBy(2.1);
//   r.bytes();                                    // the PAR's four channels

#include "app/document/Document.h"
#include "app/document/PresetList.h"
#include "app/engine/PresetOutputController.h"
#include "app/engine/SequenceOutputController.h"
#include "app/engine/tests/support/OutputTestSupport.h"
#include "app/playback/BeatClock.h"
#include "app/playback/Preset.h"
#include "platform/notify/NotificationCenter.h"

#include <memory>
#include <string>
#include <vector>

namespace tarnovel::test {

struct RecordingPresetList final : PresetListSelectionReporter {
  void presetWasActivated(const std::vector<std::shared_ptr<Outputable>>& p) override { add("on", p); }
  void presetWasDeactivated(const std::vector<std::shared_ptr<Outputable>>& p) override { add("off", p); }
  void sequenceWasActivated(const std::vector<std::shared_ptr<Outputable>>& s) override { add("on", s); }
  void sequenceWasDeactivated(const std::vector<std::shared_ptr<Outputable>>& s) override { add("off", s); }
  void add(const char* what, const std::vector<std::shared_ptr<Outputable>>& objects) {
    for (const auto& object : objects)
      seen.push_back(what + std::string(" ") + std::dynamic_pointer_cast<ZQTreeNode>(object)->name());
  }
  std::vector<std::string> seen;
};

class TestPlaybackEnvironment final : public SequencePlaybackEnvironment {
 public:
  explicit TestPlaybackEnvironment(platform::Scheduler& scheduler)
      : clock(BeatClock::make(scheduler, center)), queue(scheduler.makeSerialQueue("test.progress")) {}

  std::shared_ptr<const BeatClock> beatClock() const override { return clock; }
  std::shared_ptr<platform::Queue> progressQueue() const override { return queue; }
  std::shared_ptr<ProgressControllerInterface> progressController() const override { return frames; }
  std::shared_ptr<ProgressStoreInterface> makeProgressStore() const override {
    return std::make_shared<FakeProgressStore>();
  }
  std::shared_ptr<ProgressStoreInterface> copyProgressStore(
      const ProgressStoreInterface& store) const override {
    auto copy = std::make_shared<FakeProgressStore>();
    copy->objects = dynamic_cast<const FakeProgressStore&>(store).objects;
    return copy;
  }

  platform::NotificationCenter center;
  std::shared_ptr<BeatClock> clock;
  std::shared_ptr<platform::Queue> queue;
  std::shared_ptr<FakeProgressController> frames = std::make_shared<FakeProgressController>();
};

struct PlaybackRig {
  OutputRig rig;
  ScopedPresetsScheduler presets{rig.scheduler};
  std::shared_ptr<RecordingPresetList> list = std::make_shared<RecordingPresetList>();
  ScopedService<PresetListSelectionReporter> listScope{list};
  std::shared_ptr<TestPlaybackEnvironment> environment =
      std::make_shared<TestPlaybackEnvironment>(rig.scheduler);
  ScopedService<SequencePlaybackEnvironment> environmentScope{environment};

  PlaybackRig() {
    rig.patch({{1, 40, 1}});
    rig.raiseSystemMaster();
    rig.advanceBy(0.5);
  }

  // A preset showing the colour at the intensity on every PAR, in `group`
  // (the project's root group when none).
  template <class T = Preset>
  std::shared_ptr<T> addPreset(const std::string& name, double intensity, ComponentColor color,
                               const std::shared_ptr<ZQTreeNode>& group = nullptr) {
    auto preset = Preset::makeOf<T>();
    preset->setName(name);
    auto parent =
        group ? group : std::static_pointer_cast<ZQTreeNode>(rig.document->presetList()->rootPresetGroup());
    parent->insertChildNode(preset, parent->childNodes().size());
    setLook(*preset, intensity, color);
    return preset;
  }
  void setLook(Preset& preset, double intensity, ComponentColor color) {
    preset.setContentStore(*rig.makeLook(intensity, color), nullptr);
    rig.scheduler.runUntilIdle();
  }
  template <class Controller>
  static std::shared_ptr<Controller> controllerOf(const Outputable& outputable) {
    return std::dynamic_pointer_cast<Controller>(outputable.controllerForOutput());
  }
  PARBytes bytes() const { return parBytes(*rig.sink->lastFrame(1), 0); }
};

}  // namespace tarnovel::test
