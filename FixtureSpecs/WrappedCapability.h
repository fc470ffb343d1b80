#pragma once

// A capability paired with the beams it really drives in one fixture, and
// the capabilities of one DMX channel gathered into a group: the currency of
// the beam partitioning and of the per-beam-group set-up of the intensity,
// colour, pan/tilt and shutter specs.
//
//   std::vector<WrappedCapability> wrapped;
//   for (const auto& dimmer : personality.capabilitiesOfKind<ZQIntensityCapability>())
//     wrapped.push_back(WrappedCapability::make(dimmer, numberOfBeams));
//   auto groups = WrappedCapabilityGroup::makeGroups(wrapped);   // one per channel

#include "platform/core/IndexSet.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnovel {

class ZQCapability;

// The beams a capability drives in a fixture of `numberOfBeams` beams: all
// of them when it names none; otherwise the named beams below the count (a
// capability that names beams is never widened, and an empty set stays
// empty).
platform::IndexSet effectiveBeamIndexes(const ZQCapability& capability, std::int64_t numberOfBeams);

struct WrappedCapability {
  std::shared_ptr<ZQCapability> capability;
  platform::IndexSet effectiveBeamIndexes;

  static WrappedCapability make(std::shared_ptr<ZQCapability> capability, std::int64_t numberOfBeams);

  // Same capability object and same beams.
  friend bool operator==(const WrappedCapability&, const WrappedCapability&) = default;
  std::size_t hashValue() const;
};

// The capabilities of one channel, in canonical order; never empty.
struct WrappedCapabilityGroup {
  // Counted from 0 within the footprint.
  std::uint64_t channel = 0;
  std::vector<WrappedCapability> capabilities;
  // The beams the group drives: those of its first capability when made;
  // the beam partitioning shrinks them.
  platform::IndexSet effectiveBeamIndexes;

  // One group per channel, channels ascending, each group's capabilities in
  // canonical order (a stable sort: equal capabilities keep their order).
  static std::vector<WrappedCapabilityGroup> makeGroups(const std::vector<WrappedCapability>& capabilities);

  // "[WrappedCapabilityGroup channel 3, beams: (0-3)]".
  std::string description() const;
};

// Which beams a per-beam-group entry of the intensity, colour, pan/tilt or
// shutter spec serves: an ordinary group, named by the segment of its lowest
// beam, or a master group over several ordinary ones.
class BeamGroupDesignation {
 public:
  static constexpr BeamGroupDesignation segments(std::uint16_t firstSegmentIndex) {
    return BeamGroupDesignation(false, firstSegmentIndex);
  }
  static constexpr BeamGroupDesignation master() { return BeamGroupDesignation(true, 0); }

  constexpr bool isMaster() const { return isMaster_; }
  // The segment of an ordinary group; 0 for the master.
  constexpr std::uint16_t firstSegmentIndex() const { return firstSegmentIndex_; }

  friend constexpr bool operator==(BeamGroupDesignation, BeamGroupDesignation) = default;

 private:
  constexpr BeamGroupDesignation(bool isMaster, std::uint16_t firstSegmentIndex)
      : isMaster_(isMaster), firstSegmentIndex_(firstSegmentIndex) {}
  bool isMaster_;
  std::uint16_t firstSegmentIndex_;
};

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::WrappedCapability> {
  std::size_t operator()(const tarnovel::WrappedCapability& wrapped) const noexcept {
    return wrapped.hashValue();
  }
};
