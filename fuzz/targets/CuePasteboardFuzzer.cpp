// A cue as the pasteboard holds it (a property-list dictionary with an
// embedded keyed archive of its own presets), pasted into a project, then
// copied back to the pasteboard and pasted again.

#include "app/document/PasteboardKind.h"
#include "app/playback/Cue.h"
#include "fuzz/driver/FuzzTarget.h"
#include "fuzz/support/FuzzProject.h"
#include "platform/coding/Serialization.h"

using namespace tarnovel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Pasted cues land in the current project and find its shared presets there.
  tarnovel::fuzz::makeCurrentProject();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto list = platform::readPropertyList({data, size});
  if (!list) return 0;
  const std::string type = ZQCueBase::pasteboardType();
  auto cue = Cue::initFromPropertyList(*list, type);
  if (!cue) return 0;
  (void)cue->pasteboardPropertyListForType(kPlainStringPasteboardType);
  if (auto again = cue->pasteboardPropertyListForType(type)) (void)Cue::initFromPropertyList(*again, type);
  return 0;
}
