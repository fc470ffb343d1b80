#pragma once

// Values with a keyed serialised form (platform/coding) stored inside a keyed
// archive as plain archive values: the value tree becomes dictionaries
// (text keys), arrays, numbers, texts, data and dates, with null as nil.
// Older files keep some values this way, one archive nested in another:
//
//   // Writing (an encoder, or a file writer before finishEncoding):
//   if (auto written = encodeEncodable(coder, fadeConfiguration, "fadeConfiguration"); !written)
//     ...;  // the value cannot be written; nothing was stored under the key
//
//   // Reading, inside initWithCoder or KeyedUnarchiver::read:
//   std::optional<FadeConfiguration> read = decodeDecodable<FadeConfiguration>(coder, "fadeConfiguration");
//
// decodeDecodable gives none when the key is missing or holds nil; a value of
// other classes, or one whose tree does not decode, fails the enclosing read
// with the error (as every other failed read inside a decoder does).

#include "platform/archive/ArchiveValue.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"
#include "platform/core/Error.h"

#include <expected>
#include <optional>
#include <string_view>
#include <utility>

namespace tarnovel::platform {

// Coding errors met while reading or writing archives: the code is the
// CodingErrorKind's number and the description the error's description.
inline constexpr const char* kCodingErrorDomain = "CodingErrorDomain";
Error codingErrorAsError(const CodingError& error);

// The classes such a value may consist of: numbers, texts, data, dates,
// arrays and dictionaries.
const AllowedClasses& codableValueClasses();

// The archive form of a value tree. Fails (invalidValue) only for an
// unsigned integer above the signed 64-bit range, which archives cannot hold.
std::expected<ArchiveValue, CodingError> archiveValueFromCodingValue(const CodingValue& value);
// The value tree of an archive value; refuses (a wrongType error of the
// keyed-archive domain) sets, dictionaries with other than text keys, and
// values of the other kinds (UUIDs, geometry, objects, ...).
std::expected<CodingValue, Error> codingValueFromArchiveValue(const ArchiveValue& value);

template <class T>
std::expected<void, CodingError> encodeEncodable(KeyedArchiver& coder, const T& value, std::string_view key,
                                                 const CodingUserInfo& userInfo = {}) {
  auto tree = encodeToValue(value, userInfo);
  if (!tree) return std::unexpected(std::move(tree.error()));
  auto archived = archiveValueFromCodingValue(*tree);
  if (!archived) return std::unexpected(std::move(archived.error()));
  coder.encodeValue(*archived, key);
  return {};
}

// Only inside initWithCoder or KeyedUnarchiver::read (a failure ends that read).
template <class T>
std::optional<T> decodeDecodable(KeyedUnarchiver& coder, std::string_view key,
                                 const CodingUserInfo& userInfo = {}) {
  ArchiveValue value = coder.decodeValue(key, codableValueClasses(), OnRefusal::fail);
  if (value.isNull()) return std::nullopt;
  auto tree = codingValueFromArchiveValue(value);
  if (!tree) coder.failWithError(std::move(tree.error()));
  auto decoded = decodeFromValue<T>(*tree, userInfo);
  if (!decoded) coder.failWithError(codingErrorAsError(decoded.error()));
  return std::move(*decoded);
}

}  // namespace tarnovel::platform
