#include "app/effects/values/MovementPath.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/strings/LocalizedStrings.h"

#include <gtest/gtest.h>

#include <cmath>

#include <unordered_set>

using namespace tarnovel;
using Identifier = MovementPath::Identifier;

TEST(MovementPathIdentifier, TextFormsParseAndWriteBack) {
  EXPECT_EQ(Identifier::fromString("builtin.7"), Identifier::builtin(7));
  EXPECT_EQ(Identifier::builtin(7).stringValue(), "builtin.007");
  EXPECT_EQ(Identifier::fromString("builtin.0010"), Identifier::builtin(10));
  EXPECT_EQ(Identifier::builtin(300).stringValue(), "builtin.300");
  const auto uuid = platform::UUID::random();
  std::string lower = uuid.uuidString();
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(Identifier::fromString("user." + lower), Identifier::user(uuid));
  EXPECT_EQ(Identifier::user(uuid).stringValue(), "user." + uuid.uuidString());
}

TEST(MovementPathIdentifier, AnythingElseIsNoIdentifier) {
  for (std::string_view text : {"builtin.", "builtin.-5", "builtin.1a", " builtin.010", "Builtin.010",
                                "builtin.99999999999999999999", "user.abc", "user.", ""})
    EXPECT_EQ(Identifier::fromString(text), std::nullopt) << text;
}

TEST(MovementPathIdentifier, EqualityAndHashingByKindAndValue) {
  const auto uuid = platform::UUID::random();
  std::unordered_set<Identifier> set{Identifier::builtin(10), Identifier::user(uuid)};
  EXPECT_TRUE(set.contains(Identifier::builtin(10)));
  EXPECT_TRUE(set.contains(Identifier::user(uuid)));
  EXPECT_FALSE(set.contains(Identifier::builtin(11)));
  EXPECT_NE(Identifier::builtin(0), Identifier::user(platform::UUID()));
}

namespace {

MovementPath figure() {
  return {Identifier::user(platform::UUID::random()),
          "Figure",
          MovementPath::InterpolationMethod::catmullRomSpline,
          {{0.1, -0.0}, {0.5, 1.25}, {-2, 0}}};
}

std::shared_ptr<ZQMovementPath> roundTrip(const std::shared_ptr<platform::Archivable>& object) {
  auto data = platform::KeyedArchiver::archivedData(object);
  EXPECT_TRUE(data.has_value());
  auto read = platform::KeyedUnarchiver::unarchivedObjectOfClass<ZQMovementPath>(*data);
  EXPECT_TRUE(read.has_value());
  return read.value_or(nullptr);
}

// A path archive with raw fields, to read as damaged input.
class RawPath : public platform::Archivable {
 public:
  std::optional<std::string> identifier;
  std::optional<std::string> name;
  std::int64_t method = 0;
  std::size_t positions = 2;
  void encodeWithCoder(platform::KeyedArchiver& coder) const override {
    if (identifier) coder.encodeString(*identifier, "identifier");
    if (name) coder.encodeString(*name, "name");
    coder.encodeInt64(method, "interpolationMethod");
    std::vector<std::shared_ptr<ZQFixturePosition>> list;
    for (std::size_t i = 0; i < positions; ++i) list.push_back(ZQFixturePosition::positionWithPanAngle(i, 1));
    coder.encodeArrayOfObjects(list, "keyPositions");
  }
  bool initWithCoder(platform::KeyedUnarchiver&) override { return false; }
};

}  // namespace

TEST(ZQMovementPath, UserPathsRoundTripFieldByField) {
  registerMovementPathArchivedClasses();
  const MovementPath path = figure();
  auto read = roundTrip(ZQMovementPath::initWithMovementPath(path));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->movementPath(), path);
  EXPECT_TRUE(std::signbit(read->movementPath().keyPositions[0].tiltAngle));
}

TEST(ZQMovementPath, DamagedArchivesAsThePartSays) {
  registerMovementPathArchivedClasses();
  platform::ClassRegistry::shared().registerClass<RawPath>("RawPath", {.archivedAs = "ZQMovementPath"});
  auto raw = [](auto change) {
    auto path = std::make_shared<RawPath>();
    path->identifier = "builtin.010";
    path->name = "Named";
    change(*path);
    return roundTrip(path);
  };
  EXPECT_EQ(raw([](RawPath& path) { path.identifier.reset(); }), nullptr);
  EXPECT_EQ(raw([](RawPath& path) { path.identifier = "builtin.x"; }), nullptr);
  EXPECT_EQ(raw([](RawPath& path) { path.positions = 1; }), nullptr);
  auto unnamed = raw([](RawPath& path) { path.name.reset(); });
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->movementPath().name, platform::localizedString("NewMovementPathName"));
  auto oddMethod = raw([](RawPath& path) { path.method = 7; });
  ASSERT_TRUE(oddMethod);
  EXPECT_EQ(oddMethod->movementPath().interpolationMethod, MovementPath::InterpolationMethod::linear);
}

TEST(MovementPathShapeEdits, TranslateAndScaleKeepTheZeroSignOfTilts) {
  MovementPath path{Identifier::builtin(1),
                    "Edit",
                    MovementPath::InterpolationMethod::linear,
                    {{0.5, -0.3}, {0.25, 0.3}, {1, -0.0}}};
  auto unchanged = path;
  path.translate(0, 0);
  path.scalePan(1, 0.7);
  EXPECT_EQ(path, unchanged);
  path.scaleTilt(1, 0.2);
  EXPECT_EQ(path, unchanged);

  auto up = path;
  up.translate(0.1, 0.3);
  EXPECT_DOUBLE_EQ(up.keyPositions[0].panAngle, 0.6);
  EXPECT_EQ(up.keyPositions[0].tiltAngle, 0.0);
  EXPECT_TRUE(std::signbit(up.keyPositions[0].tiltAngle)) << "reached the centre from below";
  auto down = path;
  down.translate(0, -0.3);
  EXPECT_EQ(down.keyPositions[1].tiltAngle, 0.0);
  EXPECT_FALSE(std::signbit(down.keyPositions[1].tiltAngle));

  auto pans = path;
  pans.scalePan(2, 0.5);
  EXPECT_DOUBLE_EQ(pans.keyPositions[1].panAngle, 0.0);
  EXPECT_DOUBLE_EQ(pans.keyPositions[2].panAngle, 1.5);
  EXPECT_EQ(pans.keyPositions[1].tiltAngle, 0.3);

  auto tilts = path;
  tilts.scaleTilt(0, 0);
  EXPECT_TRUE(std::signbit(tilts.keyPositions[0].tiltAngle));
  EXPECT_FALSE(std::signbit(tilts.keyPositions[1].tiltAngle));
  EXPECT_TRUE(std::signbit(tilts.keyPositions[2].tiltAngle));
  EXPECT_EQ(tilts.keyPositions.size(), 3u);
}
