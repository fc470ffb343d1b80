#include "app/excon/midi/MIDILayer.h"

#include "app/dmx/ZQIOThreadRunner.h"
#include "app/excon/midi/ConnectedMIDIEndpointsManager.h"
#include "app/excon/midi/MIDICenter.h"
#include "app/excon/midi/MIDIClockReceiver.h"
#include "app/excon/midi/MIDIEndpointsManager.h"
#include "app/excon/midi/MIDISettingsInterface.h"
#include "app/playback/BeatClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Group.h"
#include "platform/dispatch/Queue.h"
#include "platform/log/Log.h"
#include "platform/midi/InMemoryMIDITransport.h"
#include "platform/midi/RtMidiTransport.h"
#include "platform/notify/NotificationCenter.h"

#include <mutex>

namespace tarnovel {

struct MIDILayer::Hooks {
  mutable std::mutex mutex;
  std::shared_ptr<MIDICommandHandler> commandHandler;
  std::shared_ptr<MIDIExconLog> exconLog;
  std::shared_ptr<const std::function<void()>> refresher;
};

namespace {

std::mutex sharedMutex;
std::shared_ptr<MIDILayer>& sharedSlot() {
  static std::shared_ptr<MIDILayer> layer;
  return layer;
}

}  // namespace

std::shared_ptr<MIDILayer> MIDILayer::make(Setup setup) {
  auto layer = std::make_shared<MIDILayer>(Token{}, std::move(setup));
  layer->start();
  return layer;
}

std::shared_ptr<MIDILayer> MIDILayer::shared() {
  std::lock_guard lock(sharedMutex);
  auto& layer = sharedSlot();
  if (!layer) layer = make({});
  return layer;
}

void MIDILayer::setShared(std::shared_ptr<MIDILayer> layer) {
  std::shared_ptr<MIDILayer> previous;
  std::lock_guard lock(sharedMutex);
  previous = std::exchange(sharedSlot(), std::move(layer));
}

MIDILayer::MIDILayer(Token, Setup setup)
    : scheduler_(setup.scheduler ? setup.scheduler : &platform::Scheduler::real()),
      notificationCenter_(setup.notificationCenter ? setup.notificationCenter
                                                   : &platform::NotificationCenter::defaultCenter()),
      defaults_(setup.defaults ? setup.defaults : &platform::Defaults::standard()),
      ioThread_(setup.ioThread ? setup.ioThread : &ZQIOThreadRunner::sharedInstance()),
      transport_(std::move(setup.transport)),
      beatClock_(std::move(setup.beatClock)),
      inputQueue_(
          scheduler_->makeSerialQueue(platform::queueLabel(".midi-input"), platform::QoS::userInteractive)),
      hooks_(std::make_unique<Hooks>()),
      center_(std::make_shared<MIDICenter>(*this)),
      settings_(std::make_unique<MIDISettingsInterface>(*this)),
      clockReceiver_(std::make_unique<MIDIClockReceiver>(*this)),
      connectedEndpointsManager_(std::make_unique<ConnectedMIDIEndpointsManager>(*this)),
      endpointsManager_(std::make_unique<MIDIEndpointsManager>(*this)) {}

void MIDILayer::start() {
  std::weak_ptr<MIDILayer> weak = weak_from_this();
  ioThread_->doOnIOThread([weak] {
    auto layer = weak.lock();
    if (!layer) return;
    if (!layer->transport_) {
      auto made = platform::RtMidiTransport::make(layer->ioThread_->runLoop());
      if (made) {
        layer->transport_ = std::move(*made);
      } else {
        platform::Logger::midi().notice("MIDI is not available ({}). Running without MIDI endpoints.",
                                        made.error().localizedDescription);
        layer->transport_ = std::make_shared<platform::InMemoryMIDITransport>(
            platform::InMemoryMIDITransport::Options{.supportsVirtualEndpoints = false});
      }
    }
    layer->endpointsManager_->start();
  });
}

MIDILayer::~MIDILayer() {
  // Close every connection where they live; no input arrives after this.
  auto teardown = [this] {
    endpointsManager_->stop();
    transport_.reset();
  };
  if (ioThread_->isOnIOThread()) {
    teardown();
  } else {
    platform::Semaphore done(0);
    ioThread_->doOnIOThread([&] {
      teardown();
      done.signal();
    });
    done.wait();
  }
  // The clock watchdog lives on the input queue: it goes there, after any
  // tick of it that is running.
  if (inputQueue_->isCurrent())
    clockReceiver_.reset();
  else
    inputQueue_->sync([this] { clockReceiver_.reset(); });
}

const std::shared_ptr<platform::Queue>& MIDILayer::mainQueue() const {
  return scheduler_->mainQueue();
}

void MIDILayer::setCommandHandler(std::shared_ptr<MIDICommandHandler> handler) {
  std::lock_guard lock(hooks_->mutex);
  hooks_->commandHandler = std::move(handler);
}

void MIDILayer::setExconLog(std::shared_ptr<MIDIExconLog> log) {
  std::lock_guard lock(hooks_->mutex);
  hooks_->exconLog = std::move(log);
}

void MIDILayer::setFeedbackDestinationsRefresher(std::function<void()> refresher) {
  std::lock_guard lock(hooks_->mutex);
  hooks_->refresher = std::make_shared<const std::function<void()>>(std::move(refresher));
}

std::shared_ptr<MIDICommandHandler> MIDILayer::commandHandler() const {
  std::lock_guard lock(hooks_->mutex);
  return hooks_->commandHandler;
}

std::shared_ptr<MIDIExconLog> MIDILayer::exconLog() const {
  std::lock_guard lock(hooks_->mutex);
  return hooks_->exconLog;
}

void MIDILayer::refreshFeedbackDestinations() const {
  std::shared_ptr<const std::function<void()>> refresher;
  {
    std::lock_guard lock(hooks_->mutex);
    refresher = hooks_->refresher;
  }
  if (refresher && *refresher) (*refresher)();
}

}  // namespace tarnovel
