// Colours on the pasteboard: the application's own colour and extended colour
// types (binary property lists) and the desktop's colour type (eight bytes),
// read, then put on the pasteboard and read back.

#include "TarnovelBase/ArchivedClasses.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "fuzz/driver/FuzzTarget.h"

using namespace tarnovel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  registerTarnovelBaseArchivedClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (const std::string& type : {ZQColor::pasteboardType(), std::string(kPlatformColorPasteboardType)}) {
    if (auto color = ZQColor::initWithPasteboardData(bytes, type)) {
      (void)color->description();
      for (const auto& written : color->writableTypesForPasteboard())
        if (auto again = color->pasteboardDataForType(written))
          (void)ZQColor::initWithPasteboardData(*again, written);
    }
  }
  if (auto extended = ZQExtendedColor::initWithPasteboardData(bytes, ZQExtendedColor::pasteboardType())) {
    (void)extended->description();
    for (const auto& written : extended->writableTypesForPasteboard())
      if (auto again = extended->pasteboardDataForType(written))
        (void)ZQExtendedColor::initWithPasteboardData(*again, written);
  }
  return 0;
}
