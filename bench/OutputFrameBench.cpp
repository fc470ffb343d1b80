// The whole frame cycle of the output session for 1, 16, 64 and 256
// universes of 170 RGB PARs (4 channels each), with a crossfade between two
// stored looks running under every document: per frame the slowest timer's
// advance of sequences and fades, then per universe the copy of the last
// mix into the real, locked fixture states, the DMX frame's generation and
// hand-over, and the mix of the next frame. Reported as ns per output
// channel per frame ("ns_per_channel") and as CPU seconds per second of
// output at 40 Hz ("cpu_per_output_second").
//
// A session holds at most 31 universes, so larger rigs run as several
// documents side by side, each with its own session; documents of four
// universes keep the set-up short (the model's stage stand-in matches stage
// items per fixture against every other). The queue hops
// between the steps are the dispatch layer's and are measured by its own
// benchmarks; here the steps run back to back on one thread.

#include "app/document/Document.h"
#include "app/engine/tests/support/OutputTestSupport.h"
#include "bench/support/FrameCycle.h"

#include <benchmark/benchmark.h>

namespace tarnovel {
namespace {

constexpr std::size_t kFixturesPerUniverse = 170;
constexpr std::size_t kUniversesPerSession = 4;
constexpr double kFramesPerSecond = 40;

struct OutputShow {
  test::OutputRig rig;
  std::vector<std::shared_ptr<Document>> documents;
  std::vector<std::shared_ptr<OutputSession>> sessions;
  std::size_t channels = 0;

  explicit OutputShow(std::size_t universes) {
    for (std::size_t done = 0; done < universes; done += kUniversesPerSession) {
      std::vector<test::RigUniverse> patch;
      for (std::size_t u = 0; u < std::min(kUniversesPerSession, universes - done); ++u)
        patch.push_back({static_cast<std::int64_t>(u + 1), kFramesPerSecond, kFixturesPerUniverse});
      rig.document = Document::makeNewProject();
      rig.patch(patch);
      rig.playLook(1.0, ComponentColor::rgb(1, 0.5, 0));
      rig.playLook(0.3, ComponentColor::rgb(0, 0.2, 1), OutputDesignation::output, {50, 1}, 1e6);
      rig.raiseSystemMaster();
      documents.push_back(rig.document);
      sessions.push_back(rig.session());
      channels += patch.size() * kFixturesPerUniverse * test::kPARFootprint;
    }
    // The timers stand still from here on; the frames run by hand.
    OutputSession::freezeOutput();
    rig.scheduler.runUntilIdle();
  }

  void frame(double t) { bench::runFrameCycle(sessions, t); }
};

void BM_OutputFrameCycleWithCrossfade(benchmark::State& run) {
  OutputShow show(static_cast<std::size_t>(run.range(0)));
  double t = show.rig.now();
  show.frame(t);  // the first frame lays out the outputs
  for (auto _ : run) {
    t += 1 / kFramesPerSecond;
    show.frame(t);
  }
  const auto channels = static_cast<double>(show.channels);
  run.counters["ns_per_channel"] = benchmark::Counter(
      channels * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  run.counters["cpu_per_output_second"] = benchmark::Counter(
      1 / kFramesPerSecond, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  run.counters["channels"] = channels;
}
BENCHMARK(BM_OutputFrameCycleWithCrossfade)
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->Arg(256)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarnovel
