#include "app/document/ZQCueBase.h"

#include "app/document/PasteboardKind.h"

namespace tarnovel {

std::string ZQCueBase::pasteboardType() {
  return applicationPasteboardType(".tarnovel.cue");
}

}  // namespace tarnovel
