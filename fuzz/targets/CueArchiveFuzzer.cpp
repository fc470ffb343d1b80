// Cues and the preset list as a project archives them: a root preset group
// and a cue under their keys, decoded into the current project and archived
// again.

#include "app/document/ZQPresetListNode.h"
#include "app/playback/Cue.h"
#include "fuzz/driver/FuzzTarget.h"
#include "fuzz/support/FuzzProject.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

using namespace tarnovel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tarnovel::fuzz::makeCurrentProject();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom({data, size});
  if (!unarchiver) return 0;
  std::shared_ptr<ZQRootPresetGroup> list;
  std::shared_ptr<Cue> cue;
  auto status = unarchiver->read([&](platform::KeyedUnarchiver& coder) {
    list = coder.decodeObjectOfClass<ZQRootPresetGroup>("list");
    cue = coder.decodeObjectOfClass<Cue>("cue");
    return true;
  });
  unarchiver->finishDecoding();
  if (!status || !cue) return 0;
  cue->migrateSpeedControl();
  (void)cue->cuePropertyList();
  platform::KeyedArchiver archiver;
  if (list) archiver.encodeObject(list, "list");
  archiver.encodeObject(cue, "cue");
  (void)archiver.finishEncoding();
  return 0;
}
