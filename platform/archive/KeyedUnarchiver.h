#pragma once

#include "platform/archive/Archivable.h"
#include "platform/archive/ArchiveValue.h"
#include "platform/core/Data.h"
#include "platform/core/Error.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace tarnovel::platform {

class KeyedUnarchiver;

// What a read does when the value under its key is of a class that is not
// allowed, or of another type than asked for.
enum class OnRefusal : std::uint8_t {
  unarchiverDefault,  // the unarchiver's setting (fail unless changed)
  fail,               // the read fails: the error aborts the enclosing read
  readAsMissing,      // the value reads as missing and reading goes on
};

class KeyedUnarchiverDelegate {
 public:
  virtual ~KeyedUnarchiverDelegate() = default;
  // Called with every object read (after its awakeAfterDecoding); returns
  // the object to use instead: the same one, another, or none.
  virtual std::shared_ptr<Archivable> unarchiverDidDecodeObject(KeyedUnarchiver& unarchiver,
                                                                std::shared_ptr<Archivable> object) = 0;
};

// Reads a keyed archive written by KeyedArchiver (binary property list; the
// XML property-list form is read too).
//
// Readers of files use the entry points, which return the error that
// stopped a read: read(body) runs any sequence of reads, and
// decodeTopLevelObjectOfClass / unarchivedObjectOfClass read one object.
// Inside initWithCoder the same decode methods are called directly; a
// failure there travels up to the entry point. A decode method called
// outside any entry point records its failure in error() and returns the
// missing value.
//
// After the first failure the unarchiver reads nothing more: every later
// read gives the missing value (or, in an entry point, that error again).
// Missing values: false, 0, 0.0, none, the null ArchiveValue.
//
// A reader that wants failures to end its read ("raise") reads inside
// read(); one that wants them recorded while it goes on ("set the error and
// return") sets setDefaultRefusal(OnRefusal::readAsMissing), reads outside
// any entry point and consults error() where a failure matters.
//
// Damaged input (truncated, not a property list, not a keyed archive, a
// reference out of range, a cycle that cannot be resolved, nesting beyond
// 256 levels, more values than the archive's size can hold) is an error,
// never a crash or an endless loop. Reading 256 levels deep takes about
// 0.5 MB of stack (2 MB under AddressSanitizer): read on threads with the
// default stack size.
//
// One unarchiver is used by one thread at a time; unarchivers on different
// threads are independent.
class KeyedUnarchiver {
 public:
  // Checks that the bytes are a keyed archive; the objects are read later.
  static std::expected<KeyedUnarchiver, Error> forReadingFrom(std::span<const std::uint8_t> data);

  KeyedUnarchiver(KeyedUnarchiver&&) noexcept;
  KeyedUnarchiver& operator=(KeyedUnarchiver&&) noexcept;
  ~KeyedUnarchiver();

  // Objects archived under `archivedName` are read as T (old class names).
  template <class T>
  requires std::derived_from<T, Archivable>
  void setClass(std::string archivedName) {
    setClassForName(std::move(archivedName), std::type_index(typeid(T)));
  }
  // Objects archived under `archivedName` are read as the class registered
  // under `currentName` (old class names of classes this module cannot name).
  void setClassName(std::string archivedName, std::string currentName);
  void setDelegate(std::weak_ptr<KeyedUnarchiverDelegate> delegate);
  // What OnRefusal::unarchiverDefault means for this unarchiver (OnRefusal::fail
  // when never set; setting unarchiverDefault restores that).
  void setDefaultRefusal(OnRefusal onRefusal);

  bool containsValueForKey(std::string_view key) const;

  bool decodeBool(std::string_view key, OnRefusal onRefusal = OnRefusal::unarchiverDefault);
  std::int64_t decodeInt64(std::string_view key, OnRefusal onRefusal = OnRefusal::unarchiverDefault);
  double decodeDouble(std::string_view key, OnRefusal onRefusal = OnRefusal::unarchiverDefault);
  std::optional<std::string> decodeString(std::string_view key,
                                          OnRefusal onRefusal = OnRefusal::unarchiverDefault);
  std::optional<Data> decodeData(std::string_view key, OnRefusal onRefusal = OnRefusal::unarchiverDefault);
  std::optional<UUID> decodeUUID(std::string_view key, OnRefusal onRefusal = OnRefusal::unarchiverDefault);
  std::optional<Date> decodeDate(std::string_view key, OnRefusal onRefusal = OnRefusal::unarchiverDefault);
  std::optional<IndexSet> decodeIndexSet(std::string_view key,
                                         OnRefusal onRefusal = OnRefusal::unarchiverDefault);
  std::optional<Point> decodePoint(std::string_view key, OnRefusal onRefusal = OnRefusal::unarchiverDefault);
  std::optional<Size> decodeSize(std::string_view key, OnRefusal onRefusal = OnRefusal::unarchiverDefault);
  std::optional<Rect> decodeRect(std::string_view key, OnRefusal onRefusal = OnRefusal::unarchiverDefault);

