#include "profiles/ZQBeam.h"

#include "platform/archive/ArchiveError.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <fmt/format.h>

#include <cmath>

namespace tarnovel {

std::shared_ptr<ZQBeam> ZQBeam::beamWithPosition(platform::Point position) {
  auto beam = std::make_shared<ZQBeam>();
  beam->setPosition(position);
  return beam;
}

platform::Point ZQBeam::position() const {
  return positionLock_.withLock([&] { return position_; });
}

void ZQBeam::setPosition(platform::Point position) {
  positionLock_.withLock([&] { position_ = position; });
}

std::string ZQBeam::description() const {
  const platform::Point point = position();
  return fmt::format("<ZQBeam: {:f}, {:f} (#{})>", point.x, point.y, static_cast<std::int64_t>(index()));
}

void ZQBeam::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodePoint(position(), "position");
  coder.encodeInt64(static_cast<std::int64_t>(index()), "beamNumber");
}

bool ZQBeam::initWithCoder(platform::KeyedUnarchiver& coder) {
  const platform::Point point = coder.decodePoint("position").value_or(platform::Point{0, 0});
  // The beams configuration places beams by these coordinates; a position
  // that is not a number has no place.
  if (!std::isfinite(point.x) || !std::isfinite(point.y))
    coder.failWithError(platform::makeArchiveError(
        platform::KeyedArchiveError::corruptArchive,
        fmt::format("A legacy beam lies at the position {{{}, {}}}, which is not finite.", point.x,
                    point.y)));
  setPosition(point);
  setIndex(static_cast<std::uint64_t>(coder.decodeInt64("beamNumber")));
  return true;
}

std::shared_ptr<ZQBeamsConfiguration> ZQBeamsConfigurationFromBeams(
    const std::vector<std::shared_ptr<ZQBeam>>& beams, ZQFixtureType fixtureType) {
  std::vector<platform::Point> points;
  points.reserve(beams.size());
  for (const auto& beam : beams)
    if (beam) points.push_back(beam->position());
  return ZQBeamsConfiguration::beamsConfigurationFromPoints(points, fixtureType);
}

void registerBeamArchivedClasses() {
  platform::ClassRegistry::shared().registerClass<ZQBeam>("ZQBeam");
}

}  // namespace tarnovel
