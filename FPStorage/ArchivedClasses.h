#pragma once

namespace tarnovel {

// Registers every archived class of this module, and first those of
// TarnovelBase, with the archive's class registry. Called once at start-up by
// the application and by the tests (static initialisers in libraries are not
// reliable); calling it again changes nothing.
void registerFPStorageArchivedClasses();

}  // namespace tarnovel
