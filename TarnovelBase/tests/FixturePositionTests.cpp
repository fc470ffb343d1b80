#include "TarnovelBase/CustomValue.h"
#include "TarnovelBase/FixturePosition.h"
#include "TarnovelBase/TarnovelError.h"
#include "TarnovelBase/tests/support/ValueFormTesting.h"

#include "platform/log/Log.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace tarnovel {
namespace {

using platform::ArchiveValue;
using platform::CodingErrorKind;
using namespace tarnovel::test;

using tarnovel::test::kNaN;

class FixtureValues : public ::testing::Test {
 protected:
  void SetUp() override { registerTestArchivedClasses(); }
};

TEST_F(FixtureValues, PositionsCompareNumericallyAndDescribeThemselvesInDegrees) {
  EXPECT_EQ(FixturePosition::zero, (FixturePosition{0, 0}));
  EXPECT_EQ((FixturePosition{0.0, 1}), (FixturePosition{-0.0, 1}));
  EXPECT_EQ(std::hash<FixturePosition>{}({0.0, 1}), std::hash<FixturePosition>{}({-0.0, 1}));
  EXPECT_NE((FixturePosition{kNaN, 0}), (FixturePosition{kNaN, 0}));
  EXPECT_NE((FixturePosition{1, 2}), (FixturePosition{2, 1}));

  const FixturePosition position{std::numbers::pi, std::numbers::pi / 2};
  EXPECT_EQ(position.description(), "[p: 180.0°, t: 90.0°]");
  auto object = position.makeZQFixturePosition();
  EXPECT_EQ(object->description(), "(180.0, 90.0)");
  EXPECT_EQ(FixturePosition::initFromZQFixturePosition(*object), position);
}

TEST_F(FixtureValues, ArchivedPositionsHashTheirAnglesInThousandths) {
  EXPECT_EQ(ZQFixturePosition(0.5, 1.0).hash(), 500u | (std::uint64_t{1000} << 32));
  // A negative pan fills the high bits in two's complement; only the low
  // 32 bits of the tilt are used.
  EXPECT_EQ(ZQFixturePosition(-0.001, 0).hash(), ~std::uint64_t{0});
  EXPECT_EQ(ZQFixturePosition(0, -0.001).hash(), std::uint64_t{0xFFFF'FFFF} << 32);
  // Angles that do not fit saturate instead of being undefined.
  EXPECT_EQ(ZQFixturePosition(kNaN, 0).hash(), 0u);
  EXPECT_EQ(ZQFixturePosition(1e300, 0).hash(),
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));

  const ZQFixturePosition position(0.5, 1.0);
  const ZQFixturePosition same(0.5, 1.0);
  EXPECT_TRUE(position.isEqual(&same));
  const ZQFixturePosition other(0.5, 1.5);
  EXPECT_FALSE(position.isEqual(&other));
  const ZQCustomValue foreign(0, 0.5);
  EXPECT_FALSE(position.isEqual(&foreign));
  EXPECT_FALSE(position.isEqual(nullptr));
  const ZQFixturePosition undefined(kNaN, 0);
  EXPECT_FALSE(undefined.isEqual(&undefined));
}

TEST_F(FixtureValues, ArchivedPositionsRoundTripAndTakeWhateverTheArchiveHolds) {
  auto position = ZQFixturePosition::positionWithPanAngle(-1.25, 2.5);
  const auto data = archived(position);
  auto back = unarchived<ZQFixturePosition>(data);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isEqual(position.get()));
  auto stored = archivedValues(data, "ZQFixturePosition", {"panAngle", "tiltAngle"});
  EXPECT_EQ(stored["panAngle"], ArchiveValue(-1.25));
  EXPECT_EQ(stored["tiltAngle"], ArchiveValue(2.5));

  auto missing = unarchived<ZQFixturePosition>(archiveOfFields("ZQFixturePosition", {{"tiltAngle", 7}}));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->panAngle(), 0);
  EXPECT_EQ(missing->tiltAngle(), 7);
}

