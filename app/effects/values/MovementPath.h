#pragma once

// A movement path: the figure that moving heads trace in pan and tilt while a
// movement effect runs. The document keeps the user's paths
// (UserMovementPathsStore); the effects add the built-in catalogue, the
// archived form and the shape edits.
//
//   MovementPath path{MovementPath::Identifier::user(platform::UUID::random()), "Figure 8",
//                     MovementPath::InterpolationMethod::catmullRomSpline, {{0, 0.5}, {1, 0.5}}};
//   auto id = MovementPath::Identifier::fromString("builtin.010");   // builtin 10
//
// A plain value: copy it freely between threads.

#include "TarnovelBase/FixturePosition.h"
#include "platform/archive/Archivable.h"
#include "platform/core/UUID.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarnovel {

struct MovementPath {
  // Which path: a number of the built-in catalogue or a user path's UUID.
  class Identifier {
   public:
    static Identifier builtin(std::int64_t number) { return Identifier(number); }
    static Identifier user(platform::UUID uuid) { return Identifier(uuid); }

    bool isBuiltin() const { return std::holds_alternative<std::int64_t>(value_); }
    // The number of a built-in identifier, the UUID of a user identifier.
    std::optional<std::int64_t> builtinNumber() const;
    std::optional<platform::UUID> userUUID() const;

    // "builtin." and the number in at least three digits ("builtin.010"), or
    // "user." and the UUID's standard text.
    std::string stringValue() const;
    // The whole text must be one of the two forms; anything else is none.
    static std::optional<Identifier> fromString(std::string_view text);

    friend bool operator==(const Identifier&, const Identifier&) = default;
    friend auto operator<=>(const Identifier&, const Identifier&) = default;
    std::size_t hashValue() const;

   private:
    explicit Identifier(std::variant<std::int64_t, platform::UUID> value) : value_(value) {}
    std::variant<std::int64_t, platform::UUID> value_;
  };

  // Raw values are what archives store.
  enum class InterpolationMethod : std::int64_t { linear = 0, catmullRomSpline = 1, points = 2 };

  Identifier identifier = Identifier::builtin(10);
  std::string name;
  InterpolationMethod interpolationMethod = InterpolationMethod::linear;
  // In drawing order; a path has at least two.
  std::vector<FixturePosition> keyPositions;

  // Shape edits of the editors and the position HUD (radians). A tilt that
  // had its sign bit set and lands within 1e-8 of zero becomes negative zero,
  // so a point that reached the centre from the negative side stays there.
  // Translating by (0, 0) and scaling the pan by 1 change nothing.
  void translate(double panDifference, double tiltDifference);
  void scalePan(double factor, double centerPan);
  void scaleTilt(double factor, double centerTilt);

  friend bool operator==(const MovementPath&, const MovementPath&) = default;
};

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::MovementPath::Identifier> {
  std::size_t operator()(const tarnovel::MovementPath::Identifier& identifier) const noexcept;
};

namespace tarnovel {

// The archived form of a user movement path, class "ZQMovementPath":
// "identifier" (its text form), "name", "interpolationMethod" (the raw value)
// and "keyPositions" (an array of ZQFixturePosition). An archive without a
// readable identifier or with fewer than two key positions makes no object;
// a missing name reads as the text of "NewMovementPathName", a method other
// than 1 or 2 as linear.
class ZQMovementPath final : public platform::Archivable {
 public:
  static std::shared_ptr<ZQMovementPath> initWithMovementPath(MovementPath path);
  const MovementPath& movementPath() const { return path_; }

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 private:
  MovementPath path_;
};

// Registers "ZQMovementPath" (and TarnovelBase's classes); calling it again
// changes nothing.
void registerMovementPathArchivedClasses();

}  // namespace tarnovel
