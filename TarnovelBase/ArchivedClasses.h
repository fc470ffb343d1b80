#pragma once

namespace tarnovel {

// Registers every archived class of this module with the archive's class
// registry. The application and the tests call it once at start, before
// reading or writing archives; calling it again changes nothing.
void registerTarnovelBaseArchivedClasses();

}  // namespace tarnovel
