#pragma once

// Keyed serialised forms: values encode themselves into keyed, unkeyed and
// single-value containers, which build a value tree (CodingValue) that a back
// end writes as a binary property list (the form stored inside documents;
// NaN and infinities survive) or as JSON (pasteboard forms and reports).
//
// A type becomes codable with a member `void encode(Encoder&) const` and a
// static `T decode(Decoder&)`, or, for a type that cannot get members (an
// enumeration, a type of another module), with a specialisation of
// `CodingTraits<T>` holding the same two functions as statics. Built in:
// bool, every integer width, float, double, std::string, Data, Date, UUID (as
// upper-case text), CodingValue, std::optional, std::vector, std::set,
// std::unordered_set (arrays), std::map and std::unordered_map (a dictionary
// for std::string keys, a flat alternating array [k0, v0, k1, v1, ...] for any
// other key). Data is std::vector<uint8_t>, so such a vector codes as data.
//
// A record: an object keyed by its field names; every key is required when
// reading, unknown keys are ignored.
//
//   struct Point {
//     double x = 0, y = 0;
//     void encode(Encoder& encoder) const { encodeFields(encoder, "x", x, "y", y); }
//     static Point decode(Decoder& decoder) {
//       Point point;
//       decodeFields(decoder, "x", point.x, "y", point.y);
//       return point;
//     }
//   };
//
// (For optional keys or other shapes use the container directly:
//   auto container = encoder.container(); container.encodeIfPresent("angle", angle);
//   auto container = decoder.container(); angle = container.decodeIfPresent<double>("angle").value_or(0);)
//
// An enumeration with a raw value is written as its raw value:
//
//   enum class MergeMode : std::int64_t { standard = 0, htp = 1 };
//   template <> struct CodingTraits<MergeMode>
//       : RawValueCoding<MergeMode, MergeMode::standard, MergeMode::htp> {};
//
// (listing the cases makes decoding refuse other raw values; text raw values
// go through encodeRawValue/decodeRawValue with the type's own conversions).
//
// An enumeration with associated values is an object with exactly one key,
// the case name, over an object holding the associated values under "_0",
// "_1", ... ({"specific": {"_0": ...}}; a case without values: {"none": {}}).
// Reading fails with typeMismatch "Invalid number of keys found, expected one."
// unless exactly one of the listed case names is present; other keys are
// ignored.
//
//   void BeamsExtent::encode(Encoder& encoder) const {
//     switch (kind) {
//       case Kind::none: return encodeEnumCase(encoder, "none");
//       case Kind::all: return encodeEnumCase(encoder, "all");
//       case Kind::specific: return encodeEnumCase(encoder, "specific", indexes);
//     }
//   }
//   BeamsExtent BeamsExtent::decode(Decoder& decoder) {
//     EnumCase found = decodeEnumCase<BeamsExtent>(decoder, {"none", "all", "specific"});
//     switch (found.index()) {
//       case 0: return none();
//       case 1: return all();
//       default: return specific(found.value<IndexSet>());
//     }
//   }
//
// Writing and reading:
//
//   std::expected<Data, CodingError> data = encodeToPropertyList(point);
//   std::expected<Point, CodingError> back = decodeFromPropertyList<Point>(*data);
//   JSONEncoder json;  json.prettyPrinted = true;  auto text = json.encode(point);
//
// Keys are written in the order they are encoded (the property list keeps
// that order; the JSON encoder sorts keys unless told not to). Golden tests
// compare encodeToValue(value) with readJSON of a literal.
//
// Inside encode and decode functions errors are thrown as CodingException
// (the containers do it; a type's own checks use `fail` on its decoder or
// container, which adds the coding path, or `failWithCustomError` to send an
// error value of the type's own domain, which the caller finds in
// CodingError::customError). The entry points catch them and return the
// CodingError; an error from a nested value reaches the caller unchanged.
// Values that a whole call shares (a document's creator version, a mode) go
// in the userInfo of the entry point and are read with userInfoValue<T>(key).
// Containers live no longer than the encode or decode call that made them.

#include "platform/coding/CodingError.h"
#include "platform/coding/CodingValue.h"
#include "platform/coding/Serialization.h"
#include "platform/core/Data.h"
#include "platform/core/Date.h"
#include "platform/core/UUID.h"

#include <algorithm>
#include <any>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace tarnovel::platform {

// Values that callers hand to every encode and decode function of one call,
// such as the creator version of a document or a mode.
using CodingUserInfo = std::map<std::string, std::any, std::less<>>;

class Encoder;
class Decoder;

// How a type is coded. The primary template uses the type's members;
// specialise it for types that cannot have them.
template <class T>
struct CodingTraits {
  static void encode(Encoder& encoder, const T& value) {
    static_assert(
        requires { value.encode(encoder); },
        "not encodable: give the type `void encode(Encoder&) const` or specialise CodingTraits");
    value.encode(encoder);
  }
  static T decode(Decoder& decoder) {
    static_assert(
        requires { T::decode(decoder); },
        "not decodable: give the type `static T decode(Decoder&)` or specialise CodingTraits");
    return T::decode(decoder);
  }
};

