#pragma once

// Keeping a preset's payload store in step with the document's fixtures:
// dropping the values a fixture's current spec cannot play, carrying the
// values and effect memberships of fixtures over to their successors, and
// reading a node's shutter state with a stopped strobe counted as open.

#include "FPStorage/FPAdoption.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "platform/core/UUID.h"

#include <expected>
#include <map>

namespace tarnovel {

class Document;
class FPCNode;
class PersistentFPStore;

// On a mutable store (an immutable one is a programming error): for each
// fixture of the document with a container and a current spec, undefines
// every feature the spec lacks and takes the fixture out of those features'
// effects. Fixtures without a container or spec are left alone.
void removeUnsupportedFeatureValues(PersistentFPStore& store, const Document& document);

// From each successor fixture's UUID to its predecessor's in the source store.
using SuccessorMap = std::map<platform::UUID, platform::UUID>;

// On a mutable target store (an immutable one is a programming error): each
// fixture of the document with a container here and a predecessor with a
// container in the source takes over that container's contents; then every
// source effect is added as a new mutable effect covering all beams of the
// successors of the fixtures it covered (an empty extent when none). The
// first failing container ends the operation (the effects are then not
// copied); containers adopted before it keep their values.
std::expected<void, FPAdoptionError> adoptDataOfFixture(PersistentFPStore& target,
                                                        const std::shared_ptr<PersistentFPStore>& source,
                                                        const Document& document,
                                                        const SuccessorMap& successors);

// The node's shutter state, with a strobe or sync strobe at strobe speed 0
// counted as open.
ShutterState effectiveShutterState(const FPCNode& node);

}  // namespace tarnovel
