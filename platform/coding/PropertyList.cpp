#include "platform/coding/PropertyListFormats.h"
#include "platform/coding/Serialization.h"

namespace tarnovel::platform {

std::expected<Data, CodingError> writeBinaryPropertyList(const CodingValue& value) {
  try {
    return detail::writeBinaryPropertyListData(value);
  } catch (const CodingException& exception) {
    return std::unexpected(exception.error());
  }
}

std::expected<CodingValue, CodingError> readPropertyList(std::span<const std::uint8_t> data) {
  try {
    if (detail::isBinaryPropertyList(data)) return detail::readBinaryPropertyListData(data);
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    start = text.find_first_not_of(" \t\r\n", start);
    if (start != std::string_view::npos && text[start] == '<') return detail::readXMLPropertyListData(text);
    return std::unexpected(
        CodingError{CodingErrorKind::dataCorrupted, {}, "The data is not in a property-list format."});
  } catch (const CodingException& exception) {
    return std::unexpected(exception.error());
  }
}

}  // namespace tarnovel::platform
