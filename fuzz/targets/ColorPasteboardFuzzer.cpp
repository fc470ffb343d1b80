// Colours on the pasteboard: the application's own colour and extended colour
// types (binary property lists), the component colours' own types (JSON) and
// the desktop's colour type (eight bytes), read, then put on the pasteboard
// and read back.

#include "TarnovelBase/ArchivedClasses.h"
#include "TarnovelBase/ComponentColor.h"
#include "TarnovelBase/ExtendedComponentColor.h"
#include "TarnovelBase/TarnovelError.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "fuzz/driver/FuzzTarget.h"
#include "platform/coding/CodingError.h"

using namespace tarnovel;

namespace {

// Both component colour kinds: their own form and the desktop's, each read
// and written back.
template <class Color>
void componentColor(std::span<const std::uint8_t> bytes) {
  if (auto color = Color::initFromPasteboardData(bytes)) {
    if (auto again = color->pasteboardData()) (void)Color::initFromPasteboardData(*again);
    if (auto system = color->systemColorPasteboardData())
      (void)Color::initFromSystemColorPasteboardData(*system);
  }
  if (auto color = Color::initFromSystemColorPasteboardData(bytes))
    if (auto again = color->pasteboardData()) (void)Color::initFromPasteboardData(*again);
}

}  // namespace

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
  componentColor<ComponentColor>(bytes);
  componentColor<ExtendedComponentColor>(bytes);
  return 0;
}
