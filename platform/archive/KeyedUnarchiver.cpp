#include "platform/archive/KeyedUnarchiver.h"

#include "platform/archive/ArchiveError.h"
#include "platform/archive/ArchiveLimits.h"
#include "platform/archive/BuiltinClasses.h"
#include "platform/archive/DecodingContext.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <fmt/format.h>

#include <cmath>

#include <unordered_map>
#include <unordered_set>

namespace tarnovel::platform {

using archive::ArchiveFailure;
using archive::Builtin;

namespace {

// A value that the read may not accept: a class outside the allowed
// classes, or another type than asked for. It travels up through the
// collections being read to the keyed read that asked, which applies its
// OnRefusal. It never leaves this file.
struct Refused {
  KeyedArchiveError code;
  std::string reason;
};

// What a read may hand out, in units of charge(): this many for each byte
// of the file, and this many more for any file.
constexpr std::uint64_t kBudgetPerFileByte = 8;
constexpr std::uint64_t kBaseBudget = std::uint64_t{1} << 20;

Error corrupt(std::string description) {
  return makeArchiveError(KeyedArchiveError::corruptArchive, std::move(description));
}

const Logger& archiveLog() {
  return Logger::named("archive");
}

// The property list of an archive file, binary or XML, with its references
// and its dictionaries' keys in order for lookups.
std::expected<plist::Node, Error> readPropertyList(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::unexpected(corrupt("The data is empty."));
  if (bytes.size() > archive::kMaxPlistBytes)
    return std::unexpected(corrupt("The data is too large for an archive."));
  auto tree = plist::read(bytes, {.maxDepth = archive::kMaxPlistDepth, .uids = true, .sortKeys = true});
  if (!tree) {
    return std::unexpected(corrupt(
        fmt::format("The data is not a readable property list ({}).", tree.error().localizedDescription)));
  }
  return std::move(*tree);
}

std::string_view kindName(const ArchiveValue& value) {
  using Kind = ArchiveValue::Kind;
  switch (value.kind()) {
    case Kind::null:
      return "nil";
    case Kind::boolean:
    case Kind::integer:
    case Kind::real:
      return "a number";
    case Kind::string:
      return "a text";
    case Kind::data:
      return "data";
    case Kind::date:
      return "a date";
    case Kind::uuid:
      return "a UUID";
    case Kind::indexSet:
      return "an index set";
    case Kind::point:
      return "a point";
    case Kind::size:
      return "a size";
    case Kind::rect:
      return "a rectangle";
    case Kind::array:
      return "an array";
    case Kind::set:
      return "a set";
    case Kind::dictionary:
      return "a dictionary";
    case Kind::object:
      return "an object";
  }
  return "a value";
}

// What handing out a value costs: one unit for each value, and one for each
// byte of its texts and data (copies of them are what a reader keeps), or
// range of its index sets. An object costs one: what it holds was charged
// while it was read, and readers share it.
std::uint64_t decodedCost(const ArchiveValue& value) {
  std::uint64_t cost = 1;
  if (const auto* text = value.stringValue()) {
    cost += text->size();
  } else if (const auto* data = value.dataValue()) {
    cost += data->size();
  } else if (const auto* indexSet = value.indexSetValue()) {
    cost += indexSet->ranges().size();
  } else if (const auto* items = value.elements()) {
    for (const auto& item : *items) cost += decodedCost(item);
  } else if (const auto* entries = value.dictionaryValue()) {
    for (const auto& [key, item] : *entries) {
      const auto* text = std::get_if<std::string>(&key);
      cost += 1 + (text ? text->size() : 0) + decodedCost(item);
    }
  }
  return cost;
}

std::string className(const Archivable& object) {
  const ClassInfo* info = ClassRegistry::shared().classForType(typeid(object));
  return info ? info->name : std::string(typeid(object).name());
}

}  // namespace

struct KeyedUnarchiver::Impl {
  enum class State : std::uint8_t { untouched, decoding, done };
  struct Slot {
    State state = State::untouched;
    ArchiveValue value;
    std::uint64_t cost = 1;
  };
  struct Frame {
    const plist::Node* dict;
    std::uint64_t nextGenericKey = 0;
  };

  plist::Node root;
  const plist::Array* objects = nullptr;
  std::vector<Slot> slots;
  std::vector<Frame> frames;
  std::unordered_map<std::string, std::type_index> translations;
  std::unordered_map<std::string, std::string> nameTranslations;
  std::unordered_set<const Archivable*> inProgress;
  std::weak_ptr<KeyedUnarchiverDelegate> delegate;
  OnRefusal defaultRefusal = OnRefusal::fail;
  std::optional<Error> error;
  int callDepth = 0;
  int nesting = 0;
  std::uint64_t budget = 0;
  bool finished = false;

  [[noreturn]] void fail(Error failure) {
    if (!error) error = failure;
    throw ArchiveFailure{std::move(failure)};
  }

