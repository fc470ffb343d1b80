#pragma once

// Keyed archiving: how a model class is archived and read back.
//
// A class that goes into archives derives from Archivable, writes its fields
// under keys in encodeWithCoder and reads them back in initWithCoder, and is
// registered once at start-up under its archive class name.
//
//   // ZQUniverse.h
//   class ZQFixture;
//   class ZQUniverse : public platform::Archivable {
//    public:
//     void encodeWithCoder(platform::KeyedArchiver& coder) const override;
//     bool initWithCoder(platform::KeyedUnarchiver& coder) override;
//     std::string name;
//     std::vector<std::shared_ptr<ZQFixture>> fixtures;  // owned
//   };
//   class ZQFixture : public platform::Archivable {
//     ...
//     std::weak_ptr<ZQUniverse> universe;  // back reference: always weak
//     std::int64_t address = 0;
//   };
//
//   // ZQUniverse.cpp
//   void ZQUniverse::encodeWithCoder(KeyedArchiver& coder) const {
//     coder.encodeString(name, "name");
//     coder.encodeArrayOfObjects(fixtures, "fixtures");
//   }
//   bool ZQUniverse::initWithCoder(KeyedUnarchiver& coder) {
//     name = coder.decodeString("name").value_or("");
//     auto decoded = coder.decodeArrayOfObjectsOfClass<ZQFixture>("fixtures");
//     if (!decoded) return false;  // not made: whoever decodes it reads none
//     fixtures = std::move(*decoded);
//     return true;
//   }
//   void ZQFixture::encodeWithCoder(KeyedArchiver& coder) const {
//     // Written only when the universe is archived anyway; a fixture copied
//     // on its own does not drag its universe along.
//     coder.encodeConditionalObject(universe.lock(), "universe");
//     coder.encodeInt64(address, "address");
//   }
//   bool ZQFixture::initWithCoder(KeyedUnarchiver& coder) {
//     // May be the universe that is being read right now (a cycle): keep the
//     // pointer, do not use its fields yet.
//     universe = coder.decodeObjectOfClass<ZQUniverse>("universe");
//     address = coder.decodeInt64("address");
//     return true;
//   }
//
//   // Once at start-up, from the module's registerArchivedClasses() (main and
//   // the tests call it; static initialisers in libraries are not reliable):
//   auto& registry = platform::ClassRegistry::shared();
//   registry.registerClass<ZQFixtureProfile>("ZQFixtureProfile");
//   // A mutable class is archived under its immutable class's name; reading
//   // that name makes the immutable class.
//   registry.registerClass<ZQMutableFixtureProfile, ZQFixtureProfile>(
//       "ZQMutableFixtureProfile", {.archivedAs = "ZQFixtureProfile"});
//
// Rules every archived class follows:
// - Classes are created only through the registry: a registered class needs
//   a default constructor or a ClassOptions::make factory (which may consult
//   the decoding context and make a subclass instead). Abstract classes are
//   registered too, so that they can be named as allowed classes.
// - Every object read names the classes it accepts (secure decoding): the
//   typed helpers (decodeObjectOfClass<T>, decodeArrayOfObjectsOfClass<T>)
//   name T; decodeValue and decodeObject take AllowedClasses such as
//   {ValueClass::dictionary, ValueClass::string, classOf<ZQGobo>()}. A
//   subclass of an allowed class passes; so does nil. Elements and keys of
//   collections are checked too. A refusal either fails the read
//   (OnRefusal::fail, the unarchiver's default) or reads as missing
//   (OnRefusal::readAsMissing), chosen per call.
// - initWithCoder returns false when the object cannot be made (the reader
//   gets none); coder.failWithError(error) aborts the whole read with that
//   error. Never wrap coder calls in catch (...): failures travel as an
//   internal exception up to the unarchiver's entry point.
// - Object graphs: an object archived twice is written once and read back as
//   one object. An object is registered before its initWithCoder runs, so a
//   cycle hands the object that is still being read to its children. Keep
//   back references weak (std::weak_ptr, encoded with
//   encodeConditionalObject); the unarchiver keeps every object it made alive
//   until finishDecoding() or its end, so weak pointers taken during the read
//   stay valid for the whole read. A reference that owns its object (a
//   group's children) refuses an object for which coder.isBeingDecoded() is
//   true: only a damaged archive makes an object own one of its owners.
// - awakeAfterDecoding may give another object in place of the one read (a
//   shared instance, an object of another class) or none.
// - Decoding context (version stamps of the file being read) comes from
//   DecodingContext, set by the reader with a DecodingContextScope.

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace tarnovel::platform {

class KeyedArchiver;
class KeyedUnarchiver;

class Archivable {
 public:
  virtual ~Archivable() = default;

  // Writes the object's fields under keys (and key-less values in order).
  virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
  // Reads the fields into this newly made object. False: the object cannot
  // be made and reads as none.
  virtual bool initWithCoder(KeyedUnarchiver& coder) = 0;
  // After a successful initWithCoder: the object that readers get in place
  // of this one. `self` is this object; the default returns it.
  virtual std::shared_ptr<Archivable> awakeAfterDecoding(std::shared_ptr<Archivable> self,
                                                         KeyedUnarchiver& coder);
};

// The kinds of plain values an archive holds, for the allowed classes of a read.
enum class ValueClass : std::uint8_t {
  number,  // booleans, integers and reals
  string,
  data,
  date,
  uuid,
  indexSet,
  geometry,  // points, sizes and rectangles held in collections
  array,
  set,
  dictionary,
};

// One entry of an allowed-classes list: a value kind or a registered class
// (with its subclasses).
class AllowedClass {
 public:
  AllowedClass(ValueClass valueClass) : valueClass_(valueClass) {}
  explicit AllowedClass(std::type_index type) : type_(type) {}

  std::optional<ValueClass> valueClass() const { return valueClass_; }
  std::optional<std::type_index> type() const { return type_; }

 private:
  std::optional<ValueClass> valueClass_;
  std::optional<std::type_index> type_;
};

template <class T>
requires std::derived_from<T, Archivable> AllowedClass classOf() {
  return AllowedClass(std::type_index(typeid(T)));
}

class AllowedClasses {
 public:
  // Admits nothing but nil.
  AllowedClasses() = default;
  AllowedClasses(std::initializer_list<AllowedClass> classes);
  // Every value kind and every registered class; for archives that do not
  // need secure decoding. Classes are still only made through the registry.
  static AllowedClasses anyClass();

  AllowedClasses& add(AllowedClass allowed);

  bool admitsAnyClass() const { return any_; }
  bool admits(ValueClass valueClass) const;
  // Whether an object whose dynamic type is `type` passes: the type or one of
  // its registered superclasses is listed.
  bool admitsObjectOfType(std::type_index type) const;
  std::string description() const;

 private:
  std::uint32_t valueMask_ = 0;
  bool any_ = false;
  std::vector<std::type_index> types_;
};

// Makes the empty object that initWithCoder then fills; may return an object
// of a subclass, or null (the object reads as none).
using ArchivableFactory = std::function<std::shared_ptr<Archivable>(KeyedUnarchiver&)>;

struct ClassOptions {
  // The name written into archives when it differs from the class's own
  // name (a mutable class names its immutable counterpart).
  std::string archivedAs;
  // Replaces the default factory (std::make_shared<T>()).
  ArchivableFactory make;
};

// A registered class. Entries live as long as the program and never change.
struct ClassInfo {
  std::string name;
  std::string archivedName;
  std::type_index type;
  const ClassInfo* superclass = nullptr;
  ArchivableFactory make;  // empty for abstract classes

  bool isSubclassOf(std::type_index other) const;
};

// The process-wide table of archivable classes: archived names to factories,
// with each class's superclass. Written at start-up, read by every archiver
// and unarchiver on any thread.
class ClassRegistry {
 public:
  static ClassRegistry& shared();

  // Registers T under `name`, as a subclass of Super (void for a root
  // class; Super must be registered first). Registering the same class under
  // the same name again changes nothing; any other clash of names or types
  // is a programming error that stops the program.
  template <class T, class Super = void>
  const ClassInfo& registerClass(std::string name, ClassOptions options = {}) {
    static_assert(std::is_base_of_v<Archivable, T>, "archived classes derive from Archivable");
    std::optional<std::type_index> superclass;
    if constexpr (!std::is_void_v<Super>) {
      static_assert(std::is_base_of_v<Super, T>, "Super must be a base class of T");
      superclass = std::type_index(typeid(Super));
    }
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      if (!options.make)
        options.make = [](KeyedUnarchiver&) -> std::shared_ptr<Archivable> { return std::make_shared<T>(); };
    }
    return add(std::move(name), std::type_index(typeid(T)), superclass, std::move(options));
  }

  const ClassInfo* classNamed(std::string_view name) const;
  const ClassInfo* classForType(std::type_index type) const;
  template <class T>
  const ClassInfo* classFor() const {
    return classForType(std::type_index(typeid(T)));
  }

  ClassRegistry(const ClassRegistry&) = delete;
  ClassRegistry& operator=(const ClassRegistry&) = delete;

 private:
  ClassRegistry();
  ~ClassRegistry();
  const ClassInfo& add(std::string name, std::type_index type, std::optional<std::type_index> superclass,
                       ClassOptions options);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarnovel::platform
