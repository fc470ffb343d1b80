#include "TarnovelBase/ArchivedClasses.h"

#include "TarnovelBase/ZQGobo.h"

namespace tarnovel {

void registerTarnovelBaseArchivedClasses() {
  registerGoboArchivedClasses();
}

}  // namespace tarnovel
