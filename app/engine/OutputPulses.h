#pragma once

// The periodic workers of an output session and the manager that drives
// them. One pulse per mixing tree: a DMX pulse per output universe, a Hue
// pulse per bridge (made through the Hue output's factory) and, in blind
// mode, the preview pulse. The manager runs one repeating timer per distinct
// rate, slowest first; on each tick every pulse of the rate goes through the
// frame cycle:
//
//   mixing queue:  1_update_fx_states   the last mix into the fixture states
//   global queue:  emit                 DMX: 2_generate_dmx on the DMX queue, then the sink
//   completion:    4/5_advance          first timer, first pulse: sequences and fades
//                  drop_frame           the previous next-frame mix still runs
//   mixing queue:  6_prep_next_frame    the root mixes for tick + one period
//
//   OutputPulsesManager pulses(session.sessionID(), session.sortedMixingTrees());
//   pulses.start(session);   ...   pulses.stop();   // waits for every frame in flight
//
// Threads: the flags are atomic; the state update and next-frame mix run on
// the serial mixing queue only; DMX generation on the serial DMX output
// queue; nothing on those queues ever waits for the main thread.

#include "app/document/ServiceSlot.h"
#include "app/engine/MixingSession.h"
#include "platform/core/UUID.h"
#include "platform/dispatch/Group.h"
#include "platform/dispatch/Scheduler.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarnovel {

namespace platform {
class TimerSource;
}
class DMXFixtureSpec;
class DMXUniverse;
class FixtureState;
class OutputSession;

class OutputPulse {
 public:
  using Completion = platform::Work;

  explicit OutputPulse(MixingTree tree) : mixingTree_(std::move(tree)) {}
  virtual ~OutputPulse() = default;
  OutputPulse(const OutputPulse&) = delete;
  OutputPulse& operator=(const OutputPulse&) = delete;

  const MixingTree& mixingTree() const { return mixingTree_; }
  // Only the preview pulse: it works through the preview controllers.
  virtual bool isPreview() const { return false; }
  virtual double refreshRate() const = 0;
  virtual std::string debugDescription() const = 0;

  // Set while the next-frame mix is queued or running.
  bool isCalculatingOutputFrame() const { return isCalculatingOutputFrame_.load(); }
  void setIsCalculatingOutputFrame(bool value) { isCalculatingOutputFrame_.store(value); }
  // True once a mix reached the pulse's fixture states; never cleared.
  bool hasInitializedFixtureStates() const { return hasInitializedFixtureStates_.load(); }
  void setHasInitializedFixtureStates(bool value) { hasInitializedFixtureStates_.store(value); }

  // Emits the frame; the completion runs exactly once, on any thread.
  virtual void outputFrame(OutputSession& session, Completion completion) = 0;
  // Mixing queue: copies the document source's last mix of this tree into
  // the tree's fixture states.
  void updateFixtureStates(OutputSession& session);
  // Mixing queue: the root mixes this tree for the presentation time.
  void prepareNextFrame(OutputSession& session, double presentationTime);

 private:
  MixingTree mixingTree_;
  std::atomic<bool> isCalculatingOutputFrame_{false};
  std::atomic<bool> hasInitializedFixtureStates_{false};
};

inline constexpr std::size_t kDMXUniverseSize = 512;
using DMXFrame = std::array<std::uint8_t, kDMXUniverseSize>;

// The frame of one universe and what is written into it; touched only on
// the DMX output queue.
class DMXGenerator {
 public:
  explicit DMXGenerator(const MixingTree& tree);

  // None before the first generation.
  const DMXFrame* frame() const { return frame_.get(); }
  // Rewrites the fixtures whose states need an update (or zeroes the frame).
  // The first frame after zeroes rewrites every fixture.
  const DMXFrame& generate(bool outputZeroes);

 private:
  std::unique_ptr<DMXFrame> frame_;
  bool wasZeroed_ = false;
  std::vector<std::pair<std::shared_ptr<const DMXFixtureSpec>, std::shared_ptr<FixtureState>>> fixtures_;
};

class DMXUniverseOutputPulse final : public OutputPulse {
 public:
  DMXUniverseOutputPulse(std::shared_ptr<DMXUniverse> universe, MixingTree tree);

