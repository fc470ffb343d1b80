// The show as a user runs it: a live page's cuelist crossfading between two
// cues of full-rig looks, for 1, 16, 64 and 256 universes of 170 RGB PARs
// (4 channels each), through the whole frame cycle: per frame the slowest
// timer's advance of sequences and fades (the cuelist's runner among them),
// then per universe the copy of the last mix into the fixture states, the
// DMX frame's generation, its hand-over into the OLA client's per-universe
// buffer (a client loop runs with nothing on the other end), and the mix of
// the next frame. Reported as ns of CPU per output channel per frame
// ("ns_per_channel"), CPU seconds per second of show at 40 Hz
// ("cpu_per_output_second") and the allocations the frame thread made over
// the run and per frame ("allocations", "allocations_per_frame"; the client
// thread's sends are not counted): a steady state allocates nothing per
// frame, so the total stays the same however many frames run.
//
// A session holds at most 31 universes, so larger rigs run as several
// documents side by side, each with its own session and cuelist, four
// universes to a document as in the frame cycle's own benchmark. The queue
// hops between the steps are the dispatch layer's and are measured by its
// own benchmarks; here the steps run back to back on one thread.

#include "app/dmx/ZQDMXFrameSender.h"
#include "app/document/Document.h"
#include "app/document/LiveArea.h"
#include "app/document/PresetList.h"
#include "app/document/ZQCuelistNode.h"
#include "app/engine/CuelistOutputController.h"
#include "app/engine/tests/support/OutputTestSupport.h"
#include "app/live/ControlPanel.h"
#include "app/live/CpanCuelist.h"
#include "app/playback/Cue.h"
#include "app/playback/CuelistRunState.h"
#include "app/playback/CuelistRunner.h"
#include "app/playback/Preset.h"
#include "app/playback/ProgressStoreInterface.h"
#include "bench/support/FrameCycle.h"
#include "bench/support/OLAClientLoop.h"
#include "bench/support/ThreadAllocations.h"

#include <benchmark/benchmark.h>

#include <atomic>

namespace tarnovel {
namespace {

constexpr std::size_t kFixturesPerUniverse = 170;
constexpr std::size_t kUniversesPerSession = 4;
constexpr double kFramesPerSecond = 40;
// Long enough that the crossfade never ends while the benchmark runs.
constexpr double kCrossfade = 1e6;

// The engine's DMX frames go to the OLA client's frame sender, whose client
// loop runs on its own thread with nothing on the other end.
class OLAHandOver final : public DMXFrameSink {
 public:
  ~OLAHandOver() override { sender_.detach(); }
  void sendDMXFrame(const std::uint8_t* bytes, std::uint32_t length, std::int64_t universeIndex) override {
    if (!sender_.submit(bytes, length, universeIndex)) dropped.fetch_add(1, std::memory_order_relaxed);
  }
  std::atomic<std::uint64_t> dropped{0};

 private:
  ZQDMXFrameSender sender_;
  bench::OLAClientLoop loop_{sender_};
};

class BenchProgressStores final : public ProgressStoreFactory {
 public:
  std::shared_ptr<ProgressStoreInterface> makeProgressStore() override {
    return std::make_shared<test::FakeProgressStore>();
  }
  std::shared_ptr<ProgressStoreInterface> makeProgressStoreSharingContainers(
      const ProgressStoreInterface& other) override {
    return std::make_shared<test::FakeProgressStore>(static_cast<const test::FakeProgressStore&>(other));
  }
};

struct Show {
  std::shared_ptr<OLAHandOver> handOver = std::make_shared<OLAHandOver>();
  test::OutputRig rig{handOver};
  ScopedService<ProgressStoreFactory> stores{std::make_shared<BenchProgressStores>()};
  std::vector<std::shared_ptr<Document>> documents;
  std::vector<std::shared_ptr<OutputSession>> sessions;
  std::vector<std::shared_ptr<Cue>> cues;
  std::size_t channels = 0;

