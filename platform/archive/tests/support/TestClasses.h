#pragma once

// Small archived classes that exercise the archive the way model classes do.

#include "platform/archive/Archivable.h"
#include "platform/archive/DecodingContext.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel::test {

// The bytes of a text, for archives and lists that tests write by hand.
inline platform::Data textBytes(std::string_view text) {
  return platform::Data(text.begin(), text.end());
}

using namespace tarnovel::platform;

class TestUniverse;

// Owned by a universe; points back to it weakly.
class TestFixture : public Archivable {
 public:
  std::weak_ptr<TestUniverse> universe;
  std::int64_t address = 0;
  std::string name;

  void encodeWithCoder(KeyedArchiver& coder) const override;
  bool initWithCoder(KeyedUnarchiver& coder) override;
};

class TestUniverse : public Archivable {
 public:
  std::string name;
  std::vector<std::shared_ptr<TestFixture>> fixtures;
  std::shared_ptr<TestFixture> selected;  // also one of fixtures

  void encodeWithCoder(KeyedArchiver& coder) const override;
  bool initWithCoder(KeyedUnarchiver& coder) override;
};

// An immutable / mutable pair; the mutable class is archived under the
// immutable class's name.
class TestProfile : public Archivable {
 public:
  std::string name;
  void encodeWithCoder(KeyedArchiver& coder) const override { coder.encodeString(name, "name"); }
  bool initWithCoder(KeyedUnarchiver& coder) override {
    name = coder.decodeString("name").value_or("");
    return true;
  }
};
class TestMutableProfile : public TestProfile {};

// An abstract base with subclasses; "TestResetCapability" is an old name of
// the command capability.
class TestCapability : public Archivable {
 public:
  std::int64_t channel = 0;
  void encodeWithCoder(KeyedArchiver& coder) const override { coder.encodeInt64(channel, "channel"); }
  bool initWithCoder(KeyedUnarchiver& coder) override {
    channel = coder.decodeInt64("channel");
    return true;
  }
  virtual std::string kind() const = 0;
};
class TestCommandCapability : public TestCapability {
 public:
  std::string kind() const override { return "command"; }
};
class TestRangeCapability : public TestCapability {
 public:
  std::string kind() const override { return "range"; }
};
// Registered only under the old name, so that archives can hold it.
class TestResetCapability : public TestCapability {
 public:
  std::string kind() const override { return "reset"; }
};

// Everything the coder can hold, in one object, with key-less values in
// between.
class TestRecord : public Archivable {
 public:
  ArchiveValue value;
  std::vector<std::int64_t> range{12, 40};
  std::string tail = "tail";

  void encodeWithCoder(KeyedArchiver& coder) const override {
    coder.encodeValue(value, "value");
    coder.encodeValueWithoutKey(ArchiveValue(std::int64_t{7}));
    coder.encodeArrayOfIntegers(ArchivedIntegerType::uint8, range);
    coder.encodeValueWithoutKey(ArchiveValue(tail));
  }
  bool initWithCoder(KeyedUnarchiver& coder) override {
    value = coder.decodeValue(
        "value", {ValueClass::number, ValueClass::string, ValueClass::data, ValueClass::date,
                  ValueClass::uuid, ValueClass::indexSet, ValueClass::geometry, ValueClass::array,
                  ValueClass::set, ValueClass::dictionary, classOf<TestProfile>()});
    seven = coder.decodeValueWithoutKey({ValueClass::number}).integerValue().value_or(0);
    auto decoded = coder.decodeArrayOfIntegers(ArchivedIntegerType::uint8, 2);
    range = decoded.value_or(std::vector<std::int64_t>{});
    auto text = coder.decodeValueWithoutKey({ValueClass::string});
    tail = text.stringValue() ? *text.stringValue() : "";
    return true;
  }
  std::int64_t seven = 0;
};

