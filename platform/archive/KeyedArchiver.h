#pragma once

#include "platform/archive/Archivable.h"
#include "platform/archive/ArchiveValue.h"
#include "platform/core/Data.h"
#include "platform/core/Error.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace tarnovel::platform {

// Writes a keyed archive: the binary property list with "$archiver",
// "$version", "$top" and "$objects" that property-list tools can open.
//
// Values go under keys of the object being encoded (at the top level: under
// the archive's root keys, such as "root" or a file's own keys). Objects are
// written once however often they are encoded; texts and numbers inside
// collections are shared by value. Keys beginning with "$" are stored with a
// second "$" in front, so they never clash with the archive's own keys.
//
// Errors (an unregistered class, a text that is not UTF-8, nesting deeper
// than the unarchiver reads, an encoder's failWithError) stop the encoding:
// the first one is kept and finishEncoding returns it.
//
// One archiver is used by one thread at a time; archivers on different
// threads are independent.
//
// Stored forms ("$objects" entries; "$class" refers to an entry holding
// "$classname" and "$classes", the class chain ending in "NSObject"):
//   object of a registered class: its keys, with "$class"
//   booleans, integers and reals under a key: stored inline; in collections
//     and as plain objects: property-list numbers, shared by value
//   text: a property-list string, shared by value; data: property-list data
//   array / set: "NSArray" / "NSSet" with "NS.objects" (references)
//   dictionary: "NSDictionary" with "NS.keys" and "NS.objects" (references;
//     keys are texts, integers or reals)
//   UUID: "NSUUID" with "NS.uuidbytes" (16 bytes)
//   date: "NSDate" with "NS.time" (seconds since 2001-01-01 UTC)
//   index set: "NSIndexSet" with "NSRangeCount"; one range as "NSLocation"
//     and "NSLength"; more as "NSRangeData": location and length of each
//     range, each number in groups of seven bits, lowest group first, the
//     high bit set on every group but the last
//   point, size, rectangle in a collection: "NSValue" with "NS.special" 1, 2
//     or 3 and the text form under "NS.pointval", "NS.sizeval" or "NS.rectval"
//   key-less integer array: "_NSKeyedCoderOldStyleArray" with "NS.count",
//     "NS.size", "NS.type" and the elements inline under "$0", "$1", ...
//   nil: the reference 0, whose entry is the text "$null"
class KeyedArchiver {
 public:
  KeyedArchiver();
  ~KeyedArchiver();
  KeyedArchiver(const KeyedArchiver&) = delete;
  KeyedArchiver& operator=(const KeyedArchiver&) = delete;

  // Objects whose class is exactly T are archived under `name` in this
  // archive (it takes precedence over the class's registered archived name).
  template <class T>
  requires std::derived_from<T, Archivable>
  void setClassName(std::string name) { setClassNameForType(std::type_index(typeid(T)), std::move(name)); }

  void encodeBool(bool value, std::string_view key);
  void encodeInt64(std::int64_t value, std::string_view key);
  void encodeDouble(double value, std::string_view key);
  void encodeString(std::string_view value, std::string_view key);
  void encodeData(std::span<const std::uint8_t> value, std::string_view key);
  void encodeUUID(const UUID& value, std::string_view key);
  void encodeDate(Date value, std::string_view key);
  void encodeIndexSet(const IndexSet& value, std::string_view key);
  // Geometry is stored in its text form ("{x, y}", "{w, h}", "{{x, y}, {w, h}}").
  void encodePoint(Point value, std::string_view key);
  void encodeSize(Size value, std::string_view key);
  void encodeRect(Rect value, std::string_view key);
  // A null object is written as an explicit nil.
  void encodeObject(const std::shared_ptr<const Archivable>& object, std::string_view key);
  // Writes the object only if it is (or will be) archived unconditionally
  // elsewhere in this archive; otherwise nil. For weak back references.
  void encodeConditionalObject(const std::shared_ptr<const Archivable>& object, std::string_view key);
  template <class T>
  requires std::derived_from<T, Archivable>
  void encodeArrayOfObjects(const std::vector<std::shared_ptr<T>>& objects, std::string_view key) {
    encodeValue(ArchiveValue::arrayOf(objects), key);
  }
  // Any value: collections, numbers, objects, ...
  void encodeValue(const ArchiveValue& value, std::string_view key);
  void encodeNil(std::string_view key);

  // Values without a key go under the generic keys "$0", "$1", ... of the
  // object being encoded, in order; the decoder reads them back in the same
  // order.
  void encodeValueWithoutKey(const ArchiveValue& value);
  // A key-less array of fixed-size integers: an array object ("NS.count",
  // "NS.size" (bytes per element), "NS.type" (the type code) and the elements
  // under "$0", "$1", ...) stored under the next generic key. Values that do
  // not fit the type are an error.
  void encodeArrayOfIntegers(ArchivedIntegerType type, std::span<const std::int64_t> values);

  // For encoders: stops the encoding with this error.
  [[noreturn]] void failWithError(Error error);
  // The first error, if encoding has failed.
  const std::optional<Error>& error() const;

  // The archive's bytes, or the error that stopped the encoding. Nothing can
  // be encoded afterwards.
  std::expected<Data, Error> finishEncoding();

  // An archive holding one object under `key`.
  static std::expected<Data, Error> archivedData(const std::shared_ptr<const Archivable>& root,
                                                 std::string_view key = "root");

  struct Impl;

 private:
  void setClassNameForType(std::type_index type, std::string name);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarnovel::platform
