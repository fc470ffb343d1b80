#include "app/excon/midi/MIDISettingsInterface.h"

#include "app/excon/midi/ConnectedMIDIEndpointsManager.h"
#include "app/excon/midi/MIDICenter.h"
#include "app/excon/midi/MIDIClockReceiver.h"
#include "app/excon/midi/MIDIDeviceModel.h"
#include "app/excon/midi/MIDIEndpointNames.h"
#include "app/excon/midi/MIDIEndpointsManager.h"
#include "app/excon/midi/MIDILayer.h"
#include "app/playback/BeatClock.h"
#include "app/playback/BeatIntake.h"
#include "platform/defaults/Defaults.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"

#include <set>

namespace tarnovel {

MIDISettingsInterface& MIDISettingsInterface::sharedInterface() {
  return MIDILayer::shared()->settings();
}

MIDISettingsInterface::MIDISettingsInterface(MIDILayer& layer)
    : layer_(layer),
      lock_("MIDISettingsInterface"),
      clockSourceName_(layer.defaults().stringForKey(kMIDISourceEndpointNameForClockKey)) {}

std::optional<platform::DefaultsValue> MIDISettingsInterface::storedValue(
    std::string_view dictionaryKey, const platform::MIDIEndpoint& endpoint) const {
  const auto dictionary = layer_.defaults().dictionaryForKey(dictionaryKey);
  if (!dictionary) return std::nullopt;
  const auto found = dictionary->find(endpointSettingsKey(endpoint));
  if (found == dictionary->end()) return std::nullopt;
  return found->second;
}

void MIDISettingsInterface::storeValue(std::string_view dictionaryKey, const platform::MIDIEndpoint& endpoint,
                                       std::optional<platform::DefaultsValue> value) {
  auto dictionary =
      layer_.defaults().dictionaryForKey(dictionaryKey).value_or(platform::DefaultsDictionary{});
  if (value)
    dictionary[endpointSettingsKey(endpoint)] = std::move(*value);
  else
    dictionary.erase(endpointSettingsKey(endpoint));
  layer_.defaults().setObject(dictionaryKey, std::move(dictionary));
}

bool MIDISettingsInterface::isEndpointEnabled(const platform::MIDIEndpoint& endpoint) const {
  std::lock_guard guard(lock_);
  if (const auto cached = enabledCache_.find(endpoint.uniqueID()); cached != enabledCache_.end())
    return cached->second;
  bool enabled = endpoint.isSource();
  if (const auto stored = storedValue(kMIDIEndpointEnabledStatesKey, endpoint)) {
    if (const bool* flag = stored->get<bool>())
      enabled = *flag;
    else if (const std::int64_t* number = stored->get<std::int64_t>())
      enabled = *number != 0;
  }
  enabledCache_[endpoint.uniqueID()] = enabled;
  return enabled;
}

void MIDISettingsInterface::setEnabled(bool enabled, const platform::MIDIEndpoint& endpoint) {
  {
    std::lock_guard guard(lock_);
    storeValue(kMIDIEndpointEnabledStatesKey, endpoint, platform::DefaultsValue(enabled));
    enabledCache_[endpoint.uniqueID()] = enabled;
  }
  layer_.center().postOnMainQueue(kMIDICenterEnabledEndpointsDidChangeNotification);
  settingsChanged();
}

std::int64_t MIDISettingsInterface::feedbackStyleForEndpoint(
    const platform::MIDIEndpoint& destination) const {
  std::lock_guard guard(lock_);
  if (const auto stored = storedValue(kMIDIEndpointFeedbackStylesKey, destination))
    if (const std::int64_t* value = stored->get<std::int64_t>(); value && feedbackStyleFromRawValue(*value))
      return *value;
  const auto model = recognizeDeviceModel(destination.deviceName(), destination.name().value_or(""));
  return static_cast<std::int64_t>(recommendedFeedbackStyle(model));
}

void MIDISettingsInterface::setFeedbackStyle(std::int64_t style, const platform::MIDIEndpoint& destination) {
  if (!feedbackStyleFromRawValue(style)) {
    platform::Logger::midi().error(
        "*** ERROR: Refused the MIDI feedback style {} for \"{}\": there is no such style.", style,
        destination.name().value_or(""));
    return;
  }
  {
    std::lock_guard guard(lock_);
    storeValue(kMIDIEndpointFeedbackStylesKey, destination, platform::DefaultsValue(style));
  }
  settingsChanged();
}

std::optional<std::string> MIDISettingsInterface::feedbackDestinationNameForEndpoint(
    const platform::MIDIEndpoint& source) const {
  std::lock_guard guard(lock_);
  if (const auto stored = storedValue(kMIDIEndpointFeedbackDestinationNamesKey, source))
    if (const std::string* name = stored->get<std::string>()) return *name;
  return std::nullopt;
}

void MIDISettingsInterface::setFeedbackDestinationName(std::optional<std::string> name,
                                                       const platform::MIDIEndpoint& source) {
  {
    std::lock_guard guard(lock_);
    storeValue(kMIDIEndpointFeedbackDestinationNamesKey, source,
               name ? std::optional<platform::DefaultsValue>(std::move(*name)) : std::nullopt);
  }
  settingsChanged();
}

std::optional<std::string> MIDISettingsInterface::sourceEndpointNameForClock() const {
  std::lock_guard guard(lock_);
  return clockSourceName_;
}

void MIDISettingsInterface::setSourceEndpointNameForClock(std::optional<std::string> name) {
  const bool hasName = name.has_value();
  {
    std::lock_guard guard(lock_);
    if (name)
      layer_.defaults().setString(kMIDISourceEndpointNameForClockKey, *name);
    else
      layer_.defaults().removeObjectForKey(kMIDISourceEndpointNameForClockKey);
    clockSourceName_ = std::move(name);
  }
  layer_.endpointsManager().renewEndpointConnections();
  if (hasName && layer_.beatClock()) layer_.beatClock()->intake().startExternalTicks();
  layer_.clockReceiver().stopReceivingClock();
  layer_.notificationCenter().post(std::string(kSourceEndpointNameForClockDidChangeNotification), this);
}

bool MIDISettingsInterface::createsDestinationEndpoint() const {
  return layer_.defaults().boolForKey(kCreatesMIDIDestinationEndpointKey);
}

bool MIDISettingsInterface::isClockSourceName(std::string_view name) const {
  std::lock_guard guard(lock_);
  return clockSourceName_ && *clockSourceName_ == name;
}

void MIDISettingsInterface::forgetCachedStates() {
  std::lock_guard guard(lock_);
  enabledCache_.clear();
}

void MIDISettingsInterface::settingsChanged() {
  layer_.endpointsManager().renewEndpointConnections();
}

void MIDISettingsInterface::printMIDIEndpoints() const {
  const auto& log = platform::Logger::midi();
  const auto sources = layer_.center().availableSources();
  const auto destinations = layer_.center().availableDestinations();
  std::set<std::string> devices;
  for (const auto& list : {sources, destinations})
    for (const auto& endpoint : list)
      if (!endpoint->deviceName().empty()) devices.insert(endpoint->deviceName());
  log.info("MIDI devices ({}):", devices.size());
  for (const auto& device : devices) log.info("  {}", device);
  const auto describe = [&](const platform::MIDIEndpointRef& endpoint) {
    return fmt::format("\"{}\" (name \"{}\", device \"{}\", ID {}): {}", endpoint->displayName().value_or(""),
                       endpoint->name().value_or(""), endpoint->deviceName(), endpoint->uniqueID(),
                       isEndpointEnabled(*endpoint) ? "enabled" : "disabled");
  };
  log.info("MIDI sources ({}):", sources.size());
  for (const auto& source : sources) log.info("  {}", describe(source));
  log.info("MIDI destinations ({}):", destinations.size());
  for (const auto& destination : destinations)
    log.info("  {}, feedback style {}", describe(destination), feedbackStyleForEndpoint(*destination));
  const auto own = layer_.endpointsManager().ownEndpoints();
  log.info("Virtual MIDI endpoints ({}):", own.size());
  for (const auto& endpoint : own)
    log.info("  \"{}\" ({})", endpoint->name().value_or(""), endpoint->isSource() ? "source" : "destination");
}

}  // namespace tarnovel
