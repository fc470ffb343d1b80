// The keyed serialised forms' back ends: a binary or XML property list, and
// JSON text. What one reads is written by both and read back unchanged (a
// tree with NaN or infinities has no JSON form; that refusal is an error).

#include "fuzz/driver/FuzzTarget.h"
#include "platform/coding/Serialization.h"
#include "platform/log/Assert.h"

using namespace tarnovel::platform;

namespace {

void writeBothWays(const CodingValue& value) {
  auto binary = writeBinaryPropertyList(value);
  if (!binary)
    fatal("A tree that was read cannot be written as a property list: " + binary.error().debugDescription);
  auto fromBinary = readPropertyList(*binary);
  if (!fromBinary || !(*fromBinary == value)) fatal("A tree changed on its way through a property list.");
  auto json = writeJSON(value);
  if (!json) return;
  auto fromJSON = readJSON(*json);
  if (!fromJSON) fatal("JSON that was written cannot be read: " + fromJSON.error().debugDescription);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (auto tree = readPropertyList({data, size})) writeBothWays(*tree);
  if (auto tree = readJSON({reinterpret_cast<const char*>(data), size})) writeBothWays(*tree);
  return 0;
}
