#include "BeamLayouts/ArchivedClasses.h"

#include "BeamLayouts/ZQBeamLayout.h"

namespace tarnovel {

// One registration function per area, each in the area's own file.
void registerBeamLayoutsArchivedClasses() {
  registerBeamLayoutArchivedClasses();
}

}  // namespace tarnovel