// A readable name of a type for error messages ("Curve::SegmentType").
std::string codingTypeName(const std::type_info& type);
template <class T>
std::string codingTypeName() {
  return codingTypeName(typeid(T));
}

namespace detail {

struct EncodingNode;
struct EncodingState;

// One link of a coding path. Links of encoders and decoders live in those
// objects; links of nested containers are shared so that a container may
// outlive the temporary it came from.
struct PathLink {
  const PathLink* parent = nullptr;
  std::shared_ptr<const PathLink> parentOwner;
  std::optional<CodingPathComponent> component;  // none for the root and for pass-through
  std::size_t depth = 0;
};

struct PathRef {
  const PathLink* link = nullptr;
  std::shared_ptr<const PathLink> owner;
};

CodingPath makeCodingPath(const PathLink* link);
PathRef childPath(const PathRef& parent, CodingPathComponent component, CodingErrorKind depthErrorKind);

// Where a primitive is read: the container's path plus the key or index.
struct DecodeSite {
  const PathLink* link = nullptr;
  std::string_view key;
  std::optional<std::size_t> index;
  bool hasComponent = false;
};

[[noreturn]] void throwCodingError(const PathLink* link, std::optional<CodingPathComponent> last,
                                   CodingErrorKind kind, std::string description, std::string typeName = {});
[[noreturn]] void throwCustomCodingError(const PathLink* link, std::any error, std::string description,
                                         std::string typeName);

template <class T>
inline constexpr bool isCodedAsString =
    std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
    std::is_same_v<std::decay_t<T>, const char*> || std::is_same_v<std::decay_t<T>, char*>;

template <class T>
inline constexpr bool isCodedInteger =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
    !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
    !std::is_same_v<T, char32_t>;

// Values written straight into the tree, without an encoder of their own.
template <class T>
inline constexpr bool isEncodablePrimitive =
    std::is_same_v<T, bool> || isCodedInteger<T> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
    isCodedAsString<T> || std::is_same_v<T, Data> || std::is_same_v<T, Date> || std::is_same_v<T, UUID> ||
    std::is_same_v<T, CodingValue>;

template <class T>
inline constexpr bool isDecodablePrimitive =
    std::is_same_v<T, bool> || isCodedInteger<T> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
    std::is_same_v<T, std::string> || std::is_same_v<T, Data> || std::is_same_v<T, Date> ||
    std::is_same_v<T, UUID> || std::is_same_v<T, CodingValue>;

template <class T>
CodingValue toCodingValue(const T& value) {
  if constexpr (std::is_same_v<T, UUID>)
    return CodingValue(value.uuidString());
  else if constexpr (isCodedAsString<T> && !std::is_same_v<T, std::string>)
    return CodingValue(std::string_view(value));
  else
    return CodingValue(value);
}

bool decodeBool(const CodingValue& node, const DecodeSite& site);
std::int64_t decodeSigned(const CodingValue& node, const DecodeSite& site, std::int64_t min, std::int64_t max,
                          std::string_view typeName);
std::uint64_t decodeUnsigned(const CodingValue& node, const DecodeSite& site, std::uint64_t max,
                             std::string_view typeName);
double decodeDouble(const CodingValue& node, const DecodeSite& site);
float decodeFloat(const CodingValue& node, const DecodeSite& site);
std::string decodeString(const CodingValue& node, const DecodeSite& site);
Data decodeData(const CodingValue& node, const DecodeSite& site);
Date decodeDate(const CodingValue& node, const DecodeSite& site);
UUID decodeUUID(const CodingValue& node, const DecodeSite& site);

template <class I>
constexpr std::string_view integerTypeName() {
  constexpr bool isSigned = std::is_signed_v<I>;
  switch (sizeof(I)) {
    case 1:
      return isSigned ? "int8" : "uint8";
    case 2:
      return isSigned ? "int16" : "uint16";
    case 4:
      return isSigned ? "int32" : "uint32";
    default:
      return isSigned ? "int64" : "uint64";
  }
}

template <class T>
T decodePrimitive(const CodingValue& node, const DecodeSite& site) {
  if constexpr (std::is_same_v<T, bool>) {
    return decodeBool(node, site);
  } else if constexpr (isCodedInteger<T>) {
    if constexpr (std::is_signed_v<T>)
      return static_cast<T>(decodeSigned(node, site, std::numeric_limits<T>::min(),
                                         std::numeric_limits<T>::max(), integerTypeName<T>()));
    else
      return static_cast<T>(decodeUnsigned(node, site, std::numeric_limits<T>::max(), integerTypeName<T>()));
  } else if constexpr (std::is_same_v<T, double>) {
    return decodeDouble(node, site);
  } else if constexpr (std::is_same_v<T, float>) {
    return decodeFloat(node, site);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return decodeString(node, site);
  } else if constexpr (std::is_same_v<T, Data>) {
    return decodeData(node, site);
  } else if constexpr (std::is_same_v<T, Date>) {
    return decodeDate(node, site);
  } else if constexpr (std::is_same_v<T, UUID>) {
    return decodeUUID(node, site);
  } else {
    static_assert(std::is_same_v<T, CodingValue>);
    return node;
  }
}

// "_0", "_1", ...: the keys of associated values.
std::string associatedValueKey(std::size_t position);

}  // namespace detail

