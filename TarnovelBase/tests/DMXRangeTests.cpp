#include "TarnovelBase/DMXRange.h"
#include "TarnovelBase/ZQDMXRangeFormatter.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_set>

using namespace tarnovel;

namespace {

std::string describe(std::optional<DMXRange> range) {
  if (!range) return "fails";
  return std::to_string(range->min) + " to " + std::to_string(range->max);
}

class FixedPrecedingRange : public ZQDMXRangeFormatterDelegate {
 public:
  explicit FixedPrecedingRange(DMXRange range) : range_(range) {}
  std::optional<DMXRange> precedingRangeForDMXRangeFormatter(const ZQDMXRangeFormatter&) override {
    return range_;
  }

 private:
  DMXRange range_;
};

// A delegate that does not offer the optional operation.
class SilentDelegate : public ZQDMXRangeFormatterDelegate {};

// An archived object with two ranges among keyed fields, as a fixture
// profile's setting or a DMX trigger stores them.
class TestRangeOwner : public platform::Archivable {
 public:
  std::string name;
  DMXRange range = DMXRange::none();
  std::int64_t channel = 0;
  std::optional<DMXRange> secondRange;
  bool sawKeyNamedRange = true;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override {
    coder.encodeString(name, "name");
    encodeDMXRange(coder, range, "range");
    coder.encodeInt64(channel, "channel");
    if (secondRange) encodeDMXRange(coder, *secondRange, "secondRange");
  }
  bool initWithCoder(platform::KeyedUnarchiver& coder) override {
    name = coder.decodeString("name").value_or("");
    sawKeyNamedRange = coder.containsValueForKey("range");
    std::optional<DMXRange> decoded = decodeDMXRangeForKey(coder, "range");
    if (!decoded) return false;
    range = *decoded;
    channel = coder.decodeInt64("channel");
    secondRange = decodeDMXRangeForKey(coder, "secondRange");
    return true;
  }
};

// The same object as an older writer stored it: its range as 16-bit numbers.
class TestWideRangeOwner : public platform::Archivable {
 public:
  void encodeWithCoder(platform::KeyedArchiver& coder) const override {
    coder.encodeString("wide", "name");
    const std::vector<std::int64_t> values{12, 40};
    coder.encodeArrayOfIntegers(platform::ArchivedIntegerType::uint16, values);
  }
  bool initWithCoder(platform::KeyedUnarchiver&) override { return true; }
};

void registerTestClasses() {
  platform::ClassRegistry::shared().registerClass<TestRangeOwner>("TestRangeOwner");
  platform::ClassRegistry::shared().registerClass<TestWideRangeOwner>("TestWideRangeOwner");
}

}  // namespace

TEST(DMXRange, ValueOperations) {
  EXPECT_EQ((DMXRange{10, 21}.center()), 15);
  EXPECT_EQ((DMXRange{255, 255}.center()), 255);  // no overflow of the sum
  EXPECT_EQ((DMXRange{254, 255}.center()), 254);

  EXPECT_FALSE(DMXRange::none().isValid());
  EXPECT_EQ(DMXRange::none().validOrNone(), std::nullopt);
  EXPECT_EQ(DMXRange::none().closedRange(), std::nullopt);
  EXPECT_EQ((DMXRange{7, 7}.validOrNone()), (DMXRange{7, 7}));
  ASSERT_TRUE(DMXRange::full().closedRange());
  EXPECT_EQ(DMXRange::full().closedRange()->count(), 256u);
  EXPECT_TRUE(DMXRange::full().closedRange()->contains(255));

  std::unordered_set<DMXRange> seen{{1, 2}, {2, 1}, {1, 2}};
  EXPECT_EQ(seen.size(), 2u);
}

TEST(DMXRange, UnionIgnoresAnInvalidOperand) {
  EXPECT_EQ(DMXRangeUnion({20, 40}, {0, 10}), (DMXRange{0, 40}));
  EXPECT_EQ(DMXRangeUnion({0, 10}, {5, 7}), (DMXRange{0, 10}));
  EXPECT_EQ(DMXRangeUnion(DMXRange::none(), {5, 7}), (DMXRange{5, 7}));
  EXPECT_EQ(DMXRangeUnion({5, 7}, DMXRange::none()), (DMXRange{5, 7}));
  EXPECT_EQ(DMXRangeUnion(DMXRange{9, 3}, DMXRange::none()), DMXRange::none());
}

