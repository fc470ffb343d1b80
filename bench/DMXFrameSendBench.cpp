// Handing one DMX frame to the OLA client thread: the DMX pulse's cost per
// universe and frame on its output queue. The frame is copied into the
// universe's own buffer and the client thread is woken; nothing may be
// allocated, however many frames a slow client thread has not sent yet.
// Any allocation on the sending thread fails the benchmark.

#include "app/dmx/WKClient.h"
#include "app/dmx/WKSelectServer.h"
#include "app/dmx/ZQDMXFrameSender.h"

#include <benchmark/benchmark.h>

#include <ola/io/Descriptor.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

thread_local std::uint64_t allocationsOnThisThread = 0;

}  // namespace

void* operator new(std::size_t size) {
  ++allocationsOnThisThread;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}

namespace tarnovel {
namespace {

// A client loop with nothing on the other end: the sends cost the client
// thread nothing, so the benchmark measures the hand-over alone.
struct ClientLoop {
  ola::io::PipeDescriptor pipe;
  std::shared_ptr<WKSelectServer> selectServer = std::make_shared<WKSelectServer>();
  std::shared_ptr<WKClient> client = std::make_shared<WKClient>();
  std::thread thread;
  ClientLoop(ZQDMXFrameSender& sender) {
    pipe.Init();
    selectServer->startWithSocket(&pipe);
    std::atomic<bool> attached{false};
    selectServer->executeBlock([&] { attached = sender.attach(selectServer, client); });
    thread = std::thread([this] { selectServer->run(); });
    while (!attached) std::this_thread::yield();
  }
  ~ClientLoop() {
    selectServer->stop();
    thread.join();
  }
};

void BM_SendFrame(benchmark::State& state) {
  const auto universes = static_cast<std::int64_t>(state.range(0));
  ZQDMXFrameSender sender;
  ClientLoop loop(sender);
  std::array<std::uint8_t, 512> frame{};
  // The first frame of each universe makes its buffer.
  for (std::int64_t universe = 1; universe <= universes; ++universe)
    sender.submit(frame.data(), 512, universe);

  const std::uint64_t before = allocationsOnThisThread;
  std::int64_t universe = 1;
  for (auto _ : state) {
    frame[0] = static_cast<std::uint8_t>(universe);
    benchmark::DoNotOptimize(sender.submit(frame.data(), 512, universe));
    universe = universe == universes ? 1 : universe + 1;
  }
  const std::uint64_t allocations = allocationsOnThisThread - before;
  state.counters["allocations"] = static_cast<double>(allocations);
  if (allocations != 0) state.SkipWithError("sending a frame allocated memory");
  sender.detach();
}
BENCHMARK(BM_SendFrame)->Arg(1)->Arg(16);

}  // namespace
}  // namespace tarnovel