  // Any value whose classes (through every nested collection) are allowed.
  ArchiveValue decodeValue(std::string_view key, const AllowedClasses& allowed,
                           OnRefusal onRefusal = OnRefusal::unarchiverDefault);
  std::shared_ptr<Archivable> decodeObject(std::string_view key, const AllowedClasses& allowed,
                                           OnRefusal onRefusal = OnRefusal::unarchiverDefault);
  template <class T>
  requires std::derived_from<T, Archivable> std::shared_ptr<T> decodeObjectOfClass(
      std::string_view key, OnRefusal onRefusal = OnRefusal::unarchiverDefault) {
    return std::dynamic_pointer_cast<T>(decodeObject(key, {classOf<T>()}, onRefusal));
  }
  // An array whose every element is a T; none when missing or refused.
  template <class T>
  requires std::derived_from<T, Archivable> std::optional<std::vector<std::shared_ptr<T>>>
  decodeArrayOfObjectsOfClass(std::string_view key, OnRefusal onRefusal = OnRefusal::unarchiverDefault) {
    auto value = decodeValue(key, {ValueClass::array, classOf<T>()}, onRefusal);
    if (value.isNull()) return std::nullopt;
    if (value.arrayValue()) {
      if (auto objects = value.template objectArray<T>()) return objects;
    }
    refuseWrongType(key, "an array of objects", value, onRefusal);
    return std::nullopt;
  }
  std::optional<std::vector<std::string>> decodeArrayOfStrings(
      std::string_view key, OnRefusal onRefusal = OnRefusal::unarchiverDefault);

  // The next key-less value of the object being decoded.
  ArchiveValue decodeValueWithoutKey(const AllowedClasses& allowed,
                                     OnRefusal onRefusal = OnRefusal::unarchiverDefault);
  // The next key-less array of integers; it must have this type and count.
  std::optional<std::vector<std::int64_t>> decodeArrayOfIntegers(
      ArchivedIntegerType type, std::size_t count, OnRefusal onRefusal = OnRefusal::unarchiverDefault);

  // Whether the object was made by this unarchiver and its initWithCoder has
  // not finished: a reference to it closes a cycle. References that own
  // their object (children) refuse such objects, so that a damaged archive
  // cannot make an object own one of its owners (a leak, and a tree walk
  // that never ends).
  bool isBeingDecoded(const Archivable& object) const;

  // For decoders: aborts the enclosing read with this error.
  [[noreturn]] void failWithError(Error error);
  // The first failure, if any.
  const std::optional<Error>& error() const;

  // Runs body(*this); any failure inside ends the body and is returned. The
  // result is what the body returns.
  template <class F>
  auto read(F&& body) -> std::expected<std::invoke_result_t<F&, KeyedUnarchiver&>, Error> {
    using R = std::invoke_result_t<F&, KeyedUnarchiver&>;
    if constexpr (std::is_void_v<R>) {
      return runRead([&] { body(*this); });
    } else {
      std::optional<R> result;
      auto status = runRead([&] { result.emplace(body(*this)); });
      if (!status) return std::unexpected(std::move(status.error()));
      return std::move(*result);
    }
  }

  // The object under a root key; null when the key is missing. A refusal fails.
  template <class T>
  requires std::derived_from<T, Archivable> std::expected<std::shared_ptr<T>, Error>
  decodeTopLevelObjectOfClass(std::string_view key) {
    return read([&](KeyedUnarchiver& coder) { return coder.decodeObjectOfClass<T>(key, OnRefusal::fail); });
  }

  // Ends reading: the unarchiver lets go of the objects it made.
  void finishDecoding();

  template <class T>
  requires std::derived_from<T, Archivable>
  static std::expected<std::shared_ptr<T>, Error> unarchivedObjectOfClass(std::span<const std::uint8_t> data,
                                                                          std::string_view key = "root") {
    auto unarchiver = forReadingFrom(data);
    if (!unarchiver) return std::unexpected(std::move(unarchiver.error()));
    auto object = unarchiver->decodeTopLevelObjectOfClass<T>(key);
    unarchiver->finishDecoding();
    return object;
  }

  struct Impl;

 private:
  explicit KeyedUnarchiver(std::unique_ptr<Impl> impl);
  void setClassForName(std::string archivedName, std::type_index type);
  std::expected<void, Error> runRead(const std::function<void()>& body);
  void refuseWrongType(std::string_view key, std::string_view expected, const ArchiveValue& found,
                       OnRefusal onRefusal);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarnovel::platform
