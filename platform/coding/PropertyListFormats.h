#pragma once

// The property-list formats behind Serialization.h; not part of the coding
// interface. Failures are thrown as CodingException.

#include "platform/coding/CodingError.h"
#include "platform/coding/CodingValue.h"

#include <cstdint>
#include <span>

namespace tarnovel::platform::detail {

Data writeBinaryPropertyListData(const CodingValue& value);
bool isBinaryPropertyList(std::span<const std::uint8_t> data);
CodingValue readBinaryPropertyListData(std::span<const std::uint8_t> data);
CodingValue readXMLPropertyListData(std::string_view text);

}  // namespace tarnovel::platform::detail