  // Every value handed out is charged its decodedCost, every time it is
  // handed out: a text that a thousand references share costs a thousand
  // copies. Sound archives share short texts (names, identifiers) and need
  // a few units for each byte of the file; damaged archives that share a
  // large text or a collection over and over stop here, with memory in
  // proportion to the file, instead of growing without bound.
  void charge(std::uint64_t units) {
    if (units > budget) fail(corrupt("The archive holds more values than its size allows."));
    budget -= units;
  }

  struct NestingGuard {
    Impl& impl;
    explicit NestingGuard(Impl& owner) : impl(owner) {
      if (++impl.nesting > archive::kMaxDecodeNesting) {
        --impl.nesting;
        impl.fail(corrupt(fmt::format("Objects nest deeper than {} levels.", archive::kMaxDecodeNesting)));
      }
    }
    ~NestingGuard() { --impl.nesting; }
  };

  // Puts a slot back to unread when its reading ends early.
  struct SlotGuard {
    Slot& slot;
    bool armed = true;
    explicit SlotGuard(Slot& s) : slot(s) { slot.state = State::decoding; }
    ~SlotGuard() {
      if (armed) {
        slot.state = State::untouched;
        slot.value = ArchiveValue();
      }
    }
  };

  struct FrameGuard {
    std::vector<Frame>& frames;
    FrameGuard(std::vector<Frame>& f, const plist::Node* dict) : frames(f) { frames.push_back(Frame{dict}); }
    ~FrameGuard() { frames.pop_back(); }
  };

  const plist::Node* lookup(std::string_view key) const {
    return frames.back().dict->findSorted(archive::escapedKey(key));
  }

  void refuse(std::string_view key, const Refused& refused, OnRefusal onRefusal) {
    OnRefusal effective = onRefusal == OnRefusal::unarchiverDefault ? defaultRefusal : onRefusal;
    std::string text = fmt::format("The value for key \"{}\" {}.", key, refused.reason);
    if (effective != OnRefusal::readAsMissing) fail(makeArchiveError(refused.code, std::move(text)));
    archiveLog().notice("{} It reads as missing.", text);
  }

  static void requireAdmits(const AllowedClasses& allowed, ValueClass valueClass) {
    if (allowed.admits(valueClass)) return;
    throw Refused{KeyedArchiveError::classNotAllowed,
                  fmt::format("is of class {}, which is not allowed here (allowed: {})",
                              archive::valueClassName(valueClass), allowed.description())};
  }

  static void requireAdmitsObject(const Archivable& object, const AllowedClasses& allowed) {
    if (allowed.admitsObjectOfType(typeid(object))) return;
    throw Refused{KeyedArchiveError::classNotAllowed,
                  fmt::format("is of class {}, which is not allowed here (allowed: {})", className(object),
                              allowed.description())};
  }

  // The check of secure decoding, for a value read before (possibly under
  // other allowed classes): the whole value, with every element and key.
  static void checkAllowed(const ArchiveValue& value, const AllowedClasses& allowed) {
    using Kind = ArchiveValue::Kind;
    if (allowed.admitsAnyClass()) return;
    switch (value.kind()) {
      case Kind::null:
        return;
      case Kind::boolean:
      case Kind::integer:
      case Kind::real:
        return requireAdmits(allowed, ValueClass::number);
      case Kind::string:
        return requireAdmits(allowed, ValueClass::string);
      case Kind::data:
        return requireAdmits(allowed, ValueClass::data);
      case Kind::date:
        return requireAdmits(allowed, ValueClass::date);
      case Kind::uuid:
        return requireAdmits(allowed, ValueClass::uuid);
      case Kind::indexSet:
        return requireAdmits(allowed, ValueClass::indexSet);
      case Kind::point:
      case Kind::size:
      case Kind::rect:
        return requireAdmits(allowed, ValueClass::geometry);
      case Kind::array:
      case Kind::set:
        requireAdmits(allowed, value.kind() == Kind::array ? ValueClass::array : ValueClass::set);
        for (const auto& element : *value.elements()) checkAllowed(element, allowed);
        return;
      case Kind::dictionary:
        requireAdmits(allowed, ValueClass::dictionary);
        for (const auto& [key, element] : *value.dictionaryValue()) {
          requireAdmits(allowed, std::holds_alternative<std::string>(key) ? ValueClass::string
                                 : std::holds_alternative<UUID>(key)      ? ValueClass::uuid
                                                                          : ValueClass::number);
          checkAllowed(element, allowed);
        }
        return;
      case Kind::object:
        return requireAdmitsObject(*value.objectValue(), allowed);
    }
  }

  // A value stored directly under a key.
  ArchiveValue valueAt(KeyedUnarchiver& owner, const plist::Node& node, const AllowedClasses& allowed) {
    if (auto* uid = node.get<plist::Uid>()) return reference(owner, uid->value, allowed);
    if (!node.get<plist::Array>() && !node.get<plist::Dict>()) chargeInline(node);
    ArchiveValue value = plainValue(node);
    if (value.isNull())
      throw Refused{KeyedArchiveError::wrongType,
                    "is a bare property-list collection, not an archived value"};
    checkAllowed(value, allowed);
    return value;
  }

