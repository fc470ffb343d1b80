#pragma once

// The layout of all payloads of one fixture in one block of bytes: the
// fixture-level node first, then numberOfSegments segment nodes that share
// one node layout.
//
//   node            first byte                                  size
//   fixture level   0                                           fixture layout's totalBytes (FB)
//   segment s       FB + s x SB                                 segment layout's totalBytes (SB)
//   whole block     totalBytes() = FB + numberOfSegments x SB
//
// This is the payload region of a multi-level storage's buffer. The live
// fixture states and the mixing-session containers lay a fixture out from
// its spec (makeLayout); the stored looks build theirs from their defined
// features (init).
//
//   PconFixtureLayout<SessionFeature> layout = PconFixtureLayout<SessionFeature>::makeLayout(spec, true);
//   std::vector<std::byte> block(layout.totalBytes());   // 8-byte aligned in a real storage
//   layout.writeDefaultPayloads(block.data());
//   if (auto offset = layout.payloadOffset(intensity, FPCNodeSelector::segment(2))) ...
//
// Lookups allocate nothing and check the segment index first, so a bad
// segment is reported even for a feature that the segment layout lacks.
// Offsets cannot overflow once a layout is made: the constructor checks the
// block's size (an overflow there stops the program, as a negative segment
// count does).

#include "FPStorage/PconError.h"
#include "FPStorage/PconNodeLayout.h"
#include "FPStorage/SessionFeature.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "FixtureSpecs/FPLevel.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace tarnovel {

class FixtureSpec;

template <PconFeature F>
class PconFixtureLayout {
 public:
  using FeaturesByLevel = std::map<FPLevel, std::vector<F>>;

  // No features, no segments.
  PconFixtureLayout() = default;
  // A negative number of segments, or a block too large to address, stops
  // the program.
  PconFixtureLayout(PconNodeLayout<F> fixtureFeaturesLayout, PconNodeLayout<F> segmentFeaturesLayout,
                    std::int64_t numberOfSegments);

  // The fixture node from the features under FPLevel::fixture, the segment
  // node from those under FPLevel::segment (a level missing from the map
  // gets an empty node); the error of the first node layout that fails.
  static PconResult<PconFixtureLayout> init(const FeaturesByLevel& featuresByLevel,
                                            std::int64_t numberOfSegments);

  // A fixture laid out from its spec. With includeAllFeatures every standard
  // feature and every custom feature of the spec gets a slot (the live
  // fixture states); without, the spec's own features but lamp and command
  // (the mixing-session containers). Intensity, colour, pan/tilt and shutter
  // go to the segment node, every other feature (custom ones included) to
  // the fixture node; the spec's number of segments. Features that do not
  // convert to F are left out.
  static PconFixtureLayout makeLayout(const FixtureSpec& fixtureSpec, bool includeAllFeatures);

  const PconNodeLayout<F>& fixtureFeaturesLayout() const { return fixtureFeaturesLayout_; }
  const PconNodeLayout<F>& segmentFeaturesLayout() const { return segmentFeaturesLayout_; }
  std::int64_t numberOfSegments() const { return numberOfSegments_; }
  std::int64_t totalBytes() const { return totalBytes_; }

  // The node layout of a level.
  const PconNodeLayout<F>& layoutForLevel(FPLevel level) const {
    return level == FPLevel::fixture ? fixtureFeaturesLayout_ : segmentFeaturesLayout_;
  }

  // The node's first byte; badSegmentIndex for a segment at or beyond
  // numberOfSegments.
  PconResult<std::int64_t> nodeOffset(FPCNodeSelector selector) const {
    if (std::optional<std::uint16_t> segment = selector.segmentIndex()) {
      if (*segment >= numberOfSegments_) return std::unexpected(PconError::badSegmentIndex());
      return fixtureFeaturesLayout_.totalBytes() +
             std::int64_t{*segment} * segmentFeaturesLayout_.totalBytes();
    }
    return 0;
  }

  // The offset of the feature's payload from the block's start;
  // badSegmentIndex (checked first) or unexpectedFeature.
  PconResult<std::int64_t> payloadOffset(const F& feature, FPCNodeSelector selector) const {
    PconResult<std::int64_t> node = nodeOffset(selector);
    if (!node) return node;
    if (std::optional<std::int64_t> bin = layoutForLevel(selector.level()).offsetOfFeature(feature))
      return *node + *bin;
    return std::unexpected(PconError::unexpectedFeature(feature));
  }

  // Default payloads in the fixture node at `blockStart` and then in each
  // segment node; padding is left as it is.
  void writeDefaultPayloads(std::byte* blockStart) const;

  // "[PconFixtureLayout<SessionFeature>: fixture [...], 3 x segment [...]]".
  std::string description() const;

  friend bool operator==(const PconFixtureLayout&, const PconFixtureLayout&) = default;

 private:
  PconNodeLayout<F> fixtureFeaturesLayout_;
  PconNodeLayout<F> segmentFeaturesLayout_;
  std::int64_t numberOfSegments_ = 0;
  std::int64_t totalBytes_ = 0;
};

template <PconFeature F>
std::ostream& operator<<(std::ostream& stream, const PconFixtureLayout<F>& layout) {
  return stream << layout.description();
}

extern template class PconFixtureLayout<Feature>;
extern template class PconFixtureLayout<SessionFeature>;

}  // namespace tarnovel
