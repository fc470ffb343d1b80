#pragma once

#include "platform/core/Error.h"

namespace tarnovel::platform {

// Errors of the keyed archiver and unarchiver. Errors that a decoder or an
// encoder raises itself (coder.failWithError) keep their own domain and code.
inline constexpr const char* kKeyedArchiveErrorDomain = "KeyedArchiveErrorDomain";

enum class KeyedArchiveError : std::int64_t {
  // The bytes are not a property list, not a keyed archive, or the archive's
  // structure is damaged (a reference out of range, a cycle that cannot be
  // resolved, nesting or size beyond the limits).
  corruptArchive = 1,
  // A value's class is not among the classes allowed for it.
  classNotAllowed = 2,
  // A key holds a value of another type than the one asked for.
  wrongType = 3,
  // The archive names a class that is not registered (or is abstract).
  unknownClass = 4,
  // A value could not be archived (an unregistered class, a text that is not
  // UTF-8, an integer that does not fit its declared type, nesting too deep).
  invalidValue = 5,
};

inline Error makeArchiveError(KeyedArchiveError code, std::string description) {
  return Error(kKeyedArchiveErrorDomain, static_cast<std::int64_t>(code), std::move(description));
}

}  // namespace tarnovel::platform
