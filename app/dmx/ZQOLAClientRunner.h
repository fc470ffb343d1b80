#pragma once

// The application's one connection to the OLA server and the thread every
// OLA client call is made on. Each start makes a new thread,
// "ZQClientThread", that connects and runs the OLA select-server loop until
// the client stops; other threads reach the connection only by queuing work
// with doOnClientThread. DMX input frames go to the delegate on the main queue.
//
//   runner->runOnPort(9011);   // "ZQOLAClientRunnerDidStartNotification" follows on the main queue
//   runner->doOnClientThread([client = runner->client()] { client->fetchPluginList(...); });
//   runner->terminate();       // "ZQOLAClientRunnerDidStopNotification" follows
//
// States: 0 stopped, 1 running, 2 starting, 3 stopping. Both notifications
// have the runner as sender and are posted on the main queue without waiting;
// the client thread never waits for the main thread.
//
// Threads: runOnPort and terminate on the main thread; doOnClientThread,
// state() and error() from any thread.

#include "app/dmx/WKClient.h"
#include "platform/core/Error.h"
#include "platform/dispatch/Scheduler.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tarnovel {

class ZQOLALog;
class ZQOLAClientRunner;

class ZQOLAClientRunnerDelegate {
 public:
  virtual ~ZQOLAClientRunnerDelegate() = default;
  // One DMX input frame (at most 512 bytes), on the main queue.
  virtual void clientRunnerReceivedData(ZQOLAClientRunner& runner, const std::vector<std::uint8_t>& data,
                                        std::int64_t universe) = 0;
};

inline constexpr const char* kZQOLAClientRunnerDidStartNotification = "ZQOLAClientRunnerDidStartNotification";
inline constexpr const char* kZQOLAClientRunnerDidStopNotification = "ZQOLAClientRunnerDidStopNotification";

class ZQOLAClientRunner final : public WKClientDelegate,
                                public std::enable_shared_from_this<ZQOLAClientRunner> {
 public:
  static std::shared_ptr<ZQOLAClientRunner> make(platform::Scheduler& scheduler, ZQOLALog& log);
  ~ZQOLAClientRunner() override;

  // From stopped: logs, moves to starting and starts the thread; true. Any
  // other state: false, nothing changes.
  bool runOnPort(std::uint16_t port);
  // From running or starting: moves to stopping and ends the loop; true.
  // Otherwise false.
  bool terminate();
  // Queues the block for the client thread; false (the block is dropped)
  // when no client loop exists.
  bool doOnClientThread(platform::Work block);
  // Waits up to the time for the thread to have ended (state 0), after which
  // it touches neither the log nor the client; true when it has. Answers at
  // once on the client thread itself, which cannot wait for its own end.
  bool waitUntilStopped(std::chrono::milliseconds timeout);

  std::int32_t state() const { return state_.load(); }
  std::uint16_t port() const { return port_; }
  const std::shared_ptr<WKClient>& client() const { return client_; }
  std::optional<platform::Error> error() const;
  void setDelegate(std::weak_ptr<ZQOLAClientRunnerDelegate> delegate);
  platform::Scheduler& scheduler() const { return scheduler_; }

  // WKClientDelegate, on the client thread.
  void clientReceivedDMX(WKClient& client, const WKDMXBuffer& buffer, const WKDMXMetadata& metadata) override;
  void clientSocketClosed(WKClient& client) override;

 private:
  ZQOLAClientRunner(platform::Scheduler& scheduler, ZQOLALog& log);
  void runClientThread();
  void finishStarting();
  void finishStopping(std::int64_t reason);
  void setState(std::int32_t state);
  void setError(std::optional<platform::Error> error);
  void post(const char* name);

  platform::Scheduler& scheduler_;
  ZQOLALog& log_;
  std::mutex stateLock_;  // "ZQOLAClientRunner": every change of state_
  std::atomic<std::int32_t> state_{0};
  std::condition_variable stateChanged_;  // with stateLock_
  std::atomic<std::thread::id> clientThread_;
  std::uint16_t port_ = 0;
  std::shared_ptr<WKClient> client_;
  mutable std::mutex fieldsMutex_;
  std::optional<platform::Error> error_;
  std::weak_ptr<ZQOLAClientRunnerDelegate> delegate_;
};

}  // namespace tarnovel