class KeyedEncodingContainer;
class UnkeyedEncodingContainer;
class SingleValueEncodingContainer;

// Where one value is encoded. Ask for exactly one kind of container; asking
// for another kind where a value was already encoded fails with invalidValue.
class Encoder {
 public:
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  KeyedEncodingContainer container();
  UnkeyedEncodingContainer unkeyedContainer();
  SingleValueEncodingContainer singleValueContainer();

  CodingPath codingPath() const;
  const CodingUserInfo& userInfo() const;
  template <class T>
  const T* userInfoValue(std::string_view key) const {
    auto found = userInfo().find(key);
    return found == userInfo().end() ? nullptr : std::any_cast<T>(&found->second);
  }

  // Fails the whole encoding with an error at this encoder's path.
  [[noreturn]] void fail(std::string description) const;

 private:
  friend class KeyedEncodingContainer;
  friend class UnkeyedEncodingContainer;
  friend class SingleValueEncodingContainer;
  friend struct EncodingAccess;
  Encoder(detail::EncodingState* state, detail::EncodingNode* node, const detail::PathRef& parent,
          std::optional<CodingPathComponent> component);

  detail::PathRef pathRef() const { return {&link_, nullptr}; }

  detail::EncodingState* state_;
  detail::EncodingNode* node_;
  detail::PathLink link_;
};

class KeyedEncodingContainer {
 public:
  template <class T>
  void encode(std::string_view key, const T& value) {
    if constexpr (detail::isEncodablePrimitive<T>) {
      encodeValue(key, detail::toCodingValue(value));
    } else {
      Encoder child = childEncoder(key);
      CodingTraits<T>::encode(child, value);
    }
  }
  // Writes nothing for an empty optional.
  template <class T>
  void encodeIfPresent(std::string_view key, const std::optional<T>& value) {
    if (value) encode(key, *value);
  }
  void encodeNil(std::string_view key);
  KeyedEncodingContainer nestedContainer(std::string_view key);
  UnkeyedEncodingContainer nestedUnkeyedContainer(std::string_view key);
  // An encoder for the value under "super", or under the given key.
  Encoder superEncoder();
  Encoder superEncoder(std::string_view key);

  CodingPath codingPath() const;
  [[noreturn]] void fail(std::string description) const;

 private:
  friend class Encoder;
  friend class UnkeyedEncodingContainer;
  KeyedEncodingContainer(detail::EncodingState* state, detail::EncodingNode* node, detail::PathRef path)
      : state_(state), node_(node), path_(std::move(path)) {}
  void encodeValue(std::string_view key, CodingValue value);
  Encoder childEncoder(std::string_view key);

  detail::EncodingState* state_;
  detail::EncodingNode* node_;
  detail::PathRef path_;
};

class UnkeyedEncodingContainer {
 public:
  template <class T>
  void encode(const T& value) {
    if constexpr (detail::isEncodablePrimitive<T>) {
      encodeValue(detail::toCodingValue(value));
    } else {
      Encoder child = childEncoder();
      CodingTraits<T>::encode(child, value);
    }
  }
  void encodeNil();
  KeyedEncodingContainer nestedContainer();
  UnkeyedEncodingContainer nestedUnkeyedContainer();
  Encoder superEncoder();
  std::size_t count() const;

  CodingPath codingPath() const;
  [[noreturn]] void fail(std::string description) const;

 private:
  friend class Encoder;
  friend class KeyedEncodingContainer;
  UnkeyedEncodingContainer(detail::EncodingState* state, detail::EncodingNode* node, detail::PathRef path)
      : state_(state), node_(node), path_(std::move(path)) {}
  void encodeValue(CodingValue value);
  Encoder childEncoder();

  detail::EncodingState* state_;
  detail::EncodingNode* node_;
  detail::PathRef path_;
};

class SingleValueEncodingContainer {
 public:
  // A primitive becomes the value itself; any other codable type encodes
  // itself in place (so a wrapper can stand for its wrapped value).
  template <class T>
  void encode(const T& value) {
    if constexpr (detail::isEncodablePrimitive<T>) {
      encodeValue(detail::toCodingValue(value));
    } else {
      Encoder same = passThroughEncoder();
      CodingTraits<T>::encode(same, value);
    }
  }
  void encodeNil() { encodeValue(CodingValue()); }

  CodingPath codingPath() const;
  [[noreturn]] void fail(std::string description) const;

