#include "app/excon/midi/MIDIClockReceiver.h"

#include "app/excon/midi/MIDICenter.h"
#include "app/excon/midi/MIDILayer.h"
#include "app/playback/BeatClock.h"
#include "app/playback/BeatIntake.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/TimerSource.h"

namespace tarnovel {

using platform::MIDIStatus;

MIDIClockReceiver& MIDIClockReceiver::shared() {
  return MIDILayer::shared()->clockReceiver();
}

MIDIClockReceiver::MIDIClockReceiver(MIDILayer& layer) : layer_(layer) {}

MIDIClockReceiver::~MIDIClockReceiver() {
  cancelWatchdog();
}

void MIDIClockReceiver::receive(const platform::MIDICommand& command) {
  auto& scheduler = layer_.scheduler();
  const platform::HostTime time = command.timestamp() != 0 ? command.timestamp() : scheduler.now();
  BeatClock* clock = layer_.beatClock().get();
  switch (command.status()) {
    case MIDIStatus::timingClock:
      if (clock) clock->intake().receiveClockTick(time);
      lastTickArrival_ = scheduler.now();
      if (!layer_.center().isReceivingClock()) layer_.center().setIsReceivingClock(true);
      if (!watchdog_) startWatchdog();
      return;
    case MIDIStatus::start:
    case MIDIStatus::continueClock:
      if (clock) clock->intake().startExternalTicks();
      return;
    case MIDIStatus::stop:
      if (clock) clock->intake().receiveClockStop(time);
      return;
    default:
      return;
  }
}

void MIDIClockReceiver::startWatchdog() {
  watchdog_ = platform::TimerSource::make(layer_.inputQueue());
  watchdog_->scheduleRepeating(layer_.scheduler().now() + kWatchdogInterval, kWatchdogInterval);
  watchdog_->setEventHandler([this] {
    if (layer_.scheduler().now() - lastTickArrival_ < kClockTimeout) return;
    cancelWatchdog();
    layer_.center().setIsReceivingClock(false);
  });
  watchdog_->activate();
}

void MIDIClockReceiver::cancelWatchdog() {
  if (!watchdog_) return;
  watchdog_->cancel();
  watchdog_.reset();
}

void MIDIClockReceiver::stopReceivingClock() {
  std::weak_ptr<MIDILayer> layer = layer_.weak_from_this();
  layer_.inputQueue()->async([layer] {
    auto strong = layer.lock();
    if (!strong) return;
    strong->clockReceiver().cancelWatchdog();
    strong->center().setIsReceivingClock(false);
  });
}

}  // namespace tarnovel
