#include "platform/coding/Coding.h"
#include "platform/core/Base64.h"

#include <cfloat>
#include <cmath>

namespace tarnovel::platform {

namespace detail {
namespace {

std::optional<CodingPathComponent> siteComponent(const DecodeSite& site) {
  if (!site.hasComponent) return std::nullopt;
  if (site.index) return CodingPathComponent::forIndex(*site.index);
  return CodingPathComponent::forKey(site.key);
}

[[noreturn]] void throwAtSite(const DecodeSite& site, CodingErrorKind kind, std::string description,
                              std::string_view typeName) {
  throwCodingError(site.link, siteComponent(site), kind, std::move(description), std::string(typeName));
}

// The error for a node of the wrong kind: valueNotFound for null, else typeMismatch.
[[noreturn]] void throwMismatch(const CodingValue& node, const DecodeSite& site, std::string_view typeName) {
  if (node.isNull())
    throwAtSite(site, CodingErrorKind::valueNotFound,
                "Expected " + std::string(typeName) + " value but found null instead.", typeName);
  throwAtSite(site, CodingErrorKind::typeMismatch,
              "Expected to decode " + std::string(typeName) + " but found " +
                  std::string(codingValueKindName(node.kind())) + " instead.",
              typeName);
}

[[noreturn]] void throwDoesNotFit(const CodingValue& node, const DecodeSite& site,
                                  std::string_view typeName) {
  throwAtSite(site, CodingErrorKind::dataCorrupted,
              "Number " + node.description() + " does not fit in " + std::string(typeName) + ".", typeName);
}

// A real decoded as an integer: only a whole number that fits.
template <class I>
I integerFromReal(const CodingValue& node, double real, const DecodeSite& site, std::string_view typeName) {
  if (std::isfinite(real) && std::trunc(real) != real)
    throwAtSite(
        site, CodingErrorKind::dataCorrupted,
        "Number " + node.description() + " is not a whole number, as " + std::string(typeName) + " requires.",
        typeName);
  // 2^63 and 2^64 are exact doubles; NaN fails every comparison.
  if constexpr (std::is_signed_v<I>) {
    if (!(real >= -9223372036854775808.0 && real < 9223372036854775808.0))
      throwDoesNotFit(node, site, typeName);
  } else {
    if (!(real >= 0 && real < 18446744073709551616.0)) throwDoesNotFit(node, site, typeName);
  }
  return static_cast<I>(real);
}

const CodingValue& nullValue() {
  static const CodingValue null;
  return null;
}

}  // namespace

bool decodeBool(const CodingValue& node, const DecodeSite& site) {
  if (auto value = node.boolValue()) return *value;
  throwMismatch(node, site, "bool");
}

std::int64_t decodeSigned(const CodingValue& node, const DecodeSite& site, std::int64_t min, std::int64_t max,
                          std::string_view typeName) {
  std::int64_t value;
  if (auto exact = node.int64Value()) {
    value = *exact;
  } else if (node.uint64Value()) {
    throwDoesNotFit(node, site, typeName);
  } else if (auto real = node.realValue()) {
    value = integerFromReal<std::int64_t>(node, *real, site, typeName);
  } else {
    throwMismatch(node, site, typeName);
  }
  if (value < min || value > max) throwDoesNotFit(node, site, typeName);
  return value;
}

std::uint64_t decodeUnsigned(const CodingValue& node, const DecodeSite& site, std::uint64_t max,
                             std::string_view typeName) {
  std::uint64_t value;
  if (auto exact = node.uint64Value()) {
    value = *exact;
  } else if (node.int64Value()) {
    throwDoesNotFit(node, site, typeName);
  } else if (auto real = node.realValue()) {
    value = integerFromReal<std::uint64_t>(node, *real, site, typeName);
  } else {
    throwMismatch(node, site, typeName);
  }
  if (value > max) throwDoesNotFit(node, site, typeName);
  return value;
}

namespace {
std::optional<double> numberValue(const CodingValue& node) {
  if (auto real = node.realValue()) return *real;
  if (auto negative = node.int64Value()) return static_cast<double>(*negative);
  if (auto positive = node.uint64Value()) return static_cast<double>(*positive);
  return std::nullopt;
}
}  // namespace

double decodeDouble(const CodingValue& node, const DecodeSite& site) {
  if (auto value = numberValue(node)) return *value;
  throwMismatch(node, site, "double");
}

float decodeFloat(const CodingValue& node, const DecodeSite& site) {
  auto value = numberValue(node);
  if (!value) throwMismatch(node, site, "float");
  if (std::isfinite(*value) && std::fabs(*value) > FLT_MAX) throwDoesNotFit(node, site, "float");
  return static_cast<float>(*value);
}

std::string decodeString(const CodingValue& node, const DecodeSite& site) {
  if (const std::string* text = node.stringValue()) return *text;
  throwMismatch(node, site, "string");
}

Data decodeData(const CodingValue& node, const DecodeSite& site) {
  if (const Data* data = node.dataValue()) return *data;
  // The JSON form of data is Base64 text.
  if (const std::string* text = node.stringValue()) {
    if (auto data = base64Decode(*text)) return std::move(*data);
    throwAtSite(site, CodingErrorKind::dataCorrupted, "Encountered data is not valid Base64.", "Data");
  }
  throwMismatch(node, site, "Data");
}

Date decodeDate(const CodingValue& node, const DecodeSite& site) {
  if (auto date = node.dateValue()) return *date;
  // The JSON form of a date is its number of seconds since 2001-01-01.
  if (auto seconds = numberValue(node)) return Date{*seconds};
  throwMismatch(node, site, "Date");
}

UUID decodeUUID(const CodingValue& node, const DecodeSite& site) {
  const std::string* text = node.stringValue();
  if (!text) throwMismatch(node, site, "UUID");
  if (auto uuid = UUID::fromString(*text)) return *uuid;
  std::string shown = text->size() > 64 ? text->substr(0, 64) + "..." : *text;
  throwAtSite(site, CodingErrorKind::dataCorrupted,
              "Attempted to decode UUID from invalid UUID string \"" + shown + "\".", "UUID");
}

}  // namespace detail

struct DecodingAccess {
  static Decoder root(const CodingValue* node, const CodingUserInfo* userInfo) {
    return Decoder(node, userInfo, detail::PathRef{}, std::nullopt);
  }
};

// Decoder

Decoder::Decoder(const CodingValue* node, const CodingUserInfo* userInfo, const detail::PathRef& parent,
                 std::optional<CodingPathComponent> component)
    : node_(node), userInfo_(userInfo) {
  link_.parent = parent.link;
  link_.parentOwner = parent.owner;
  link_.depth = (parent.link ? parent.link->depth : 0) + (component ? 1 : 0);
  link_.component = std::move(component);
  if (link_.depth > kCodingMaxDepth) fail(CodingErrorKind::dataCorrupted, "The value is nested too deeply.");
}

KeyedDecodingContainer Decoder::container() const {
  if (const CodingDictionary* dictionary = node_->dictionaryValue())
    return KeyedDecodingContainer(dictionary, userInfo_, pathRef());
  detail::throwMismatch(*node_, detail::DecodeSite{&link_}, "a keyed container");
}

UnkeyedDecodingContainer Decoder::unkeyedContainer() const {
  if (const CodingValue::Array* array = node_->arrayValue())
    return UnkeyedDecodingContainer(array, userInfo_, pathRef());
  detail::throwMismatch(*node_, detail::DecodeSite{&link_}, "an unkeyed container");
}

SingleValueDecodingContainer Decoder::singleValueContainer() const {
  return SingleValueDecodingContainer(node_, userInfo_, pathRef());
}

CodingPath Decoder::codingPath() const {
  return detail::makeCodingPath(&link_);
}

void Decoder::fail(CodingErrorKind kind, std::string description, std::string typeName) const {
  detail::throwCodingError(&link_, std::nullopt, kind, std::move(description), std::move(typeName));
}

// Keyed

std::vector<std::string> KeyedDecodingContainer::allKeys() const {
  std::vector<std::string> keys;
  keys.reserve(dictionary_->size());
  for (const auto& entry : *dictionary_) keys.push_back(entry.first);
  return keys;
}

const CodingValue& KeyedDecodingContainer::require(std::string_view key) const {
  if (const CodingValue* node = dictionary_->find(key)) return *node;
  detail::throwCodingError(path_.link, CodingPathComponent::forKey(key), CodingErrorKind::keyNotFound,
                           "No value associated with key \"" + std::string(key) + "\".");
}

KeyedDecodingContainer KeyedDecodingContainer::nestedContainer(std::string_view key) const {
  const CodingValue& node = require(key);
  const CodingDictionary* dictionary = node.dictionaryValue();
  if (!dictionary)
    detail::throwMismatch(node, detail::DecodeSite{path_.link, key, std::nullopt, true}, "a keyed container");
  return KeyedDecodingContainer(
      dictionary, userInfo_,
      detail::childPath(path_, CodingPathComponent::forKey(key), CodingErrorKind::dataCorrupted));
}

UnkeyedDecodingContainer KeyedDecodingContainer::nestedUnkeyedContainer(std::string_view key) const {
  const CodingValue& node = require(key);
  const CodingValue::Array* array = node.arrayValue();
  if (!array)
    detail::throwMismatch(node, detail::DecodeSite{path_.link, key, std::nullopt, true},
                          "an unkeyed container");
  return UnkeyedDecodingContainer(
      array, userInfo_,
      detail::childPath(path_, CodingPathComponent::forKey(key), CodingErrorKind::dataCorrupted));
}

Decoder KeyedDecodingContainer::superDecoder() const {
  return superDecoder("super");
}

Decoder KeyedDecodingContainer::superDecoder(std::string_view key) const {
  const CodingValue* node = dictionary_->find(key);
  return Decoder(node ? node : &detail::nullValue(), userInfo_, path_, CodingPathComponent::forKey(key));
}

CodingPath KeyedDecodingContainer::codingPath() const {
  return detail::makeCodingPath(path_.link);
}

void KeyedDecodingContainer::fail(CodingErrorKind kind, std::string description, std::string typeName) const {
  detail::throwCodingError(path_.link, std::nullopt, kind, std::move(description), std::move(typeName));
}

// Unkeyed

const CodingValue& UnkeyedDecodingContainer::current() const {
  if (isAtEnd())
    detail::throwCodingError(path_.link, CodingPathComponent::forIndex(index_),
                             CodingErrorKind::valueNotFound, "Unkeyed container is at end.");
  return (*array_)[index_];
}

bool UnkeyedDecodingContainer::decodeNil() {
  if (isAtEnd() || !(*array_)[index_].isNull()) return false;
  ++index_;
  return true;
}

KeyedDecodingContainer UnkeyedDecodingContainer::nestedContainer() {
  const CodingValue& node = current();
  const CodingDictionary* dictionary = node.dictionaryValue();
  if (!dictionary)
    detail::throwMismatch(node, detail::DecodeSite{path_.link, {}, index_, true}, "a keyed container");
  KeyedDecodingContainer nested(
      dictionary, userInfo_,
      detail::childPath(path_, CodingPathComponent::forIndex(index_), CodingErrorKind::dataCorrupted));
  ++index_;
  return nested;
}

UnkeyedDecodingContainer UnkeyedDecodingContainer::nestedUnkeyedContainer() {
  const CodingValue& node = current();
  const CodingValue::Array* array = node.arrayValue();
  if (!array)
    detail::throwMismatch(node, detail::DecodeSite{path_.link, {}, index_, true}, "an unkeyed container");
  UnkeyedDecodingContainer nested(
      array, userInfo_,
      detail::childPath(path_, CodingPathComponent::forIndex(index_), CodingErrorKind::dataCorrupted));
  ++index_;
  return nested;
}

Decoder UnkeyedDecodingContainer::superDecoder() {
  const CodingValue& node = current();
  std::size_t index = index_++;
  return Decoder(&node, userInfo_, path_, CodingPathComponent::forIndex(index));
}

CodingPath UnkeyedDecodingContainer::codingPath() const {
  return detail::makeCodingPath(path_.link);
}

void UnkeyedDecodingContainer::fail(CodingErrorKind kind, std::string description,
                                    std::string typeName) const {
  detail::throwCodingError(path_.link, std::nullopt, kind, std::move(description), std::move(typeName));
}

// Single value

CodingPath SingleValueDecodingContainer::codingPath() const {
  return detail::makeCodingPath(path_.link);
}

void SingleValueDecodingContainer::fail(CodingErrorKind kind, std::string description,
                                        std::string typeName) const {
  detail::throwCodingError(path_.link, std::nullopt, kind, std::move(description), std::move(typeName));
}

namespace detail {

std::expected<void, CodingError> decodeRoot(const CodingValue& tree, const CodingUserInfo& userInfo,
                                            DecodeFunction function, void* result) {
  try {
    Decoder decoder = DecodingAccess::root(&tree, &userInfo);
    function(decoder, result);
    return {};
  } catch (const CodingException& exception) {
    return std::unexpected(exception.error());
  } catch (const std::exception& exception) {
    // A stray exception of a type's own decoding code (an index out of range
    // on odd data, say) is reported as damaged data rather than escaping.
    return std::unexpected(CodingError{CodingErrorKind::dataCorrupted, {}, exception.what()});
  }
}

}  // namespace detail

}  // namespace tarnovel::platform
