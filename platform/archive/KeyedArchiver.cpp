#include "platform/archive/KeyedArchiver.h"

#include "platform/archive/ArchiveError.h"
#include "platform/archive/ArchiveLimits.h"
#include "platform/archive/BuiltinClasses.h"
#include "platform/core/UTF8.h"
#include "platform/log/Assert.h"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <map>
#include <unordered_map>

namespace tarnovel::platform {

using archive::ArchiveFailure;

namespace {
// Conditional references are written with a placeholder above every real
// object number and replaced when the archive is finished.
constexpr std::uint64_t kConditionalMarker = std::uint64_t{1} << 62;
}  // namespace

struct KeyedArchiver::Impl {
  struct Frame {
    std::uint64_t uid = 0;  // the object being encoded; 0 for the root keys
    plist::Dict entries;
    std::unordered_map<std::string, std::size_t> positions;
    std::uint64_t nextGenericKey = 0;
  };
  struct Conditional {
    std::uint64_t ownerUid;
    std::string key;
    const Archivable* target;
    std::uint64_t marker;
  };

  plist::Array objects;
  std::vector<Frame> frames;
  std::unordered_map<const Archivable*, std::uint64_t> objectUids;
  // Every object seen stays alive until the archive is finished, so that no
  // address is reused by another object while identities are compared.
  std::vector<std::shared_ptr<const Archivable>> retained;
  std::unordered_map<std::string, std::uint64_t> stringUids;
  std::map<std::pair<int, std::uint64_t>, std::uint64_t> numberUids;
  std::unordered_map<std::string, std::uint64_t> classUids;
  std::unordered_map<std::type_index, std::string> classNames;
  std::vector<Conditional> conditionals;
  std::optional<Error> error;
  int callDepth = 0;
  int nesting = 0;
  bool finished = false;
  std::optional<std::expected<Data, Error>> result;

  Impl() {
    objects.push_back(plist::Node{std::string("$null")});
    frames.emplace_back();
  }

  [[noreturn]] void fail(Error failure) {
    if (!error) error = failure;
    throw ArchiveFailure{std::move(failure)};
  }

  Frame& frame() { return frames.back(); }

  void setEntry(Frame& target, std::string key, plist::Node node) {
    if (key.find('\0') != std::string::npos || !isValidUTF8(key))
      fail(makeArchiveError(KeyedArchiveError::invalidValue,
                            "A key is not valid UTF-8 or holds a NUL character."));
    if (auto found = target.positions.find(key); found != target.positions.end()) {
      target.entries[found->second].second = std::move(node);
      return;
    }
    target.positions.emplace(key, target.entries.size());
    target.entries.emplace_back(std::move(key), std::move(node));
  }

  struct NestingGuard {
    Impl& impl;
    explicit NestingGuard(Impl& owner) : impl(owner) {
      if (++impl.nesting > archive::kMaxEncodeNesting) {
        --impl.nesting;
        impl.fail(makeArchiveError(
            KeyedArchiveError::invalidValue,
            fmt::format("Objects and collections nest deeper than {} levels.", archive::kMaxEncodeNesting)));
      }
    }
    ~NestingGuard() { --impl.nesting; }
  };

  std::uint64_t append(plist::Node node) {
    objects.push_back(std::move(node));
    return objects.size() - 1;
  }

  std::uint64_t stringUid(const std::string& text) {
    if (auto found = stringUids.find(text); found != stringUids.end()) return found->second;
    if (text.find('\0') != std::string::npos || !isValidUTF8(text))
      fail(makeArchiveError(KeyedArchiveError::invalidValue,
                            "A text is not valid UTF-8 or holds a NUL character."));
    std::uint64_t uid = append(plist::Node{text});
    stringUids.emplace(text, uid);
    return uid;
  }

  std::uint64_t numberUid(plist::Node node) {
    std::pair<int, std::uint64_t> key;
    if (auto* flag = node.get<bool>())
      key = {0, *flag ? 1u : 0u};
    else if (auto* integer = node.get<std::int64_t>())
      key = {1, static_cast<std::uint64_t>(*integer)};
    else
      key = {2, std::bit_cast<std::uint64_t>(*node.get<double>())};
    if (auto found = numberUids.find(key); found != numberUids.end()) return found->second;
    std::uint64_t uid = append(std::move(node));
    numberUids.emplace(key, uid);
    return uid;
  }

