#include "platform/core/Error.h"

#include <fmt/format.h>

namespace tarnovel::platform {

std::string Error::debugDescription() const {
  std::string text = fmt::format("{} {}", domain, code);
  if (!localizedDescription.empty()) text += ": " + localizedDescription;
  if (underlying) text += " (caused by " + underlying->debugDescription() + ")";
  return text;
}

}  // namespace tarnovel::platform
