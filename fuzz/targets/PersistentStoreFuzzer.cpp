// Persistent stores (a preset's stored look) in their serialised form, as a
// document holds them: read, copied both ways of mutability, written again.

#include "FPStorage/ArchivedClasses.h"
#include "FPStorage/PersistentFPStore.h"
#include "fuzz/driver/FuzzTarget.h"
#include "platform/coding/Coding.h"

using namespace tarnovel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  registerFPStorageArchivedClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto store = platform::decodeFromPropertyList<std::shared_ptr<PersistentFPStore>>({data, size});
  if (!store || !*store) return 0;
  for (bool isMutable : {true, false}) {
    auto copy = PersistentFPStore::copy(*store, isMutable);
    (void)platform::encodeToPropertyList(copy);
  }
  return 0;
}
