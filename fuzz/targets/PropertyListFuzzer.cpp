// Binary and XML property lists: the reader under every option, and what it
// read written and read back unchanged.

#include "fuzz/driver/FuzzTarget.h"
#include "platform/log/Assert.h"
#include "platform/plist/PropertyList.h"

using namespace tarnovel::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (const plist::ReadOptions& options :
       {plist::ReadOptions{}, plist::ReadOptions{.maxDepth = 64, .uids = true, .sortKeys = true}}) {
    auto tree = plist::read(bytes, options);
    if (!tree) continue;
    (void)tree->description();
    auto written = plist::writeBinary(*tree);
    // Whatever was read can be written (texts were checked as they were read).
    if (!written)
      fatal("A property list that was read cannot be written: " + written.error().debugDescription());
    auto again = plist::read(*written, options);
    if (!again || !(*again == *tree)) fatal("A property list changed on its way through the binary form.");
  }
  return 0;
}
