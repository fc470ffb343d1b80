#pragma once

#include <any>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel::platform {

// One step of a coding path: a key of a keyed container or an index of an
// unkeyed one.
struct CodingPathComponent {
  std::string key;                   // empty for an index
  std::optional<std::size_t> index;  // set for an index

  static CodingPathComponent forKey(std::string_view key) { return {std::string(key), std::nullopt}; }
  static CodingPathComponent forIndex(std::size_t index) { return {{}, index}; }

  friend bool operator==(const CodingPathComponent&, const CodingPathComponent&) = default;
};

using CodingPath = std::vector<CodingPathComponent>;

// "colors[2].component._0"; an empty path is "(root)".
std::string codingPathString(const CodingPath& path);

enum class CodingErrorKind {
  typeMismatch,   // the value has another kind than the one asked for
  valueNotFound,  // a null where a value was required, or an unkeyed container at its end
  keyNotFound,    // a required key is missing
  dataCorrupted,  // the value is of the right kind but unusable (number out of range, bad text)
  invalidValue,   // encoding: the value cannot be written (NaN in JSON, nesting too deep)
  custom,         // an error of the coded type's own, carried in `customError`
};

std::string_view codingErrorKindName(CodingErrorKind kind);

// An error of encoding or decoding. Where it happened is the coding path: for
// keyNotFound it ends with the missing key.
struct CodingError {
  CodingErrorKind kind = CodingErrorKind::dataCorrupted;
  CodingPath codingPath;
  std::string debugDescription;
  // The type that was asked for or was being coded ("uint8", "Curve::SegmentType"); may be empty.
  std::string typeName;
  // For `custom`: the coded type's own error value (for example a domain
  // error enumeration), to be taken out with std::any_cast.
  std::any customError;

  // "<kind> at <path>: <debug description>", for logs and test messages.
  std::string description() const;
};

// What coding functions throw. The entry points (encodeToPropertyList,
// JSONDecoder::decode, ...) catch it and return its error; it passes through
// the containers of enclosing values unchanged.
class CodingException : public std::exception {
 public:
  explicit CodingException(CodingError error);
  const CodingError& error() const noexcept { return error_; }
  CodingError& error() noexcept { return error_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  CodingError error_;
  std::string what_;
};

}  // namespace tarnovel::platform