 private:
  friend class Encoder;
  SingleValueEncodingContainer(detail::EncodingState* state, detail::EncodingNode* node, detail::PathRef path)
      : state_(state), node_(node), path_(std::move(path)) {}
  void encodeValue(CodingValue value);
  Encoder passThroughEncoder();

  detail::EncodingState* state_;
  detail::EncodingNode* node_;
  detail::PathRef path_;
};

class KeyedDecodingContainer;
class UnkeyedDecodingContainer;
class SingleValueDecodingContainer;

// Where one value is decoded from: a node of the value tree.
class Decoder {
 public:
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Each fails with typeMismatch when the node is of another kind (valueNotFound for null).
  KeyedDecodingContainer container() const;
  UnkeyedDecodingContainer unkeyedContainer() const;
  SingleValueDecodingContainer singleValueContainer() const;

  // The node itself, for forms the containers do not express.
  const CodingValue& value() const { return *node_; }
  CodingPath codingPath() const;
  const CodingUserInfo& userInfo() const { return *userInfo_; }
  template <class T>
  const T* userInfoValue(std::string_view key) const {
    auto found = userInfo_->find(key);
    return found == userInfo_->end() ? nullptr : std::any_cast<T>(&found->second);
  }

  // Fails the whole decoding with an error at this decoder's path.
  [[noreturn]] void fail(CodingErrorKind kind, std::string description, std::string typeName = {}) const;
  // Fails with a domain error of the type's own, carried in CodingError::customError.
  template <class E>
  [[noreturn]] void failWithCustomError(E error, std::string description) const {
    detail::throwCustomCodingError(&link_, std::any(std::move(error)), std::move(description),
                                   codingTypeName<E>());
  }

 private:
  friend class KeyedDecodingContainer;
  friend class UnkeyedDecodingContainer;
  friend class SingleValueDecodingContainer;
  friend struct DecodingAccess;
  Decoder(const CodingValue* node, const CodingUserInfo* userInfo, const detail::PathRef& parent,
          std::optional<CodingPathComponent> component);

  detail::PathRef pathRef() const { return {&link_, nullptr}; }

  const CodingValue* node_;
  const CodingUserInfo* userInfo_;
  detail::PathLink link_;
};

class KeyedDecodingContainer {
 public:
  bool contains(std::string_view key) const { return dictionary_->contains(key); }
  // The keys present, in the order of the data.
  std::vector<std::string> allKeys() const;
  const CodingDictionary& dictionary() const { return *dictionary_; }

  // keyNotFound when the key is missing; valueNotFound when it holds null
  // (unless T is an optional).
  template <class T>
  T decode(std::string_view key) const {
    return decodeNode<T>(require(key), key);
  }
  // Nothing when the key is missing or holds null.
  template <class T>
  std::optional<T> decodeIfPresent(std::string_view key) const {
    const CodingValue* node = dictionary_->find(key);
    if (!node || node->isNull()) return std::nullopt;
    return decodeNode<T>(*node, key);
  }
  // Whether the key holds null; keyNotFound when it is missing.
  bool decodeNil(std::string_view key) const { return require(key).isNull(); }
  KeyedDecodingContainer nestedContainer(std::string_view key) const;
  UnkeyedDecodingContainer nestedUnkeyedContainer(std::string_view key) const;
  Decoder superDecoder() const;
  Decoder superDecoder(std::string_view key) const;

  CodingPath codingPath() const;
  [[noreturn]] void fail(CodingErrorKind kind, std::string description, std::string typeName = {}) const;

 private:
  friend class Decoder;
  friend class UnkeyedDecodingContainer;
  KeyedDecodingContainer(const CodingDictionary* dictionary, const CodingUserInfo* userInfo,
                         detail::PathRef path)
      : dictionary_(dictionary), userInfo_(userInfo), path_(std::move(path)) {}
  const CodingValue& require(std::string_view key) const;

  template <class T>
  T decodeNode(const CodingValue& node, std::string_view key) const {
    if constexpr (detail::isDecodablePrimitive<T>) {
      return detail::decodePrimitive<T>(node, detail::DecodeSite{path_.link, key, std::nullopt, true});
    } else {
      Decoder child(&node, userInfo_, path_, CodingPathComponent::forKey(key));
      return CodingTraits<T>::decode(child);
    }
  }

  const CodingDictionary* dictionary_;
  const CodingUserInfo* userInfo_;
  detail::PathRef path_;
};

class UnkeyedDecodingContainer {
 public:
  std::size_t count() const { return array_->size(); }
  bool isAtEnd() const { return index_ >= array_->size(); }
  std::size_t currentIndex() const { return index_; }

  // valueNotFound at the end or on null (unless T is an optional); the
  // container moves on only when the element was decoded.
  template <class T>
  T decode() {
    const CodingValue& node = current();
    T value = decodeNode<T>(node);
    ++index_;
    return value;
  }
  // Nothing at the end or for null (which is then passed over).
  template <class T>
  std::optional<T> decodeIfPresent() {
    if (isAtEnd()) return std::nullopt;
    if ((*array_)[index_].isNull()) {
      ++index_;
      return std::nullopt;
    }
    return decode<T>();
  }
  // Passes over a null and says so; leaves any other element in place.
  bool decodeNil();
  KeyedDecodingContainer nestedContainer();
  UnkeyedDecodingContainer nestedUnkeyedContainer();
  Decoder superDecoder();