// Decoding hooks.
class TestNone : public Archivable {  // cannot be made
 public:
  void encodeWithCoder(KeyedArchiver&) const override {}
  bool initWithCoder(KeyedUnarchiver&) override { return false; }
};
class TestShared : public Archivable {  // every copy reads as one shared instance
 public:
  static std::shared_ptr<TestShared> sharedInstance();
  void encodeWithCoder(KeyedArchiver&) const override {}
  bool initWithCoder(KeyedUnarchiver&) override { return true; }
  std::shared_ptr<Archivable> awakeAfterDecoding(std::shared_ptr<Archivable>, KeyedUnarchiver&) override {
    return sharedInstance();
  }
};
class TestFailing : public Archivable {  // aborts the read
 public:
  void encodeWithCoder(KeyedArchiver&) const override {}
  bool initWithCoder(KeyedUnarchiver& coder) override {
    coder.failWithError(Error("TestDomain", 42, "refused by the decoder"));
  }
};
class TestThrowing : public Archivable {  // a foreign exception
 public:
  void encodeWithCoder(KeyedArchiver&) const override {}
  bool initWithCoder(KeyedUnarchiver&) override { throw std::runtime_error("decoder broke"); }
};
// Its factory reads "me", which refers back to the object itself: it would
// be needed before it exists.
class TestSelfNeeding : public Archivable {
 public:
  std::shared_ptr<TestSelfNeeding> me;
  void encodeWithCoder(KeyedArchiver& coder) const override { coder.encodeObject(me, "me"); }
  bool initWithCoder(KeyedUnarchiver&) override { return true; }
};
// Reads the decoding context, relays a value to later decoders.
class TestContextReader : public Archivable {
 public:
  std::string creatorVersion;
  bool expectsMutable = false;
  void encodeWithCoder(KeyedArchiver&) const override {}
  bool initWithCoder(KeyedUnarchiver&) override {
    creatorVersion = DecodingContext::string("ZQDocumentCreatorVersion").value_or("none");
    expectsMutable = DecodingContext::boolean("ZQExpectsMutableFPStore").value_or(false);
    DecodingContext::setInInnermostScope("TestRelay", std::string("relayed"));
    return true;
  }
};
// Replaced by the delegate.
class TestLegacy : public Archivable {
 public:
  std::string name;
  void encodeWithCoder(KeyedArchiver& coder) const override { coder.encodeString(name, "name"); }
  bool initWithCoder(KeyedUnarchiver& coder) override {
    name = coder.decodeString("name").value_or("");
    return true;
  }
};
// A chain of objects, for nesting limits.
class TestChain : public Archivable {
 public:
  std::shared_ptr<TestChain> next;
  void encodeWithCoder(KeyedArchiver& coder) const override { coder.encodeObject(next, "next"); }
  bool initWithCoder(KeyedUnarchiver& coder) override {
    next = coder.decodeObjectOfClass<TestChain>("next");
    return !(next && coder.isBeingDecoded(*next));  // a link owns the rest of the chain
  }
};
// Counts how often it is made, to show that refused classes are never made.
class TestCounted : public Archivable {
 public:
  static std::atomic<int> decodeCount;
  void encodeWithCoder(KeyedArchiver&) const override {}
  bool initWithCoder(KeyedUnarchiver&) override {
    ++decodeCount;
    return true;
  }
};
// Keeps a profile as the bytes of an archive of its own, read back while the
// outer archive is read.
class TestWrapper : public Archivable {
 public:
  std::shared_ptr<TestProfile> profile;
  Data damage;  // overwrites the start of the inner archive when not empty
  void encodeWithCoder(KeyedArchiver& coder) const override {
    auto inner = KeyedArchiver::archivedData(profile, "profile");
    if (!inner) coder.failWithError(inner.error());
    std::copy(damage.begin(), damage.end(), inner->begin());
    coder.encodeData(*inner, "profileData");
  }
  bool initWithCoder(KeyedUnarchiver& coder) override {
    auto data = coder.decodeData("profileData");
    if (!data) return false;
    auto inner = KeyedUnarchiver::forReadingFrom(*data);
    if (!inner) return false;
    auto read = inner->decodeTopLevelObjectOfClass<TestProfile>("profile");
    if (!read) return false;
    profile = *read;
    return true;
  }
};
// Not registered at all.
class TestUnregistered : public Archivable {
 public:
  void encodeWithCoder(KeyedArchiver&) const override {}
  bool initWithCoder(KeyedUnarchiver&) override { return true; }
};

void registerTestClasses();

}  // namespace tarnovel::test
