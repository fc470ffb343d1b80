#pragma once

// DMX input: registers our interest in the input universes with the OLA
// server, compares every frame the server sends with the universe's previous
// frame, and reports each changed channel, one event per channel, to
// external control (the DMX triggers).
//
//   observer->startObservingUniverses({1, 2}, [] { ... });  // completion on the main queue
//
// A universe that has not delivered a frame compares against 512 zeros; a
// short frame is extended with zeros, so a channel the new frame leaves out
// reports 0.
//
// Threads: registration runs on the OLA client thread; completions, frames
// and the events on the main thread.

#include "app/dmx/ZQOLAClientRunner.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tarnovel {

class ZQOLALog;

// Where DMX input changes go: external control's DMX-event entry (the
// application interface's handleDMXEvent), which stamps the change with the
// time and handles it asynchronously.
class DMXInputEventHandler {
 public:
  virtual ~DMXInputEventHandler() = default;
  virtual void handleDMXEvent(std::int64_t universe, std::uint64_t channel, std::uint8_t value,
                              std::uint64_t changeIndex) = 0;
};

class ZQOLAObserver final : public ZQOLAClientRunnerDelegate {
 public:
  using Frame = std::array<std::uint8_t, 512>;

  ZQOLAObserver(platform::Scheduler& scheduler, ZQOLALog& log);

  void setClientRunner(std::weak_ptr<ZQOLAClientRunner> clientRunner) {
    clientRunner_ = std::move(clientRunner);
  }
  void setEventHandler(std::weak_ptr<DMXInputEventHandler> handler) { eventHandler_ = std::move(handler); }

  void startObservingUniverses(std::vector<std::int64_t> universes,
                               std::move_only_function<void()> completion);
  void stopObservingUniverses(std::vector<std::int64_t> universes,
                              std::move_only_function<void()> completion);

  void clientRunnerReceivedData(ZQOLAClientRunner& runner, const std::vector<std::uint8_t>& data,
                                std::int64_t universe) override;

  Frame savedDataForUniverse(std::int64_t universe) const;
  void saveData(const Frame& data, std::int64_t universe) { savedUniverseData_[universe] = data; }
  static void enumerateDifferences(const Frame& oldData, const Frame& newData,
                                   const std::function<void(std::size_t index)>& block);
  bool isBusy() const { return busy_; }
  // The client stopped: a registration cut off with it will never complete.
  void clientDidStop() { busy_ = false; }

 private:
  void handleChange(std::int64_t universe, std::uint64_t channel, std::uint8_t value,
                    std::uint64_t changeIndex);
  void runRegistration(bool registering, std::vector<std::int64_t> universes,
                       std::move_only_function<void()> completion);

  platform::Scheduler& scheduler_;
  ZQOLALog& log_;
  std::map<std::int64_t, Frame> savedUniverseData_;
  bool busy_ = false;
  std::weak_ptr<ZQOLAClientRunner> clientRunner_;
  std::weak_ptr<DMXInputEventHandler> eventHandler_;
};

}  // namespace tarnovel