  CodingPath codingPath() const;
  [[noreturn]] void fail(CodingErrorKind kind, std::string description, std::string typeName = {}) const;

 private:
  friend class Decoder;
  friend class KeyedDecodingContainer;
  UnkeyedDecodingContainer(const CodingValue::Array* array, const CodingUserInfo* userInfo,
                           detail::PathRef path)
      : array_(array), userInfo_(userInfo), path_(std::move(path)) {}
  const CodingValue& current() const;

  template <class T>
  T decodeNode(const CodingValue& node) const {
    if constexpr (detail::isDecodablePrimitive<T>) {
      return detail::decodePrimitive<T>(node, detail::DecodeSite{path_.link, {}, index_, true});
    } else {
      Decoder child(&node, userInfo_, path_, CodingPathComponent::forIndex(index_));
      return CodingTraits<T>::decode(child);
    }
  }

  const CodingValue::Array* array_;
  const CodingUserInfo* userInfo_;
  detail::PathRef path_;
  std::size_t index_ = 0;
};

class SingleValueDecodingContainer {
 public:
  bool decodeNil() const { return node_->isNull(); }
  template <class T>
  T decode() const {
    if constexpr (detail::isDecodablePrimitive<T>) {
      return detail::decodePrimitive<T>(*node_, detail::DecodeSite{path_.link});
    } else {
      Decoder same(node_, userInfo_, path_, std::nullopt);
      return CodingTraits<T>::decode(same);
    }
  }

  CodingPath codingPath() const;
  [[noreturn]] void fail(CodingErrorKind kind, std::string description, std::string typeName = {}) const;

 private:
  friend class Decoder;
  SingleValueDecodingContainer(const CodingValue* node, const CodingUserInfo* userInfo, detail::PathRef path)
      : node_(node), userInfo_(userInfo), path_(std::move(path)) {}

  const CodingValue* node_;
  const CodingUserInfo* userInfo_;
  detail::PathRef path_;
};

// ---- Records ----

namespace detail {
inline void encodeFieldList(KeyedEncodingContainer&) {}
template <class V, class... Rest>
void encodeFieldList(KeyedEncodingContainer& container, std::string_view key, const V& value,
                     const Rest&... rest) {
  container.encode(key, value);
  encodeFieldList(container, rest...);
}
inline void decodeFieldList(const KeyedDecodingContainer&) {}
template <class V, class... Rest>
void decodeFieldList(const KeyedDecodingContainer& container, std::string_view key, V& value,
                     Rest&&... rest) {
  value = container.decode<V>(key);
  decodeFieldList(container, std::forward<Rest>(rest)...);
}
}  // namespace detail

// Writes a keyed object from alternating keys and values, in that order:
//   encodeFields(encoder, "x", x, "y", y);
template <class... KeysAndValues>
void encodeFields(Encoder& encoder, const KeysAndValues&... keysAndValues) {
  static_assert(sizeof...(KeysAndValues) % 2 == 0, "keys and values must alternate");
  KeyedEncodingContainer container = encoder.container();
  detail::encodeFieldList(container, keysAndValues...);
}

// Reads every key of a keyed object into the given variables (all required):
//   decodeFields(decoder, "x", point.x, "y", point.y);
template <class... KeysAndValues>
void decodeFields(Decoder& decoder, KeysAndValues&&... keysAndValues) {
  static_assert(sizeof...(KeysAndValues) % 2 == 0, "keys and values must alternate");
  KeyedDecodingContainer container = decoder.container();
  detail::decodeFieldList(container, std::forward<KeysAndValues>(keysAndValues)...);
}

// ---- Enumerations with a raw value ----

// Codes an integer-backed enumeration as its raw value. With the cases listed,
// decoding refuses any other raw value (dataCorrupted); with none listed, any
// value of the underlying type is kept.
template <class E, E... cases>
requires std::is_enum_v<E>
struct RawValueCoding {
  using Raw = std::underlying_type_t<E>;
  static void encode(Encoder& encoder, E value) {
    encoder.singleValueContainer().encode(static_cast<Raw>(value));
  }
  static E decode(Decoder& decoder) {
    Raw raw = decoder.singleValueContainer().template decode<Raw>();
    if constexpr (sizeof...(cases) > 0) {
      if (((raw != static_cast<Raw>(cases)) && ...))
        decoder.fail(CodingErrorKind::dataCorrupted,
                     "Cannot initialize " + codingTypeName<E>() + " from invalid raw value " +
                         CodingValue(raw).description() + ".",
                     codingTypeName<E>());
    }
    return static_cast<E>(raw);
  }
};