  std::uint64_t classUid(const std::string& name, const std::vector<std::string>& chain) {
    if (auto found = classUids.find(name); found != classUids.end()) return found->second;
    plist::Array classes;
    for (const auto& className : chain) classes.push_back(plist::Node{className});
    plist::Dict entries;
    entries.emplace_back("$classes", plist::Node{std::move(classes)});
    entries.emplace_back("$classname", plist::Node{name});
    std::uint64_t uid = append(plist::Node{std::move(entries)});
    classUids.emplace(name, uid);
    return uid;
  }

  std::uint64_t builtinClassUid(std::string_view name) {
    return classUid(std::string(name), {std::string(name), std::string(archive::kRootClassName)});
  }

  // An object of one of the archive's own value classes.
  std::uint64_t builtinObject(std::string_view className, plist::Dict entries) {
    NestingGuard nested(*this);
    plist::Dict dict;
    dict.reserve(entries.size() + 1);
    dict.emplace_back("$class", plist::Node{plist::Uid{builtinClassUid(className)}});
    for (auto& entry : entries) dict.push_back(std::move(entry));
    return append(plist::Node{std::move(dict)});
  }

  std::string archivedNameFor(const Archivable& object, const ClassInfo*& info) {
    const std::type_index type(typeid(object));
    info = ClassRegistry::shared().classForType(type);
    if (!info)
      fail(makeArchiveError(KeyedArchiveError::invalidValue,
                            fmt::format("The class {} is not registered for archiving.", type.name())));
    if (auto named = classNames.find(type); named != classNames.end()) return named->second;
    return info->archivedName;
  }

  std::vector<std::string> classChain(const std::string& archivedName, const ClassInfo* info) {
    std::vector<std::string> chain{archivedName};
    const ClassInfo* start = ClassRegistry::shared().classNamed(archivedName);
    if (!start) start = info;
    for (const ClassInfo* super = start->superclass; super; super = super->superclass)
      chain.push_back(super->name);
    chain.emplace_back(archive::kRootClassName);
    return chain;
  }

  std::uint64_t objectUid(KeyedArchiver& archiver, const std::shared_ptr<const Archivable>& object) {
    if (!object) return 0;
    if (auto found = objectUids.find(object.get()); found != objectUids.end()) return found->second;
    const ClassInfo* info = nullptr;
    const std::string name = archivedNameFor(*object, info);
    NestingGuard nested(*this);
    // The number is handed out before the fields are written, so that a
    // cycle back to this object finds it.
    const std::uint64_t uid = append(plist::Node{false});
    objectUids.emplace(object.get(), uid);
    retained.push_back(object);
    frames.push_back(Frame{.uid = uid});
    object->encodeWithCoder(archiver);
    Frame written = std::move(frames.back());
    frames.pop_back();
    plist::Dict dict;
    dict.reserve(written.entries.size() + 1);
    dict.emplace_back("$class", plist::Node{plist::Uid{classUid(name, classChain(name, info))}});
    for (auto& entry : written.entries) dict.push_back(std::move(entry));
    objects[uid] = plist::Node{std::move(dict)};
    return uid;
  }

  plist::Dict indexSetEntries(const IndexSet& set) {
    plist::Dict entries;
    const auto& ranges = set.ranges();
    entries.emplace_back("NSRangeCount", plist::Node{static_cast<std::int64_t>(ranges.size())});
    if (ranges.size() == 1) {
      entries.emplace_back("NSLocation", plist::Node{static_cast<std::int64_t>(ranges[0].location)});
      entries.emplace_back("NSLength", plist::Node{static_cast<std::int64_t>(ranges[0].length)});
    } else if (ranges.size() > 1) {
      // Each range as two unsigned numbers, location then length, in groups
      // of seven bits, lowest group first, the high bit marking that another
      // group follows.
      Data bytes;
      auto put = [&](std::uint64_t value) {
        do {
          std::uint8_t group = value & 0x7F;
          value >>= 7;
          bytes.push_back(value ? (group | 0x80) : group);
        } while (value);
      };
      for (const auto& range : ranges) {
        put(range.location);
        put(range.length);
      }
      entries.emplace_back("NSRangeData", plist::Node{std::move(bytes)});
    }
    return entries;
  }

  plist::Dict geometryEntries(std::int64_t special, std::string_view key, const std::string& text) {
    plist::Dict entries;
    entries.emplace_back("NS.special", plist::Node{special});
    entries.emplace_back(std::string(key), plist::Node{plist::Uid{stringUid(text)}});
    return entries;
  }

