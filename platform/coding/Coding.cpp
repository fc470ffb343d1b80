#include "platform/coding/Coding.h"

#include <cxxabi.h>

#include <cstdlib>

namespace tarnovel::platform {

std::string codingTypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  for (std::string_view prefix : {"tarnovel::platform::", "tarnovel::"}) {
    for (auto at = name.find(prefix); at != std::string::npos; at = name.find(prefix, at))
      name.erase(at, prefix.size());
  }
  return name;
}

namespace detail {

CodingPath makeCodingPath(const PathLink* link) {
  CodingPath path;
  for (; link; link = link->parent) {
    if (link->component) path.push_back(*link->component);
  }
  return CodingPath(path.rbegin(), path.rend());
}

PathRef childPath(const PathRef& parent, CodingPathComponent component, CodingErrorKind depthErrorKind) {
  std::size_t depth = parent.link ? parent.link->depth + 1 : 1;
  if (depth > kCodingMaxDepth)
    throwCodingError(parent.link, std::move(component), depthErrorKind, "The value is nested too deeply.");
  auto link = std::make_shared<PathLink>(PathLink{parent.link, parent.owner, std::move(component), depth});
  const PathLink* raw = link.get();
  return PathRef{raw, std::move(link)};
}

void throwCodingError(const PathLink* link, std::optional<CodingPathComponent> last, CodingErrorKind kind,
                      std::string description, std::string typeName) {
  CodingError error;
  error.kind = kind;
  error.codingPath = makeCodingPath(link);
  if (last) error.codingPath.push_back(std::move(*last));
  error.debugDescription = std::move(description);
  error.typeName = std::move(typeName);
  throw CodingException(std::move(error));
}

void throwCustomCodingError(const PathLink* link, std::any customError, std::string description,
                            std::string typeName) {
  CodingError error;
  error.kind = CodingErrorKind::custom;
  error.codingPath = makeCodingPath(link);
  error.debugDescription = std::move(description);
  error.typeName = std::move(typeName);
  error.customError = std::move(customError);
  throw CodingException(std::move(error));
}

std::string associatedValueKey(std::size_t position) {
  return "_" + std::to_string(position);
}

}  // namespace detail

void encodeEnumCase(Encoder& encoder, std::string_view caseName) {
  encoder.container().nestedContainer(caseName);
}

EnumCase decodeEnumCase(Decoder& decoder, std::span<const std::string_view> caseNames,
                        const std::string& typeName) {
  KeyedDecodingContainer container = decoder.container();
  std::size_t found = 0;
  std::size_t count = 0;
  std::size_t position = 0;
  for (std::string_view name : caseNames) {
    if (container.contains(name)) {
      ++count;
      found = position;
    }
    ++position;
  }
  if (count != 1)
    container.fail(CodingErrorKind::typeMismatch, "Invalid number of keys found, expected one.", typeName);
  std::string_view name = caseNames[found];
  return EnumCase(found, std::string(name), container.nestedContainer(name));
}

}  // namespace tarnovel::platform
