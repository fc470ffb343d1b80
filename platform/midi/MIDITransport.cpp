#include "platform/midi/MIDITransport.h"

namespace tarnovel::platform {

Error midiError(MIDIErrorCode code, std::string description) {
  return Error(kMIDIErrorDomain, static_cast<std::int64_t>(code), std::move(description));
}

}  // namespace tarnovel::platform
