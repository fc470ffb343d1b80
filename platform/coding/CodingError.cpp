#include "platform/coding/CodingError.h"

#include <fmt/core.h>

namespace tarnovel::platform {

std::string codingPathString(const CodingPath& path) {
  if (path.empty()) return "(root)";
  std::string text;
  for (const CodingPathComponent& component : path) {
    if (component.index) {
      text += fmt::format("[{}]", *component.index);
    } else {
      if (!text.empty()) text += '.';
      text += component.key;
    }
  }
  return text;
}

std::string_view codingErrorKindName(CodingErrorKind kind) {
  switch (kind) {
    case CodingErrorKind::typeMismatch:
      return "typeMismatch";
    case CodingErrorKind::valueNotFound:
      return "valueNotFound";
    case CodingErrorKind::keyNotFound:
      return "keyNotFound";
    case CodingErrorKind::dataCorrupted:
      return "dataCorrupted";
    case CodingErrorKind::invalidValue:
      return "invalidValue";
    case CodingErrorKind::custom:
      return "custom";
  }
  return "unknown";
}

std::string CodingError::description() const {
  std::string text(codingErrorKindName(kind));
  if (!typeName.empty()) text += fmt::format(" ({})", typeName);
  text += fmt::format(" at {}: {}", codingPathString(codingPath), debugDescription);
  return text;
}

CodingException::CodingException(CodingError error) : error_(std::move(error)), what_(error_.description()) {}

}  // namespace tarnovel::platform
