// A capability as the fixture editor pastes it (a keyed archive from any
// application, read securely): read, copied, and written and read back.

#include "fuzz/driver/FuzzTarget.h"
#include "profiles/ArchivedClasses.h"
#include "profiles/ZQCapability.h"

using namespace tarnovel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  registerProfilesArchivedClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string type = ZQCapability::pasteboardType();
  auto capability = ZQCapability::initWithPasteboardPropertyList({data, size}, type);
  if (!capability) return 0;
  (void)(*capability)->description();
  auto copy = ZQCapability::initWithCapability(*capability, true);
  if (!copy) return 0;
  if (auto written = copy->pasteboardPropertyListForType(type))
    (void)ZQCapability::initWithPasteboardPropertyList(*written, type);
  return 0;
}
