#pragma once

// The output pulse of a Hue bridge's universe. Ten times a second it turns
// the output states of the tree's enabled lights into light requests and
// hands them, as one batch, to the universe's bridge, whose optimiser groups
// them and whose send loop delivers them. Building and handing over a batch
// runs as a task of its own, so a slow bridge never holds up the frame
// cycle. Closing hands over one final request per light (off) and stops the
// pulse's batches for the rest of its session.
//
//   ScopedService<HueOutputPulseFactory> hue(std::make_shared<EngineHuePulseFactory>(engine));
//   // every session's pulses manager now makes one pulse per Hue tree with enabled lights
//   pulse->close();   // mixing queue, as the output curtain does
//
// Threads: outputFrame runs on the frame cycle's global queue and returns at
// once; the batches are built and handed over on the pulse's own serial
// queue, so they reach the bridge in frame order and the final requests come
// after the last batch. The closed flag is written on the mixing queue and
// read by the frame cycle, hence atomic.

#include "app/engine/OutputEngine.h"
#include "app/engine/OutputPulses.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarnovel {

class FixtureState;
class HueBridge;
class HueFixtureSpec;
class HueUniverse;

class HueUniverseOutputPulse final : public OutputPulse,
                                     public std::enable_shared_from_this<HueUniverseOutputPulse> {
  struct PassKey {};

 public:
  static constexpr double kRefreshRate = 10.0;

  // None when the tree has no enabled light. A tree of another kind of
  // universe, or a light without a Hue fixture spec, stops the program.
  static std::shared_ptr<HueUniverseOutputPulse> make(const MixingTree& tree, platform::Scheduler& scheduler);
  HueUniverseOutputPulse(PassKey, std::shared_ptr<HueUniverse> universe, MixingTree tree,
                         platform::Scheduler& scheduler);

  const std::shared_ptr<HueUniverse>& universe() const { return universe_; }
  double refreshRate() const override { return kRefreshRate; }
  std::string debugDescription() const override;
  void outputFrame(OutputSession& session, Completion completion) override;

  // The final hand-over: for a universe with a bridge, one closing request
  // per enabled light goes to it, and no batch follows. Without a bridge
  // nothing changes.
  void close();
  bool isClosed() const { return isClosed_.load(); }

 private:
  void submitFrame(const std::shared_ptr<HueBridge>& bridge);
  void submitClosingRequests(const std::shared_ptr<HueBridge>& bridge);

  std::shared_ptr<HueUniverse> universe_;
  std::shared_ptr<platform::Queue> submissionQueue_;
  std::atomic<bool> isClosed_{false};
  std::vector<std::pair<std::shared_ptr<const HueFixtureSpec>, std::shared_ptr<FixtureState>>> lights_;
};

// The engine's maker of Hue pulses, installed in the pulses manager's slot.
class EngineHuePulseFactory final : public HueOutputPulseFactory {
 public:
  explicit EngineHuePulseFactory(std::shared_ptr<OutputEngine> engine) : engine_(std::move(engine)) {}
  std::shared_ptr<OutputPulse> makeHuePulse(const MixingTree& tree) override;

 private:
  std::shared_ptr<OutputEngine> engine_;
};

}  // namespace tarnovel
