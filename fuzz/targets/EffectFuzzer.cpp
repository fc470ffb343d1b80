// Stored effects in both their forms: the serialised form inside a preset's
// payloads and the keyed archive (class "ZQEffect"); what was read is copied
// both ways of mutability and written again in both forms.

#include "FPStorage/ArchivedClasses.h"
#include "FPStorage/Effect.h"
#include "fuzz/driver/FuzzTarget.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"

using namespace tarnovel;

namespace {

void exercise(const std::shared_ptr<Effect>& effect) {
  if (!effect) return;
  for (const std::shared_ptr<Effect>& copy :
       {std::static_pointer_cast<Effect>(effect->mutableEffect(true)), effect->immutableEffect(false)}) {
    (void)platform::encodeToPropertyList(copy);
    (void)platform::KeyedArchiver::archivedData(copy);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  registerFPStorageArchivedClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (auto effect = platform::decodeFromPropertyList<std::shared_ptr<Effect>>(bytes)) exercise(*effect);
  if (auto effect = platform::KeyedUnarchiver::unarchivedObjectOfClass<Effect>(bytes)) exercise(*effect);
  return 0;
}