// For raw values of other kinds (text): writes the raw value as a single value.
template <class Raw>
void encodeRawValue(Encoder& encoder, const Raw& raw) {
  encoder.singleValueContainer().encode(raw);
}

// Reads a raw value and converts it with `fromRaw` (Raw -> std::optional<E>);
// a value it refuses fails with dataCorrupted.
//   return decodeRawValue<Feature, std::string>(decoder, &Feature::initFromString);
template <class E, class Raw, class FromRaw>
E decodeRawValue(Decoder& decoder, FromRaw&& fromRaw) {
  Raw raw = decoder.singleValueContainer().template decode<Raw>();
  std::optional<E> value = fromRaw(raw);
  if (!value)
    decoder.fail(CodingErrorKind::dataCorrupted,
                 "Cannot initialize " + codingTypeName<E>() + " from invalid raw value " +
                     CodingValue(raw).description() + ".",
                 codingTypeName<E>());
  return std::move(*value);
}

// ---- Enumerations with associated values ----

// Writes {"caseName": {}}.
void encodeEnumCase(Encoder& encoder, std::string_view caseName);

// Writes {"caseName": {"_0": value0, "_1": value1, ...}}.
template <class... Values>
void encodeEnumCase(Encoder& encoder, std::string_view caseName, const Values&... values) {
  KeyedEncodingContainer nested = encoder.container().nestedContainer(caseName);
  std::size_t position = 0;
  (nested.encode(detail::associatedValueKey(position++), values), ...);
}

// The case found by decodeEnumCase.
class EnumCase {
 public:
  // The position of the case in the list given to decodeEnumCase.
  std::size_t index() const { return index_; }
  const std::string& name() const { return name_; }
  // The associated value under "_<position>".
  template <class T>
  T value(std::size_t position = 0) const {
    return values_.decode<T>(detail::associatedValueKey(position));
  }
  // The case's object, for associated values under other keys.
  const KeyedDecodingContainer& container() const { return values_; }

 private:
  friend EnumCase decodeEnumCase(Decoder&, std::span<const std::string_view>, const std::string&);
  EnumCase(std::size_t index, std::string name, KeyedDecodingContainer values)
      : index_(index), name_(std::move(name)), values_(std::move(values)) {}

  std::size_t index_;
  std::string name_;
  KeyedDecodingContainer values_;
};

// Finds the one case key among `caseNames` (other keys are ignored). Fails
// with typeMismatch "Invalid number of keys found, expected one." (naming
// `typeName`, at the container's path) unless exactly one is present, and
// with the container's own errors when the value is not a keyed object.
EnumCase decodeEnumCase(Decoder& decoder, std::span<const std::string_view> caseNames,
                        const std::string& typeName);
inline EnumCase decodeEnumCase(Decoder& decoder, std::initializer_list<std::string_view> caseNames,
                               const std::string& typeName) {
  return decodeEnumCase(decoder, std::span(caseNames.begin(), caseNames.size()), typeName);
}
template <class Enum>
EnumCase decodeEnumCase(Decoder& decoder, std::initializer_list<std::string_view> caseNames) {
  return decodeEnumCase(decoder, caseNames, codingTypeName<Enum>());
}

// A variant whose alternatives are the cases of an enumeration, each with
// its value as the one associated value, named in the variant's order:
//   using Storage = std::variant<BuiltInColor, ComponentColor>;
//   encodeVariantCase(encoder, storage_, kCaseNames);        // {"component": {"_0": ...}}
//   return decodeVariantCase<Owner, Storage>(decoder, kCaseNames);   // Owner(the case's value)
template <class Variant, std::size_t N>
void encodeVariantCase(Encoder& encoder, const Variant& value,
                       const std::array<std::string_view, N>& caseNames) {
  static_assert(N == std::variant_size_v<Variant>);
  std::visit([&](const auto& alternative) { encodeEnumCase(encoder, caseNames[value.index()], alternative); },
             value);
}
template <class Owner, class Variant, std::size_t N>
Owner decodeVariantCase(Decoder& decoder, const std::array<std::string_view, N>& caseNames) {
  static_assert(N == std::variant_size_v<Variant>);
  const EnumCase found =
      decodeEnumCase(decoder, std::span<const std::string_view>(caseNames), codingTypeName<Owner>());
  // One reader per alternative; the found case's position picks it.
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    using Reader = Owner (*)(const EnumCase&);
    static constexpr Reader kReaders[] = {[](const EnumCase& chosen) {
      return Owner(chosen.value<std::variant_alternative_t<I, Variant>>());
    }...};
    return kReaders[found.index()](found);
  }
  (std::make_index_sequence<N>());
}

// ---- Built-in codable types ----

template <class T>
struct CodingTraits<std::optional<T>> {
  static void encode(Encoder& encoder, const std::optional<T>& value) {
    SingleValueEncodingContainer container = encoder.singleValueContainer();
    if (value)
      container.encode(*value);
    else
      container.encodeNil();
  }
  static std::optional<T> decode(Decoder& decoder) {
    SingleValueDecodingContainer container = decoder.singleValueContainer();
    if (container.decodeNil()) return std::nullopt;
    return container.decode<T>();
  }
};

