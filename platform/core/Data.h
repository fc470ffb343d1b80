#pragma once

#include <cstdint>
#include <vector>

namespace tarnovel::platform {

// Raw bytes: file contents, archived forms, binary blobs inside archives.
using Data = std::vector<std::uint8_t>;

}  // namespace tarnovel::platform
