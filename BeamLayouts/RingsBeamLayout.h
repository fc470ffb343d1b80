#pragma once

// Beams on up to four concentric rings: round rings of LEDs, and the
// hexagonal rings of honeycomb fixtures. Ring 0 is the centre; beams are
// numbered ring by ring outward, the beams of one ring consecutive.

#include "BeamLayouts/BeamLayout.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnovel {

class RingsBeamLayoutCalculator;
class HexagonsBeamLayoutCalculator;

struct RingAndOffset {
  std::int64_t ring = 0;
  std::int64_t offset = 0;
  friend bool operator==(const RingAndOffset&, const RingAndOffset&) = default;
};

using SegmentsByRing = std::array<std::int64_t, 4>;

namespace detail {

// What rings and hexagons share; the two kinds differ in how a ring's count
// is stored and in their geometry.
struct RingCounts {
  SegmentsByRing segments{1, 0, 0, 0};

  std::int64_t total() const { return segments[0] + segments[1] + segments[2] + segments[3]; }
  std::int64_t segmentsOfRing(std::int64_t ring) const;
  std::optional<RingAndOffset> ringAndOffsetOfBeam(BeamIndex beam) const;
  BeamIndexRange beamRangeOfRing(std::int64_t ring) const;
  std::int64_t outermostRing() const;
  std::vector<std::int64_t> compactSegmentCounts() const;
  std::int64_t compactRingIndex(std::int64_t ring) const;
  std::vector<BeamLayoutRegion> regions() const;
  BeamIndexSet beamIndexesBetween(BeamIndex anchor, BeamIndex current, std::optional<BeamIndex> via) const;
  // Stores the count in a copy and keeps it only when the layout still has beams.
  void setStoredCount(std::int64_t storedCount, std::int64_t ring);

  friend bool operator==(const RingCounts&, const RingCounts&) = default;
};

void encodeRings(platform::Encoder& encoder, ZQBeamShape shape, const SegmentsByRing& segments);
// Reads the stored form; refuses a list of other than four counts, negative
// counts and a total outside 1 ... 65535. With `hexagonal`, also counts the
// hexagon geometry cannot place (ring 0 other than 0, 1 or a multiple of 6,
// the outer rings other than multiples of 6).
std::pair<ZQBeamShape, SegmentsByRing> decodeRings(platform::Decoder& decoder, bool hexagonal);
std::size_t hashRings(ZQBeamShape shape, const SegmentsByRing& segments);

}  // namespace detail

class RingsBeamLayout {
 public:
  using Calculator = RingsBeamLayoutCalculator;
  static constexpr BeamLayoutKind kind = BeamLayoutKind::rings;
  static constexpr std::string_view typeName = "RingsBeamLayout";
  static constexpr bool isCoronaLayout = false;
  static constexpr std::int64_t numberOfRings = 4;
  static constexpr std::int64_t maxNumberOfSegments = 40;

  // One centre beam: [1, 0, 0, 0].
  explicit RingsBeamLayout(ZQBeamShape beamShape = ZQBeamShape::round) : beamShape_(beamShape) {}

  ZQBeamShape beamShape() const { return beamShape_; }
  void setBeamShape(ZQBeamShape shape) { beamShape_ = shape; }
  const SegmentsByRing& segmentsByRing() const { return counts_.segments; }
  std::int64_t numberOfBeams() const { return counts_.total(); }

  // The count of ring 0 ... 3 (0, reported, for any other ring).
  std::int64_t segmentsOfRing(std::int64_t ring) const { return counts_.segmentsOfRing(ring); }
  // The count clamped to 0 ... 40; a change that would leave no beams is
  // ignored; a ring outside 0 ... 3 is reported and changes nothing.
  void setNumberOfSegments(std::int64_t count, std::int64_t ring);
  // None for a beam past the last ring.
  std::optional<RingAndOffset> ringAndOffsetOfBeam(BeamIndex beam) const {
    return counts_.ringAndOffsetOfBeam(beam);
  }
  BeamIndexRange beamRangeOfRing(std::int64_t ring) const { return counts_.beamRangeOfRing(ring); }
  // Ring 0's count, then the counts of the non-empty outer rings.
  std::vector<std::int64_t> compactSegmentCounts() const { return counts_.compactSegmentCounts(); }
  // 0 for ring 0, else 1 plus the non-empty rings among 1 ..< ring.
  std::int64_t compactRingIndex(std::int64_t ring) const { return counts_.compactRingIndex(ring); }

