#pragma once

// A MIDI endpoint as a transport reports it: a source (where MIDI comes
// from: a controller's output port, another program's virtual output) or a
// destination (where MIDI can be sent). Endpoints are shared objects and
// compare by identity: an endpoint that goes away and comes back is a new
// object, even when it keeps its unique ID.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tarnovel::platform {

class MIDIEndpoint {
 public:
  enum class Kind : std::uint8_t { source, destination };

  struct Description {
    Kind kind = Kind::source;
    // Stable for as long as the port exists (ALSA: client × 256 + port).
    std::int64_t uniqueID = 0;
    // The port's own name ("Launchpad Mini MIDI 1").
    std::optional<std::string> name;
    // The name shown to the user and kept by triggers ("Launchpad Mini").
    std::optional<std::string> displayName;
    // The device or program the port belongs to ("Launchpad Mini"); may be empty.
    std::string deviceName;
    // A virtual endpoint made by this program.
    bool isOwn = false;
  };

  static std::shared_ptr<const MIDIEndpoint> make(Description description) {
    return std::shared_ptr<const MIDIEndpoint>(new MIDIEndpoint(std::move(description)));
  }

  Kind kind() const { return description_.kind; }
  bool isSource() const { return description_.kind == Kind::source; }
  std::int64_t uniqueID() const { return description_.uniqueID; }
  const std::optional<std::string>& name() const { return description_.name; }
  const std::optional<std::string>& displayName() const { return description_.displayName; }
  const std::string& deviceName() const { return description_.deviceName; }
  bool isOwn() const { return description_.isOwn; }
  const Description& description() const { return description_; }

 private:
  explicit MIDIEndpoint(Description description) : description_(std::move(description)) {}
  Description description_;
};

using MIDIEndpointRef = std::shared_ptr<const MIDIEndpoint>;

}  // namespace tarnovel::platform