  explicit Show(std::size_t universes) {
    registerLiveArchivedClasses();
    for (std::size_t done = 0; done < universes; done += kUniversesPerSession) {
      std::vector<test::RigUniverse> patch;
      for (std::size_t u = 0; u < std::min(kUniversesPerSession, universes - done); ++u)
        patch.push_back({static_cast<std::int64_t>(done + u + 1), kFramesPerSecond, kFixturesPerUniverse});
      rig.document = Document::makeNewProject();
      rig.patch(patch);
      playCuelist();
      rig.raiseSystemMaster();
      documents.push_back(rig.document);
      sessions.push_back(rig.session());
      channels += patch.size() * kFixturesPerUniverse * test::kPARFootprint;
    }
    // The timers stand still from here on; the frames run by hand.
    OutputSession::freezeOutput();
    rig.scheduler.runUntilIdle();
  }
  ~Show() {
    OutputSession::tearDown();
    // Cues hold their controllers, and undo actions the cues they changed:
    // everything made on the rig's scheduler goes before the scheduler.
    for (const auto& cue : cues) cue->setContents({});
    for (const auto& document : documents) {
      document->undoManager()->removeAllActions();
      document->liveArea()->setControlPanels({});
    }
    cues.clear();
    sessions.clear();
    documents.clear();
    rig.document.reset();
    rig.scheduler.runUntilIdle();
  }

  // A page with a cuelist of two full-rig looks: GO, then GO again into a
  // crossfade that lasts the whole run.
  void playCuelist() {
    auto page = ControlPanel::make();
    page->setName("Show");
    rig.document->liveArea()->setControlPanels({page});
    rig.document->liveArea()->selectControlPanel(page, rig.now(), 0);
    auto widget = CpanCuelist::make();
    widget->setRect({{0, 200}, {200, 200}});
    page->canvas()->addItem(widget);
    for (auto [name, color] :
         {std::pair{"Amber", ComponentColor::rgb(1, 0.5, 0)}, {"Blue", ComponentColor::rgb(0, 0.2, 1)}}) {
      auto look = Preset::make();
      look->setName(name);
      look->setContentStore(*rig.makeLook(1.0, color), nullptr);
      auto presets = rig.document->presetList()->rootPresetGroup();
      presets->insertChildNode(look, presets->childNodes().size());
      auto cue = Cue::make();
      cue->setName(name);
      cue->setFadeDuration(kCrossfade);
      cue->setHoldDuration(-1);
      cue->setContents({look});
      auto node = ZQTreeNode::make<ZQCueNode>();
      node->setCue(cue);
      auto root = widget->rootCueGroup();
      root->insertChildNode(node, root->childNodes().size());
      cues.push_back(cue);
    }
    auto controller = std::dynamic_pointer_cast<CpanCuelistController>(widget->controllerForOutput());
    if (!controller) throw std::runtime_error("the cuelist has no output controller");
    controller->runState()->go(rig.now());
    rig.advanceBy(0.1);
    controller->runner()->goForward(std::nullopt, rig.now());
    rig.advanceBy(0.1);
  }

  void frame(double t) { bench::runFrameCycle(sessions, t); }
};

void BM_ShowCuelistCrossfade(benchmark::State& run) {
  Show show(static_cast<std::size_t>(run.range(0)));
  double t = show.rig.now();
  show.frame(t);  // the first frame lays out the outputs and the client's buffers
  show.handOver->dropped = 0;
  const std::uint64_t before = bench::allocationsOnThisThread();
  for (auto _ : run) {
    t += 1 / kFramesPerSecond;
    show.frame(t);
  }
  const auto allocations = static_cast<double>(bench::allocationsOnThisThread() - before);
  if (show.handOver->dropped != 0) run.SkipWithError("frames were dropped instead of handed over");
  const auto channels = static_cast<double>(show.channels);
  run.counters["ns_per_channel"] = benchmark::Counter(
      channels * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  run.counters["cpu_per_output_second"] = benchmark::Counter(
      1 / kFramesPerSecond, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  run.counters["channels"] = channels;
  run.counters["allocations"] = allocations;
  run.counters["allocations_per_frame"] = allocations / static_cast<double>(run.iterations());
}
BENCHMARK(BM_ShowCuelistCrossfade)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarnovel
