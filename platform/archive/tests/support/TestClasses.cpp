#include "platform/archive/tests/support/TestClasses.h"

#include <mutex>

namespace tarnovel::test {

std::atomic<int> TestCounted::decodeCount{0};

void TestFixture::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeConditionalObject(universe.lock(), "universe");
  coder.encodeInt64(address, "address");
  coder.encodeString(name, "name");
}

bool TestFixture::initWithCoder(KeyedUnarchiver& coder) {
  universe = coder.decodeObjectOfClass<TestUniverse>("universe");
  address = coder.decodeInt64("address");
  name = coder.decodeString("name").value_or("");
  return true;
}

void TestUniverse::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeString(name, "name");
  coder.encodeArrayOfObjects(fixtures, "fixtures");
  coder.encodeObject(selected, "selected");
}

bool TestUniverse::initWithCoder(KeyedUnarchiver& coder) {
  name = coder.decodeString("name").value_or("");
  auto decoded = coder.decodeArrayOfObjectsOfClass<TestFixture>("fixtures");
  if (!decoded) return false;
  fixtures = std::move(*decoded);
  selected = coder.decodeObjectOfClass<TestFixture>("selected");
  return true;
}

std::shared_ptr<TestShared> TestShared::sharedInstance() {
  static auto instance = std::make_shared<TestShared>();
  return instance;
}

void registerTestClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& registry = ClassRegistry::shared();
    registry.registerClass<TestUniverse>("TestUniverse");
    registry.registerClass<TestFixture>("TestFixture");
    registry.registerClass<TestProfile>("TestProfile");
    registry.registerClass<TestMutableProfile, TestProfile>("TestMutableProfile",
                                                            {.archivedAs = "TestProfile"});
    registry.registerClass<TestCapability>("TestCapability");
    registry.registerClass<TestCommandCapability, TestCapability>("TestCommandCapability");
    registry.registerClass<TestRangeCapability, TestCapability>("TestRangeCapability");
    registry.registerClass<TestResetCapability, TestCapability>("TestResetCapability");
    registry.registerClass<TestRecord>("TestRecord");
    registry.registerClass<TestNone>("TestNone");
    registry.registerClass<TestShared>("TestShared");
    registry.registerClass<TestFailing>("TestFailing");
    registry.registerClass<TestThrowing>("TestThrowing");
    registry.registerClass<TestSelfNeeding>(
        "TestSelfNeeding", {.make = [](KeyedUnarchiver& coder) -> std::shared_ptr<Archivable> {
          auto object = std::make_shared<TestSelfNeeding>();
          object->me = coder.decodeObjectOfClass<TestSelfNeeding>("me");
          return object;
        }});
    registry.registerClass<TestContextReader>("TestContextReader");
    registry.registerClass<TestLegacy>("TestLegacy");
    registry.registerClass<TestChain>("TestChain");
    registry.registerClass<TestCounted>("TestCounted");
    registry.registerClass<TestWrapper>("TestWrapper");
  });
}

}  // namespace tarnovel::test
