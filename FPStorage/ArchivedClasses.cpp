#include "FPStorage/ArchivedClasses.h"

#include "FPStorage/Effect.h"
#include "TarnovelBase/ArchivedClasses.h"

namespace tarnovel {

// One registration function per area, each in the area's own file.
void registerFPStorageArchivedClasses() {
  registerTarnovelBaseArchivedClasses();
  registerEffectArchivedClasses();
}

}  // namespace tarnovel
