#include "FPStorage/PconError.h"
#include "FPStorage/PconLock.h"
#include "FPStorage/PconStoragePayloadPair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace tarnovel {
namespace pcon_error_and_lock_tests {

TEST(PconErrorTest, CodesAndTexts) {
  struct Case {
    PconError error;
    std::int64_t code;
    std::string text;
  };
  const std::vector<Case> cases{
      {PconError::unexpectedFeature(SessionFeature(3)), 0, "unexpectedFeature([SessionFeature 3 (Color)])"},
      {PconError::unexpectedFeature(Feature::focus), 0, "unexpectedFeature(Focus)"},
      {PconError::unexpectedFeature(Feature::custom("custom--x")), 0, "unexpectedFeature(custom--x)"},
      {PconError::unexpectedFeature(SessionFeature(99)), 0, "unexpectedFeature([SessionFeature 99])"},
      {PconError::unexpectedProperty(SessionProperty(128)), 1,
       "unexpectedProperty([SessionProperty 128 (cfIndex=0)])"},
      {PconError::unexpectedProperty(Property::gobo1), 1, "unexpectedProperty(gobo1)"},
      {PconError::duplicateFeatures(), 2, "duplicateFeatures"},
      {PconError::badSegmentIndex(), 3, "badSegmentIndex"},
      {PconError::immutable(), 4, "immutable"},
      {PconError::mutable_(), 5, "mutable"},
      {PconError::badAlignment(), 6, "badAlignment"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<std::int64_t>(c.error.code()), c.code) << c.text;
    EXPECT_EQ(c.error.description(), c.text);
    platform::Error bridged = c.error.toError();
    EXPECT_EQ(bridged.domain, "FPStorage.PconError");
    EXPECT_EQ(bridged.code, c.code);
    EXPECT_TRUE(bridged.userInfo.empty());
  }
}

TEST(PconErrorTest, OwnsWhatItCarries) {
  PconError error = [] {
    Feature feature = Feature::custom("custom--temporary");
    return PconError::unexpectedFeature(feature);
  }();
  ASSERT_NE(error.feature(), nullptr);
  EXPECT_EQ(*error.feature(), Feature::custom("custom--temporary"));
  EXPECT_EQ(error.sessionFeature(), nullptr);
  EXPECT_EQ(error.property(), nullptr);
  EXPECT_EQ(*PconError::unexpectedProperty(SessionProperty(5)).sessionProperty(), SessionProperty(5));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(PconError::badAlignment().carried()));
}

// ---- Locks

TEST(PconLockTest, TheLockTypeFixesMutability) {
  EXPECT_FALSE(PconNoLock::isMutable);
  EXPECT_TRUE(OSAllocatedUnfairLock::isMutable);
  EXPECT_FALSE(AnyPconLock(PconNoLock{}).isMutable());
  EXPECT_TRUE(AnyPconLock(OSAllocatedUnfairLock{}).isMutable());
}

TEST(PconLockTest, TheNoLockDoesNothingInAnyOrder) {
  PconNoLock lock;
  lock.unlock();
  lock.lock();
  lock.lock();
  lock.unlock();
  lock.unlock();
  AnyPconLock any(lock);
  any.unlock();
  any.lock();
  any.lock();
  EXPECT_EQ(any.unfairLock(), nullptr);
}

TEST(PconLockTest, CopiesShareOneUnfairLock) {
  OSAllocatedUnfairLock lock;
  OSAllocatedUnfairLock copy = lock;
  OSAllocatedUnfairLock moved = std::move(copy);
  EXPECT_EQ(lock, moved);
  EXPECT_NE(lock, OSAllocatedUnfairLock());

  AnyPconLock any(lock);
  AnyPconLock anyCopy = any;
  EXPECT_EQ(any, anyCopy);
  std::lock_guard guard(any);
  EXPECT_TRUE(lock.isHeldByCurrentThread());
  EXPECT_FALSE(OSAllocatedUnfairLock(lock).tryLock());  // the copy is the same, held lock
}

TEST(PconLockDeathTest, TheUnfairLockIsNotRecursive) {
  OSAllocatedUnfairLock lock;
  EXPECT_DEATH(
      {
        lock.lock();
        lock.lock();
      },
      "locked twice");
}

// ---- Payload pairs

TEST(PconStoragePayloadPairTest, NeverHoldsTwoEqualPayloads) {
  EXPECT_FALSE(PconStoragePayloadPairS<IntensityPayload>::make({0.5}, {0.5}));
  EXPECT_FALSE(PconStoragePayloadPairS<IntensityPayload>::make({0.0}, {-0.0}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(PconStoragePayloadPairS<IntensityPayload>::make({nan}, {nan}));

  auto pair = PconStoragePayloadPairS<IntensityPayload>::make({0.25}, {0.75});
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->oldPayload().intensity, 0.25);
  EXPECT_EQ(pair->newPayload().intensity, 0.75);
  EXPECT_EQ(pair->reversed().oldPayload().intensity, 0.75);

  AnyPconStoragePayloadPair erased = *pair;
  EXPECT_EQ(payloadKind(erased), FeaturePayloadKind::intensity);
  ASSERT_NE(std::get_if<PconStoragePayloadPairS<IntensityPayload>>(&erased), nullptr);
  EXPECT_EQ(std::get_if<PconStoragePayloadPairS<FocusPayload>>(&erased), nullptr);

  GoboWheelPayload other;
  other.gobo = Gobo::random1;
  auto gobo = PconStoragePayloadPairS<GoboWheelPayload>::make(GoboWheelPayload::zero, other);
  ASSERT_TRUE(gobo);
  EXPECT_EQ(payloadKind(AnyPconStoragePayloadPair(*gobo)), FeaturePayloadKind::goboWheel);
}

}  // namespace pcon_error_and_lock_tests
}  // namespace tarnovel
