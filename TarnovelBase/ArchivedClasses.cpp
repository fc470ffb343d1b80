#include "TarnovelBase/ArchivedClasses.h"

#include "TarnovelBase/CustomValue.h"
#include "TarnovelBase/EffectPixelRef.h"
#include "TarnovelBase/FixturePosition.h"
#include "TarnovelBase/PixelOrder.h"
#include "TarnovelBase/WrappedCurve.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQGobo.h"

namespace tarnovel {

// One registration function per area, each in the area's own file.
void registerTarnovelBaseArchivedClasses() {
  registerFixturePositionArchivedClasses();
  registerCustomValueArchivedClasses();
  registerCurveArchivedClasses();
  registerEffectPixelRefArchivedClasses();
  registerPixelOrderArchivedClasses();
  registerColorArchivedClasses();
  registerGoboArchivedClasses();
}

}  // namespace tarnovel