  // One region per non-empty ring: CenterBeam or InnerRing, MiddleRing,
  // RingNumber, OuterRing.
  std::vector<BeamLayoutRegion> regions() const { return counts_.regions(); }
  BeamIndexSet beamIndexesBetween(BeamIndex anchor, BeamIndex current,
                                  std::optional<BeamIndex> via = std::nullopt,
                                  bool wrapsAround = false) const;

  // {"beamShape": 0, "segmentsByRing": [s0, s1, s2, s3]}; decoding keeps the
  // counts as stored but refuses a list of other than 4 counts, negative
  // counts and a total outside 1 ... 65535.
  void encode(platform::Encoder& encoder) const;
  static RingsBeamLayout decode(platform::Decoder& decoder);

  friend bool operator==(const RingsBeamLayout&, const RingsBeamLayout&) = default;

 private:
  ZQBeamShape beamShape_;
  detail::RingCounts counts_;
};

// Rings of hexagons: the centre holds one beam or a hexagon of 6k beams,
// every outer ring a multiple of 6 beams (k on each of the six sides).
class HexagonsBeamLayout {
 public:
  using Calculator = HexagonsBeamLayoutCalculator;
  static constexpr BeamLayoutKind kind = BeamLayoutKind::hexagons;
  static constexpr std::string_view typeName = "HexagonsBeamLayout";
  static constexpr bool isCoronaLayout = false;
  static constexpr std::int64_t numberOfRings = 4;
  static constexpr std::int64_t maxNumberOfSegments = 40;

  explicit HexagonsBeamLayout(ZQBeamShape beamShape = ZQBeamShape::round) : beamShape_(beamShape) {}

  ZQBeamShape beamShape() const { return beamShape_; }
  void setBeamShape(ZQBeamShape shape) { beamShape_ = shape; }
  const SegmentsByRing& segmentsByRing() const { return counts_.segments; }
  std::int64_t numberOfBeams() const { return counts_.total(); }

  std::int64_t segmentsOfRing(std::int64_t ring) const { return counts_.segmentsOfRing(ring); }
  // Ring 0 set to 1 stores 1; otherwise the count clamped to 0 ... 40 and
  // rounded to a multiple of 6 (39 and 40 give 42). A change that would
  // leave no beams is ignored; a ring outside 0 ... 3 is reported.
  void setNumberOfSegments(std::int64_t count, std::int64_t ring);
  std::optional<RingAndOffset> ringAndOffsetOfBeam(BeamIndex beam) const {
    return counts_.ringAndOffsetOfBeam(beam);
  }
  BeamIndexRange beamRangeOfRing(std::int64_t ring) const { return counts_.beamRangeOfRing(ring); }
  // The outermost non-empty ring plus 1, at least 1.
  std::int64_t numberOfRingsInUse() const { return counts_.outermostRing() + 1; }
  std::vector<std::int64_t> compactSegmentCounts() const { return counts_.compactSegmentCounts(); }
  std::int64_t compactRingIndex(std::int64_t ring) const { return counts_.compactRingIndex(ring); }

  std::vector<BeamLayoutRegion> regions() const { return counts_.regions(); }
  BeamIndexSet beamIndexesBetween(BeamIndex anchor, BeamIndex current,
                                  std::optional<BeamIndex> via = std::nullopt,
                                  bool wrapsAround = false) const;

  // As for rings; decoding also refuses counts the hexagon geometry cannot
  // place (ring 0 other than 0, 1 or a multiple of 6; outer rings other than
  // multiples of 6).
  void encode(platform::Encoder& encoder) const;
  static HexagonsBeamLayout decode(platform::Decoder& decoder);

  friend bool operator==(const HexagonsBeamLayout&, const HexagonsBeamLayout&) = default;

 private:
  ZQBeamShape beamShape_;
  detail::RingCounts counts_;
};

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::RingsBeamLayout> {
  std::size_t operator()(const tarnovel::RingsBeamLayout& layout) const noexcept;
};
template <>
struct std::hash<tarnovel::HexagonsBeamLayout> {
  std::size_t operator()(const tarnovel::HexagonsBeamLayout& layout) const noexcept;
};
