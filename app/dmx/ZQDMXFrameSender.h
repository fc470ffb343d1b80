#pragma once

// The frame path from the output engine's DMX pulses to the OLA client
// thread. Each universe has one pending frame in a buffer made once, when
// its first frame arrives; a newer frame replaces a pending one (the latest
// wins), so frames never queue without bound when the client thread falls
// behind, and handing over a frame allocates nothing: the bytes are copied
// into the universe's buffer and the client thread is woken through an
// eventfd when the universe had nothing pending.
//
//   sender.submit(frame.data(), 512, universe);   // any thread; returns at once
//
// Frames submitted while no client loop is attached are dropped.
//
// Threads: submit from any thread (it takes the universe's lock for the copy
// only); attach, detach and the sends run on the OLA client thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace ola {
class DmxBuffer;
namespace io {
class UnmanagedFileDescriptor;
}
}  // namespace ola

namespace tarnovel {

class WKClient;
class WKSelectServer;

class ZQDMXFrameSender {
 public:
  ZQDMXFrameSender();
  ~ZQDMXFrameSender();
  ZQDMXFrameSender(const ZQDMXFrameSender&) = delete;
  ZQDMXFrameSender& operator=(const ZQDMXFrameSender&) = delete;

  // Takes the frame for the universe (at most 512 bytes are kept: a DMX
  // universe holds no more). False when dropped because nothing is attached.
  bool submit(const std::uint8_t* data, std::uint32_t length, std::int64_t universe);

  // On the client thread, once its loop runs: frames go to this client.
  bool attach(const std::shared_ptr<WKSelectServer>& selectServer, const std::shared_ptr<WKClient>& client);
  // Stops taking frames; frames pending are dropped.
  void detach();
  bool isAttached() const { return attached_.load(std::memory_order_acquire); }

  // Frames handed to the client so far (for tests and diagnostics).
  std::uint64_t framesSent() const { return framesSent_.load(std::memory_order_relaxed); }

 private:
  struct Slot;
  Slot* slotForUniverse(std::int64_t universe);
  void sendPendingFrames();

  int eventDescriptor_ = -1;
  std::unique_ptr<ola::io::UnmanagedFileDescriptor> wakeDescriptor_;
  std::atomic<bool> attached_{false};
  std::atomic<std::uint64_t> framesSent_{0};
  std::mutex slotsMutex_;                                 // the map only; each slot has its own lock
  std::map<std::int64_t, std::unique_ptr<Slot>> slots_;   // never erased: slots stay put
  std::vector<std::pair<std::int64_t, Slot*>> sendList_;  // client thread only
  std::mutex clientMutex_;
  std::weak_ptr<WKSelectServer> selectServer_;
  std::weak_ptr<WKClient> client_;
};

}  // namespace tarnovel
