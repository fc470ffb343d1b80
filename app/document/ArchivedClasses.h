#pragma once

namespace tarnovel {

// Registers every archived class of the document model (and first those of
// the modules below it) with the archive's class registry. Called once at
// start-up by the application and by the tests; calling it again changes
// nothing.
void registerDocumentArchivedClasses();

}  // namespace tarnovel