  std::uint64_t valueUid(KeyedArchiver& archiver, const ArchiveValue& value) {
    using Kind = ArchiveValue::Kind;
    switch (value.kind()) {
      case Kind::null:
        return 0;
      case Kind::boolean:
        return numberUid(plist::Node{*value.boolValue()});
      case Kind::integer:
        return numberUid(plist::Node{*value.integerValue()});
      case Kind::real:
        return numberUid(plist::Node{*value.doubleValue()});
      case Kind::string:
        return stringUid(*value.stringValue());
      case Kind::data:
        return append(plist::Node{*value.dataValue()});
      case Kind::date: {
        plist::Dict entries;
        entries.emplace_back("NS.time", plist::Node{value.dateValue()->timeIntervalSinceReferenceDate});
        return builtinObject(archive::kDateClassName, std::move(entries));
      }
      case Kind::uuid: {
        const UUID uuid = *value.uuidValue();
        plist::Dict entries;
        entries.emplace_back("NS.uuidbytes", plist::Node{Data(uuid.bytes().begin(), uuid.bytes().end())});
        return builtinObject(archive::kUUIDClassName, std::move(entries));
      }
      case Kind::indexSet:
        return builtinObject(archive::kIndexSetClassName, indexSetEntries(*value.indexSetValue()));
      case Kind::point:
        return builtinObject(archive::kGeometryClassName,
                             geometryEntries(1, "NS.pointval", stringFromPoint(*value.pointValue())));
      case Kind::size:
        return builtinObject(archive::kGeometryClassName,
                             geometryEntries(2, "NS.sizeval", stringFromSize(*value.sizeValue())));
      case Kind::rect:
        return builtinObject(archive::kGeometryClassName,
                             geometryEntries(3, "NS.rectval", stringFromRect(*value.rectValue())));
      case Kind::array:
      case Kind::set: {
        NestingGuard nested(*this);
        const std::uint64_t uid = append(plist::Node{false});
        plist::Array items;
        items.reserve(value.elements()->size());
        for (const auto& element : *value.elements())
          items.push_back(plist::Node{plist::Uid{valueUid(archiver, element)}});
        const auto className =
            value.kind() == Kind::array ? archive::kArrayClassName : archive::kSetClassName;
        plist::Dict dict;
        dict.emplace_back("$class", plist::Node{plist::Uid{builtinClassUid(className)}});
        dict.emplace_back("NS.objects", plist::Node{std::move(items)});
        objects[uid] = plist::Node{std::move(dict)};
        return uid;
      }
      case Kind::dictionary: {
        NestingGuard nested(*this);
        const std::uint64_t uid = append(plist::Node{false});
        plist::Array keys, items;
        for (const auto& [key, element] : *value.dictionaryValue()) {
          if (auto* text = std::get_if<std::string>(&key))
            keys.push_back(plist::Node{plist::Uid{stringUid(*text)}});
          else if (auto* real = std::get_if<double>(&key)) {
            // A NaN key would make the reader's dictionary unordered.
            if (std::isnan(*real))
              fail(makeArchiveError(KeyedArchiveError::invalidValue, "A dictionary key is NaN."));
            keys.push_back(plist::Node{plist::Uid{numberUid(plist::Node{*real})}});
          } else if (auto* uuid = std::get_if<UUID>(&key))
            keys.push_back(plist::Node{plist::Uid{valueUid(archiver, ArchiveValue(*uuid))}});
          else
            keys.push_back(plist::Node{plist::Uid{numberUid(plist::Node{std::get<std::int64_t>(key)})}});
          items.push_back(plist::Node{plist::Uid{valueUid(archiver, element)}});
        }
        plist::Dict dict;
        dict.emplace_back("$class", plist::Node{plist::Uid{builtinClassUid(archive::kDictionaryClassName)}});
        dict.emplace_back("NS.keys", plist::Node{std::move(keys)});
        dict.emplace_back("NS.objects", plist::Node{std::move(items)});
        objects[uid] = plist::Node{std::move(dict)};
        return uid;
      }
      case Kind::object:
        return objectUid(archiver, value.objectValue());
    }
    return 0;
  }

