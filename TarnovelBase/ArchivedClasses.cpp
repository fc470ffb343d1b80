#include "TarnovelBase/ArchivedClasses.h"

#include "TarnovelBase/ZQColor.h"

namespace tarnovel {

void registerTarnovelBaseArchivedClasses() {
  registerColorArchivedClasses();
}

}  // namespace tarnovel
