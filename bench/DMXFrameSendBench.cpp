// Handing one DMX frame to the OLA client thread: the DMX pulse's cost per
// universe and frame on its output queue. The frame is copied into the
// universe's own buffer and the client thread is woken; nothing may be
// allocated, however many frames a slow client thread has not sent yet.
// Any allocation on the sending thread fails the benchmark.

#include "app/dmx/ZQDMXFrameSender.h"
#include "bench/support/OLAClientLoop.h"
#include "bench/support/ThreadAllocations.h"

#include <benchmark/benchmark.h>

#include <array>

namespace tarnovel {
namespace {

void BM_SendFrame(benchmark::State& state) {
  const auto universes = static_cast<std::int64_t>(state.range(0));
  ZQDMXFrameSender sender;
  bench::OLAClientLoop loop(sender);
  std::array<std::uint8_t, 512> frame{};
  // The first frame of each universe makes its buffer.
  for (std::int64_t universe = 1; universe <= universes; ++universe)
    sender.submit(frame.data(), 512, universe);

  const std::uint64_t before = bench::allocationsOnThisThread();
  std::int64_t universe = 1;
  for (auto _ : state) {
    frame[0] = static_cast<std::uint8_t>(universe);
    benchmark::DoNotOptimize(sender.submit(frame.data(), 512, universe));
    universe = universe == universes ? 1 : universe + 1;
  }
  const std::uint64_t allocations = bench::allocationsOnThisThread() - before;
  state.counters["allocations"] = static_cast<double>(allocations);
  if (allocations != 0) state.SkipWithError("sending a frame allocated memory");
  sender.detach();
}
BENCHMARK(BM_SendFrame)->Arg(1)->Arg(16);

}  // namespace
}  // namespace tarnovel