TEST(DMXRange, BoxingKeepsBothBytes) {
  for (DMXRange range : {DMXRange{12, 40}, DMXRange::none(), DMXRange::full(), DMXRange{0, 0}}) {
    platform::PropertyValue boxed = valueWithDMXRange(range);
    EXPECT_EQ(DMXRangeValue(boxed), range);
  }
  EXPECT_EQ(DMXRangeValue(platform::PropertyValue(12)), std::nullopt);
  EXPECT_EQ(DMXRangeValue(platform::PropertyValue()), std::nullopt);
}

TEST(ZQDMXRangeFormatter, ReadsTexts) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"12", "12 to 12"},
      {"12-40", "12 to 40"},
      {"12 - 40", "12 to 40"},
      {" \t12\n-\n40 ", "12 to 40"},
      {"-", "0 to 255"},
      {" - ", "0 to 255"},
      {"12-", "12 to 255"},
      {"-40", "0 to 40"},
      {"- 40", "0 to 40"},
      {"0-255", "0 to 255"},
      {"40-40", "40 to 40"},
      {"256", "fails"},
      {"12-300", "fails"},
      {"-256", "fails"},
      {"99999999999999999999", "fails"},
      {"40-12", "fails"},
      {"12-40x", "fails"},
      {"12x", "fails"},
      {"-40x", "fails"},
      {"--40", "fails"},
      {"12--40", "fails"},
      {"12 40", "fails"},
      {"x", "fails"},
      {"", "fails"},
      {"   ", "fails"},
  };
  ZQDMXRangeFormatter formatter;
  for (const Case& c : cases)
    EXPECT_EQ(describe(formatter.getDMXRangeFromString(c.text)), c.expected) << "text \"" << c.text << "\"";
  EXPECT_EQ(formatter.getDMXRangeFromString(std::nullopt), std::nullopt);
}

TEST(ZQDMXRangeFormatter, OptionsChangeWhatIsRead) {
  ZQDMXRangeFormatter formatter;
  formatter.acceptsOnlySingleValueRanges = true;
  EXPECT_EQ(describe(formatter.getDMXRangeFromString("12-40")), "12 to 12");
  EXPECT_EQ(describe(formatter.getDMXRangeFromString("-")), "0 to 0");

  formatter.acceptsEmptyString = true;
  // The "no range" marker of an empty field stays the marker when narrowing.
  EXPECT_EQ(formatter.getDMXRangeFromString(""), DMXRange::none());
  EXPECT_EQ(formatter.getDMXRangeFromString("  "), DMXRange::none());
  EXPECT_EQ(formatter.stringFromDMXRange(*formatter.getDMXRangeFromString("")), "");
  // A missing text is never accepted.
  EXPECT_EQ(formatter.getDMXRangeFromString(std::nullopt), std::nullopt);

  formatter.acceptsOnlySingleValueRanges = false;
  formatter.setDefaultRange({0, 255});
  EXPECT_EQ(formatter.getDMXRangeFromString(""), (DMXRange{0, 255}));
  EXPECT_EQ(formatter.getDMXRangeFromString("x"), std::nullopt);
}

TEST(ZQDMXRangeFormatter, DashFirstJoinsThePrecedingRange) {
  ZQDMXRangeFormatter formatter;
  auto delegate = std::make_shared<FixedPrecedingRange>(DMXRange{10, 19});
  formatter.delegate = delegate;
  EXPECT_EQ(describe(formatter.getDMXRangeFromString("-40")), "20 to 40");
  EXPECT_EQ(describe(formatter.getDMXRangeFromString("-")), "20 to 255");
  // Only texts that begin with a dash join.
  EXPECT_EQ(describe(formatter.getDMXRangeFromString("5-40")), "5 to 40");
  // A preceding range that reaches the end of the new one leaves it alone.
  EXPECT_EQ(describe(formatter.getDMXRangeFromString("-19")), "0 to 19");
  EXPECT_EQ(describe(formatter.getDMXRangeFromString("-12")), "0 to 12");

  auto ending = std::make_shared<FixedPrecedingRange>(DMXRange{0, 254});
  formatter.delegate = ending;
  EXPECT_EQ(describe(formatter.getDMXRangeFromString("-")), "255 to 255");

  auto invalid = std::make_shared<FixedPrecedingRange>(DMXRange::none());
  formatter.delegate = invalid;
  EXPECT_EQ(describe(formatter.getDMXRangeFromString("-40")), "0 to 40");

  auto silent = std::make_shared<SilentDelegate>();
  formatter.delegate = silent;
  EXPECT_EQ(describe(formatter.getDMXRangeFromString("-40")), "0 to 40");

  // A delegate that has gone away is no delegate.
  formatter.delegate = std::make_shared<FixedPrecedingRange>(DMXRange{10, 19});
  EXPECT_EQ(describe(formatter.getDMXRangeFromString("-40")), "0 to 40");
}

