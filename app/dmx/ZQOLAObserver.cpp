#include "app/dmx/ZQOLAObserver.h"

#include "app/dmx/ZQOLALog.h"
#include "platform/dispatch/Queue.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <algorithm>

namespace tarnovel {

ZQOLAObserver::ZQOLAObserver(platform::Scheduler& scheduler, ZQOLALog& log)
    : scheduler_(scheduler), log_(log) {}

ZQOLAObserver::Frame ZQOLAObserver::savedDataForUniverse(std::int64_t universe) const {
  auto found = savedUniverseData_.find(universe);
  return found == savedUniverseData_.end() ? Frame{} : found->second;
}

void ZQOLAObserver::enumerateDifferences(const Frame& oldData, const Frame& newData,
                                         const std::function<void(std::size_t index)>& block) {
  for (std::size_t index = 0; index < oldData.size(); ++index)
    if (oldData[index] != newData[index]) block(index);
}

void ZQOLAObserver::clientRunnerReceivedData(ZQOLAClientRunner&, const std::vector<std::uint8_t>& data,
                                             std::int64_t universe) {
  if (!platform::softAssert(data.size() <= 512, "Unexpected data length:", data.size())) return;
  Frame frame{};
  std::copy(data.begin(), data.end(), frame.begin());
  const Frame previous = savedDataForUniverse(universe);
  std::uint64_t changeIndex = 0;
  enumerateDifferences(previous, frame, [&](std::size_t channel) {
    handleChange(universe, channel, frame[channel], changeIndex++);
  });
  saveData(frame, universe);
}

void ZQOLAObserver::handleChange(std::int64_t universe, std::uint64_t channel, std::uint8_t value,
                                 std::uint64_t changeIndex) {
  if (auto handler = eventHandler_.lock()) handler->handleDMXEvent(universe, channel, value, changeIndex);
}

void ZQOLAObserver::startObservingUniverses(std::vector<std::int64_t> universes,
                                            std::move_only_function<void()> completion) {
  if (busy_) {
    platform::Logger::main().error("Cannot register interest in universes: Still busy with previous task.");
    if (completion) completion();
    return;
  }
  busy_ = true;
  runRegistration(true, std::move(universes), [this, completion = std::move(completion)]() mutable {
    busy_ = false;
    if (completion) completion();
  });
}

void ZQOLAObserver::stopObservingUniverses(std::vector<std::int64_t> universes,
                                           std::move_only_function<void()> completion) {
  runRegistration(false, std::move(universes), std::move(completion));
}

void ZQOLAObserver::runRegistration(bool registering, std::vector<std::int64_t> universes,
                                    std::move_only_function<void()> completion) {
  auto runner = clientRunner_.lock();
  // The completion is shared between the queued block and this frame: the
  // block may be dropped unrun when the loop ends first.
  auto pending = std::make_shared<std::move_only_function<void()>>(std::move(completion));
  auto finishOnMain = [this, pending] {
    scheduler_.mainQueue()->async([pending] {
      if (*pending) std::exchange(*pending, nullptr)();
    });
  };
  auto queued = runner && runner->doOnClientThread([this, registering, universes = std::move(universes),
                                                    client = runner->client(), finishOnMain]() mutable {
    log_.appendLiteral("");
    log_.appendLiteral(registering ? "Registering interest in universes:"
                                   : "Unregistering interest in universes:");
    // One after another: each request starts when the previous has answered.
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    auto list = std::make_shared<std::vector<std::int64_t>>(std::move(universes));
    *next = [this, registering, list, client, finishOnMain, next](std::size_t index) {
      if (index >= list->size()) {
        finishOnMain();
        *next = nullptr;  // ends the cycle through the captured pointer
        return;
      }
      const std::int64_t universe = (*list)[index];
      log_.append("  <U{}> ", universe);
      auto answered = [this, registering, universe, next, index](const WKResult& result) {
        if (!result.success) {
          const std::string text = result.errorString.value_or("");
          if (registering) {
            platform::Logger::main().error("Error while registering interest in universe {}: {}", universe,
                                           text);
            log_.append("Error while registering interest in universe {}: {}", universe, text);
          } else {
            platform::Logger::main().error("Error while unregistering interest in universe {}: {}", universe,
                                           text);
            log_.append("Error while unregistering interest in universe {}: {}", universe, text);
          }
        }
        if (*next) (*next)(index + 1);
      };
      if (registering)
        client->registerUniverse(static_cast<std::uint32_t>(universe), answered);
      else
        client->unregisterUniverse(static_cast<std::uint32_t>(universe), answered);
    };
    (*next)(0);
  });
  if (!queued) {
    if (*pending) std::exchange(*pending, nullptr)();
  }
}

}  // namespace tarnovel