  // Numbers, texts, data and dates stored as themselves; null for anything else.
  static ArchiveValue plainValue(const plist::Node& node) {
    if (auto* flag = node.get<bool>()) return ArchiveValue(*flag);
    if (auto integer = archive::integerOf(node)) return ArchiveValue(*integer);
    if (auto* real = node.get<double>()) return ArchiveValue(*real);
    if (auto* text = node.get<std::string>()) return ArchiveValue(*text);
    if (auto* data = node.get<Data>()) return ArchiveValue(*data);
    if (auto* date = node.get<Date>()) return ArchiveValue(*date);
    return ArchiveValue();
  }

  // A text or data stored in place is charged before it is copied.
  void chargeInline(const plist::Node& node) {
    if (const auto* text = node.get<std::string>())
      charge(1 + text->size());
    else if (const auto* data = node.get<Data>())
      charge(1 + data->size());
    else
      charge(1);
  }

  const plist::Node& objectNode(std::uint64_t uid) {
    if (uid >= objects->size())
      fail(corrupt(fmt::format("The archive refers to object {}, which does not exist.", uid)));
    return (*objects)[uid];
  }

  ArchiveValue reference(KeyedUnarchiver& owner, std::uint64_t uid, const AllowedClasses& allowed) {
    if (uid == 0) return ArchiveValue();
    objectNode(uid);
    Slot& slot = slots[uid];
    switch (slot.state) {
      case State::done:
        charge(slot.cost);
        checkAllowed(slot.value, allowed);
        return slot.value;
      case State::decoding:
        // An object that is being read is handed out as it is (a cycle);
        // a collection cannot contain itself.
        if (slot.value.kind() == ArchiveValue::Kind::object) {
          charge(1);
          if (!allowed.admitsAnyClass()) requireAdmitsObject(*slot.value.objectValue(), allowed);
          return slot.value;
        }
        fail(corrupt(fmt::format("Object {} of the archive is needed to make itself.", uid)));
      case State::untouched:
        break;
    }
    return decodeSlot(owner, uid, allowed);
  }

  std::string_view classNameOf(const plist::Node& node, std::uint64_t uid) {
    const plist::Node* classRef = node.findSorted("$class");
    const auto* classUid = classRef ? classRef->get<plist::Uid>() : nullptr;
    if (!classUid || classUid->value == 0)
      fail(corrupt(fmt::format("Object {} of the archive has no class.", uid)));
    const plist::Node* name = objectNode(classUid->value).findSorted("$classname");
    const auto* text = name ? name->get<std::string>() : nullptr;
    if (!text) fail(corrupt(fmt::format("The class of object {} of the archive has no name.", uid)));
    return *text;
  }

  ArchiveValue decodeSlot(KeyedUnarchiver& owner, std::uint64_t uid, const AllowedClasses& allowed) {
    const plist::Node& node = (*objects)[uid];
    Slot& slot = slots[uid];
    if (!node.get<plist::Dict>()) {
      chargeInline(node);
      ArchiveValue value = plainValue(node);
      if (value.isNull())
        fail(corrupt(fmt::format("Object {} of the archive is not an archived value.", uid)));
      slot.value = value;
      slot.cost = decodedCost(value);
      slot.state = State::done;
      checkAllowed(value, allowed);
      return value;
    }
    charge(1);
    const std::string_view name = classNameOf(node, uid);
    if (auto builtin = archive::builtinClassNamed(name))
      return decodeBuiltin(owner, uid, *builtin, node, allowed);
    return decodeObject(owner, uid, name, node, allowed);
  }

  ArchiveValue decodeBuiltin(KeyedUnarchiver& owner, std::uint64_t uid, Builtin builtin,
                             const plist::Node& node, const AllowedClasses& allowed) {
    ValueClass valueClass = ValueClass::number;
    switch (builtin) {
      case Builtin::array:
        valueClass = ValueClass::array;
        break;
      case Builtin::set:
        valueClass = ValueClass::set;
        break;
      case Builtin::dictionary:
        valueClass = ValueClass::dictionary;
        break;
      case Builtin::string:
        valueClass = ValueClass::string;
        break;
      case Builtin::data:
        valueClass = ValueClass::data;
        break;
      case Builtin::uuid:
        valueClass = ValueClass::uuid;
        break;
      case Builtin::date:
        valueClass = ValueClass::date;
        break;
      case Builtin::indexSet:
        valueClass = ValueClass::indexSet;
        break;
      case Builtin::geometry:
        valueClass = ValueClass::geometry;
        break;
      case Builtin::integerArray:
        throw Refused{KeyedArchiveError::wrongType,
                      "is a key-less integer array, read only in its own order"};
    }
    requireAdmits(allowed, valueClass);
    NestingGuard nested(*this);
    Slot& slot = slots[uid];
    SlotGuard guard(slot);
    ArchiveValue value = buildBuiltin(owner, uid, builtin, node, allowed);
    slot.value = value;
    slot.cost = decodedCost(value);
    slot.state = State::done;
    guard.armed = false;
    return value;
  }

