#pragma once

namespace tarnovel {

// Registers every archived class of this module with the keyed archiver's
// class registry. The application and the tests call it once at start-up
// (static initialisers in libraries are not reliable); calling it again
// changes nothing.
void registerTarnovelBaseArchivedClasses();

}  // namespace tarnovel
