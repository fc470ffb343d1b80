// Cuelist nodes on the pasteboard: a property list read as every type a
// cuelist or cue node reads, and each node made put on the pasteboard in
// every type it writes and read back. Cues come from the cue factory, which
// a later subsystem installs; without it a cue list makes no cue.

#include "app/document/ArchivedClasses.h"
#include "app/document/ZQCuelistNode.h"
#include "fuzz/driver/FuzzTarget.h"
#include "platform/coding/Serialization.h"

#include <set>

using namespace tarnovel;

namespace {

std::set<std::string> typesRead() {
  std::set<std::string> types;
  for (PasteboardKind kind : {PasteboardKind::general, PasteboardKind::drag}) {
    for (const auto& type : ZQCuelistNode::readableTypesForPasteboard(kind)) types.insert(type);
    for (const auto& type : ZQCueNode::readableTypesForPasteboard(kind)) types.insert(type);
  }
  return types;
}

void writeAndReadBack(const ZQCuelistNode& node) {
  (void)node.name();
  for (PasteboardKind kind : {PasteboardKind::general, PasteboardKind::drag}) {
    for (const auto& type : node.writableTypesForPasteboard(kind)) {
      auto list = node.pasteboardPropertyListForType(type);
      if (!list) continue;
      auto bytes = platform::writeBinaryPropertyList(*list);
      if (!bytes) continue;
      if (auto again = platform::readPropertyList(*bytes))
        (void)ZQCuelistNode::initWithPasteboardPropertyList(*again, type);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  registerDocumentArchivedClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto list = platform::readPropertyList({data, size});
  if (!list) return 0;
  static const std::set<std::string> types = typesRead();
  for (const auto& type : types)
    if (auto node = ZQCuelistNode::initWithPasteboardPropertyList(*list, type)) writeAndReadBack(*node);
  return 0;
}