  const plist::Array& uidArray(const plist::Node& node, std::string_view key, std::uint64_t uid) {
    const plist::Node* entry = node.findSorted(key);
    const auto* items = entry ? entry->get<plist::Array>() : nullptr;
    if (!items) fail(corrupt(fmt::format("Collection {} of the archive has no \"{}\".", uid, key)));
    for (const auto& item : *items)
      if (!item.get<plist::Uid>())
        fail(
            corrupt(fmt::format("Collection {} of the archive holds something other than references.", uid)));
    return *items;
  }

  std::int64_t integerEntry(const plist::Node& node, std::string_view key, std::uint64_t uid) {
    const plist::Node* entry = node.findSorted(key);
    const auto integer = entry ? archive::integerOf(*entry) : std::nullopt;
    if (!integer) fail(corrupt(fmt::format("Object {} of the archive has no integer \"{}\".", uid, key)));
    return *integer;
  }

  // A text stored inline or by reference, for the archive's own value classes.
  const std::string& textEntry(const plist::Node& node, std::string_view key, std::uint64_t uid) {
    const plist::Node* entry = node.findSorted(key);
    if (entry) {
      if (auto* text = entry->get<std::string>()) return *text;
      if (auto* ref = entry->get<plist::Uid>()) {
        if (auto* text = objectNode(ref->value).get<std::string>()) return *text;
      }
    }
    fail(corrupt(fmt::format("Object {} of the archive has no text \"{}\".", uid, key)));
  }

  IndexSet indexSetFrom(const plist::Node& node, std::uint64_t uid) {
    const std::int64_t count = integerEntry(node, "NSRangeCount", uid);
    if (count == 0) return IndexSet();
    if (count == 1) {
      const std::int64_t location = integerEntry(node, "NSLocation", uid);
      const std::int64_t length = integerEntry(node, "NSLength", uid);
      if (location < 0 || length < 0)
        fail(corrupt(fmt::format("Index set {} of the archive is damaged.", uid)));
      return IndexSet(IndexRange{static_cast<std::uint64_t>(location), static_cast<std::uint64_t>(length)});
    }
    const plist::Node* entry = node.findSorted("NSRangeData");
    const Data* bytes = entry ? entry->get<Data>() : nullptr;
    // Every range takes at least two bytes, which bounds the count.
    if (!bytes || count < 0 || static_cast<std::uint64_t>(count) > bytes->size() / 2)
      fail(corrupt(fmt::format("Index set {} of the archive is damaged.", uid)));
    charge(static_cast<std::uint64_t>(count));
    std::size_t position = 0;
    auto next = [&]() -> std::uint64_t {
      std::uint64_t value = 0;
      for (unsigned shift = 0; shift < 64; shift += 7) {
        if (position >= bytes->size()) break;
        const std::uint8_t group = (*bytes)[position++];
        if (shift == 63 && (group & 0x7E)) break;  // more than 64 bits
        value |= std::uint64_t{group & 0x7Fu} << shift;
        if (!(group & 0x80)) return value;
      }
      fail(corrupt(fmt::format("Index set {} of the archive is damaged.", uid)));
    };
    std::vector<IndexRange> ranges;
    ranges.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
      const std::uint64_t location = next();
      const std::uint64_t length = next();
      ranges.push_back({location, length});
    }
    return IndexSet::fromRanges(ranges);
  }

