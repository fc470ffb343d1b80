#pragma once

// A running output engine for tests and benchmarks: a virtual scheduler,
// the engine's controllers and session service installed over the
// document model's stand-ins, a sink that keeps the last DMX frame of each
// universe, and a project patched with RGB PARs.
//
//   test::OutputRig rig;
//   rig.patch({{1, 40, 2}, {2, 25, 1}});              // universe index, rate, PARs
//   auto look = rig.playLook(1.0, ComponentColor::rgb(1, 0, 0));
//   rig.raiseSystemMaster();
//   rig.advanceBy(0.5);
//   rig.sink->lastFrame(1);                           // 512 bytes

#include "app/document/tests/support/DocumentTestSupport.h"
#include "app/engine/OutputControllers.h"
#include "app/engine/OutputEngine.h"
#include "app/engine/OutputSession.h"
#include "app/engine/PresetMixerSource.h"
#include "app/playback/tests/support/PlaybackTestSupport.h"
#include "platform/dispatch/Scheduler.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tarnovel::test {

// Keeps the last frame and the number of frames of each universe. Once a
// universe has been seen, taking a frame allocates nothing.
class CapturingDMXSink final : public DMXFrameSink {
 public:
  void sendDMXFrame(const std::uint8_t* bytes, std::uint32_t length, std::int64_t universeIndex) override;
  std::optional<DMXFrame> lastFrame(std::int64_t universeIndex) const;
  std::size_t frameCount(std::int64_t universeIndex) const;
  // Frames handed over while a reset was under way (must stay 0).
  std::size_t framesDuringReset() const;
  void clear();

 private:
  struct Universe {
    DMXFrame last{};
    std::size_t count = 0;
  };
  mutable std::mutex mutex_;
  std::map<std::int64_t, Universe> universes_;
  std::size_t framesDuringReset_ = 0;
};

struct RigUniverse {
  std::int64_t index = 1;
  double refreshRate = 40;
  std::size_t pars = 1;
};

// The 4-channel mode of the RGB PAR: dimmer, red, green, blue.
inline constexpr std::int64_t kDimmerRGBMode = 1;
inline constexpr std::uint64_t kPARFootprint = 4;

struct OutputRig {
  OutputRig();
  // The engine hands its DMX frames to `engineSink` instead of `sink`.
  explicit OutputRig(std::shared_ptr<DMXFrameSink> engineSink);
  ~OutputRig();
  OutputRig(const OutputRig&) = delete;
  OutputRig& operator=(const OutputRig&) = delete;

  // Replaces the patch (inside a reset, as patching does): the PARs of a
  // universe sit back to back from address `firstAddress`.
  void patch(const std::vector<RigUniverse>& universes, std::uint64_t firstAddress = 0);
  // The same edit for an update closure of a reset the caller runs.
  void applyPatchWithinReset(const std::vector<RigUniverse>& universes, std::uint64_t firstAddress = 0);
  std::vector<UniversePatchingDescriptor> patchFor(const std::vector<RigUniverse>& universes,
                                                   std::uint64_t firstAddress) const;
  std::shared_ptr<OutputSession> session() const { return OutputSession::current(); }
  std::shared_ptr<DocumentOutputController> root(
      OutputDesignation designation = OutputDesignation::output) const;

  // A preset defining intensity and colour for every patched fixture,
  // played under the document's source of the designation at once.
  std::shared_ptr<PresetMixerSource> playLook(double intensity, ComponentColor color,
                                              OutputDesignation designation = OutputDesignation::output,
                                              MixerSourcePriority priority = {50, 0}, double fade = 0);
  std::shared_ptr<FakeStepPreset> makeLook(double intensity, ComponentColor color) const;
  void raiseSystemMaster();
  void advanceBy(double seconds);
  double now() const { return engine->wallNow(); }

  platform::VirtualScheduler scheduler;
  DocumentTestEnvironment environment;
  std::shared_ptr<CapturingDMXSink> sink = std::make_shared<CapturingDMXSink>();
  std::shared_ptr<OutputEngine> engine = OutputEngine::make(scheduler, sink);
  ScopedService<OutputControllerFactory> factory{std::make_shared<EngineOutputControllerFactory>(engine)};
  ScopedService<OutputSessionService> service{std::make_shared<OutputSessionManager>(engine)};
  std::shared_ptr<Document> document;
  std::vector<std::shared_ptr<FakeStepPreset>> looks;
};

// The dimmer and colour bytes a PAR shows.
struct PARBytes {
  std::uint8_t dimmer = 0, red = 0, green = 0, blue = 0;
  friend bool operator==(const PARBytes&, const PARBytes&) = default;
};
PARBytes parBytes(const DMXFrame& frame, std::uint64_t address);
void PrintTo(const PARBytes& bytes, std::ostream* os);

}  // namespace tarnovel::test