  const std::shared_ptr<DMXUniverse>& universe() const { return universe_; }
  // The universe's rate, 40 when it is 0 or less; a universe on the FTDI
  // plug-in first takes "FTDIPlugInRefreshRate".
  double refreshRate() const override;
  std::string debugDescription() const override;
  void outputFrame(OutputSession& session, Completion completion) override;
  // A copy of the last frame, read on the DMX output queue and handed to
  // `reply` there; none before the first frame.
  void currentFrame(OutputSession& session, std::move_only_function<void(std::optional<DMXFrame>)> reply);

  // DMX output queue: one frame's generation and hand-over, as outputFrame queues it.
  void generateAndSend(OutputSession& session);

 private:
  std::shared_ptr<DMXUniverse> universe_;
  DMXGenerator generator_;
};

class PreviewOutputPulse final : public OutputPulse {
 public:
  explicit PreviewOutputPulse(MixingTree tree) : OutputPulse(std::move(tree)) {}
  bool isPreview() const override { return true; }
  double refreshRate() const override { return 40.0; }
  std::string debugDescription() const override { return "Preview"; }
  // Emits nothing: the preview states are what the stage shows.
  void outputFrame(OutputSession&, Completion completion) override { completion(); }
};

// Makes the pulse of a Hue bridge's tree; none when the tree has no enabled
// light. The Hue output installs it; without it Hue trees get no pulse.
class HueOutputPulseFactory {
 public:
  virtual ~HueOutputPulseFactory() = default;
  virtual std::shared_ptr<OutputPulse> makeHuePulse(const MixingTree& tree) = 0;
};

class OutputPulsesManager {
 public:
  // One pulse per eligible tree, in tree order. A DMX tree of an input
  // universe or two pulses of one universe stop the program.
  OutputPulsesManager(std::uint64_t sessionID, const std::vector<const MixingTree*>& trees,
                      platform::Scheduler& scheduler);
  ~OutputPulsesManager();
  OutputPulsesManager(const OutputPulsesManager&) = delete;
  OutputPulsesManager& operator=(const OutputPulsesManager&) = delete;

  std::uint64_t sessionID() const { return sessionID_; }
  const std::vector<std::shared_ptr<OutputPulse>>& allOutputPulses() const { return allOutputPulses_; }
  const std::shared_ptr<PreviewOutputPulse>& previewOutputPulse() const { return previewOutputPulse_; }
  // The DMX pulse of a universe; none without one.
  std::shared_ptr<DMXUniverseOutputPulse> dmxPulse(const platform::UUID& universeID) const;

  bool shouldOutputZeroes() const { return shouldOutputZeroes_.load(); }
  void setShouldOutputZeroes(bool value) { shouldOutputZeroes_.store(value); }
  bool allFixtureStatesAreInitialized() const { return allFixtureStatesAreInitialized_.load(); }
  void setAllFixtureStatesAreInitialized(bool value) { allFixtureStatesAreInitialized_.store(value); }

  // Frames whose next-frame mix was skipped because the previous one still ran.
  std::uint64_t droppedFrameCount() const { return droppedFrames_.load(); }
  // The rates of the timers, slowest first (after start).
  std::vector<double> timerRates() const;

  // Builds the timers on the first call and starts them.
  void start(const std::shared_ptr<OutputSession>& session);
  // Cancels every timer and waits until all frame work has finished.
  void stop();

  // Mixing queue: sequences, then fades and the master intensities, of the
  // document's output (and in blind mode preview) source.
  void advanceSequencesAndFades(OutputSession& session, double time);

 private:
  struct Timer;
  void tick(Timer& timer, const std::shared_ptr<OutputSession>& session);
  void runFrameCycle(const std::shared_ptr<OutputSession>& session, Timer& timer, std::size_t index,
                     double presentationTime);

  std::uint64_t sessionID_;
  std::vector<std::shared_ptr<OutputPulse>> allOutputPulses_;
  std::shared_ptr<PreviewOutputPulse> previewOutputPulse_;
  std::atomic<bool> allFixtureStatesAreInitialized_{false};
  std::atomic<bool> shouldOutputZeroes_{false};
  std::atomic<std::uint64_t> droppedFrames_{0};
  platform::Group pendingWorkGroup_;
  std::unordered_map<platform::UUID, std::shared_ptr<OutputPulse>> outputPulsesByUniverseUUID_;
  std::vector<std::unique_ptr<Timer>> timers_;
  bool timersBuilt_ = false;
};

}  // namespace tarnovel