  ArchiveValue buildBuiltin(KeyedUnarchiver& owner, std::uint64_t uid, Builtin builtin,
                            const plist::Node& node, const AllowedClasses& allowed) {
    switch (builtin) {
      case Builtin::array:
      case Builtin::set: {
        const plist::Array& refs = uidArray(node, "NS.objects", uid);
        ArchiveValue::Array items;
        items.reserve(refs.size());
        for (const auto& ref : refs) items.push_back(reference(owner, ref.get<plist::Uid>()->value, allowed));
        return builtin == Builtin::array ? ArchiveValue(std::move(items))
                                         : ArchiveValue::set(std::move(items));
      }
      case Builtin::dictionary: {
        const plist::Array& keys = uidArray(node, "NS.keys", uid);
        const plist::Array& values = uidArray(node, "NS.objects", uid);
        if (keys.size() != values.size())
          fail(corrupt(fmt::format("Dictionary {} of the archive has not as many keys as values.", uid)));
        ArchiveValue::Dictionary entries;
        for (std::size_t i = 0; i < keys.size(); ++i) {
          ArchiveValue key = reference(owner, keys[i].get<plist::Uid>()->value, allowed);
          ArchiveValue::Key entryKey;
          if (auto* text = key.stringValue())
            entryKey = *text;
          else if (key.kind() == ArchiveValue::Kind::integer)
            entryKey = *key.integerValue();
          else if (key.kind() == ArchiveValue::Kind::real && !std::isnan(*key.doubleValue()))
            entryKey = *key.doubleValue();
          else if (auto uuid = key.uuidValue())
            entryKey = *uuid;
          else
            throw Refused{KeyedArchiveError::wrongType,
                          "holds a dictionary key that is not a text, a number or a UUID"};
          entries.insert_or_assign(std::move(entryKey),
                                   reference(owner, values[i].get<plist::Uid>()->value, allowed));
        }
        return ArchiveValue(std::move(entries));
      }
      case Builtin::string: {
        const std::string& text = textEntry(node, "NS.string", uid);
        charge(text.size());
        return ArchiveValue(text);
      }
      case Builtin::data: {
        const plist::Node* entry = node.findSorted("NS.data");
        const Data* bytes = entry ? entry->get<Data>() : nullptr;
        if (!bytes) fail(corrupt(fmt::format("Data object {} of the archive has no bytes.", uid)));
        charge(bytes->size());
        return ArchiveValue(*bytes);
      }
      case Builtin::uuid: {
        const plist::Node* entry = node.findSorted("NS.uuidbytes");
        const Data* bytes = entry ? entry->get<Data>() : nullptr;
        if (!bytes || bytes->size() != 16)
          fail(corrupt(fmt::format("UUID {} of the archive is damaged.", uid)));
        UUID::Bytes raw{};
        std::copy(bytes->begin(), bytes->end(), raw.begin());
        return ArchiveValue(UUID(raw));
      }
      case Builtin::date: {
        const plist::Node* entry = node.findSorted("NS.time");
        if (entry) {
          if (auto* real = entry->get<double>()) return ArchiveValue(Date{*real});
          if (auto integer = archive::integerOf(*entry))
            return ArchiveValue(Date{static_cast<double>(*integer)});
        }
        fail(corrupt(fmt::format("Date {} of the archive has no time.", uid)));
      }
      case Builtin::indexSet:
        return ArchiveValue(indexSetFrom(node, uid));
      case Builtin::geometry: {
        const std::int64_t special = integerEntry(node, "NS.special", uid);
        std::optional<ArchiveValue> value;
        if (special == 1) {
          if (auto point = pointFromString(textEntry(node, "NS.pointval", uid))) value = ArchiveValue(*point);
        } else if (special == 2) {
          if (auto size = sizeFromString(textEntry(node, "NS.sizeval", uid))) value = ArchiveValue(*size);
        } else if (special == 3) {
          if (auto rect = rectFromString(textEntry(node, "NS.rectval", uid))) value = ArchiveValue(*rect);
        } else {
          throw Refused{KeyedArchiveError::wrongType,
                        "holds a kind of value other than a point, size or rectangle"};
        }
        if (!value) fail(corrupt(fmt::format("Geometry value {} of the archive is damaged.", uid)));
        return *value;
      }
      case Builtin::integerArray:
        break;
    }
    fail(corrupt("Unexpected value class."));
  }

  const ClassInfo* resolveClass(std::string_view name) {
    auto& registry = ClassRegistry::shared();
    if (auto translated = translations.find(std::string(name)); translated != translations.end()) {
      if (const ClassInfo* info = registry.classForType(translated->second)) return info;
    }
    if (auto renamed = nameTranslations.find(std::string(name)); renamed != nameTranslations.end()) {
      if (const ClassInfo* info = registry.classNamed(renamed->second)) return info;
    }
    return registry.classNamed(name);
  }

  ArchiveValue decodeObject(KeyedUnarchiver& owner, std::uint64_t uid, std::string_view name,
                            const plist::Node& node, const AllowedClasses& allowed) {
    const ClassInfo* info = resolveClass(name);
    if (!info)
      fail(makeArchiveError(KeyedArchiveError::unknownClass,
                            fmt::format("The archive holds an object of the unknown class {}.", name)));
    // Only classes the read allows are made at all; the object that comes
    // out (which may be another one) is checked again below.
    if (!allowed.admitsObjectOfType(info->type))
      throw Refused{KeyedArchiveError::classNotAllowed,
                    fmt::format("is of class {}, which is not allowed here (allowed: {})", info->name,
                                allowed.description())};
    if (!info->make)
      fail(makeArchiveError(KeyedArchiveError::unknownClass,
                            fmt::format("The class {} cannot be made from an archive.", info->name)));
    NestingGuard nested(*this);
    Slot& slot = slots[uid];
    SlotGuard guard(slot);
    std::shared_ptr<Archivable> result;
    {
      FrameGuard frame(frames, &node);
      std::shared_ptr<Archivable> object = info->make(owner);
      if (object) {
        // Registered before its fields are read: cycles come back to it.
        slot.value = ArchiveValue(object);
        struct InProgress {
          std::unordered_set<const Archivable*>& set;
          const Archivable* object;
          ~InProgress() { set.erase(object); }
        } inProgressGuard{inProgress, object.get()};
        inProgress.insert(object.get());
        if (object->initWithCoder(owner)) result = object->awakeAfterDecoding(object, owner);
      }
    }
    if (result) {
      if (auto listener = delegate.lock())
        result = listener->unarchiverDidDecodeObject(owner, std::move(result));
    }
    slot.value = ArchiveValue(result);
    slot.cost = 1;
    slot.state = State::done;
    guard.armed = false;
    if (result) requireAdmitsObject(*result, allowed);
    return slot.value;
  }

