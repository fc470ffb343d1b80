#include "app/engine/OutputEngine.h"

#include "platform/log/Assert.h"

namespace tarnovel {

bool isOnMixingQueue() {
  return platform::Queue::currentSpecificEquals(kMixingQueueKey, kMixingQueueIdentifierValue);
}

void assertOnMixingQueue() {
  if (!isOnMixingQueue()) platform::fatal("This must run on the mixing queue.");
}

std::shared_ptr<OutputEngine> OutputEngine::make(platform::Scheduler& scheduler,
                                                 std::shared_ptr<DMXFrameSink> dmxSink) {
  return std::shared_ptr<OutputEngine>(new OutputEngine(scheduler, std::move(dmxSink)));
}

OutputEngine::OutputEngine(platform::Scheduler& scheduler, std::shared_ptr<DMXFrameSink> dmxSink)
    : scheduler_(scheduler),
      mixingQueue_(scheduler.makeSerialQueue(platform::queueLabel(".mixing"))),
      dmxOutputQueue_(scheduler.makeSerialQueue(platform::queueLabel(".dmx-output"))),
      globalQueue_(scheduler.globalQueue(platform::QoS::standard)),
      dmxSink_(std::move(dmxSink)) {
  mixingQueue_->setSpecific(kMixingQueueKey, std::string(kMixingQueueIdentifierValue));
  dmxOutputQueue_->setSpecific(kDMXOutputQueueKey, std::string(kDMXOutputQueueIdentifierValue));
}

double OutputEngine::wallNow() const {
  return scheduler_.wallNow().timeIntervalSinceReferenceDate;
}

std::shared_ptr<OutputResetHooks> outputResetHooks() {
  static const auto headless = std::make_shared<OutputResetHooks>();
  auto installed = ServiceSlot<OutputResetHooks>::current();
  return installed ? installed : headless;
}

}  // namespace tarnovel