TEST_F(FixtureValues, CustomValuesAreTwoElementArrays) {
  expectForm(CustomValue{2, 0.5}, "[2, 0.5]");
  expectForm(CustomValue::zero, "[0, 0.0]");
  auto read = platform::decodeFromJSON<CustomValue>("[0, 1]");
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (CustomValue{0, 1.0}));

  auto negative = platform::decodeFromJSON<CustomValue>("[-1, 0.5]");
  ASSERT_FALSE(negative);
  ASSERT_EQ(negative.error().kind, CodingErrorKind::custom);
  const auto* error = std::any_cast<TarnovelError>(&negative.error().customError);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(*error, TarnovelError::decodingError("Bad optionIndex -1 for CustomValue."));

  EXPECT_EQ(platform::decodeFromJSON<CustomValue>("[3]").error().kind, CodingErrorKind::valueNotFound);
  EXPECT_EQ(platform::decodeFromJSON<CustomValue>(R"(["3", 0.5])").error().kind,
            CodingErrorKind::typeMismatch);
  EXPECT_EQ(platform::decodeFromJSON<CustomValue>(R"({"optionIndex": 3})").error().kind,
            CodingErrorKind::typeMismatch);
}

TEST_F(FixtureValues, CustomValuesCompareHashAndDescribeThemselves) {
  EXPECT_EQ((CustomValue{1, -0.0}), (CustomValue{1, 0.0}));
  EXPECT_EQ(std::hash<CustomValue>{}({1, -0.0}), std::hash<CustomValue>{}({1, 0.0}));
  EXPECT_NE((CustomValue{1, 0.5}), (CustomValue{2, 0.5}));
  EXPECT_EQ((CustomValue{2, 0.5}).description(), "[2 0.5]");
  EXPECT_EQ((CustomValue{0, 1}).description(), "[0 1.0]");
  EXPECT_EQ(ZQCustomValue(2, 0.5).description(), "(2, 0.500000)");
}

TEST_F(FixtureValues, ArchivedCustomValuesRoundTripAndDamagedIndexesAreRefused) {
  const CustomValue value{3, 0.75};
  auto object = value.makeZQCustomValue();
  const auto data = archived(object);
  auto back = unarchived<ZQCustomValue>(data);
  ASSERT_TRUE(back);
  EXPECT_NE(back, object);  // no equality of its own: a new object
  EXPECT_EQ(CustomValue::initFromZQCustomValue(*back), value);
  auto stored = archivedValues(data, "ZQCustomValue", {"optionIndex", "optionValue"});
  EXPECT_EQ(stored["optionIndex"], ArchiveValue(std::int64_t{3}));
  EXPECT_EQ(stored["optionValue"], ArchiveValue(0.75));

  auto empty = unarchived<ZQCustomValue>(archiveOfFields("ZQCustomValue", {}));
  ASSERT_TRUE(empty);
  EXPECT_EQ(CustomValue::initFromZQCustomValue(*empty), CustomValue::zero);

  // A negative stored index reads as an index beyond 2^63 - 1, which no
  // custom value may hold.
  platform::LogCapture log;
  auto damaged = unarchived<ZQCustomValue>(archiveOfFields("ZQCustomValue", {{"optionIndex", -1}}));
  ASSERT_TRUE(damaged);
  EXPECT_EQ(damaged->optionIndex(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(CustomValue::initFromZQCustomValue(*damaged), std::nullopt);
  EXPECT_EQ(CustomValue::initFromZQCustomValue(ZQCustomValue(std::uint64_t{1} << 63, 0)), std::nullopt);
  EXPECT_TRUE(log.contains("out of range"));
  const auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(CustomValue::initFromZQCustomValue(ZQCustomValue(largest, 0))->optionIndex,
            std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace tarnovel
