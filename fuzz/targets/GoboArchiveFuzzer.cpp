// Gobo archives ("Gobos.data"): the index, every blob's bytes, and the first
// images decoded as the stage would ask for them.

#include "TarnovelBase/ZQGoboArchive.h"
#include "fuzz/driver/FuzzTarget.h"

using namespace tarnovel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto archive =
      ZQGoboArchive::initWithArchiveURL(tarnovel::fuzz::writeScratchFile("Gobos.data", {data, size}));
  if (auto index = archive->readArchiveIndex()) {
    for (const auto& [name, range] : *index)
      (void)archive->extractImageDataWithOffset(range.offset, range.length);
  }
  std::size_t decoded = 0;
  for (const auto& name : archive->imageFilenames()) {
    if (++decoded > 4) break;
    (void)archive->goboImageWithFilename(name);
  }
  return 0;
}
