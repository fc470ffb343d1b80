#pragma once

// The MIDI layer: the MIDI endpoints of the machine and the application's
// own virtual ones, the user's settings per endpoint, MIDI clock input, and
// the connected endpoints through which commands come in and feedback goes
// out. One object owns its parts; the application has one (shared()), a test
// makes its own on virtual time with an in-memory transport:
//
//   platform::VirtualScheduler time;
//   auto transport = std::make_shared<platform::InMemoryMIDITransport>();
//   auto layer = MIDILayer::make({.scheduler = &time, .notificationCenter = &center, .defaults = &defaults,
//                                 .ioThread = &io, .transport = transport, .beatClock = clock});
//   transport->addSource({.name = "Pads", .displayName = "Pads"});   // appears in
//   center().availableSources()
//
// Its parts, each with the name the rest of the application knows it by:
// - MIDICenter: the endpoints now available, whether MIDI clock arrives,
//   the shift state, and the notifications about endpoints;
// - MIDISettingsInterface: enabled states, feedback styles and feedback
//   destinations per endpoint, and the clock source, in the user defaults;
// - MIDIClockReceiver: MIDI clock into the beat clock;
// - MIDIEndpointsManager: the own virtual endpoints, and renewing the
//   connections whenever endpoints or settings change;
// - ConnectedMIDIEndpointsManager: the connected sources and destinations
//   (touched only on the shared I/O thread).
//
// Threads and queues:
// - the shared I/O thread (ZQIOThreadRunner) makes the transport, opens and
//   closes connections, sends, and owns the connected endpoints;
// - the MIDI input queue (serial, "org.tarnovel.Tarnovel.midi-input") parses
//   what arrives, feeds the clock receiver and drops echoes; incoming
//   commands then go to the main queue (MIDICommandHandler);
// - the main queue posts the notifications.
// Without a MIDI system (no ALSA sequencer) the layer logs that once and
// runs with no endpoints.

#include "app/excon/midi/MIDIExconHooks.h"
#include "platform/core/Error.h"

#include <functional>
#include <memory>
#include <string_view>

namespace tarnovel {

namespace platform {
class Defaults;
class MIDITransport;
class NotificationCenter;
class Queue;
class Scheduler;
}  // namespace platform

class BeatClock;
class ConnectedMIDIEndpointsManager;
class MIDICenter;
class MIDIClockReceiver;
class MIDIEndpointsManager;
class MIDISettingsInterface;
class ZQIOThreadRunner;

class MIDILayer : public std::enable_shared_from_this<MIDILayer> {
  struct Token {};

 public:
  struct Setup {
    platform::Scheduler* scheduler = nullptr;                    // default: the real scheduler
    platform::NotificationCenter* notificationCenter = nullptr;  // default: the default centre
    platform::Defaults* defaults = nullptr;                      // default: the standard user defaults
    ZQIOThreadRunner* ioThread = nullptr;                        // default: the shared I/O thread
    // Default: RtMidi over ALSA, made on the I/O thread; when that fails,
    // no endpoints at all.
    std::shared_ptr<platform::MIDITransport> transport;
    // The beat clock that MIDI clock drives; none: MIDI clock is ignored.
    std::shared_ptr<BeatClock> beatClock;
  };

  // Starts the layer: the transport and the own endpoints come up on the I/O
  // thread, right after this returns.
  static std::shared_ptr<MIDILayer> make(Setup setup);

  // The application's layer. The shell makes it at launch with its beat
  // clock (setShared); made with the defaults and no beat clock when
  // something asks first.
  static std::shared_ptr<MIDILayer> shared();
  static void setShared(std::shared_ptr<MIDILayer> layer);

  MIDILayer(Token, Setup setup);
  // Closes every connection on the I/O thread and waits for that.
  ~MIDILayer();
  MIDILayer(const MIDILayer&) = delete;
  MIDILayer& operator=(const MIDILayer&) = delete;

  MIDICenter& center() const { return *center_; }
  const std::shared_ptr<MIDICenter>& centerPointer() const { return center_; }
  MIDISettingsInterface& settings() const { return *settings_; }
  MIDIClockReceiver& clockReceiver() const { return *clockReceiver_; }
  MIDIEndpointsManager& endpointsManager() const { return *endpointsManager_; }
  // On the I/O thread only.
  ConnectedMIDIEndpointsManager& connectedEndpointsManager() const { return *connectedEndpointsManager_; }

  // External control's hooks (MIDIExconHooks.h); any thread.
  void setCommandHandler(std::shared_ptr<MIDICommandHandler> handler);
  void setExconLog(std::shared_ptr<MIDIExconLog> log);
  // Dispatches MIDIControlPoint.refreshAllFeedbackDestinations onto the
  // control-points queue; called after endpoints or their settings changed.
  void setFeedbackDestinationsRefresher(std::function<void()> refresher);

  std::shared_ptr<MIDICommandHandler> commandHandler() const;
  std::shared_ptr<MIDIExconLog> exconLog() const;
  void refreshFeedbackDestinations() const;

  platform::Scheduler& scheduler() const { return *scheduler_; }
  platform::NotificationCenter& notificationCenter() const { return *notificationCenter_; }
  platform::Defaults& defaults() const { return *defaults_; }
  ZQIOThreadRunner& ioThread() const { return *ioThread_; }
  const std::shared_ptr<platform::Queue>& inputQueue() const { return inputQueue_; }
  const std::shared_ptr<platform::Queue>& mainQueue() const;
  const std::shared_ptr<BeatClock>& beatClock() const { return beatClock_; }
  // The transport; made on the I/O thread, so read it there.
  platform::MIDITransport* transport() const { return transport_.get(); }

 private:
  friend class MIDIEndpointsManager;
  void start();

  struct Hooks;

  platform::Scheduler* scheduler_;
  platform::NotificationCenter* notificationCenter_;
  platform::Defaults* defaults_;
  ZQIOThreadRunner* ioThread_;
  std::shared_ptr<platform::MIDITransport> transport_;
  std::shared_ptr<BeatClock> beatClock_;
  std::shared_ptr<platform::Queue> inputQueue_;
  std::unique_ptr<Hooks> hooks_;
  std::shared_ptr<MIDICenter> center_;
  std::unique_ptr<MIDISettingsInterface> settings_;
  std::unique_ptr<MIDIClockReceiver> clockReceiver_;
  std::unique_ptr<ConnectedMIDIEndpointsManager> connectedEndpointsManager_;
  std::unique_ptr<MIDIEndpointsManager> endpointsManager_;
};

}  // namespace tarnovel
