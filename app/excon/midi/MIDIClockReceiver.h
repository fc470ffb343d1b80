#pragma once

// MIDI clock from the clock source into the beat clock: Timing Clock (0xF8,
// 24 to a beat) is a tick, Start (0xFA) and Continue (0xFB) switch the beat
// intake to external ticks, Stop (0xFC) stops the clock at the message time.
//
// The MIDI centre's `isReceivingClock` goes true at the first tick; a
// watchdog on the MIDI input queue sets it false again once no tick has
// come for kClockTimeout (checked every kWatchdogInterval, so it falls
// between 0.5 and 0.6 s after the last tick). That is four ticks at the
// slowest tempo the beat controls accept (30 BPM), and no clock source stays
// silent that long while it runs.
//
// Threads: receive() on the MIDI input queue; stopReceivingClock() from
// any thread.

#include "platform/dispatch/Scheduler.h"
#include "platform/midi/MIDICommand.h"

#include <memory>

namespace tarnovel {

namespace platform {
class TimerSource;
}

class MIDILayer;

class MIDIClockReceiver {
 public:
  static constexpr std::uint64_t kClockTimeout = 500'000'000;      // 0.5 s
  static constexpr std::uint64_t kWatchdogInterval = 100'000'000;  // 0.1 s

  // The clock receiver of MIDILayer::shared().
  static MIDIClockReceiver& shared();

  explicit MIDIClockReceiver(MIDILayer& layer);
  ~MIDIClockReceiver();

  // One real-time message from the clock source (others are ignored).
  void receive(const platform::MIDICommand& command);
  // Cancels the watchdog (asynchronously, on the MIDI input queue) and sets
  // the centre's `isReceivingClock` false there.
  void stopReceivingClock();

 private:
  void startWatchdog();
  void cancelWatchdog();

  MIDILayer& layer_;
  // MIDI input queue only.
  std::shared_ptr<platform::TimerSource> watchdog_;
  platform::HostTime lastTickArrival_ = 0;
};

}  // namespace tarnovel