TEST(ZQDMXRangeFormatter, PrintsRanges) {
  ZQDMXRangeFormatter formatter;
  EXPECT_EQ(formatter.stringFromDMXRange({12, 12}), "12");
  EXPECT_EQ(formatter.stringFromDMXRange({12, 40}), "12 - 40");
  EXPECT_EQ(formatter.stringFromDMXRange({0, 255}), "0 - 255");
  EXPECT_EQ(formatter.stringFromDMXRange({40, 12}), "");

  formatter.setDefaultRange({0, 255});
  EXPECT_EQ(formatter.stringFromDMXRange({0, 255}), "0 - 255");
  formatter.returnsEmptyStringForDefaultRange = true;
  EXPECT_EQ(formatter.stringFromDMXRange({0, 255}), "");
  EXPECT_EQ(formatter.stringFromDMXRange({0, 254}), "0 - 254");
}

TEST(ZQDMXRangeFormatter, ObjectValuesAreBoxedRanges) {
  ZQDMXRangeFormatter formatter;
  EXPECT_EQ(formatter.stringForObjectValue(valueWithDMXRange({3, 9})), "3 - 9");
  EXPECT_EQ(formatter.stringForObjectValue(platform::PropertyValue(3)), std::nullopt);
  EXPECT_EQ(formatter.stringForObjectValue(platform::PropertyValue()), std::nullopt);

  std::optional<platform::PropertyValue> object = formatter.objectValueForString("3 - 9");
  ASSERT_TRUE(object);
  EXPECT_EQ(DMXRangeValue(*object), (DMXRange{3, 9}));
  EXPECT_EQ(formatter.objectValueForString("9 - 3"), std::nullopt);
}

TEST(DMXRange, ArchivedInsideAnObjectAsKeylessBytes) {
  registerTestClasses();
  auto owner = std::make_shared<TestRangeOwner>();
  owner->name = "Strobe";
  owner->range = {12, 40};
  owner->channel = 7;
  owner->secondRange = DMXRange::none();
  auto data = platform::KeyedArchiver::archivedData(owner);
  ASSERT_TRUE(data) << data.error().debugDescription();

  auto decoded = platform::KeyedUnarchiver::unarchivedObjectOfClass<TestRangeOwner>(*data);
  ASSERT_TRUE(decoded) << decoded.error().debugDescription();
  ASSERT_TRUE(*decoded);
  EXPECT_EQ((*decoded)->name, "Strobe");
  EXPECT_EQ((*decoded)->range, (DMXRange{12, 40}));
  EXPECT_EQ((*decoded)->channel, 7);
  EXPECT_EQ((*decoded)->secondRange, DMXRange::none());  // the marker survives as it is
  EXPECT_FALSE((*decoded)->sawKeyNamedRange);            // the nominal key is not stored

  // An object written with only one range reads none for the second.
  owner->secondRange.reset();
  auto single = platform::KeyedUnarchiver::unarchivedObjectOfClass<TestRangeOwner>(
      *platform::KeyedArchiver::archivedData(owner));
  ASSERT_TRUE(single && *single);
  EXPECT_EQ((*single)->range, (DMXRange{12, 40}));
  EXPECT_EQ((*single)->secondRange, std::nullopt);
}

TEST(DMXRange, ArchivedRangeOfAnotherTypeIsRefused) {
  registerTestClasses();
  auto data = platform::KeyedArchiver::archivedData(std::make_shared<TestWideRangeOwner>());
  ASSERT_TRUE(data);
  // Read the wide archive as if it were ours.
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(*data);
  ASSERT_TRUE(unarchiver);
  unarchiver->setClass<TestRangeOwner>("TestWideRangeOwner");
  auto strict = unarchiver->decodeTopLevelObjectOfClass<TestRangeOwner>("root");
  EXPECT_FALSE(strict);

  auto lenient = platform::KeyedUnarchiver::forReadingFrom(*data);
  ASSERT_TRUE(lenient);
  lenient->setClass<TestRangeOwner>("TestWideRangeOwner");
  lenient->setDefaultRefusal(platform::OnRefusal::readAsMissing);
  auto missing = lenient->decodeTopLevelObjectOfClass<TestRangeOwner>("root");
  ASSERT_TRUE(missing);
  EXPECT_EQ(*missing, nullptr);  // no range: the object is not made
}
