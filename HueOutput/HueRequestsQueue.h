#pragma once

// The send loop of one bridge. It keeps at most one pending request per
// address (a newer request folds its set values into the pending one, which
// keeps its place) and sends the pending requests one at a time, in the
// order their addresses became pending, as PUTs through the bridge's
// connection. After each answer it pauses: 1 s after a group request, 40 ms
// for each state property a light request sets. Nothing is retried; every
// outcome goes to the Hue log (successes only with "LogHueRequests" on, a
// setting each queue reads once, at its first send).
//
// The loop runs on a serial executor of its own ("…hue-send-loop.<bridge
// ID>") and waits on its scheduler's clock, so tests drive the pauses on
// virtual time. submit() may be called from any thread and never blocks.

#include "HueOutput/HueError.h"
#include "HueOutput/values/HueRequest.h"
#include "platform/dispatch/SerialExecutor.h"

#include <memory>
#include <optional>
#include <vector>

namespace tarnovel {

class HueConnection;
class HueEnvironment;

class HueRequestsQueue : public std::enable_shared_from_this<HueRequestsQueue> {
 public:
  static std::shared_ptr<HueRequestsQueue> make(std::shared_ptr<HueConnection> connection,
                                                std::shared_ptr<const HueEnvironment> environment);

  void submit(HueRequest request);
  // Ends the loop: a send in flight still finishes (log line and pause
  // included); pending requests are dropped, later ones ignored.
  void stopSendLoop();

 private:
  HueRequestsQueue(std::shared_ptr<HueConnection> connection,
                   std::shared_ptr<const HueEnvironment> environment);
  void enqueue(HueRequest request);
  void sendNext();
  void sent(const HueRequest& request, const HueError* failure);

  std::shared_ptr<HueConnection> connection_;
  std::shared_ptr<const HueEnvironment> environment_;
  platform::SerialExecutor executor_;
  // On the executor only:
  std::vector<HueRequest> pending_;
  bool sending_ = false;
  bool stopped_ = false;
  std::optional<bool> shouldLogRequests_;
};

}  // namespace tarnovel