namespace detail {
template <class Range>
void encodeElements(Encoder& encoder, const Range& range) {
  UnkeyedEncodingContainer container = encoder.unkeyedContainer();
  for (const auto& element : range) container.encode(element);
}

// Unordered containers are written in key order so that the output is the
// same at every run.
template <class Element, class Range>
std::vector<const Element*> sortedForCoding(const Range& range, auto key) {
  std::vector<const Element*> elements;
  elements.reserve(range.size());
  for (const auto& element : range) elements.push_back(&element);
  using Key = std::remove_cvref_t<decltype(key(*elements.front()))>;
  if constexpr (std::totally_ordered<Key>)
    std::sort(elements.begin(), elements.end(),
              [&](const Element* a, const Element* b) { return key(*a) < key(*b); });
  return elements;
}

template <class K, class Entries>
void encodeMapEntries(Encoder& encoder, const Entries& entries) {
  if constexpr (std::is_same_v<K, std::string>) {
    KeyedEncodingContainer container = encoder.container();
    for (const auto* entry : entries) container.encode(entry->first, entry->second);
  } else {
    UnkeyedEncodingContainer container = encoder.unkeyedContainer();
    for (const auto* entry : entries) {
      container.encode(entry->first);
      container.encode(entry->second);
    }
  }
}

template <class Map>
Map decodeMap(Decoder& decoder) {
  using K = typename Map::key_type;
  using V = typename Map::mapped_type;
  Map map;
  if constexpr (std::is_same_v<K, std::string>) {
    KeyedDecodingContainer container = decoder.container();
    for (const auto& entry : container.dictionary())
      map.insert_or_assign(entry.first, container.decode<V>(entry.first));
  } else {
    UnkeyedDecodingContainer container = decoder.unkeyedContainer();
    if (container.count() % 2 != 0)
      container.fail(CodingErrorKind::dataCorrupted,
                     "Expected keys and values alternating, but found an odd number of elements.");
    while (!container.isAtEnd()) {
      K key = container.decode<K>();
      V value = container.decode<V>();
      map.insert_or_assign(std::move(key), std::move(value));
    }
  }
  return map;
}
}  // namespace detail

template <class T, class A>
requires(!std::is_same_v<T, std::uint8_t>) struct CodingTraits<std::vector<T, A>> {
  static void encode(Encoder& encoder, const std::vector<T, A>& value) {
    detail::encodeElements(encoder, value);
  }
  static std::vector<T, A> decode(Decoder& decoder) {
    UnkeyedDecodingContainer container = decoder.unkeyedContainer();
    std::vector<T, A> elements;
    elements.reserve(container.count());
    while (!container.isAtEnd()) elements.push_back(container.decode<T>());
    return elements;
  }
};

template <class T, class C, class A>
struct CodingTraits<std::set<T, C, A>> {
  static void encode(Encoder& encoder, const std::set<T, C, A>& value) {
    detail::encodeElements(encoder, value);
  }
  static std::set<T, C, A> decode(Decoder& decoder) {
    UnkeyedDecodingContainer container = decoder.unkeyedContainer();
    std::set<T, C, A> elements;
    while (!container.isAtEnd()) elements.insert(container.decode<T>());
    return elements;
  }
};

template <class T, class H, class E, class A>
struct CodingTraits<std::unordered_set<T, H, E, A>> {
  static void encode(Encoder& encoder, const std::unordered_set<T, H, E, A>& value) {
    UnkeyedEncodingContainer container = encoder.unkeyedContainer();
    for (const T* element :
         detail::sortedForCoding<T>(value, [](const T& element) -> const T& { return element; }))
      container.encode(*element);
  }
  static std::unordered_set<T, H, E, A> decode(Decoder& decoder) {
    UnkeyedDecodingContainer container = decoder.unkeyedContainer();
    std::unordered_set<T, H, E, A> elements;
    elements.reserve(container.count());
    while (!container.isAtEnd()) elements.insert(container.decode<T>());
    return elements;
  }
};

template <class K, class V, class C, class A>
struct CodingTraits<std::map<K, V, C, A>> {
  using Map = std::map<K, V, C, A>;
  static void encode(Encoder& encoder, const Map& value) {
    std::vector<const typename Map::value_type*> entries;
    entries.reserve(value.size());
    for (const auto& entry : value) entries.push_back(&entry);
    detail::encodeMapEntries<K>(encoder, entries);
  }
  static Map decode(Decoder& decoder) { return detail::decodeMap<Map>(decoder); }
};

template <class K, class V, class H, class E, class A>
struct CodingTraits<std::unordered_map<K, V, H, E, A>> {
  using Map = std::unordered_map<K, V, H, E, A>;
  static void encode(Encoder& encoder, const Map& value) {
    using Entry = typename Map::value_type;
    detail::encodeMapEntries<K>(
        encoder,
        detail::sortedForCoding<Entry>(value, [](const Entry& entry) -> const K& { return entry.first; }));
  }
  static Map decode(Decoder& decoder) { return detail::decodeMap<Map>(decoder); }
};