  // A value stored directly under a key: numbers inline, everything else by reference.
  plist::Node entryFor(KeyedArchiver& archiver, const ArchiveValue& value) {
    if (value.kind() == ArchiveValue::Kind::boolean) return plist::Node{*value.boolValue()};
    if (value.kind() == ArchiveValue::Kind::integer) return plist::Node{*value.integerValue()};
    if (value.kind() == ArchiveValue::Kind::real) return plist::Node{*value.doubleValue()};
    return plist::Node{plist::Uid{valueUid(archiver, value)}};
  }

  void resolveConditionals() {
    for (const auto& conditional : conditionals) {
      plist::Dict* dict = conditional.ownerUid == 0 ? &frames.front().entries
                                                    : objects[conditional.ownerUid].get<plist::Dict>();
      if (!dict) continue;
      for (auto& [key, node] : *dict) {
        if (key != conditional.key) continue;
        auto* uid = node.get<plist::Uid>();
        // The key may have been written again since; then it holds something else.
        if (!uid || uid->value != conditional.marker) break;
        auto found = objectUids.find(conditional.target);
        uid->value = found == objectUids.end() ? 0 : found->second;
        break;
      }
    }
  }
};

namespace {

// Runs one public operation: failures inside nested encoders travel up as
// ArchiveFailure; the outermost operation keeps the error and returns.
template <class Body>
void guarded(KeyedArchiver::Impl& impl, Body&& body) {
  if (impl.finished) {
    softAssert(false, "KeyedArchiver used after finishEncoding");
    return;
  }
  if (impl.error) {
    if (impl.callDepth > 0) throw ArchiveFailure{*impl.error};
    return;
  }
  ++impl.callDepth;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{impl.callDepth};
  try {
    body();
  } catch (const ArchiveFailure& failure) {
    if (!impl.error) impl.error = failure.error;
    if (impl.callDepth > 1) throw;
  } catch (const std::exception& exception) {
    Error error = makeArchiveError(KeyedArchiveError::invalidValue,
                                   fmt::format("An encoder raised an exception: {}", exception.what()));
    if (!impl.error) impl.error = error;
    if (impl.callDepth > 1) throw ArchiveFailure{std::move(error)};
  }
}

}  // namespace

KeyedArchiver::KeyedArchiver() : impl_(std::make_unique<Impl>()) {}
KeyedArchiver::~KeyedArchiver() = default;

void KeyedArchiver::setClassNameForType(std::type_index type, std::string name) {
  impl_->classNames.insert_or_assign(type, std::move(name));
}

void KeyedArchiver::encodeBool(bool value, std::string_view key) {
  guarded(*impl_, [&] { impl_->setEntry(impl_->frame(), archive::escapedKey(key), plist::Node{value}); });
}

void KeyedArchiver::encodeInt64(std::int64_t value, std::string_view key) {
  guarded(*impl_, [&] { impl_->setEntry(impl_->frame(), archive::escapedKey(key), plist::Node{value}); });
}

void KeyedArchiver::encodeDouble(double value, std::string_view key) {
  guarded(*impl_, [&] { impl_->setEntry(impl_->frame(), archive::escapedKey(key), plist::Node{value}); });
}

void KeyedArchiver::encodeString(std::string_view value, std::string_view key) {
  encodeValue(ArchiveValue(value), key);
}

void KeyedArchiver::encodeData(std::span<const std::uint8_t> value, std::string_view key) {
  encodeValue(ArchiveValue(Data(value.begin(), value.end())), key);
}

void KeyedArchiver::encodeUUID(const UUID& value, std::string_view key) {
  encodeValue(ArchiveValue(value), key);
}
void KeyedArchiver::encodeDate(Date value, std::string_view key) {
  encodeValue(ArchiveValue(value), key);
}
void KeyedArchiver::encodeIndexSet(const IndexSet& value, std::string_view key) {
  encodeValue(ArchiveValue(value), key);
}
void KeyedArchiver::encodePoint(Point value, std::string_view key) {
  encodeString(stringFromPoint(value), key);
}
void KeyedArchiver::encodeSize(Size value, std::string_view key) {
  encodeString(stringFromSize(value), key);
}
void KeyedArchiver::encodeRect(Rect value, std::string_view key) {
  encodeString(stringFromRect(value), key);
}

void KeyedArchiver::encodeObject(const std::shared_ptr<const Archivable>& object, std::string_view key) {
  guarded(*impl_, [&] {
    const std::uint64_t uid = impl_->objectUid(*this, object);
    impl_->setEntry(impl_->frame(), archive::escapedKey(key), plist::Node{plist::Uid{uid}});
  });
}

void KeyedArchiver::encodeConditionalObject(const std::shared_ptr<const Archivable>& object,
                                            std::string_view key) {
  guarded(*impl_, [&] {
    auto& frame = impl_->frame();
    std::uint64_t uid = 0;
    if (object) {
      if (auto found = impl_->objectUids.find(object.get()); found != impl_->objectUids.end()) {
        uid = found->second;
      } else {
        uid = kConditionalMarker + impl_->conditionals.size();
        impl_->conditionals.push_back({frame.uid, archive::escapedKey(key), object.get(), uid});
        impl_->retained.push_back(object);
      }
    }
    impl_->setEntry(frame, archive::escapedKey(key), plist::Node{plist::Uid{uid}});
  });
}

void KeyedArchiver::encodeValue(const ArchiveValue& value, std::string_view key) {
  guarded(*impl_, [&] {
    plist::Node node = impl_->entryFor(*this, value);
    impl_->setEntry(impl_->frame(), archive::escapedKey(key), std::move(node));
  });
}

void KeyedArchiver::encodeNil(std::string_view key) {
  encodeValue(ArchiveValue(), key);
}

void KeyedArchiver::encodeValueWithoutKey(const ArchiveValue& value) {
  guarded(*impl_, [&] {
    plist::Node node = impl_->entryFor(*this, value);
    auto& frame = impl_->frame();
    impl_->setEntry(frame, archive::genericKey(frame.nextGenericKey++), std::move(node));
  });
}

void KeyedArchiver::encodeArrayOfIntegers(ArchivedIntegerType type, std::span<const std::int64_t> values) {
  guarded(*impl_, [&] {
    const char code = static_cast<char>(type);
    const unsigned size = archive::integerTypeSize(code);
    if (size == 0)
      impl_->fail(
          makeArchiveError(KeyedArchiveError::invalidValue, "Unknown integer type of a key-less array."));
    plist::Dict entries;
    entries.emplace_back("NS.count", plist::Node{static_cast<std::int64_t>(values.size())});
    entries.emplace_back("NS.size", plist::Node{static_cast<std::int64_t>(size)});
    entries.emplace_back("NS.type", plist::Node{static_cast<std::int64_t>(code)});
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (!archive::integerFitsType(values[i], code))
        impl_->fail(makeArchiveError(
            KeyedArchiveError::invalidValue,
            fmt::format("{} does not fit the type '{}' of a key-less array.", values[i], code)));
      entries.emplace_back(archive::genericKey(i), plist::Node{values[i]});
    }
    const std::uint64_t uid = impl_->builtinObject(archive::kIntegerArrayClassName, std::move(entries));
    auto& frame = impl_->frame();
    impl_->setEntry(frame, archive::genericKey(frame.nextGenericKey++), plist::Node{plist::Uid{uid}});
  });
}

