#pragma once

// The user's MIDI settings per endpoint and the MIDI clock source, kept in
// the user defaults:
// - "MIDIEndpointEnabledStates": endpoint key (endpointSettingsKey) to
//   Boolean. A source without a stored state is enabled (its commands reach
//   the bindings); a destination without one is not (no feedback is sent to
//   a device the user has not switched on).
// - "MIDIEndpointFeedbackStyles": endpoint key to a ZQMIDIFeedbackStyle
//   value. A destination without one (or with a value that names no style)
//   is driven in the style of its recognised model (MIDIDeviceModel.h).
// - "MIDIEndpointFeedbackDestinationNames": source key to the reference
//   name of the destination that receives its feedback; none: automatic.
// - "MIDISourceEndpointNameForClock": the name of the source whose clock is
//   followed; "CreatesMIDIDestinationEndpoint": the application's own
//   destination is the clock source instead (the beat controls write it).
//
//   auto settings = MIDISettingsInterface::sharedInterface();
//   settings->setEnabled(true, launchpadOut);
//   settings->setFeedbackStyle(static_cast<std::int64_t>(ZQMIDIFeedbackStyle::launchpadX), launchpadOut);
//
// Every change is written at once, renews the connections on the I/O thread
// and has the control points' feedback destinations refreshed.
//
// Threads: any. Reads are answered under the interface's lock, enabled
// states from a cache per unique ID (cleared whenever the endpoints change),
// so the control-points queue may ask for a feedback style while it sends.

#include "platform/defaults/DefaultsValue.h"
#include "platform/dispatch/Locks.h"
#include "platform/midi/MIDIEndpoint.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel {

class MIDILayer;

inline constexpr std::string_view kSourceEndpointNameForClockDidChangeNotification =
    "SourceEndpointNameForClockDidChange";
inline constexpr std::string_view kMIDIEndpointEnabledStatesKey = "MIDIEndpointEnabledStates";
inline constexpr std::string_view kMIDIEndpointFeedbackStylesKey = "MIDIEndpointFeedbackStyles";
inline constexpr std::string_view kMIDIEndpointFeedbackDestinationNamesKey =
    "MIDIEndpointFeedbackDestinationNames";
inline constexpr std::string_view kMIDISourceEndpointNameForClockKey = "MIDISourceEndpointNameForClock";
inline constexpr std::string_view kCreatesMIDIDestinationEndpointKey = "CreatesMIDIDestinationEndpoint";

class MIDISettingsInterface {
 public:
  // The settings of MIDILayer::shared(); the object of its notifications.
  static MIDISettingsInterface& sharedInterface();

  explicit MIDISettingsInterface(MIDILayer& layer);

  bool isEndpointEnabled(const platform::MIDIEndpoint& endpoint) const;
  // Posts "midiCenterEnabledEndpointsDidChange" (on the main queue, from the centre).
  void setEnabled(bool enabled, const platform::MIDIEndpoint& endpoint);

  // A ZQMIDIFeedbackStyle value.
  std::int64_t feedbackStyleForEndpoint(const platform::MIDIEndpoint& destination) const;
  // A value that names no style is refused (logged, nothing stored).
  void setFeedbackStyle(std::int64_t style, const platform::MIDIEndpoint& destination);

  std::optional<std::string> feedbackDestinationNameForEndpoint(const platform::MIDIEndpoint& source) const;
  void setFeedbackDestinationName(std::optional<std::string> name, const platform::MIDIEndpoint& source);

  std::optional<std::string> sourceEndpointNameForClock() const;
  // Stores the name (none: removes it), renews the connections, with a name
  // switches the beat intake to external ticks, stops clock reception and
  // posts "SourceEndpointNameForClockDidChange" (sender: this interface).
  void setSourceEndpointNameForClock(std::optional<std::string> name);
  bool createsDestinationEndpoint() const;
  // Whether MIDI clock from the source of this name is followed.
  bool isClockSourceName(std::string_view name) const;

  // Writes the devices, sources, destinations and virtual endpoints with
  // their enabled states (and the destinations' styles) to the MIDI log.
  void printMIDIEndpoints() const;

  // The endpoints changed: cached states may belong to other ports now.
  void forgetCachedStates();

 private:
  std::optional<platform::DefaultsValue> storedValue(std::string_view dictionaryKey,
                                                     const platform::MIDIEndpoint& endpoint) const;
  void storeValue(std::string_view dictionaryKey, const platform::MIDIEndpoint& endpoint,
                  std::optional<platform::DefaultsValue> value);
  void settingsChanged();

  MIDILayer& layer_;
  mutable platform::NamedLock lock_;
  mutable std::map<std::int64_t, bool> enabledCache_;
  std::optional<std::string> clockSourceName_;
};

}  // namespace tarnovel