// ---- Entry points ----

namespace detail {
using EncodeFunction = void (*)(Encoder&, const void*);
using DecodeFunction = void (*)(Decoder&, void*);
std::expected<CodingValue, CodingError> encodeRoot(const CodingUserInfo& userInfo, EncodeFunction function,
                                                   const void* value);
std::expected<void, CodingError> decodeRoot(const CodingValue& tree, const CodingUserInfo& userInfo,
                                            DecodeFunction function, void* result);
template <class T>
void encodeThunk(Encoder& encoder, const void* value) {
  encoder.singleValueContainer().encode(*static_cast<const T*>(value));
}
template <class T>
void decodeThunk(Decoder& decoder, void* result) {
  static_cast<std::optional<T>*>(result)->emplace(decoder.singleValueContainer().decode<T>());
}
}  // namespace detail

// The value tree of a value: what the back ends write. Golden tests compare it
// with readJSON of a literal.
template <class T>
std::expected<CodingValue, CodingError> encodeToValue(const T& value, const CodingUserInfo& userInfo = {}) {
  return detail::encodeRoot(userInfo, &detail::encodeThunk<T>, &value);
}

template <class T>
std::expected<T, CodingError> decodeFromValue(const CodingValue& tree, const CodingUserInfo& userInfo = {}) {
  std::optional<T> result;
  if (auto done = detail::decodeRoot(tree, userInfo, &detail::decodeThunk<T>, &result); !done)
    return std::unexpected(std::move(done.error()));
  return std::move(*result);
}

// Writes values as binary property lists.
class PropertyListEncoder {
 public:
  CodingUserInfo userInfo;

  template <class T>
  std::expected<Data, CodingError> encode(const T& value) const {
    auto tree = encodeToValue(value, userInfo);
    if (!tree) return std::unexpected(std::move(tree.error()));
    return writeBinaryPropertyList(*tree);
  }
};

// Reads values from binary or XML property lists.
class PropertyListDecoder {
 public:
  CodingUserInfo userInfo;

  template <class T>
  std::expected<T, CodingError> decode(std::span<const std::uint8_t> data) const {
    auto tree = readPropertyList(data);
    if (!tree) return std::unexpected(std::move(tree.error()));
    return decodeFromValue<T>(*tree, userInfo);
  }
};

// Writes values as JSON text (UTF-8 bytes); sorted keys by default.
class JSONEncoder {
 public:
  bool prettyPrinted = false;
  bool sortedKeys = true;
  CodingUserInfo userInfo;

  template <class T>
  std::expected<Data, CodingError> encode(const T& value) const {
    auto tree = encodeToValue(value, userInfo);
    if (!tree) return std::unexpected(std::move(tree.error()));
    auto text = writeJSON(*tree, JSONWritingOptions{prettyPrinted, sortedKeys});
    if (!text) return std::unexpected(std::move(text.error()));
    return Data(text->begin(), text->end());
  }
};

class JSONDecoder {
 public:
  CodingUserInfo userInfo;

  template <class T>
  std::expected<T, CodingError> decode(std::string_view text) const {
    auto tree = readJSON(text);
    if (!tree) return std::unexpected(std::move(tree.error()));
    return decodeFromValue<T>(*tree, userInfo);
  }
  template <class T>
  std::expected<T, CodingError> decode(std::span<const std::uint8_t> data) const {
    return decode<T>(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  }
};

template <class T>
std::expected<Data, CodingError> encodeToPropertyList(const T& value, const CodingUserInfo& userInfo = {}) {
  auto tree = encodeToValue(value, userInfo);
  if (!tree) return std::unexpected(std::move(tree.error()));
  return writeBinaryPropertyList(*tree);
}

template <class T>
std::expected<T, CodingError> decodeFromPropertyList(std::span<const std::uint8_t> data,
                                                     const CodingUserInfo& userInfo = {}) {
  auto tree = readPropertyList(data);
  if (!tree) return std::unexpected(std::move(tree.error()));
  return decodeFromValue<T>(*tree, userInfo);
}

template <class T>
std::expected<std::string, CodingError> encodeToJSON(const T& value, JSONWritingOptions options = {},
                                                     const CodingUserInfo& userInfo = {}) {
  auto tree = encodeToValue(value, userInfo);
  if (!tree) return std::unexpected(std::move(tree.error()));
  return writeJSON(*tree, options);
}

template <class T>
std::expected<T, CodingError> decodeFromJSON(std::string_view text, const CodingUserInfo& userInfo = {}) {
  auto tree = readJSON(text);
  if (!tree) return std::unexpected(std::move(tree.error()));
  return decodeFromValue<T>(*tree, userInfo);
}

}  // namespace tarnovel::platform
