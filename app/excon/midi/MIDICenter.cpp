#include "app/excon/midi/MIDICenter.h"

#include "app/excon/midi/MIDILayer.h"
#include "platform/dispatch/Queue.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/LocalizedStrings.h"

namespace tarnovel {

std::shared_ptr<MIDICenter> MIDICenter::sharedMIDICenter() {
  return MIDILayer::shared()->centerPointer();
}

MIDICenter::MIDICenter(MIDILayer& layer) : layer_(layer) {}

const std::string& MIDICenter::ownDestinationEndpointName() {
  static const std::string name = platform::localizedString("MIDIDestinationEndpointName");
  return name;
}

const std::string& MIDICenter::ownSourceEndpointName() {
  static const std::string name = platform::localizedString("MIDISourceEndpointName");
  return name;
}

std::vector<platform::MIDIEndpointRef> MIDICenter::availableSources() const {
  std::lock_guard lock(endpointsMutex_);
  return sources_;
}

std::vector<platform::MIDIEndpointRef> MIDICenter::availableDestinations() const {
  std::lock_guard lock(endpointsMutex_);
  return destinations_;
}

void MIDICenter::setIsShiftPressed(bool pressed) {
  willChangeValueForKey("isShiftPressed");
  isShiftPressed_.store(pressed);
  didChangeValueForKey("isShiftPressed");
}

void MIDICenter::setIsReceivingClock(bool receiving) {
  if (isReceivingClock_.load() == receiving) return;
  willChangeValueForKey("isReceivingClock");
  isReceivingClock_.store(receiving);
  didChangeValueForKey("isReceivingClock");
}

bool MIDICenter::setAvailableEndpoints(std::vector<platform::MIDIEndpointRef> sources,
                                       std::vector<platform::MIDIEndpointRef> destinations) {
  std::lock_guard lock(endpointsMutex_);
  if (sources == sources_ && destinations == destinations_) return false;
  sources_ = std::move(sources);
  destinations_ = std::move(destinations);
  return true;
}

void MIDICenter::postOnMainQueue(std::string_view name) {
  std::weak_ptr<MIDILayer> layer = layer_.weak_from_this();
  layer_.mainQueue()->async([layer, name = std::string(name)]() mutable {
    if (auto strong = layer.lock())
      strong->notificationCenter().post(std::move(name), strong->centerPointer());
  });
}

const platform::ObservableClass& MIDICenter::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<MIDICenter>("MIDICenter")
          .readOnly("isReceivingClock", &MIDICenter::isReceivingClock)
          .property("isShiftPressed", &MIDICenter::isShiftPressed, &MIDICenter::setIsShiftPressed);
  return description;
}

}  // namespace tarnovel
