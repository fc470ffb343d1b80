#include "TarnovelBase/FixturePosition.h"

#include "TarnovelBase/Hashing.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <numbers>

namespace tarnovel {

namespace {

double degrees(double radians) {
  return radians * 180 / std::numbers::pi;
}

// A double truncated toward zero to a 64-bit integer, saturating at the
// ends of the range and giving 0 for NaN.
std::int64_t truncatedToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 0x1.0p63) return std::numeric_limits<std::int64_t>::max();
  if (value < -0x1.0p63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

}  // namespace

FixturePosition FixturePosition::initFromZQFixturePosition(const ZQFixturePosition& position) {
  return {position.panAngle(), position.tiltAngle()};
}

std::shared_ptr<ZQFixturePosition> FixturePosition::makeZQFixturePosition() const {
  return ZQFixturePosition::positionWithPanAngle(panAngle, tiltAngle);
}

std::string FixturePosition::description() const {
  return fmt::format("[p: {:.1f}°, t: {:.1f}°]", degrees(panAngle), degrees(tiltAngle));
}

bool ZQFixturePosition::isEqual(const platform::Archivable* other) const {
  const auto* position = dynamic_cast<const ZQFixturePosition*>(other);
  return position && position->panAngle_ == panAngle_ && position->tiltAngle_ == tiltAngle_;
}

std::uint64_t ZQFixturePosition::hash() const {
  const auto pan = static_cast<std::uint64_t>(truncatedToInt64(panAngle_ * 1000));
  const auto tilt = static_cast<std::uint64_t>(truncatedToInt64(tiltAngle_ * 1000));
  return pan | ((tilt & 0xFFFF'FFFFu) << 32);
}

std::string ZQFixturePosition::description() const {
  return fmt::format("({:.1f}, {:.1f})", degrees(panAngle_), degrees(tiltAngle_));
}

void ZQFixturePosition::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeDouble(panAngle_, "panAngle");
  coder.encodeDouble(tiltAngle_, "tiltAngle");
}

bool ZQFixturePosition::initWithCoder(platform::KeyedUnarchiver& coder) {
  panAngle_ = coder.decodeDouble("panAngle");
  tiltAngle_ = coder.decodeDouble("tiltAngle");
  return true;
}

std::shared_ptr<platform::Archivable> ZQFixturePosition::makeForDecoding(platform::KeyedUnarchiver&) {
  return std::shared_ptr<ZQFixturePosition>(new ZQFixturePosition());
}

void registerFixturePositionArchivedClasses() {
  static std::once_flag once;
  const platform::ArchivableFactory make = &ZQFixturePosition::makeForDecoding;
  std::call_once(once, [&make] {
    platform::ClassRegistry::shared().registerClass<ZQFixturePosition>(
        std::string(ZQFixturePosition::archivedClassName), {.make = make});
  });
}

}  // namespace tarnovel

std::size_t std::hash<tarnovel::FixturePosition>::operator()(
    const tarnovel::FixturePosition& position) const noexcept {
  std::size_t seed = tarnovel::hashOfDouble(position.panAngle);
  tarnovel::hashCombine(seed, tarnovel::hashOfDouble(position.tiltAngle));
  return seed;
}
