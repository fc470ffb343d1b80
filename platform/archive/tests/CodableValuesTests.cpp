#include "platform/archive/tests/support/TestClasses.h"

#include "platform/archive/ArchiveError.h"
#include "platform/archive/CodableValues.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace tarnovel::test {
namespace {

struct Step {
  double position = 0;
  std::optional<std::string> label;
  std::vector<std::int64_t> counts;
  std::map<std::string, bool> flags;
  Data bytes;
  Date when;

  void encode(Encoder& encoder) const {
    encodeFields(encoder, "position", position, "label", label, "counts", counts, "flags", flags, "bytes",
                 bytes, "when", when);
  }
  static Step decode(Decoder& decoder) {
    Step step;
    decodeFields(decoder, "position", step.position, "label", step.label, "counts", step.counts, "flags",
                 step.flags, "bytes", step.bytes, "when", step.when);
    return step;
  }
  friend bool operator==(const Step&, const Step&) = default;
};

Data archiveWith(const std::function<void(KeyedArchiver&)>& body) {
  KeyedArchiver archiver;
  body(archiver);
  auto data = archiver.finishEncoding();
  EXPECT_TRUE(data) << data.error().debugDescription();
  return data ? *data : Data{};
}

template <class T>
std::expected<std::optional<T>, Error> readBack(const Data& data, std::string_view key) {
  auto unarchiver = KeyedUnarchiver::forReadingFrom(data);
  if (!unarchiver) return std::unexpected(unarchiver.error());
  return unarchiver->read([&](KeyedUnarchiver& coder) { return decodeDecodable<T>(coder, key); });
}

TEST(CodableValues, ValuesRoundTripAsPlainArchiveValues) {
  const Step step{-0.25, std::nullopt, {1, -2, 3}, {{"on", true}, {"off", false}}, Data{1, 2}, Date{12.5}};
  const Data data = archiveWith([&](KeyedArchiver& archiver) {
    ASSERT_TRUE(encodeEncodable(archiver, step, "step"));
    ASSERT_TRUE(encodeEncodable(archiver, std::vector<Step>{step, step}, "steps"));
  });

  auto back = readBack<Step>(data, "step");
  ASSERT_TRUE(back) << back.error().debugDescription();
  EXPECT_EQ(*back, step);
  auto many = readBack<std::vector<Step>>(data, "steps");
  ASSERT_TRUE(many);
  EXPECT_EQ(*many, (std::vector<Step>{step, step}));
  auto missing = readBack<Step>(data, "absent");
  ASSERT_TRUE(missing);
  EXPECT_EQ(*missing, std::nullopt);

  // What is stored is a plain dictionary of plain values, which any reader
  // of the archive can take apart.
  auto unarchiver = KeyedUnarchiver::forReadingFrom(data);
  ASSERT_TRUE(unarchiver);
  ArchiveValue stored = unarchiver->decodeValue("step", codableValueClasses());
  ASSERT_NE(stored.dictionaryValue(), nullptr);
  EXPECT_EQ(stored.find("position")->doubleValue(), -0.25);
  EXPECT_TRUE(stored.find("label")->isNull());
  EXPECT_EQ(stored.find("counts")->integerArray(), (std::vector<std::int64_t>{1, -2, 3}));
  EXPECT_EQ(*stored.find("bytes")->dataValue(), (Data{1, 2}));
}

TEST(CodableValues, ValuesThatDoNotDecodeFailTheRead) {
  const Data data = archiveWith([](KeyedArchiver& archiver) {
    archiver.encodeValue(ArchiveValue::Dictionary{{"position", "far"}}, "wrongKind");
    archiver.encodeValue(ArchiveValue::Dictionary{{std::int64_t{1}, 2}}, "numberKeys");
    archiver.encodeUUID(UUID::random(), "uuid");
  });
  auto wrongKind = readBack<Step>(data, "wrongKind");
  ASSERT_FALSE(wrongKind);
  EXPECT_EQ(wrongKind.error().domain, kCodingErrorDomain);
  EXPECT_EQ(wrongKind.error().code, static_cast<std::int64_t>(CodingErrorKind::typeMismatch));
  auto numberKeys = readBack<Step>(data, "numberKeys");
  ASSERT_FALSE(numberKeys);
  EXPECT_EQ(numberKeys.error().code, static_cast<std::int64_t>(KeyedArchiveError::wrongType));
  auto uuid = readBack<Step>(data, "uuid");
  ASSERT_FALSE(uuid);
  EXPECT_EQ(uuid.error().code, static_cast<std::int64_t>(KeyedArchiveError::classNotAllowed));
}

TEST(CodableValues, IntegersBeyondTheArchiveRangeAreNotWritten) {
  KeyedArchiver archiver;
  auto written = encodeEncodable(archiver, std::numeric_limits<std::uint64_t>::max(), "big");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, CodingErrorKind::invalidValue);
  EXPECT_TRUE(encodeEncodable(archiver, std::uint64_t{1} << 62, "fits"));
  auto data = archiver.finishEncoding();
  ASSERT_TRUE(data);
  auto unarchiver = KeyedUnarchiver::forReadingFrom(*data);
  ASSERT_TRUE(unarchiver);
  EXPECT_FALSE(unarchiver->containsValueForKey("big"));
}

}  // namespace
}  // namespace tarnovel::test
