#include "FPStorage/PconSingleLevelStorage.h"

#include "platform/log/Assert.h"

#include <fmt/core.h>

namespace tarnovel::pcon_storage_detail {

void singleLevelUndoFailed(const std::string& feature, const PconError& error) {
  platform::fatal(
      fmt::format("Error undoing payload change for feature {}: {}.", feature, error.description()));
}

}  // namespace tarnovel::pcon_storage_detail
