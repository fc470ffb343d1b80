// Curves on the pasteboard: a keyed archive of one ZQWrappedCurve, read, then
// put on the pasteboard and read back.

#include "TarnovelBase/ArchivedClasses.h"
#include "TarnovelBase/WrappedCurve.h"
#include "fuzz/driver/FuzzTarget.h"

using namespace tarnovel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  registerTarnovelBaseArchivedClasses();
  registerCurveArchivedClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto curve = WrappedCurve::readFromPasteboardData({data, size}, WrappedCurve::pasteboardType());
  if (!curve) return 0;
  if (auto again = curve->pasteboardPropertyListForType(WrappedCurve::pasteboardType()))
    (void)WrappedCurve::readFromPasteboardData(*again, WrappedCurve::pasteboardType());
  return 0;
}
