#pragma once

// The OLA select server that runs the OLA client thread's loop: started on
// the client socket, run and ended on that thread; blocks queued onto it from
// any thread; repeating timeouts.
//
// The OLA object lives as long as anyone holds it: the loop while it runs,
// and a caller of executeBlock for the length of its call, so stop() from
// inside a callback never pulls the loop out from under itself.
//
// Threads: executeBlock and terminate from any thread; the rest on the loop's
// thread (the OLA client thread).

#include "platform/dispatch/Scheduler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace ola::io {
class ConnectedDescriptor;
class SelectServer;
class ReadFileDescriptor;
}  // namespace ola::io

namespace tarnovel {

class WKSelectServer {
 public:
  using TimeoutHandle = std::uintptr_t;  // 0: none

  WKSelectServer();
  ~WKSelectServer();
  WKSelectServer(const WKSelectServer&) = delete;
  WKSelectServer& operator=(const WKSelectServer&) = delete;

  // Makes the OLA select server and adds the socket as a read descriptor it
  // does not delete. False when one exists already or OLA refuses the socket.
  bool startWithSocket(ola::io::ConnectedDescriptor* socket);
  // Runs the loop on the calling thread until terminated.
  void run();
  void terminate();
  // Ends the loop and lets go of the select server; later calls find none.
  void stop();
  bool isRunning() const;

  // Queues the block on the loop (run in order, on a later turn). False, and
  // the block never runs, when there is no select server. An empty block is
  // a programming error that is logged.
  bool executeBlock(platform::Work block);

  // A repeating timeout: the interval's whole seconds and microseconds; the
  // block answers whether to keep going. 0 without a select server.
  TimeoutHandle registerRepeatingTimeout(double interval, std::function<bool()> block);
  void unregisterTimeout(TimeoutHandle handle);

  // A read descriptor of ours (the frame sender's wake-up); loop thread only.
  bool addReadDescriptor(ola::io::ReadFileDescriptor* descriptor);
  void removeReadDescriptor(ola::io::ReadFileDescriptor* descriptor);

  // The OLA select server, for the client that runs on it; null when none.
  std::shared_ptr<ola::io::SelectServer> olaSelectServer() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<ola::io::SelectServer> selectServer_;
};

}  // namespace tarnovel
