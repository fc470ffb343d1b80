#pragma once

namespace tarnovel {

// Registers every archived class of this module with the archive's class
// registry, after those of the modules it builds on (TarnovelBase,
// BeamLayouts). Called once at start-up by the application and by the tests
// (static initialisers in libraries are not reliable); calling it again
// changes nothing.
void registerProfilesArchivedClasses();

}  // namespace tarnovel