void KeyedArchiver::failWithError(Error error) {
  if (impl_->callDepth == 0) fatal("KeyedArchiver::failWithError is for encoders (inside encodeWithCoder)");
  impl_->fail(std::move(error));
}

const std::optional<Error>& KeyedArchiver::error() const {
  return impl_->error;
}

std::expected<Data, Error> KeyedArchiver::finishEncoding() {
  if (impl_->result) return *impl_->result;
  impl_->finished = true;
  if (impl_->error) {
    impl_->result = std::unexpected(*impl_->error);
    return *impl_->result;
  }
  impl_->resolveConditionals();
  plist::Dict root;
  root.emplace_back("$version", plist::Node{archive::kArchiveVersion});
  root.emplace_back("$archiver", plist::Node{std::string(archive::kArchiverName)});
  root.emplace_back("$top", plist::Node{std::move(impl_->frames.front().entries)});
  root.emplace_back("$objects", plist::Node{std::move(impl_->objects)});
  auto data = plist::writeBinary(plist::Node{std::move(root)}, {.maxDepth = archive::kMaxPlistDepth});
  if (!data) {
    impl_->error = makeArchiveError(KeyedArchiveError::invalidValue, data.error().localizedDescription);
    impl_->result = std::unexpected(*impl_->error);
  } else {
    impl_->result = std::move(*data);
  }
  impl_->retained.clear();
  return *impl_->result;
}

std::expected<Data, Error> KeyedArchiver::archivedData(const std::shared_ptr<const Archivable>& root,
                                                       std::string_view key) {
  KeyedArchiver archiver;
  archiver.encodeObject(root, key);
  return archiver.finishEncoding();
}

}  // namespace tarnovel::platform
