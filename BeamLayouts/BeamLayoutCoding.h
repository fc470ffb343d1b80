#pragma once

// Shared pieces of the layouts' keyed serialised forms (for the module's
// own sources).

#include "BeamLayouts/BeamLayout.h"
#include "platform/coding/Coding.h"

#include <fmt/core.h>

#include <cstdint>
#include <string_view>

namespace tarnovel::detail {

// An integer under the key that must lie in min ... max; anything else fails
// the decoding as corrupted data naming the key.
inline std::int64_t decodeCount(const platform::KeyedDecodingContainer& container, std::string_view key,
                                std::int64_t min, std::int64_t max) {
  auto value = container.decode<std::int64_t>(key);
  if (value < min || value > max)
    container.fail(platform::CodingErrorKind::dataCorrupted,
                   fmt::format("\"{}\" is {}, outside {} ... {}.", key, value, min, max));
  return value;
}

inline ZQBeamShape decodeBeamShape(const platform::KeyedDecodingContainer& container) {
  return container.decode<ZQBeamShape>("beamShape");
}

}  // namespace tarnovel::detail
