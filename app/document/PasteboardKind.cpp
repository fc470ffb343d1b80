#include "app/document/PasteboardKind.h"

#include "platform/core/Version.h"

namespace tarnovel {

std::string applicationPasteboardType(std::string_view suffix) {
  return std::string(platform::kReverseDomainIdentifier) + std::string(suffix);
}

}  // namespace tarnovel
