#pragma once

// The application-wide MIDI state: the MIDI endpoints now available, whether
// MIDI clock arrives from the clock source, whether a shift button is held,
// and the notifications about endpoints.
//
//   auto center = MIDICenter::sharedMIDICenter();
//   for (const auto& source : center->availableSources()) show(source->displayName());
//   auto watch = center->observe("isReceivingClock", ObservingOptions::newValue, [](auto&) {
//     mainQueue->async(updateStatus);   // may come on the MIDI input queue
//   });
//
// Notifications, posted asynchronously on the main queue with the centre as
// sender: "midiCenterAvailableEndpointsDidChange" when the available
// endpoints changed, "midiCenterEnabledEndpointsDidChange" when an
// endpoint's enabled state changed. "midiCenterUsesDestinationEndpointForClockDidChange"
// is posted by the beat controls (with the settings interface as sender).
//
// Threads: the lists are read whole from any thread. `isReceivingClock`
// changes on the MIDI input queue and is observed from there;
// `isShiftPressed` changes on the main thread.

#include "platform/midi/MIDIEndpoint.h"
#include "platform/notify/ObservableObject.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

class MIDILayer;

inline constexpr std::string_view kMIDICenterAvailableEndpointsDidChangeNotification =
    "midiCenterAvailableEndpointsDidChange";
inline constexpr std::string_view kMIDICenterEnabledEndpointsDidChangeNotification =
    "midiCenterEnabledEndpointsDidChange";
inline constexpr std::string_view kMIDICenterUsesDestinationEndpointForClockDidChangeNotification =
    "midiCenterUsesDestinationEndpointForClockDidChange";

class MIDICenter final : public platform::ObservableObject {
 public:
  // The centre of MIDILayer::shared().
  static std::shared_ptr<MIDICenter> sharedMIDICenter();

  explicit MIDICenter(MIDILayer& layer);

  // The name of the application's own virtual destination (other programs
  // send MIDI to the application there): the localised
  // "MIDIDestinationEndpointName", taken once.
  static const std::string& ownDestinationEndpointName();
  // The name of the application's own virtual source (feedback to other
  // programs): the localised "MIDISourceEndpointName", taken once.
  static const std::string& ownSourceEndpointName();

  // Hardware and other programs' endpoints, in the system's order; the
  // application's own virtual endpoints are not among them.
  std::vector<platform::MIDIEndpointRef> availableSources() const;
  std::vector<platform::MIDIEndpointRef> availableDestinations() const;

  bool isReceivingClock() const { return isReceivingClock_.load(); }
  bool isShiftPressed() const { return isShiftPressed_.load(); }
  // Main thread: the Shift action sets it while its button is held.
  void setIsShiftPressed(bool pressed);

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  friend class MIDIClockReceiver;
  friend class MIDIEndpointsManager;
  friend class MIDISettingsInterface;

  // MIDI input queue.
  void setIsReceivingClock(bool receiving);
  // I/O thread: stores the lists; true when they changed.
  bool setAvailableEndpoints(std::vector<platform::MIDIEndpointRef> sources,
                             std::vector<platform::MIDIEndpointRef> destinations);
  void postOnMainQueue(std::string_view name);

  MIDILayer& layer_;
  mutable std::mutex endpointsMutex_;
  std::vector<platform::MIDIEndpointRef> sources_;
  std::vector<platform::MIDIEndpointRef> destinations_;
  std::atomic<bool> isReceivingClock_{false};
  std::atomic<bool> isShiftPressed_{false};
};

}  // namespace tarnovel
