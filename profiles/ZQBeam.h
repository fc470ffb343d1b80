#pragma once

// A beam as profiles stored it before beam layouts existed: its number and
// its position in the fixture's drawing. The profile decoder and the
// importers turn a list of them into a beams configuration
// (ZQBeamsConfigurationFromBeams); nothing writes them into profiles any more.
//
// Archived form (secure keyed coding) under "ZQBeam": "position" (a point),
// then "beamNumber" (an integer). A position that is not finite is refused
// as damaged data; a missing number reads as 0.

#include "BeamLayouts/ZQBeamsConfiguration.h"
#include "TarnovelBase/FixtureType.h"
#include "platform/archive/Archivable.h"
#include "platform/core/Geometry.h"
#include "platform/dispatch/Locks.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace tarnovel {

class ZQBeam final : public platform::Archivable {
 public:
  // The index of a beam whose number has not been set.
  static constexpr std::uint64_t kIndexNotSet = std::uint64_t(std::numeric_limits<std::int64_t>::max());

  ZQBeam() = default;
  // A new beam at a position; its index is not set.
  static std::shared_ptr<ZQBeam> beamWithPosition(platform::Point position);

  std::uint64_t index() const { return index_.load(); }
  void setIndex(std::uint64_t index) { index_.store(index); }
  // The beam's number in a Sunlite fixture file (importers only; not archived).
  std::uint64_t SSLBeamIndex() const { return sslBeamIndex_.load(); }
  void setSSLBeamIndex(std::uint64_t index) { sslBeamIndex_.store(index); }
  // Read and written as a whole.
  platform::Point position() const;
  void setPosition(platform::Point position);

  // "<ZQBeam: 1.500000, 2.000000 (#3)>".
  std::string description() const;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 private:
  std::atomic<std::uint64_t> index_{kIndexNotSet};
  std::atomic<std::uint64_t> sslBeamIndex_{0};
  mutable platform::UnfairLock positionLock_;
  platform::Point position_{0, 0};
};

// The configuration of a profile stored with legacy beams: their positions in
// list order (beamsConfigurationFromPoints).
std::shared_ptr<ZQBeamsConfiguration> ZQBeamsConfigurationFromBeams(
    const std::vector<std::shared_ptr<ZQBeam>>& beams, ZQFixtureType fixtureType);

// Registers ZQBeam; called by registerProfilesArchivedClasses().
void registerBeamArchivedClasses();

}  // namespace tarnovel
