#include "profiles/ArchivedClasses.h"

#include "BeamLayouts/ArchivedClasses.h"
#include "TarnovelBase/ArchivedClasses.h"
#include "profiles/ZQBeam.h"
#include "profiles/ZQCapability.h"
#include "profiles/ZQCapabilityCondition.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"
#include "profiles/ZQSetting.h"

namespace tarnovel {

// One registration function per area, each in the area's own file.
void registerProfilesArchivedClasses() {
  // Settings hold colours and gobos; profiles hold beam layouts.
  registerTarnovelBaseArchivedClasses();
  registerBeamLayoutsArchivedClasses();
  registerSettingArchivedClasses();
  registerCapabilityConditionArchivedClasses();
  registerCapabilityArchivedClasses();
  registerPersonalityArchivedClasses();
  registerBeamArchivedClasses();
  registerFixtureProfileArchivedClasses();
}

}  // namespace tarnovel
