#pragma once

// The pan/tilt position of a moving fixture, as a plain value
// (FixturePosition, used by the engine and the payloads) and as an immutable
// archived object (ZQFixturePosition, used by the class-based code and in
// keyed archives). Angles are in radians.
//
//   auto object = FixturePosition{0.5, 1.0}.makeZQFixturePosition();
//   FixturePosition back = FixturePosition::initFromZQFixturePosition(*object);

#include "platform/archive/Archivable.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tarnovel {

class ZQFixturePosition;

struct FixturePosition {
  double panAngle = 0;
  double tiltAngle = 0;

  static const FixturePosition zero;

  static FixturePosition initFromZQFixturePosition(const ZQFixturePosition& position);
  std::shared_ptr<ZQFixturePosition> makeZQFixturePosition() const;

  // "[p: 180.0°, t: 90.0°]": the angles in degrees.
  std::string description() const;

  // Numeric comparison: a NaN angle is unequal to everything.
  friend bool operator==(const FixturePosition&, const FixturePosition&) = default;
};

inline constexpr FixturePosition FixturePosition::zero{0, 0};

// Archived as "ZQFixturePosition" with the doubles "panAngle" and
// "tiltAngle"; a missing key reads as 0, and whatever numbers the archive
// holds are taken.
class ZQFixturePosition : public platform::Archivable {
 public:
  static constexpr std::string_view archivedClassName = "ZQFixturePosition";
  static constexpr bool supportsSecureCoding = true;

  ZQFixturePosition(double panAngle, double tiltAngle) : panAngle_(panAngle), tiltAngle_(tiltAngle) {}
  static std::shared_ptr<ZQFixturePosition> positionWithPanAngle(double panAngle, double tiltAngle) {
    return std::make_shared<ZQFixturePosition>(panAngle, tiltAngle);
  }

  double panAngle() const { return panAngle_; }
  double tiltAngle() const { return tiltAngle_; }

  // True only for a ZQFixturePosition (or a subclass) with numerically equal angles.
  bool isEqual(const platform::Archivable* other) const;
  // The pan angle times 1000 as a 64-bit integer, or-ed with the low 32 bits
  // of the tilt angle times 1000 shifted up by 32. Conversions saturate (NaN
  // gives 0), so no angle is undefined behaviour.
  std::uint64_t hash() const;
  // "(180.0, 90.0)": the angles in degrees.
  std::string description() const;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 private:
  friend void registerFixturePositionArchivedClasses();
  ZQFixturePosition() = default;
  static std::shared_ptr<platform::Archivable> makeForDecoding(platform::KeyedUnarchiver&);

  double panAngle_ = 0;
  double tiltAngle_ = 0;
};

// Registers ZQFixturePosition with the archive's class registry (once).
void registerFixturePositionArchivedClasses();

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::FixturePosition> {
  std::size_t operator()(const tarnovel::FixturePosition& position) const noexcept;
};
