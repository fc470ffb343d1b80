#include "FPStorage/PconMultiLevelStorage.h"

#include "platform/log/Assert.h"

#include <fmt/core.h>

namespace tarnovel::pcon_storage_detail {

void multiLevelUndoFailed(const std::string& feature, FPLevel level, const PconError& error) {
  platform::fatal(fmt::format("Error undoing payload change for feature {} at {} level: {}.", feature,
                              stringValue(level), error.description()));
}

void mismatchedRekeyedLayout(std::int64_t sourceFixtureBytes, std::int64_t sourceSegmentBytes,
                             std::int64_t fixtureBytes, std::int64_t segmentBytes) {
  platform::fatal(
      fmt::format("A payload buffer of {} + N x {} bytes cannot be taken over under a layout of {} + N x {} "
                  "bytes.",
                  sourceFixtureBytes, sourceSegmentBytes, fixtureBytes, segmentBytes));
}

void mismatchedRegionSizes(std::int64_t targetBytes, std::int64_t sourceBytes) {
  platform::fatal(fmt::format("A payload region of {} bytes cannot be copied over one of {} bytes.",
                              sourceBytes, targetBytes));
}

}  // namespace tarnovel::pcon_storage_detail
