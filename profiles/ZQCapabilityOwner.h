#pragma once

// What a capability asks of the objects that hold it. The mutable personality
// implements ZQCapabilityOwner (a capability holds it weakly as its
// `personality`), the fixture profile implements ZQEmbeddedGoboSource. Both
// are declared here so that capabilities do not depend on the classes that
// contain them.

#include "TarnovelBase/ZQGoboFwd.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tarnovel::platform {
class UndoManager;
}

namespace tarnovel {

class ZQCapability;

// A fixture profile's gobos that travel inside it ("embedded." identifiers).
class ZQEmbeddedGoboSource {
 public:
  virtual ~ZQEmbeddedGoboSource() = default;
  // The embedded gobo stored under the identifier, or none.
  virtual ZQGoboPtr embeddedGoboWithIdentifier(std::string_view identifier) const = 0;
};

// The mutable personality that holds a mutable capability, as the capability
// sees it while the fixture editor edits it.
class ZQCapabilityOwner {
 public:
  virtual ~ZQCapabilityOwner() = default;

  // The undo manager of the document that owns the edited profile, or none.
  virtual platform::UndoManager* undoManager() const = 0;
  // Every capability, in canonical order (ZQCapability::compareInCanonicalOrder).
  virtual std::vector<std::shared_ptr<ZQCapability>> orderedCapabilities() const = 0;
  // The capabilities on one channel, in canonical order; empty when none.
  virtual std::vector<std::shared_ptr<ZQCapability>> capabilitiesForChannel(std::uint64_t channel) const = 0;
  // The number of beams of the profile that holds the personality (at least
  // 1 for any profile; the personality's own answer when it has no profile).
  virtual std::uint64_t numberOfBeams() const = 0;
  // The profile, for its embedded gobos; none when the personality has none.
  virtual std::shared_ptr<const ZQEmbeddedGoboSource> embeddedGoboSource() const = 0;
};

}  // namespace tarnovel