  std::optional<std::vector<std::int64_t>> integerArray(const plist::Node& entry, ArchivedIntegerType type,
                                                        std::size_t count) {
    const auto* ref = entry.get<plist::Uid>();
    if (!ref) throw Refused{KeyedArchiveError::wrongType, "is not a key-less integer array"};
    if (ref->value == 0) return std::nullopt;
    const plist::Node& node = objectNode(ref->value);
    const auto* dict = node.get<plist::Dict>();
    if (!dict || classNameOf(node, ref->value) != archive::kIntegerArrayClassName)
      throw Refused{KeyedArchiveError::wrongType, "is not a key-less integer array"};
    const char code = static_cast<char>(type);
    const std::int64_t storedCount = integerEntry(node, "NS.count", ref->value);
    const std::int64_t storedType = integerEntry(node, "NS.type", ref->value);
    const std::int64_t storedSize = integerEntry(node, "NS.size", ref->value);
    if (storedType != code || storedSize != archive::integerTypeSize(code) || storedCount < 0 ||
        static_cast<std::uint64_t>(storedCount) != count)
      throw Refused{KeyedArchiveError::wrongType,
                    fmt::format("holds {} elements of type code {}, not {} of type code {}", storedCount,
                                storedType, count, static_cast<int>(code))};
    charge(count);
    std::vector<std::int64_t> values;
    values.reserve(std::min(count, dict->size()));
    for (std::size_t i = 0; i < count; ++i) {
      const plist::Node* element = node.findSorted(archive::genericKey(i));
      const auto integer = element ? archive::integerOf(*element) : std::nullopt;
      if (!integer || !archive::integerFitsType(*integer, code))
        throw Refused{KeyedArchiveError::wrongType, fmt::format("holds a damaged element {}", i)};
      values.push_back(*integer);
    }
    return values;
  }
};

namespace {

// Runs one public read. Failures inside nested decoders travel up as
// ArchiveFailure; the outermost read keeps the error and gives `missing`.
// The outermost read also opens a decoding-context scope, so that entries
// decoders relay to one another end with it.
template <class R, class Body>
R guardedRead(KeyedUnarchiver::Impl& impl, R missing, Body&& body) {
  if (impl.finished) {
    softAssert(false, "KeyedUnarchiver used after finishDecoding");
    return missing;
  }
  if (impl.error) {
    if (impl.callDepth > 0) throw ArchiveFailure{*impl.error};
    return missing;
  }
  ++impl.callDepth;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{impl.callDepth};
  std::optional<DecodingContextScope> scope;
  if (impl.callDepth == 1) scope.emplace();
  try {
    return body();
  } catch (const ArchiveFailure& failure) {
    if (!impl.error) impl.error = failure.error;
    if (impl.callDepth > 1) throw;
  } catch (const std::exception& exception) {
    Error error = corrupt(fmt::format("A decoder raised an exception: {}", exception.what()));
    if (!impl.error) impl.error = error;
    if (impl.callDepth > 1) throw ArchiveFailure{std::move(error)};
  }
  return missing;
}

}  // namespace

std::expected<KeyedUnarchiver, Error> KeyedUnarchiver::forReadingFrom(std::span<const std::uint8_t> data) {
  auto tree = readPropertyList(data);
  if (!tree) return std::unexpected(std::move(tree.error()));
  auto impl = std::make_unique<Impl>();
  impl->root = std::move(*tree);
  const plist::Node& root = impl->root;
  const plist::Node* archiver = root.findSorted("$archiver");
  const plist::Node* version = root.findSorted("$version");
  const plist::Node* top = root.findSorted("$top");
  const plist::Node* objects = root.findSorted("$objects");
  const auto* archiverName = archiver ? archiver->get<std::string>() : nullptr;
  if (!archiverName || *archiverName != archive::kArchiverName || !top || !top->get<plist::Dict>() ||
      !objects || !objects->get<plist::Array>())
    return std::unexpected(corrupt("The data is not a keyed archive."));
  const auto versionNumber = version ? archive::integerOf(*version) : std::nullopt;
  if (!versionNumber || *versionNumber != archive::kArchiveVersion)
    return std::unexpected(corrupt("The keyed archive has an unsupported version."));
  const auto& objectList = *objects->get<plist::Array>();
  const auto* null = objectList.empty() ? nullptr : objectList.front().get<std::string>();
  if (!null || *null != "$null")
    return std::unexpected(corrupt("The keyed archive's object table is damaged."));
  impl->objects = &objectList;
  impl->slots.resize(objectList.size());
  impl->frames.push_back(Impl::Frame{top});
  impl->budget = kBaseBudget + kBudgetPerFileByte * data.size();
  return KeyedUnarchiver(std::move(impl));
}

KeyedUnarchiver::KeyedUnarchiver(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
KeyedUnarchiver::KeyedUnarchiver(KeyedUnarchiver&&) noexcept = default;
KeyedUnarchiver& KeyedUnarchiver::operator=(KeyedUnarchiver&&) noexcept = default;
KeyedUnarchiver::~KeyedUnarchiver() = default;

void KeyedUnarchiver::setClassName(std::string archivedName, std::string currentName) {
  impl_->nameTranslations.insert_or_assign(std::move(archivedName), std::move(currentName));
}

void KeyedUnarchiver::setClassForName(std::string archivedName, std::type_index type) {
  impl_->translations.insert_or_assign(std::move(archivedName), type);
}

void KeyedUnarchiver::setDelegate(std::weak_ptr<KeyedUnarchiverDelegate> delegate) {
  impl_->delegate = std::move(delegate);
}

void KeyedUnarchiver::setDefaultRefusal(OnRefusal onRefusal) {
  impl_->defaultRefusal = onRefusal == OnRefusal::unarchiverDefault ? OnRefusal::fail : onRefusal;
}

bool KeyedUnarchiver::containsValueForKey(std::string_view key) const {
  if (impl_->finished || impl_->error) return false;
  return impl_->lookup(key) != nullptr;
}

namespace {

// A value read as one of the plain types: anything else under the key is
// a wrong type rather than a disallowed class.
ArchiveValue typedValue(KeyedUnarchiver& owner, KeyedUnarchiver::Impl& impl, std::string_view key,
                        const AllowedClasses& allowed, std::string_view expected, OnRefusal onRefusal) {
  return guardedRead(impl, ArchiveValue(), [&] {
    const plist::Node* node = impl.lookup(key);
    if (!node) return ArchiveValue();
    try {
      return impl.valueAt(owner, *node, allowed);
    } catch (const Refused& refused) {
      impl.refuse(key, Refused{KeyedArchiveError::wrongType, fmt::format("is not {}", expected)}, onRefusal);
      (void)refused;
      return ArchiveValue();
    }
  });
}

}  // namespace

void KeyedUnarchiver::refuseWrongType(std::string_view key, std::string_view expected,
                                      const ArchiveValue& found, OnRefusal onRefusal) {
  guardedRead(*impl_, false, [&] {
    impl_->refuse(
        key,
        Refused{KeyedArchiveError::wrongType, fmt::format("holds {}, not {}", kindName(found), expected)},
        onRefusal);
    return true;
  });
}

bool KeyedUnarchiver::decodeBool(std::string_view key, OnRefusal onRefusal) {
  auto value = typedValue(*this, *impl_, key, {ValueClass::number}, "a number", onRefusal);
  return value.boolValue().value_or(false);
}

std::int64_t KeyedUnarchiver::decodeInt64(std::string_view key, OnRefusal onRefusal) {
  auto value = typedValue(*this, *impl_, key, {ValueClass::number}, "a number", onRefusal);
  if (value.isNull()) return 0;
  if (auto integer = value.integerValue()) return *integer;
  refuseWrongType(key, "a 64-bit integer", value, onRefusal);
  return 0;
}

double KeyedUnarchiver::decodeDouble(std::string_view key, OnRefusal onRefusal) {
  auto value = typedValue(*this, *impl_, key, {ValueClass::number}, "a number", onRefusal);
  return value.doubleValue().value_or(0.0);
}

std::optional<std::string> KeyedUnarchiver::decodeString(std::string_view key, OnRefusal onRefusal) {
  auto value = typedValue(*this, *impl_, key, {ValueClass::string}, "a text", onRefusal);
  if (auto* text = value.stringValue()) return *text;
  return std::nullopt;
}

std::optional<Data> KeyedUnarchiver::decodeData(std::string_view key, OnRefusal onRefusal) {
  auto value = typedValue(*this, *impl_, key, {ValueClass::data}, "data", onRefusal);
  if (auto* data = value.dataValue()) return *data;
  return std::nullopt;
}

std::optional<UUID> KeyedUnarchiver::decodeUUID(std::string_view key, OnRefusal onRefusal) {
  return typedValue(*this, *impl_, key, {ValueClass::uuid}, "a UUID", onRefusal).uuidValue();
}

std::optional<Date> KeyedUnarchiver::decodeDate(std::string_view key, OnRefusal onRefusal) {
  return typedValue(*this, *impl_, key, {ValueClass::date}, "a date", onRefusal).dateValue();
}

std::optional<IndexSet> KeyedUnarchiver::decodeIndexSet(std::string_view key, OnRefusal onRefusal) {
  auto value = typedValue(*this, *impl_, key, {ValueClass::indexSet}, "an index set", onRefusal);
  if (auto* set = value.indexSetValue()) return *set;
  return std::nullopt;
}

namespace {

template <class T>
std::optional<T> geometryValue(KeyedUnarchiver& owner, KeyedUnarchiver::Impl& impl, std::string_view key,
                               std::string_view expected, OnRefusal onRefusal,
                               std::optional<T> (*fromText)(std::string_view),
                               std::optional<T> (ArchiveValue::*fromValue)() const,
                               const std::function<void(const ArchiveValue&)>& refuse) {
  auto value = typedValue(owner, impl, key, {ValueClass::string, ValueClass::geometry}, expected, onRefusal);
  if (value.isNull()) return std::nullopt;
  std::optional<T> result = value.stringValue() ? fromText(*value.stringValue()) : (value.*fromValue)();
  if (!result) refuse(value);
  return result;
}

}  // namespace

std::optional<Point> KeyedUnarchiver::decodePoint(std::string_view key, OnRefusal onRefusal) {
  return geometryValue<Point>(*this, *impl_, key, "a point", onRefusal, &pointFromString,
                              &ArchiveValue::pointValue,
                              [&](const ArchiveValue& v) { refuseWrongType(key, "a point", v, onRefusal); });
}

std::optional<Size> KeyedUnarchiver::decodeSize(std::string_view key, OnRefusal onRefusal) {
  return geometryValue<Size>(*this, *impl_, key, "a size", onRefusal, &sizeFromString,
                             &ArchiveValue::sizeValue,
                             [&](const ArchiveValue& v) { refuseWrongType(key, "a size", v, onRefusal); });
}

std::optional<Rect> KeyedUnarchiver::decodeRect(std::string_view key, OnRefusal onRefusal) {
  return geometryValue<Rect>(
      *this, *impl_, key, "a rectangle", onRefusal, &rectFromString, &ArchiveValue::rectValue,
      [&](const ArchiveValue& v) { refuseWrongType(key, "a rectangle", v, onRefusal); });
}

ArchiveValue KeyedUnarchiver::decodeValue(std::string_view key, const AllowedClasses& allowed,
                                          OnRefusal onRefusal) {
  return guardedRead(*impl_, ArchiveValue(), [&] {
    const plist::Node* node = impl_->lookup(key);
    if (!node) return ArchiveValue();
    try {
      return impl_->valueAt(*this, *node, allowed);
    } catch (const Refused& refused) {
      impl_->refuse(key, refused, onRefusal);
      return ArchiveValue();
    }
  });
}

std::shared_ptr<Archivable> KeyedUnarchiver::decodeObject(std::string_view key, const AllowedClasses& allowed,
                                                          OnRefusal onRefusal) {
  auto value = decodeValue(key, allowed, onRefusal);
  if (value.isNull()) return nullptr;
  if (auto object = value.objectValue()) return object;
  refuseWrongType(key, "an object", value, onRefusal);
  return nullptr;
}

std::optional<std::vector<std::string>> KeyedUnarchiver::decodeArrayOfStrings(std::string_view key,
                                                                              OnRefusal onRefusal) {
  auto value = decodeValue(key, {ValueClass::array, ValueClass::string}, onRefusal);
  if (value.isNull()) return std::nullopt;
  if (value.arrayValue()) {
    if (auto strings = value.stringArray()) return strings;
  }
  refuseWrongType(key, "an array of texts", value, onRefusal);
  return std::nullopt;
}

ArchiveValue KeyedUnarchiver::decodeValueWithoutKey(const AllowedClasses& allowed, OnRefusal onRefusal) {
  return guardedRead(*impl_, ArchiveValue(), [&] {
    auto& frame = impl_->frames.back();
    const std::string key = archive::genericKey(frame.nextGenericKey++);
    const plist::Node* node = frame.dict->findSorted(key);
    if (!node) return ArchiveValue();
    try {
      return impl_->valueAt(*this, *node, allowed);
    } catch (const Refused& refused) {
      impl_->refuse(key, refused, onRefusal);
      return ArchiveValue();
    }
  });
}

std::optional<std::vector<std::int64_t>> KeyedUnarchiver::decodeArrayOfIntegers(ArchivedIntegerType type,
                                                                                std::size_t count,
                                                                                OnRefusal onRefusal) {
  using Result = std::optional<std::vector<std::int64_t>>;
  return guardedRead(*impl_, Result(), [&]() -> Result {
    auto& frame = impl_->frames.back();
    const std::string key = archive::genericKey(frame.nextGenericKey++);
    const plist::Node* node = frame.dict->findSorted(key);
    if (!node) return std::nullopt;
    try {
      return impl_->integerArray(*node, type, count);
    } catch (const Refused& refused) {
      impl_->refuse(key, refused, onRefusal);
      return std::nullopt;
    }
  });
}

void KeyedUnarchiver::failWithError(Error error) {
  if (impl_->callDepth == 0)
    fatal("KeyedUnarchiver::failWithError is for decoders (inside initWithCoder or read)");
  impl_->fail(std::move(error));
}

const std::optional<Error>& KeyedUnarchiver::error() const {
  return impl_->error;
}

bool KeyedUnarchiver::isBeingDecoded(const Archivable& object) const {
  return impl_->inProgress.contains(&object);
}

std::expected<void, Error> KeyedUnarchiver::runRead(const std::function<void()>& body) {
  const bool completed = guardedRead(*impl_, false, [&] {
    body();
    return true;
  });
  if (!completed || impl_->error) {
    return std::unexpected(impl_->error ? *impl_->error
                                        : corrupt("The unarchiver has already finished decoding."));
  }
  return {};
}

void KeyedUnarchiver::finishDecoding() {
  if (impl_->callDepth > 0) return;
  impl_->slots.clear();
  impl_->slots.shrink_to_fit();
  impl_->finished = true;
}

}  // namespace tarnovel::platform
